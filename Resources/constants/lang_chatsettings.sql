-- Interface texts of the chat settings screen, the chat background screen
-- and the chat font size screen. Same form as lang.sql: one INSERT per key,
-- all five texts, a key only once across every script.

INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_LookupChatRecords', '查找聊天记录', '查找聊天記錄', 'Cari rekod sembang', 'ค้นหาประวัติแชท', 'Search chat history');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_DelMsgTwoSides', '双向删除聊天记录', '雙向刪除聊天記錄', 'Padam sembang untuk kedua-dua pihak', 'ลบประวัติแชททั้งสองฝ่าย', 'Delete chat history for both sides');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_ConfirmDelMsgTwoSides?', '确定双向删除聊天记录吗？对方的聊天记录也会被删除', '確定雙向刪除聊天記錄嗎？對方的聊天記錄也會被刪除', 'Padam sembang untuk kedua-dua pihak? Salinan rakan anda juga akan dipadam', 'ลบประวัติแชททั้งสองฝ่ายหรือไม่? ประวัติของอีกฝ่ายจะถูกลบด้วย', 'Delete the chat history for both sides? Your friend''s copy is deleted too');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_ReadDelete', '阅后即焚', '閱後即焚', 'Baca dan hapus', 'อ่านแล้วลบ', 'Burn after reading');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_ChatAtTheTop', '置顶聊天', '置頂聊天', 'Semat sembang', 'ปักหมุดแชท', 'Pin chat');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_MessageFree', '消息免打扰', '消息免打擾', 'Senyapkan pemberitahuan', 'ปิดการแจ้งเตือน', 'Mute notifications');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_ChatBackground', '聊天背景', '聊天背景', 'Latar belakang sembang', 'พื้นหลังแชท', 'Chat background');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_EmptyChatRecords', '清空聊天记录', '清空聊天記錄', 'Kosongkan sejarah sembang', 'ล้างประวัติแชท', 'Clear chat history');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_ConfirmDeleteChat', '确定清空聊天记录吗？', '確定清空聊天記錄嗎？', 'Kosongkan sejarah sembang?', 'ล้างประวัติแชทหรือไม่?', 'Clear the chat history?');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_UserInfoDescribe', '描述', '描述', 'Penerangan', 'คำอธิบาย', 'Description');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_MemoName', '备注名', '備註名', 'Nama nota', 'ชื่อบันทึก', 'Remark');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_Label', '标签', '標籤', 'Label', 'ป้ายกำกับ', 'Labels');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_SettingUpChatBackground', '设置聊天背景', '設定聊天背景', 'Tetapkan latar belakang sembang', 'ตั้งค่าพื้นหลังแชท', 'Chat background');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_SelectionFromHandsetAlbum', '从手机相册选择', '從手機相簿選擇', 'Pilih daripada album telefon', 'เลือกจากอัลบั้มในโทรศัพท์', 'Choose from the photo album');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_TakeAPicture', '拍一张', '拍一張', 'Ambil gambar', 'ถ่ายรูป', 'Take a photo');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_RestoreDefaultBackground', '恢复默认背景', '恢復預設背景', 'Pulihkan latar belakang lalai', 'คืนค่าพื้นหลังเริ่มต้น', 'Restore the default background');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_SettingFailure', '设置失败', '設定失敗', 'Tetapan gagal', 'ตั้งค่าไม่สำเร็จ', 'Setting failed');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_FontSize', '字体大小', '字體大小', 'Saiz fon', 'ขนาดตัวอักษร', 'Font size');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_FontPreviewSize', '预览字体大小', '預覽字體大小', 'Pratonton saiz fon', 'ดูตัวอย่างขนาดตัวอักษร', 'Preview of the font size');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_SettingTheSizeOfTheFont', '拖动下面的滑块，可设置字体大小', '拖動下面的滑塊，可設定字體大小', 'Seret peluncur di bawah untuk menetapkan saiz fon', 'ลากแถบเลื่อนด้านล่างเพื่อตั้งขนาดตัวอักษร', 'Drag the slider below to set the font size');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_Standard', '标准', '標準', 'Standard', 'มาตรฐาน', 'Standard');
