-- Interface texts of the SMS sign-in screen and the phone-input step of
-- registration (number, captcha, SMS code, invitation code, terms). Same
-- form as lang.sql: one INSERT per key, all five texts, a key only once
-- across every script.

INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_InputPhone', '请输入手机号', '請輸入手機號碼', 'Sila masukkan nombor telefon', 'โปรดป้อนหมายเลขโทรศัพท์', 'Please enter your phone number');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_InputUserAccount', '请输入账号', '請輸入帳號', 'Sila masukkan akaun', 'โปรดป้อนบัญชี', 'Please enter your account');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_inputImgCode', '请输入图形验证码', '請輸入圖形驗證碼', 'Sila masukkan kod imej', 'โปรดป้อนรหัสภาพ', 'Enter picture code');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_InputMessageCode', '请输入短信验证码', '請輸入簡訊驗證碼', 'Sila masukkan kod SMS', 'โปรดป้อนรหัส SMS', 'Enter SMS code');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_SendAngin', '重新发送', '重新發送', 'Hantar semula', 'ส่งอีกครั้ง', 'Send again');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_Sending', '发送中', '發送中', 'Menghantar', 'กำลังส่ง', 'Sending');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_Testing', '正在验证', '正在驗證', 'Menyemak', 'กำลังตรวจสอบ', 'Checking');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_ImageCodeFailed', '图形验证码获取失败', '圖形驗證碼獲取失敗', 'Kod imej tidak dapat dimuatkan', 'โหลดรหัสภาพไม่สำเร็จ', 'The picture code could not be loaded');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_ImageCodeError', '图形验证码错误', '圖形驗證碼錯誤', 'Kod imej salah', 'รหัสภาพไม่ถูกต้อง', 'Wrong picture code');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_ImageCodeErrorGetAgain', '图形验证码已更改，请重新获取短信验证码', '圖形驗證碼已更改，請重新獲取簡訊驗證碼', 'Kod imej telah berubah. Sila dapatkan kod SMS semula', 'รหัสภาพเปลี่ยนไปแล้ว โปรดขอรหัส SMS ใหม่', 'The picture code has changed. Please get a new SMS code');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_No.Changed,Again', '手机号已更改，请重新获取短信验证码', '手機號碼已更改，請重新獲取簡訊驗證碼', 'Nombor telefon telah berubah. Sila dapatkan kod SMS semula', 'หมายเลขโทรศัพท์เปลี่ยนไปแล้ว โปรดขอรหัส SMS ใหม่', 'The phone number has changed. Please get a new SMS code');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPAlert_SendOK', '发送成功', '發送成功', 'Berjaya dihantar', 'ส่งสำเร็จ', 'Sent successfully');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_Logining', '正在登录', '正在登入', 'Log masuk', 'กำลังเข้าสู่ระบบ', 'Signing in');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_Register', '注册', '註冊', 'Daftar', 'ลงทะเบียน', 'Register');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('REGISTERS', '注册', '註冊', 'Daftar', 'ลงทะเบียน', 'Register');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_InputPassWord', '请输入密码', '請輸入密碼', 'Sila masukkan kata laluan', 'โปรดป้อนรหัสผ่าน', 'Please enter a password');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_TurePasswordAlert', '密码至少需要6位', '密碼至少需要6位', 'Kata laluan mesti sekurang-kurangnya 6 aksara', 'รหัสผ่านต้องมีอย่างน้อย 6 ตัวอักษร', 'The password needs at least 6 characters');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_EnterInvitationCode', '请输入邀请码', '請輸入邀請碼', 'Sila masukkan kod jemputan', 'โปรดป้อนรหัสเชิญ', 'Please enter the invitation code');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_EnterInvitationCodeOptional', '邀请码（选填）', '邀請碼（選填）', 'Kod jemputan (pilihan)', 'รหัสเชิญ (ไม่บังคับ)', 'Invitation code (optional)');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_HaveAccountLogin', '已有账号，去登录', '已有帳號，去登入', 'Sudah ada akaun? Log masuk', 'มีบัญชีแล้ว? เข้าสู่ระบบ', 'Have an account? Sign in');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_NotGetSMSCode', '收不到验证码？', '收不到驗證碼？', 'Tiada kod?', 'ไม่ได้รับรหัส?', 'No code?');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_ByRegisteringYouAgree', '注册即表示同意', '註冊即表示同意', 'Saya bersetuju dengan', 'ฉันยอมรับ', 'I agree to the');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('《Privacy Policy and Terms of Service》', '《隐私政策和服务条款》', '《隱私政策和服務條款》', 'Terma dan Dasar Privasi', 'ข้อกำหนดและนโยบาย', 'Terms and Privacy Policy');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_NotAgreeProtocol', '请先阅读并同意服务条款', '請先閱讀並同意服務條款', 'Sila baca dan terima terma perkhidmatan dahulu', 'โปรดอ่านและยอมรับข้อกำหนดการให้บริการก่อน', 'Please read and accept the terms of service first');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('Quvo_inputPhone_QuvoVC_NoMegCode', '请先获取短信验证码', '請先獲取簡訊驗證碼', 'Sila dapatkan kod SMS dahulu', 'โปรดขอรหัส SMS ก่อน', 'Please get an SMS code first');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('NoVek_inputPhone_NoVekVC_NoMegCode', '尚未收到短信验证码', '尚未收到簡訊驗證碼', 'Kod SMS belum diterima', 'ยังไม่ได้รับรหัส SMS', 'No SMS code has been received yet');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('Quvo_inputPhone_QuvoVC_MsgCodeNotOK', '短信验证码错误', '簡訊驗證碼錯誤', 'Kod SMS salah', 'รหัส SMS ไม่ถูกต้อง', 'Wrong SMS code');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('inputPhoneVC_MsgCodeNotOK', '验证码不正确', '驗證碼不正確', 'Kod tidak betul', 'รหัสไม่ถูกต้อง', 'The code is not correct');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_ProductSlogan', '随时随地，畅快沟通', '隨時隨地，暢快溝通', 'Berbual di mana-mana, bila-bila masa', 'คุยได้ทุกที่ทุกเวลา', 'Talk anywhere, any time');
