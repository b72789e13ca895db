-- Interface texts of the open authorisation (a partner app's consent page,
-- the authorise-login screen of an authorisation link), the QR login
-- confirmation and the QR reader. Same form as lang.sql: one INSERT per
-- key, all five texts, a key only once across every script.

INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPAuth_Apply', '%@ 申请使用', '%@ 申請使用', '%@ memohon untuk menggunakan', '%@ ขอใช้งาน', '%@ asks to use');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPAuth_InfoScope', '你的Vornel头像、昵称、地区和性别信息', '你的Vornel頭像、暱稱、地區和性別資訊', 'Avatar, nama panggilan, wilayah dan jantina Vornel anda', 'รูปโปรไฟล์ ชื่อเล่น ภูมิภาค และเพศใน Vornel ของคุณ', 'Your Vornel avatar, nickname, region and gender');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPAuth_PersonalInfo', 'Vornel个人信息', 'Vornel個人資訊', 'Maklumat peribadi Vornel', 'ข้อมูลส่วนตัว Vornel', 'Vornel personal information');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPAuth_Refuse', '拒绝', '拒絕', 'Tolak', 'ปฏิเสธ', 'Refuse');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPAuth_ParametersMissing', 'VornelAPP授权失败,请检查您的appId等参数不可为空', 'VornelAPP授權失敗,請檢查您的appId等參數不可為空', 'Kebenaran VornelAPP gagal: appId dan parameter lain tidak boleh kosong', 'การอนุญาต VornelAPP ล้มเหลว โปรดตรวจสอบว่า appId และพารามิเตอร์อื่นไม่ว่างเปล่า', 'VornelAPP authorisation failed: appId and the other parameters must not be empty');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPAuth_NetworkError', '网络错误,请检查您的网络', '網絡錯誤,請檢查您的網絡', 'Ralat rangkaian, sila semak rangkaian anda', 'เครือข่ายผิดพลาด โปรดตรวจสอบเครือข่ายของคุณ', 'Network error, please check your network');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPAuth_NoProfile', '获取用户信息失败', '獲取用戶資訊失敗', 'Gagal mendapatkan maklumat pengguna', 'ไม่สามารถรับข้อมูลผู้ใช้ได้', 'Could not get the user information');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_AfterLogin', '登录后该应用将获得以下权限', '登入後該應用將獲得以下權限', 'Selepas log masuk, aplikasi ini akan mendapat kebenaran berikut', 'หลังเข้าสู่ระบบ แอปนี้จะได้รับสิทธิ์ต่อไปนี้', 'After you log in, this app will get');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_GetPublicInformation', '获得你的公开信息(昵称、头像等)', '獲得你的公開資訊(暱稱、頭像等)', 'Mendapat maklumat awam anda (nama panggilan, avatar dan lain-lain)', 'รับข้อมูลสาธารณะของคุณ (ชื่อเล่น รูปโปรไฟล์ ฯลฯ)', 'Your name and profile picture');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_ConfirmTheLogin', '确认登录', '確認登入', 'Sahkan log masuk', 'ยืนยันการเข้าสู่ระบบ', 'Confirm the login');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_NoCertification', '该应用未通过认证', '該應用未通過認證', 'Aplikasi ini belum disahkan', 'แอปนี้ยังไม่ได้รับการรับรอง', 'This app has not been certified');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPAuth_PublicAccountLogin', '公众平台登陆确认', '公眾平台登陸確認', 'Pengesahan log masuk platform akaun awam', 'ยืนยันการเข้าสู่ระบบแพลตฟอร์มบัญชีสาธารณะ', 'Confirm the public account console login');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPAuth_OpenPlatformLogin', '开放平台登陆确认', '開放平台登陸確認', 'Pengesahan log masuk platform terbuka', 'ยืนยันการเข้าสู่ระบบแพลตฟอร์มเปิด', 'Confirm the open platform login');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPAuth_PcLogin', 'PC端登陆确认', 'PC端登陸確認', 'Pengesahan log masuk PC', 'ยืนยันการเข้าสู่ระบบบนพีซี', 'Confirm the computer login');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPAuth_CancelLogin', '取消登录', '取消登入', 'Batal log masuk', 'ยกเลิกการเข้าสู่ระบบ', 'Cancel the login');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPQR_Scan', '扫一扫', '掃一掃', 'Imbas', 'สแกน', 'Scan');
