-- Interface texts of the password screens: the reset by SMS code and the
-- change of a known password, the reset by a security question and the
-- new-password screen. Same form as lang.sql: one INSERT per key, all five
-- texts, a key only once across every script.

INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_UpdatePassWord', '修改密码', '修改密碼', 'Tukar kata laluan', 'เปลี่ยนรหัสผ่าน', 'Change password');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_InputOldPassWord', '请输入旧密码', '請輸入舊密碼', 'Masukkan kata laluan lama', 'ป้อนรหัสผ่านเดิม', 'Enter the old password');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_InputNewPassWord', '请输入新密码', '請輸入新密碼', 'Masukkan kata laluan baharu', 'ป้อนรหัสผ่านใหม่', 'Enter the new password');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_ConfirmNewPassWord', '请再次输入新密码', '請再次輸入新密碼', 'Masukkan kata laluan baharu sekali lagi', 'ป้อนรหัสผ่านใหม่อีกครั้ง', 'Enter the new password again');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_ConfirmPassWord', '请确认密码', '請確認密碼', 'Sila sahkan kata laluan', 'โปรดยืนยันรหัสผ่าน', 'Please confirm the password');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_PasswordFiled', '两次输入的密码不一致', '兩次輸入的密碼不一致', 'Kedua-dua kata laluan tidak sepadan', 'รหัสผ่านทั้งสองไม่ตรงกัน', 'The two passwords differ');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_PasswordOriginal', '新密码不能与原密码相同', '新密碼不能與原密碼相同', 'Kata laluan baharu tidak boleh sama dengan yang lama', 'รหัสผ่านใหม่ต้องไม่ซ้ำกับรหัสผ่านเดิม', 'The new password must differ from the old one');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_UpdatePassWordOK', '密码修改成功', '密碼修改成功', 'Kata laluan telah ditukar', 'เปลี่ยนรหัสผ่านสำเร็จ', 'The password has been changed');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('NoVek_inputPhone_NoVekVC_InputTurePhone', '请输入正确的手机号', '請輸入正確的手機號碼', 'Sila masukkan nombor telefon yang betul', 'โปรดป้อนหมายเลขโทรศัพท์ที่ถูกต้อง', 'Please enter a valid mobile number');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('Quvo_inputPhone_QuvoVC_InputTurePhone', '手机号格式不正确', '手機號碼格式不正確', 'Format nombor telefon tidak betul', 'รูปแบบหมายเลขโทรศัพท์ไม่ถูกต้อง', 'The mobile number is not valid');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPPassword_NotChanged', '密码未修改', '密碼未修改', 'Kata laluan tidak ditukar', 'ไม่ได้เปลี่ยนรหัสผ่าน', 'The password was not changed');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_NextStep', '下一步', '下一步', 'Seterusnya', 'ถัดไป', 'Next');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('SetLoginPwd', '设置登录密码', '設定登入密碼', 'Tetapkan kata laluan log masuk', 'ตั้งรหัสผ่านเข้าสู่ระบบ', 'Set the login password');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('LoginPassDes', '请设置新的登录密码，并妥善保管', '請設定新的登入密碼，並妥善保管', 'Tetapkan kata laluan log masuk baharu dan simpan dengan selamat', 'ตั้งรหัสผ่านเข้าสู่ระบบใหม่และเก็บไว้อย่างปลอดภัย', 'Set a new login password and keep it safe');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('SetNewPass', '请设置新密码', '請設定新密碼', 'Tetapkan kata laluan baharu', 'ตั้งรหัสผ่านใหม่', 'Set a new password');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ConfirmLoginPwd', '请确认登录密码', '請確認登入密碼', 'Sahkan kata laluan log masuk', 'ยืนยันรหัสผ่านเข้าสู่ระบบ', 'Confirm the login password');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPPassword_EnterUserName', '请输入用户名', '請輸入用戶名', 'Sila masukkan nama pengguna', 'โปรดป้อนชื่อผู้ใช้', 'Please enter the user name');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPPassword_NoQuestions', '未设置密保', '未設定密保', 'Tiada soalan keselamatan ditetapkan', 'ยังไม่ได้ตั้งคำถามความปลอดภัย', 'No security questions are set');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPPassword_ChooseQuestion', '请选择密保问题进行验证:', '請選擇密保問題進行驗證:', 'Pilih soalan keselamatan untuk pengesahan:', 'เลือกคำถามความปลอดภัยเพื่อยืนยัน:', 'Choose a security question to verify:');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPPassword_EnterAnswer', '请输入答案', '請輸入答案', 'Sila masukkan jawapan', 'โปรดป้อนคำตอบ', 'Please enter the answer');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPPassword_NoQuestionSet', '未设置密保问题', '未設定密保問題', 'Tiada soalan keselamatan', 'ไม่มีคำถามความปลอดภัย', 'No security question is set');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPPassword_CheckFailed', '校验失败', '校驗失敗', 'Pengesahan gagal', 'การตรวจสอบล้มเหลว', 'The answer was not accepted');
