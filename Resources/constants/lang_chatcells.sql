-- Interface texts of the chat's message cells and the emoji label.
-- Same form as lang.sql: one INSERT per key, all five texts, a key only
-- once across every script.

INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_Copy', '复制', '複製', 'Salin', 'คัดลอก', 'Copy');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPEmoji_CallPhone', '呼叫', '撥打', 'Panggil', 'โทร', 'Call');
