-- The wallet home and the bill.
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPWallet_Title', '钱包', '錢包', 'Dompet', 'กระเป๋าเงิน', 'Wallet');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPWallet_MyBalance', '我的余额', '我的餘額', 'Baki saya', 'ยอดเงินของฉัน', 'My balance');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPBill_Title', '账单', '賬單', 'Bil', 'บิล', 'Bill');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPBill_Succeeded', '成功', '成功', ' berjaya', ' สำเร็จ', ' succeeded');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPBill_Failed', '失败', '失敗', ' gagal', ' ล้มเหลว', ' failed');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPBill_TimeFormat', 'yyyy年MM月dd日 HH:mm', 'yyyy年MM月dd日 HH:mm', 'dd/MM/yyyy HH:mm', 'dd/MM/yyyy HH:mm', 'yyyy-MM-dd HH:mm');
