-- Interface texts of the chat screen's title (the partner typing). Same form
-- as lang.sql: one INSERT per key, all five texts, a key only once across
-- every script.

INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_Entering', '对方正在输入...', '對方正在輸入...', 'Sedang menaip...', 'กำลังพิมพ์...', 'Typing...');
