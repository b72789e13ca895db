-- The recharge and preset top-up screens.
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPRecharge_Alipay', '支付宝支付', '支付寶支付', 'Bayar dengan Alipay', 'ชำระด้วย Alipay', 'Alipay');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPRecharge_WeChat', '微信支付', '微信支付', 'Bayar dengan WeChat', 'ชำระด้วย WeChat', 'WeChat Pay');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPRecharge_Bank', '银行转账', '銀行轉賬', 'Pindahan bank', 'โอนผ่านธนาคาร', 'Bank transfer');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPRecharge_Gateway', '网页支付', '網頁支付', 'Bayar di laman web', 'ชำระผ่านเว็บ', 'Web payment');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPRecharge_AmountTitle', '充值余额', '儲值餘額', 'Jumlah tambah nilai', 'จำนวนเงินที่เติม', 'Top-up amount');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPRecharge_ChannelTitle', '支付方式', '支付方式', 'Cara bayaran', 'วิธีชำระเงิน', 'Payment method');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPRecharge_AmountZero', '金额不能为0', '金額不能為0', 'Jumlah tidak boleh 0', 'จำนวนเงินต้องไม่เป็น 0', 'The amount cannot be 0');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPMoney_PayFailed', '支付失败', '支付失敗', 'Pembayaran gagal', 'ชำระเงินไม่สำเร็จ', 'Payment failed');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPMoney_PaySuccess', '支付成功', '支付成功', 'Pembayaran berjaya', 'ชำระเงินสำเร็จ', 'Payment successful');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPMoney_choosePayType', '选择支付方式', '選擇支付方式', 'Pilih cara bayaran', 'เลือกวิธีชำระเงิน', 'Choose how to pay');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPMoney_total', '合计：', '合計：', 'Jumlah:', 'รวม:', 'Total:');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPMoney_wxPay', '微信支付', '微信支付', 'Bayar dengan WeChat', 'ชำระด้วย WeChat', 'Pay with WeChat');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPMoney_aliPay', '支付宝支付', '支付寶支付', 'Bayar dengan Alipay', 'ชำระด้วย Alipay', 'Pay with Alipay');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPMoney_AtMostTwoDecimals', '最多两位小数', '最多兩位小數', 'Paling banyak dua tempat perpuluhan', 'ทศนิยมได้ไม่เกินสองตำแหน่ง', 'At most two decimals');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPMoney_DigitsAndPoint', '只能输入数字和一个小数点', '只能輸入數字和一個小數點', 'Hanya digit dan satu titik perpuluhan', 'ใส่ได้เฉพาะตัวเลขและจุดทศนิยมหนึ่งจุด', 'Only digits and one decimal point');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPMoney_EnterAmount', '请输入金额', '請輸入金額', 'Masukkan jumlah', 'กรุณาใส่จำนวนเงิน', 'Enter an amount');
