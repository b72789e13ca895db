-- Interface texts of the wallet's code-payment amount entry. Same form as
-- lang.sql: one INSERT per key, all five texts, a key only once across every
-- script.

INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_Payment', '付款', '付款', 'Bayaran', 'ชำระเงิน', 'Payment');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_CollectionMoney', '收款', '收款', 'Kutip bayaran', 'เรียกเก็บเงิน', 'Collect payment');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_SetTheAmount', '设置金额', '設置金額', 'Tetapkan jumlah', 'กำหนดจำนวนเงิน', 'Set the amount');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_AddDescriptions', '添加说明', '添加說明', 'Tambah keterangan', 'เพิ่มคำอธิบาย', 'Add a description');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_Modify', '修改', '修改', 'Ubah', 'แก้ไข', 'Change');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_10WordsAtMost', '最多10个字', '最多10個字', 'Maksimum 10 aksara', 'ไม่เกิน 10 ตัวอักษร', '10 characters at most');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_PayTo%@', '付款给%@', '付款給%@', 'Bayar kepada %@', 'ชำระเงินให้ %@', 'Pay %@');
