-- Interface texts of group creation: the friend picker's new-group road
-- and the create-group form.
-- Same form as lang.sql: one INSERT per key, all five texts, a key only
-- once across every script.

INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_WelcomeGroupChat', '欢迎加入群聊', '歡迎加入群聊', 'Selamat datang ke sembang kumpulan', 'ยินดีต้อนรับสู่แชทกลุ่ม', 'Welcome to the group chat');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPAlert_CreatRoomIng', '正在创建群组…', '正在創建群組…', 'Mencipta kumpulan…', 'กำลังสร้างกลุ่ม…', 'Creating the group…');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPGroups_PickTwoFriends', '请选择至少两名好友！', '請選擇至少兩名好友！', 'Pilih sekurang-kurangnya dua rakan!', 'โปรดเลือกเพื่อนอย่างน้อยสองคน!', 'Pick at least two friends!');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPGroups_PickOneFriend', '请选择至少一名好友！', '請選擇至少一名好友！', 'Pilih sekurang-kurangnya seorang rakan!', 'โปรดเลือกเพื่อนอย่างน้อยหนึ่งคน!', 'Pick at least one friend!');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('Quvo_ZPNewRoom_QuvoVC_CreatRoom', '创建群组', '創建群組', 'Cipta kumpulan', 'สร้างกลุ่ม', 'Create group');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_InputRoomName', '请输入群名称', '請輸入群名稱', 'Masukkan nama kumpulan', 'ป้อนชื่อกลุ่ม', 'Enter group name');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_RoomExplain', '群说明', '群說明', 'Keterangan kumpulan', 'คำอธิบายกลุ่ม', 'Description');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('Quvo_ZPNewRoom_QuvoVC_InputExplain', '请输入群说明', '請輸入群說明', 'Masukkan keterangan', 'ป้อนคำอธิบาย', 'Type a description');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('Quvo_ZPRoomMember_QuvoVC_CreatPer', '创建者', '創建者', 'Pencipta', 'ผู้สร้าง', 'Created by');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_CannotEnterMore', '不能再输入了', '不能再輸入了', 'Tidak boleh menaip lagi', 'พิมพ์เพิ่มไม่ได้แล้ว', 'No more can be typed');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPGroupCreate_NameSeparator', '、', '、', ', ', ', ', ', ');
