-- Interface texts of the friend labels: the remark-and-labels screen of a
-- friend, its label editor, the label list and form, the label picker and
-- the label form's member picker, and the profile's remark entry.
-- Same form as lang.sql: one INSERT per key, all five texts, a key only
-- once across every script.

INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_AddRemarkName', '添加备注名', '添加備註名', 'Tambah nama catatan', 'เพิ่มชื่อบันทึก', 'Add a remark name');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_AddMoreComments', '添加更多备注信息', '添加更多備註資訊', 'Tambah lebih banyak catatan', 'เพิ่มบันทึกเพิ่มเติม', 'Add more notes');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPLabels_ClassifyHint', '通过标签给联系人进行分类', '通過標籤給聯絡人進行分類', 'Kelaskan kenalan dengan label', 'จัดหมวดหมู่รายชื่อติดต่อด้วยป้ายกำกับ', 'Sort contacts with labels');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPLabels_SetRemarkAndLabel', '设置备注和标签', '設置備註和標籤', 'Tetapkan catatan dan label', 'ตั้งบันทึกและป้ายกำกับ', 'Remark and labels');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_SetNotesAndLabels', '设置备注和标签', '設置備註和標籤', 'Tetapkan catatan dan label', 'ตั้งบันทึกและป้ายกำกับ', 'Set remark and labels');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_SettingLabel', '设置标签', '設置標籤', 'Tetapkan label', 'ตั้งป้ายกำกับ', 'Set labels');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_InputLabel', '输入标签', '輸入標籤', 'Masukkan label', 'ป้อนป้ายกำกับ', 'Type a label');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_AllLabels', '所有标签', '所有標籤', 'Semua label', 'ป้ายกำกับทั้งหมด', 'All labels');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_NewLabel', '新建标签', '新建標籤', 'Label baharu', 'สร้างป้ายกำกับใหม่', 'New label');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_NoLabel', '暂无标签', '暫無標籤', 'Tiada label lagi', 'ยังไม่มีป้ายกำกับ', 'No labels yet');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_LabelFindContacts', '你可以通过标签快速找到联系人', '你可以通過標籤快速找到聯絡人', 'Label membantu anda mencari kenalan dengan cepat', 'ป้ายกำกับช่วยให้คุณค้นหารายชื่อติดต่อได้อย่างรวดเร็ว', 'Labels help you find contacts quickly');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_LabelName', '标签名字', '標籤名字', 'Nama label', 'ชื่อป้ายกำกับ', 'Name');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_LabelForExample', '例如：家人、朋友', '例如：家人、朋友', 'Contoh: keluarga, rakan', 'เช่น ครอบครัว เพื่อน', 'For example: family, friends');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_AddMembers', '添加成员', '添加成員', 'Tambah ahli', 'เพิ่มสมาชิก', 'Add members');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_EnterLabelName', '请输入标签名字', '請輸入標籤名字', 'Sila masukkan nama label', 'โปรดป้อนชื่อป้ายกำกับ', 'Please enter the label''s name');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_AddMember', '请添加成员', '請添加成員', 'Sila tambah ahli', 'โปรดเพิ่มสมาชิก', 'Please add members');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_SelectionLabel', '选择标签', '選擇標籤', 'Pilih label', 'เลือกป้ายกำกับ', 'Choose labels');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('Quvo_ZPSelFriend_QuvoVC_SelFriend', '选择联系人', '選擇聯絡人', 'Pilih kenalan', 'เลือกรายชื่อติดต่อ', 'Choose contacts');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPAlert_SetOK', '设置成功', '設置成功', 'Berjaya ditetapkan', 'ตั้งค่าสำเร็จ', 'Saved');
