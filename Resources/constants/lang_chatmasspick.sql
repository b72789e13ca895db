-- Interface texts of the mass-send receiver picker and its label picker.
-- Same form as lang.sql: one INSERT per key, all five texts, a key only
-- once across every script.

INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_SelectReceiver', '选择接收人', '選擇接收人', 'Pilih penerima', 'เลือกผู้รับ', 'Select receivers');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_CheckAll', '全选', '全選', 'Pilih semua', 'เลือกทั้งหมด', 'Select all');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_EnterKeyword', '请输入关键字', '請輸入關鍵字', 'Masukkan kata kunci', 'ป้อนคำค้นหา', 'Enter a keyword');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_SelectTagGroup', '从标签中选择', '從標籤中選擇', 'Pilih daripada label', 'เลือกจากป้ายกำกับ', 'Choose from labels');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_SelectGroupUsers', '请选择接收人', '請選擇接收人', 'Sila pilih penerima', 'กรุณาเลือกผู้รับ', 'Please select receivers');
