-- Interface texts of the payment notices' cards (returned transfers, code
-- payments and receipts, top-ups), the transfer records with a friend and
-- the chat settings' row that opens them. The returned transfer's time row
-- reads "ZP_TransferTime", the transfer detail's text (lang_wallet_transfer.sql).
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_TransferIsOverdueAndTheChange', '转账已过期，已退回零钱', '轉帳已逾期，已退回零錢', 'Tamat tempoh, dikembalikan', 'หมดอายุ คืนเข้ายอดเงินแล้ว', 'Expired, back in your balance');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_PaymentToFriend', '向好友付款', '向好友付款', 'Bayaran kepada rakan', 'ชำระเงินให้เพื่อน', 'Paid to a friend');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_PaymentReceived', '已收到付款', '已收到付款', 'Bayaran diterima', 'ได้รับเงินแล้ว', 'Payment received');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_Refunds', '退款金额', '退款金額', 'Jumlah bayaran balik', 'จำนวนเงินคืน', 'Refunded amount');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_GetMoney', '金额', '金額', 'Jumlah', 'จำนวนเงิน', 'Amount');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_TheRefundWay', '退款方式', '退款方式', 'Cara', 'วิธีคืนเงิน', 'Refund to');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_ReturnedToTheChange', '退回零钱', '退回零錢', 'Ke baki', 'คืนเข้ายอดคงเหลือ', 'Your balance');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_Payee', '收款方', '收款方', 'Penerima', 'ผู้รับเงิน', 'Payee');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_Drawee', '付款方', '付款方', 'Pembayar', 'ผู้จ่ายเงิน', 'Payer');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_ReturnReason', '退款原因', '退款原因', 'Sebab', 'เหตุผล', 'Reason');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_Note', '备注', '備註', 'Nota', 'หมายเหตุ', 'Note');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_ReturnTheTime', '退款时间', '退款時間', 'Dikembali', 'เวลาคืนเงิน', 'Refunded');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_AmountCredited', '到账金额', '到帳金額', 'Jumlah dikreditkan', 'จำนวนเงินที่เข้าบัญชี', 'Amount credited');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_CurrentStatus', '当前状态:', '當前狀態:', 'Status:', 'สถานะ:', 'Status:');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_NoteContent', '备注内容:', '備註內容:', 'Nota:', 'หมายเหตุ:', 'Note:');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_RechargeProcessing', '处理中', '處理中', 'Sedang diproses', 'กำลังดำเนินการ', 'Processing');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_RechargeSucceeded', '充值成功', '儲值成功', 'Tambah nilai berjaya', 'เติมเงินสำเร็จ', 'Topped up');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_RechargeTimedOut', '订单超时', '訂單逾時', 'Pesanan tamat masa', 'คำสั่งซื้อหมดเวลา', 'Order timed out');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_RechargeNotCompleted', '未完成', '未完成', 'Tidak selesai', 'ไม่สำเร็จ', 'Not completed');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_ViewTransferRecords', '查看转账记录', '查看轉帳記錄', 'Lihat rekod pindahan', 'ดูประวัติการโอน', 'Transfer records');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_TransferTheDetail', '转账明细', '轉帳明細', 'Butiran pindahan', 'รายละเอียดการโอน', 'Transfer records');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_Create', '已创建', '已建立', 'Dicipta', 'สร้างแล้ว', 'Created');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_PayToComplete', '支付完成', '支付完成', 'Dibayar', 'ชำระแล้ว', 'Paid');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_CompleteTheTransaction', '交易完成', '交易完成', 'Selesai', 'เสร็จสมบูรณ์', 'Completed');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_TradingClosed', '交易关闭', '交易關閉', 'Ditutup', 'ปิดแล้ว', 'Closed');
