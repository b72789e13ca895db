-- Interface texts of the pop-ups and menus (the room-list titles of the
-- segmented title buttons).
-- Same form as lang.sql: one INSERT per key, all five texts, a key only
-- once across every script.

INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_MyRoom', '我的群组', '我的群組', 'Kumpulan saya', 'กลุ่มของฉัน', 'My groups');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_AllRoom', '全部群组', '全部群組', 'Semua kumpulan', 'กลุ่มทั้งหมด', 'All groups');
