-- Interface texts of the friend picker: the question whether the picks
-- are to be saved as a label, and the single choices of a member.
-- Same form as lang.sql: one INSERT per key, all five texts, a key only
-- once across every script.

INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_SaveLabelNextTime', '保存为标签，下次可直接选择', '保存為標籤，下次可直接選擇', 'Simpan sebagai label untuk dipilih terus lain kali', 'บันทึกเป็นป้ายกำกับเพื่อเลือกได้ทันทีครั้งหน้า', 'Save as a label to pick them at once next time');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_DepositAsLabel', '存为标签', '存為標籤', 'Simpan sebagai label', 'บันทึกเป็นป้ายกำกับ', 'Save as label');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_Ignore', '忽略', '忽略', 'Abaikan', 'ละเว้น', 'Ignore');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_GroupAtMember', '选择提醒的人', '選擇提醒的人', 'Pilih siapa untuk disebut', 'เลือกคนที่จะกล่าวถึง', 'Choose whom to mention');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('Quvo_ZPRoomMember_QuvoVC_SetAdministrator', '设置管理员', '設置管理員', 'Tetapkan pentadbir', 'ตั้งผู้ดูแล', 'Set administrator');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPGroup_CantSetSelf', '不能设置自己', '不能設置自己', 'Anda tidak boleh menetapkan diri sendiri', 'ตั้งค่าตัวเองไม่ได้', 'You cannot choose yourself');
