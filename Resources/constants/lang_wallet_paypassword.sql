-- Interface texts of the wallet's pay password: the pay-password sheet, the
-- pay-password screen, the forgotten-pay-password screens and the order
-- sheet. Same form as lang.sql: one INSERT per key, all five texts, a key
-- only once across every script.

INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_EnterPayPsw', '请输入支付密码', '請輸入支付密碼', 'Masukkan kata laluan pembayaran', 'โปรดป้อนรหัสผ่านการชำระเงิน', 'Enter payment password');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPMoney_withdrawals', '提现', '提現', 'Pengeluaran', 'ถอนเงิน', 'Withdrawal');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPVerifyPay_Fee', '手续费', '手續費', 'Caj perkhidmatan', 'ค่าธรรมเนียม', 'Service fee');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPVerifyPay_Rate', '费率', '費率', 'Kadar', 'อัตรา', 'Rate');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_SetPayPsw', '设置支付密码', '設定支付密碼', 'Tetapkan kata laluan pembayaran', 'ตั้งรหัสผ่านการชำระเงิน', 'Set payment password');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_SetPayPswNo.1', '请设置6位数字支付密码', '請設定6位數字支付密碼', 'Tetapkan kata laluan pembayaran 6 digit', 'โปรดตั้งรหัสผ่านการชำระเงินตัวเลข 6 หลัก', 'Set a 6-digit payment password');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_SetPayPswNo.2', '请再次输入以确认', '請再次輸入以確認', 'Masukkan sekali lagi untuk mengesahkan', 'โปรดป้อนอีกครั้งเพื่อยืนยัน', 'Enter it again to confirm');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_EnterToVerify', '请输入支付密码，以验证身份', '請輸入支付密碼，以驗證身份', 'Masukkan kata laluan pembayaran untuk mengesahkan identiti', 'โปรดป้อนรหัสผ่านการชำระเงินเพื่อยืนยันตัวตน', 'Enter your payment password to verify your identity');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_PswError', '请输入6位数字密码', '請輸入6位數字密碼', 'Masukkan kata laluan 6 digit', 'โปรดป้อนรหัสผ่านตัวเลข 6 หลัก', 'Enter a 6-digit password');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_CancelPayPsw', '确定放弃设置支付密码吗？', '確定放棄設定支付密碼嗎？', 'Batalkan penetapan kata laluan pembayaran?', 'ยกเลิกการตั้งรหัสผ่านการชำระเงินหรือไม่', 'Stop setting the payment password?');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPForgetPayPsw_Caption', '输入登陆密码，完成身份验证', '輸入登入密碼，完成身份驗證', 'Masukkan kata laluan log masuk untuk mengesahkan identiti', 'ป้อนรหัสผ่านเข้าสู่ระบบเพื่อยืนยันตัวตน', 'Enter your login password to verify your identity');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPForgetPayPsw_Placeholder', '输入登陆密码', '輸入登入密碼', 'Masukkan kata laluan log masuk', 'ป้อนรหัสผ่านเข้าสู่ระบบ', 'Enter login password');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPForgetPayPsw_EnterLoginPassword', '请先输入登录密码', '請先輸入登入密碼', 'Sila masukkan kata laluan log masuk dahulu', 'โปรดป้อนรหัสผ่านเข้าสู่ระบบก่อน', 'Enter your login password first');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPSkPay_Title', '确认付款', '確認付款', 'Sahkan pembayaran', 'ยืนยันการชำระเงิน', 'Confirm payment');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPSkPay_Order', '订单信息', '訂單資訊', 'Maklumat pesanan', 'ข้อมูลคำสั่งซื้อ', 'Order details');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPSkPay_Way', '付款方式', '付款方式', 'Kaedah pembayaran', 'วิธีการชำระเงิน', 'Payment method');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPSkPay_Balance', '余额', '餘額', 'Baki', 'ยอดคงเหลือ', 'Balance');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPSkPay_Pay', '确认支付', '確認支付', 'Sahkan bayaran', 'ยืนยันการจ่าย', 'Confirm and pay');
