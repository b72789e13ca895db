-- Interface texts of the personal-data page, the account number and the
-- avatar chooser. Same form as lang.sql: one INSERT per key, all five
-- texts, a key only once across every script.

INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('PersonalData_Title', '个人资料', '個人資料', 'Maklumat peribadi', 'ข้อมูลส่วนตัว', 'Personal data');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('Quvo_HeadIcon_Quvo', '头像', '頭像', 'Avatar', 'รูปโปรไฟล์', 'Avatar');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_MyQRImage', '我的二维码', '我的二維碼', 'Kod QR saya', 'คิวอาร์โค้ดของฉัน', 'My QR code');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('PersonalData_Telephone', '手机号', '手機號', 'Telefon', 'เบอร์โทรศัพท์', 'Phone');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('PersonalData_Account', '账号', '帳號', 'Akaun', 'บัญชี', 'Account');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_InvitationCode', '邀请码', '邀請碼', 'Kod jemputan', 'รหัสเชิญ', 'Invitation code');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_SelectDateOfBirth', '请选择出生日期', '請選擇出生日期', 'Sila pilih tarikh lahir', 'โปรดเลือกวันเกิด', 'Please choose your birthday');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('PersonalData_AvatarFailed', '头像上传失败', '頭像上傳失敗', 'Gagal memuat naik avatar', 'อัปโหลดรูปโปรไฟล์ไม่สำเร็จ', 'The avatar could not be uploaded');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_CommunicationOnlySetOne', '账号只能设置一次', '帳號只能設置一次', 'Nombor akaun hanya boleh ditetapkan sekali', 'ตั้งหมายเลขบัญชีได้เพียงครั้งเดียว', 'The account number can be set only once');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('HeadImage_ChooseTitle', '选择头像', '選擇頭像', 'Pilih avatar', 'เลือกรูปโปรไฟล์', 'Choose an avatar');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('AccountNumber_Title', '设置账号', '設定帳號', 'Tetapkan akaun', 'ตั้งบัญชี', 'Set account');
