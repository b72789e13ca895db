-- A long text: the bubble's row that opens the whole text, and the page that
-- shows it (see lang.sql for the shape of a line).

INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPLongText_ShowAll', '查看全文', '查看全文', 'Lihat teks penuh', 'ดูข้อความทั้งหมด', 'Full text');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPLongText_Title', '全文', '全文', 'Teks penuh', 'ข้อความทั้งหมด', 'Full text');
