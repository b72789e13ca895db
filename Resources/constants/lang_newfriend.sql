-- Interface texts of the new-friend list. Same form as lang.sql: one INSERT
-- per key, all five texts, a key only once across every script.

INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPNewFriendVC_Iam', '我是', '我是', 'Saya ', 'ฉันคือ ', 'I am ');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_Pass', '通过', '通過', 'Terima', 'ยอมรับ', 'Accept');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_SayHi', '打招呼', '打招呼', 'Sapa', 'ทักทาย', 'Say hi');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_AddFriend', '加好友', '加好友', 'Tambah', 'เพิ่มเพื่อน', 'Add');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_Attion', '关注', '關注', 'Ikut', 'ติดตาม', 'Follow');
