-- Interface texts of the messages tab's login state. Same form as lang.sql:
-- one INSERT per key, all five texts, a key only once across every script.

INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('Quvo_ZPMsg_QuvoViewController_OnLine', '消息', '消息', 'Mesej', 'ข้อความ', 'Messages');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('Quvo_ZPMsg_QuvoViewController_OffLine', '消息(未连接)', '消息(未連接)', 'Mesej (tidak bersambung)', 'ข้อความ (ไม่ได้เชื่อมต่อ)', 'Messages (offline)');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('Quvo_ZPMsg_QuvoViewController_GoingOff', '连接中...', '連接中...', 'Menyambung...', 'กำลังเชื่อมต่อ...', 'Connecting...');
