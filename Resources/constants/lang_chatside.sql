-- Interface texts of the chat screen's side screens: the chat settings,
-- the group read list, the profile page and the video player. Same form as
-- lang.sql: one INSERT per key, all five texts, a key only once across
-- every script.

INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_ChatSettings', '聊天设置', '聊天設定', 'Tetapan sembang', 'การตั้งค่าแชท', 'Chat settings');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_ReadList', '已读列表', '已讀列表', 'Senarai telah dibaca', 'รายชื่อผู้อ่านแล้ว', 'Read by');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_ReadingTime', '阅读时间', '閱讀時間', 'Masa dibaca', 'เวลาที่อ่าน', 'Read at');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPChatSide_UserInfoTitle', '详细资料', '詳細資料', 'Maklumat terperinci', 'ข้อมูลโดยละเอียด', 'Profile');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPChatSide_Close', '关闭', '關閉', 'Tutup', 'ปิด', 'Close');
