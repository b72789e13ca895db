-- The link router: a partner app's order paid, and the message a shared link goes as.
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPShare_PaySucceeded', '支付成功', '支付成功', 'Pembayaran berjaya', 'ชำระเงินสำเร็จ', 'Payment successful');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_[Link]', '[链接]', '[連結]', '[Pautan]', '[ลิงก์]', '[Link]');
