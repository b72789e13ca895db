-- Interface texts of the bound-phone screen, the second step of a phone
-- change and the account-binding screen. Same form as lang.sql: one INSERT
-- per key, all five texts, a key only once across every script.

INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPBinding_SetPhoneTitle', '设置手机号', '設定手機號碼', 'Tetapkan nombor telefon', 'ตั้งหมายเลขโทรศัพท์', 'Set phone number');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPBinding_ChangePhoneTitle', '更改绑定手机号', '更改綁定手機號碼', 'Tukar nombor telefon terikat', 'เปลี่ยนหมายเลขโทรศัพท์ที่ผูกไว้', 'Change bound phone number');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPBinding_NewPhonePlaceholder', '填写新的手机号', '填寫新的手機號碼', 'Masukkan nombor telefon baharu', 'ป้อนหมายเลขโทรศัพท์ใหม่', 'Enter the new phone number');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPBinding_SmsCodePlaceholder', '请输入验证码', '請輸入驗證碼', 'Sila masukkan kod', 'โปรดป้อนรหัส', 'Please enter the code');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPBinding_ConfirmPasswordPlaceholder', '请确认密码', '請確認密碼', 'Sila sahkan kata laluan', 'โปรดยืนยันรหัสผ่าน', 'Please confirm the password');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPBinding_ChangeBinding', '更换绑定', '更換綁定', 'Tukar ikatan', 'เปลี่ยนการผูก', 'Change binding');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPBinding_PasswordsDiffer', '两次输入密码不一致，请确认后绑定！', '兩次輸入密碼不一致，請確認後綁定！', 'Kedua-dua kata laluan tidak sepadan. Sila semak sebelum mengikat!', 'รหัสผ่านทั้งสองไม่ตรงกัน โปรดตรวจสอบก่อนผูก!', 'The two passwords differ. Please check them before binding!');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPBinding_ImageCodePlaceholder', '输入图形码', '輸入圖形碼', 'Masukkan kod imej', 'ป้อนรหัสภาพ', 'Enter picture code');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPBinding_ImageCodeButton', '图片验证码', '圖片驗證碼', 'Kod imej', 'รหัสภาพ', 'Picture code');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPBinding_SmsCodeShortPlaceholder', '输入验证码', '輸入驗證碼', 'Masukkan kod', 'ป้อนรหัส', 'Enter code');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_AccountAndBindSettings', '账号与绑定设置', '帳號與綁定設定', 'Tetapan akaun dan ikatan', 'การตั้งค่าบัญชีและการผูก', 'Account and binding');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_OtherLogin', '其他登录方式', '其他登入方式', 'Log masuk lain', 'เข้าสู่ระบบแบบอื่น', 'Other sign-ins');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_WeChat', '微信', '微信', 'WeChat', 'WeChat', 'WeChat');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_BindWeChat?', '绑定微信？', '綁定微信？', 'Ikat WeChat?', 'ผูก WeChat หรือไม่?', 'Bind WeChat?');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_UnbindWeChat?', '解绑微信？', '解除綁定微信？', 'Nyahikat WeChat?', 'เลิกผูก WeChat หรือไม่?', 'Unbind WeChat?');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_UnboundSuccessfully', '解绑成功', '解除綁定成功', 'Berjaya dinyahikat', 'เลิกผูกสำเร็จ', 'Unbound');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_BindingSuccessfully', '绑定成功', '綁定成功', 'Berjaya diikat', 'ผูกสำเร็จ', 'Bound');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPBinding_PhoneRow', '手机号', '手機號碼', 'Telefon', 'โทรศัพท์', 'Phone');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPBinding_NoPhone', '暂无', '暫無', 'Tiada', 'ไม่มี', 'None');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPBinding_AskChangePhone', '是否要修改手机号', '是否要修改手機號碼', 'Tukar nombor telefon?', 'เปลี่ยนหมายเลขโทรศัพท์หรือไม่', 'Change the phone number?');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPBinding_AskSetPhone', '是否设置手机号', '是否設定手機號碼', 'Tetapkan nombor telefon?', 'ตั้งหมายเลขโทรศัพท์หรือไม่', 'Set a phone number?');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPBinding_QQ', 'QQ', 'QQ', 'QQ', 'QQ', 'QQ');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPBinding_AskBindQQ', '绑定QQ？', '綁定QQ？', 'Ikat QQ?', 'ผูก QQ หรือไม่?', 'Bind QQ?');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPBinding_AskUnbindQQ', '解绑QQ？', '解除綁定QQ？', 'Nyahikat QQ?', 'เลิกผูก QQ หรือไม่?', 'Unbind QQ?');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPBinding_QQBound', '绑定QQ成功', '綁定QQ成功', 'QQ berjaya diikat', 'ผูก QQ สำเร็จ', 'QQ bound');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPBinding_Alipay', '支付宝', '支付寶', 'Alipay', 'Alipay', 'Alipay');
