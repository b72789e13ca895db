-- The desktop window's vendor app: its consent to a sign-in or a payment.
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPDesktop_VendorWeChat', '微信', '微信', 'WeChat', 'WeChat', 'WeChat');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPDesktop_VendorQQ', 'QQ', 'QQ', 'QQ', 'QQ', 'QQ');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPDesktop_VendorPayQuestion', '确认支付这笔订单？', '確認支付這筆訂單？', 'Bayar pesanan ini?', 'ชำระเงินสำหรับคำสั่งซื้อนี้หรือไม่', 'Pay this order?');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPDesktop_VendorSignInQuestion', '允许该应用使用你的账号登录？', '允許該應用使用你的帳號登入？', 'Benarkan aplikasi ini log masuk dengan akaun anda?', 'อนุญาตให้แอปนี้เข้าสู่ระบบด้วยบัญชีของคุณหรือไม่', 'Let this app sign in with your account?');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPDesktop_VendorCancel', '取消', '取消', 'Batal', 'ยกเลิก', 'Cancel');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPDesktop_VendorPay', '支付', '支付', 'Bayar', 'ชำระเงิน', 'Pay');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPDesktop_VendorAllow', '允许', '允許', 'Benarkan', 'อนุญาต', 'Allow');
