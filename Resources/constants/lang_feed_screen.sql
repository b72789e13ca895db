-- Interface texts of the friend-circle screens: the list's and the detail's
-- titles, the unread-reminder button's text and the find tab's entry.
-- Same form as lang.sql: one INSERT per key, all five texts, a key only
-- once across every script.
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_LifeCircle', '朋友圈', '朋友圈', 'Kiriman rakan', 'ฟีดเพื่อน', 'Moments');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_Detail', '详情', '詳情', 'Butiran', 'รายละเอียด', 'Details');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_PieceNewMessage', '条新消息', '條新消息', ' baharu', ' ใหม่', ' new');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('Quvo_LifeCircle_Quvo', '朋友圈', '朋友圈', 'Kiriman rakan', 'ฟีดเพื่อน', 'Moments');
