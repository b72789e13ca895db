-- Interface texts of the input dialogs and the pickers.
-- Same form as lang.sql: one INSERT per key, all five texts, a key only
-- once across every script.

INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_Reply', '回复', '回覆', 'Balas', 'ตอบกลับ', 'Reply');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('Quvo_ZPInput_QuvoVC_InputReply', '请输入回复内容', '請輸入回覆內容', 'Sila masukkan balasan', 'กรุณาใส่ข้อความตอบกลับ', 'Please enter a reply');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_Send', '发送', '發送', 'Hantar', 'ส่ง', 'Send');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPAlert_InputSomething', '请输入内容', '請輸入內容', 'Sila masukkan sesuatu', 'กรุณาใส่ข้อความ', 'Please enter something');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_Finish', '完成', '完成', 'Selesai', 'เสร็จสิ้น', 'Finish');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('Quvo_selectValue_QuvoVC_SelOne', '请选择', '請選擇', 'Sila pilih satu', 'กรุณาเลือก', 'Select one');
