-- Interface texts of the wallet's pay password: the pay-password sheet, the
-- pay-password screen, the forgotten-pay-password screens and the order
-- sheet. Same form as lang.sql: one INSERT per key, all five texts, a key
-- only once across every script.

INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_EnterPayPsw', '请输入支付密码', '請輸入支付密碼', 'Masukkan kata laluan pembayaran', 'โปรดป้อนรหัสผ่านการชำระเงิน', 'Enter payment password');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPMoney_withdrawals', '提现', '提現', 'Pengeluaran', 'ถอนเงิน', 'Withdrawal');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPVerifyPay_Fee', '手续费', '手續費', 'Caj perkhidmatan', 'ค่าธรรมเนียม', 'Service fee');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPVerifyPay_Rate', '费率', '費率', 'Kadar', 'อัตรา', 'Rate');
