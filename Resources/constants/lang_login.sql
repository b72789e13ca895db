-- Interface texts of the login screen (the form, its rows and tips, the
-- external-account binding) and of the password-reset screens that are not
-- built yet. Same form as lang.sql: one INSERT per key, all five texts, a
-- key only once across every script.

INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_Login', '登录', '登入', 'Log masuk', 'เข้าสู่ระบบ', 'Log in');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_LoginNow', '立即登录', '立即登入', 'Log masuk sekarang', 'เข้าสู่ระบบทันที', 'Log in now');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('LoginWithPhoneNo', '使用手机号登录', '使用手機號碼登入', 'Log masuk dengan nombor telefon', 'เข้าสู่ระบบด้วยหมายเลขโทรศัพท์', 'Log in with a phone number');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('LoginWithUserName', '使用用户名登录', '使用用戶名登入', 'Log masuk dengan nama pengguna', 'เข้าสู่ระบบด้วยชื่อผู้ใช้', 'Log in with a user name');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('SwitchAccount', '切换账号', '切換帳號', 'Tukar akaun', 'สลับบัญชี', 'Switch account');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_ForgetPassWord', '忘记密码', '忘記密碼', 'Lupa?', 'ลืมรหัส?', 'Forgot it?');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPLogin_BindAccountTip', '该账号尚未绑定，请输入手机号和密码完成绑定', '該帳號尚未綁定，請輸入手機號碼和密碼完成綁定', 'Akaun ini belum dipautkan. Masukkan nombor telefon dan kata laluan untuk memautkannya', 'บัญชีนี้ยังไม่ได้ผูก โปรดป้อนหมายเลขโทรศัพท์และรหัสผ่านเพื่อผูกบัญชี', 'This account is not linked yet. Enter your phone number and password to link it');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('RegistNewAccount', '注册新账号', '註冊新帳號', 'Daftar akaun baharu', 'ลงทะเบียนบัญชีใหม่', 'Register a new account');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPLogin_InviteCodeTitle', '请输入您的邀请码', '請輸入您的邀請碼', 'Masukkan kod jemputan anda', 'ป้อนรหัสเชิญของคุณ', 'Enter your invitation code');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPLogin_InviteCodeOptional', '请填写邀请码（选填）', '請填寫邀請碼（選填）', 'Isi kod jemputan (pilihan)', 'กรอกรหัสเชิญ (ไม่บังคับ)', 'Fill in an invitation code (optional)');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPLogin_ThirdPartyCaption', '使用第三方账户登录', '使用第三方帳戶登入', 'Log masuk dengan akaun lain', 'เข้าสู่ระบบด้วยบัญชีอื่น', 'Sign in with another account');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPLogin_QQCancelled', '登录取消', '登入取消', 'Log masuk dibatalkan', 'ยกเลิกการเข้าสู่ระบบแล้ว', 'Sign-in cancelled');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPLogin_QQFailed', '登录失败', '登入失敗', 'Log masuk gagal', 'เข้าสู่ระบบไม่สำเร็จ', 'Sign-in failed');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPLogin_QQNoNetwork', '网络错误', '網路錯誤', 'Ralat rangkaian', 'เครือข่ายผิดพลาด', 'Network error');
