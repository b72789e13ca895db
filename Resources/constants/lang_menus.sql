-- Interface texts of the pop-up editor and the date panel.
-- Same form as lang.sql: one INSERT per key, all five texts, a key only
-- once across every script.

INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_InputLimit', '输入内容超出长度限制', '輸入內容超出長度限制', 'Teks melebihi had panjang', 'ข้อความยาวเกินกำหนด', 'The text is too long');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPDatePicker_Sel', '选择日期', '選擇日期', 'Pilih tarikh', 'เลือกวันที่', 'Select date');
