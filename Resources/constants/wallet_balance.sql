-- Interface texts of the older balance screen and the pay-centre menu. Same
-- form as lang.sql: one INSERT per key, all five texts.
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_MyBalance', '我的余额', '我的餘額', 'Baki saya', 'ยอดเงินของฉัน', 'My balance');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPMoney_myPocket', '我的零钱', '我的零錢', 'Wang saya', 'เงินของฉัน', 'My change');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPMoney_SpendingRecords', '消费记录', '消費記錄', 'Rekod perbelanjaan', 'บันทึกการใช้จ่าย', 'Spending');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_PayCenter', '支付中心', '支付中心', 'Pusat pembayaran', 'ศูนย์การชำระเงิน', 'Pay centre');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_Bill', '账单', '賬單', 'Bil', 'บิล', 'Bill');
