-- Interface texts of the wallet's transfer screen and transfer detail. Same
-- form as lang.sql: one INSERT per key, all five texts, a key only once
-- across every script.

INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_TransferTime', '转账时间', '轉賬時間', 'Dipindah', 'เวลาโอน', 'Transferred');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_ReceiptConfirmedBy%@', '待%@确认收款', '待%@確認收款', 'Menunggu %@ menerima', 'รอ %@ ยืนยันการรับเงิน', 'Waiting for %@ to accept');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_FriendNotConfirm1Day', '1天内朋友未确认，将退还给你。', '1天內朋友未確認，將退還給你。', 'Jika tidak diterima dalam 1 hari, wang dikembalikan kepada anda. ', 'หากเพื่อนไม่ยืนยันภายใน 1 วัน เงินจะคืนให้คุณ ', 'Refunded to you if not accepted within 1 day. ');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_ResendTransferMessage', '重发转账消息', '重發轉賬消息', 'Hantar semula mesej pindahan', 'ส่งข้อความโอนอีกครั้ง', 'Resend the transfer message');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_PaymentConfirmed', '待确认收款', '待確認收款', 'Menunggu anda menerima', 'รอคุณยืนยันการรับเงิน', 'Waiting for you to accept');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_SelfNotConfirm1Day', '1天内未确认，将退还给对方。', '1天內未確認，將退還給對方。', 'Jika tidak diterima dalam 1 hari, wang dikembalikan kepada pengirim.', 'หากไม่ยืนยันภายใน 1 วัน เงินจะคืนให้ผู้โอน', 'Goes back to the sender if not accepted within 1 day.');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_ConfirmReceipt', '确认收款', '確認收款', 'Terima', 'ยืนยันการรับเงิน', 'Accept');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_LookAtTheChange', '查看零钱', '查看零錢', 'Lihat baki', 'ดูยอดเงิน', 'View balance');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_CollectMoneyTime', '收钱时间', '收錢時間', 'Masa diterima', 'เวลารับเงิน', 'Received');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_Returned(expired)', '已退还(过期)', '已退還(過期)', 'Dikembalikan (tamat tempoh)', 'คืนเงินแล้ว (หมดอายุ)', 'Returned (expired)');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_TheChangeHasBeenRefunded,', '已退还到零钱，', '已退還到零錢，', 'Dikembalikan ke baki anda. ', 'คืนเข้ายอดเงินแล้ว ', 'Refunded to your balance. ');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_ExpirationTime', '退还时间', '退還時間', 'Masa dikembalikan', 'เวลาคืนเงิน', 'Returned');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_TransferAmount', '转账金额', '轉賬金額', 'Jumlah', 'จำนวนเงิน', 'Amount');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_TransferInstructions', '转账说明', '轉賬說明', 'Catatan', 'หมายเหตุ', 'Note');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_Maximum10Words', '最多10个字', '最多10個字', 'Paling banyak 10 aksara', 'ไม่เกิน 10 ตัวอักษร', 'Up to 10 characters');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('CREDIT_LOW', '余额不足', '餘額不足', 'Baki tidak mencukupi', 'ยอดเงินไม่พอ', 'Insufficient balance');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPTransfer_Yuan', '元', '元', 'yuan', 'หยวน', 'yuan');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPTransfer_AmountPlaceholder', '0.00', '0.00', '0.00', '0.00', '0.00');
