-- Interface texts of the house-style widgets (the empty grid's placeholder).
-- Same form as lang.sql: one INSERT per key, all five texts, a key only
-- once across every script.

INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_NoData', '暂无数据', '暫無資料', 'Tiada data', 'ไม่มีข้อมูล', 'No data yet');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_LoadAgain', '重新加载', '重新載入', 'Muat semula', 'โหลดอีกครั้ง', 'Load again');
