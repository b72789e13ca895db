-- The web payment screen: the recharge and withdrawal forms.
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPH5Pay_RechargeTitle', 'H5充值', 'H5充值', 'Tambah nilai H5', 'เติมเงิน H5', 'H5 top-up');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPH5Pay_WithdrawTitle', 'H5提现', 'H5提現', 'Pengeluaran H5', 'ถอนเงิน H5', 'H5 withdrawal');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPH5Pay_RechargeAmount', '充值余额', '充值餘額', 'Jumlah tambah nilai', 'จำนวนเงินที่เติม', 'Top-up amount');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPH5Pay_WithdrawAmount', '提现金额', '提現金額', 'Jumlah pengeluaran', 'จำนวนเงินที่ถอน', 'Withdrawal amount');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPH5Pay_PayWay', '支付方式', '支付方式', 'Cara bayaran', 'วิธีชำระเงิน', 'Payment method');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPH5Pay_WithdrawTo', '提现到', '提現到', 'Keluarkan ke', 'ถอนไปยัง', 'Withdraw to');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPH5Pay_AliPay', '支付宝支付', '支付寶支付', 'Bayar dengan Alipay', 'ชำระด้วย Alipay', 'Pay with Alipay');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPH5Pay_WeChatPay', '微信支付', '微信支付', 'Bayar dengan WeChat', 'ชำระด้วย WeChat', 'Pay with WeChat');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPH5Pay_BankTransfer', '银行转账', '銀行轉賬', 'Pindahan bank', 'โอนผ่านธนาคาร', 'Bank transfer');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPH5Pay_ToAliPay', '支付宝', '支付寶', 'Alipay', 'Alipay', 'Alipay');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPH5Pay_ToWeChat', '微信', '微信', 'WeChat', 'WeChat', 'WeChat');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPH5Pay_ToBankCard', '银行卡', '銀行卡', 'Kad bank', 'บัตรธนาคาร', 'Bank card');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPH5Pay_Withdraw', '提现', '提現', 'Keluarkan', 'ถอนเงิน', 'Withdraw');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPH5Pay_AmountZero', '金额不能为0', '金額不能為0', 'Jumlah tidak boleh 0', 'จำนวนเงินต้องไม่เป็น 0', 'The amount cannot be 0');
