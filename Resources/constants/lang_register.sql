-- Interface texts of registration (the registration screen, its profile
-- step, the security questions and the avatar chooser). Same form as
-- lang.sql: one INSERT per key, all five texts, a key only once across every
-- script.

INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('AccountRegist', '账号注册', '帳號註冊', 'Daftar dengan akaun', 'ลงทะเบียนด้วยบัญชี', 'Account');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('PhoneNoRegist', '手机号注册', '手機號碼註冊', 'Daftar dengan telefon', 'ลงทะเบียนด้วยโทรศัพท์', 'Phone');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('BindID', '绑定账号', '綁定帳號', 'Ikat akaun', 'ผูกบัญชี', 'Bind account');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('SetAccountName', '请设置账号（5-16位）', '請設定帳號（5-16位）', 'Tetapkan nama akaun (5-16 aksara)', 'ตั้งชื่อบัญชี (5-16 ตัวอักษร)', 'Choose an account name (5-16 characters)');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('RegistSetPass', '请设置密码（至少6位）', '請設定密碼（至少6位）', 'Tetapkan kata laluan (sekurang-kurangnya 6 aksara)', 'ตั้งรหัสผ่าน (อย่างน้อย 6 ตัวอักษร)', 'Choose a password (at least 6 characters)');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('GET_VERIFICATION_CODE', '获取验证码', '獲取驗證碼', 'Dapatkan kod', 'รับรหัส', 'Get code');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('BIND', '绑定', '綁定', 'Ikat', 'ผูก', 'Bind');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('PhoneRegistFormatError', '手机号格式不正确', '手機號碼格式不正確', 'Format nombor telefon tidak betul', 'รูปแบบหมายเลขโทรศัพท์ไม่ถูกต้อง', 'The phone number is not valid');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('UsernameRegistFomatError', '账号长度应为5-16位', '帳號長度應為5-16位', 'Nama akaun mestilah 5-16 aksara', 'ชื่อบัญชีต้องมี 5-16 ตัวอักษร', 'The account name must have 5 to 16 characters');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('UsernameShoudnotPureInt', '账号不能为纯数字', '帳號不能為純數字', 'Nama akaun tidak boleh nombor sahaja', 'ชื่อบัญชีต้องไม่เป็นตัวเลขล้วน', 'The account name cannot be only digits');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('PasswordRegistFomatError', '密码至少6位', '密碼至少6位', 'Kata laluan sekurang-kurangnya 6 aksara', 'รหัสผ่านต้องมีอย่างน้อย 6 ตัวอักษร', 'The password needs at least 6 characters');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_BaseInfo', '基本信息', '基本資料', 'Maklumat asas', 'ข้อมูลพื้นฐาน', 'Basic information');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_Sex', '性别', '性別', 'Jantina', 'เพศ', 'Sex');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_Man', '男', '男', 'Lelaki', 'ชาย', 'Male');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_Wuman', '女', '女', 'Wanita', 'หญิง', 'Female');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('PassHasSet', '已设置', '已設定', 'Sudah ditetapkan', 'ตั้งค่าแล้ว', 'Set');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('SetPassSecurity', '设置密保问题', '設定密保問題', 'Tetapkan soalan keselamatan', 'ตั้งคำถามความปลอดภัย', 'Set security questions');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_SetHead', '请设置头像', '請設定頭像', 'Sila tetapkan avatar', 'โปรดตั้งรูปโปรไฟล์', 'Please choose an avatar');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_InputName', '请输入昵称', '請輸入暱稱', 'Sila masukkan nama panggilan', 'โปรดป้อนชื่อเล่น', 'Please enter a nickname');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_RegOK', '注册成功', '註冊成功', 'Pendaftaran berjaya', 'ลงทะเบียนสำเร็จ', 'Registered');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPAlert_UpdateOK', '更新成功', '更新成功', 'Dikemas kini', 'อัปเดตแล้ว', 'Updated');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_Address', '地区', '地區', 'Wilayah', 'ภูมิภาค', 'Region');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('SELECT_AVATARS', '请选择头像', '請選擇頭像', 'Sila pilih avatar', 'โปรดเลือกรูปโปรไฟล์', 'Please choose an avatar first');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPRegister_HeadImageTitle', '设置头像', '設定頭像', 'Tetapkan avatar', 'ตั้งรูปโปรไฟล์', 'Avatar');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPRegister_HeadImageAlbum', '从相册选择', '從相簿選擇', 'Pilih dari album', 'เลือกจากอัลบั้ม', 'Choose from the album');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPRegister_QuestionsMissing', '密保问题未能加载，请稍后再试', '密保問題未能載入，請稍後再試', 'Soalan keselamatan tidak dapat dimuatkan. Sila cuba sebentar lagi', 'ไม่สามารถโหลดคำถามความปลอดภัยได้ โปรดลองอีกครั้งในภายหลัง', 'The security questions could not be loaded. Please try again later');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPRegister_SetAvatar', '设置头像', '設定頭像', 'Tetapkan avatar', 'ตั้งรูปโปรไฟล์', 'Set avatar');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPRegister_WrongSmsCode', '请输入正确的短信验证码', '請輸入正確的簡訊驗證碼', 'Sila masukkan kod SMS yang betul', 'โปรดป้อนรหัส SMS ที่ถูกต้อง', 'Please enter the correct SMS code');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPRegister_BindSucceeded', '绑定成功', '綁定成功', 'Berjaya diikat', 'ผูกสำเร็จ', 'Linked');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPRegister_QuestionsNote', '请牢记密保问题答案，如忘记密码，可通过密保问题进行重置密码。', '請牢記密保問題答案，如忘記密碼，可通過密保問題重設密碼。', 'Ingat jawapan anda. Jika anda terlupa kata laluan, anda boleh menetapkannya semula dengan soalan keselamatan.', 'โปรดจำคำตอบไว้ หากลืมรหัสผ่าน คุณสามารถรีเซ็ตได้ด้วยคำถามความปลอดภัย', 'Remember your answers: if you forget your password, the security questions let you reset it.');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPRegister_QuestionOne', '问题一：', '問題一：', 'Soalan 1:', 'คำถามที่ 1:', 'Question 1:');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPRegister_QuestionTwo', '问题二：', '問題二：', 'Soalan 2:', 'คำถามที่ 2:', 'Question 2:');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPRegister_QuestionThree', '问题三：', '問題三：', 'Soalan 3:', 'คำถามที่ 3:', 'Question 3:');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPRegister_AnswerPlaceholder', '请输入答案', '請輸入答案', 'Masukkan jawapan', 'ป้อนคำตอบ', 'Enter the answer');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPRegister_QuestionsIncomplete', '请填写完整', '請填寫完整', 'Sila lengkapkan semua', 'โปรดกรอกให้ครบ', 'Please fill in everything');
