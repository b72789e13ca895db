-- Interface texts of the security settings, the pay-password gate and the
-- pay-password screens it opens. Same form as lang.sql: one INSERT per key,
-- all five texts, a key only once across every script.
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_SecuritySettings', '安全设置', '安全設定', 'Tetapan keselamatan', 'การตั้งค่าความปลอดภัย', 'Security');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPSecurity_DeviceLockRow', '设备锁', '設備鎖', 'Kunci peranti', 'ล็อกอุปกรณ์', 'Device lock');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPSecurity_AccountBindingRow', '账号和绑定设置', '帳號和綁定設定', 'Akaun dan pengikatan', 'บัญชีและการผูกบัญชี', 'Account and linked accounts');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPSecurity_QuestionsRow', '密保问题', '密保問題', 'Soalan keselamatan', 'คำถามความปลอดภัย', 'Security questions');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPSecurity_NotSet', '未设置', '未設定', 'Belum ditetapkan', 'ยังไม่ได้ตั้งค่า', 'Not set');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPSecurity_SetPayPasswordFirst', '您还未设置支付密码，请设置支付密码。', '您還未設定支付密碼，請設定支付密碼。', 'Anda belum menetapkan kata laluan pembayaran. Sila tetapkan satu.', 'คุณยังไม่ได้ตั้งรหัสผ่านการชำระเงิน โปรดตั้งรหัสผ่านการชำระเงิน', 'You have no payment password yet. Please set one.');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPSecurity_SetPayPasswordTitle', '设置支付密码', '設定支付密碼', 'Tetapkan kata laluan pembayaran', 'ตั้งรหัสผ่านการชำระเงิน', 'Set payment password');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPSecurity_ChangePayPasswordTitle', '修改支付密码', '修改支付密碼', 'Tukar kata laluan pembayaran', 'เปลี่ยนรหัสผ่านการชำระเงิน', 'Change payment password');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPSecurity_ForgetPayPasswordTitle', '忘记支付密码', '忘記支付密碼', 'Lupa kata laluan pembayaran', 'ลืมรหัสผ่านการชำระเงิน', 'Forgot payment password');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPSecurity_VerifyPayTitle', '请输入支付密码', '請輸入支付密碼', 'Masukkan kata laluan pembayaran', 'โปรดป้อนรหัสผ่านการชำระเงิน', 'Enter payment password');
