-- Interface texts of opening a message's links and media: the toast for a
-- link that is no web address. Same form as lang.sql: one INSERT per key,
-- all five texts, a key only once across every script.

INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPMediaPaths_NotWebAddress', '只能打开 http 或 https 网页链接', '只能打開 http 或 https 網頁鏈接', 'Hanya pautan web http atau https boleh dibuka', 'เปิดได้เฉพาะลิงก์เว็บ http หรือ https', 'Only http or https web links can be opened');
