-- Interface texts of the shared widgets (waiting indicators and toasts).
-- Same form as lang.sql: one INSERT per key, all five texts, a key only
-- once across every script.

INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_Loading', '加载中...', '載入中...', 'Memuatkan...', 'กำลังโหลด...', 'Loading...');
