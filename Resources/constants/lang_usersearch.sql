-- Interface texts of the add-friend page, the user and public-account
-- searches and their results, the QR card and the phone-contact screens
-- they open, and the profile page's greeting. Same form as lang.sql: one
-- INSERT per key, all five texts, a key only once across every script.

INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('Quvo_ZPNear_QuvoVC_AddFriends', '添加好友', '添加好友', 'Tambah Rakan', 'เพิ่มเพื่อน', 'Add Friends');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('Quvo_UserName_Quvo', '用户名/昵称', '用戶名/暱稱', 'Nama pengguna/nama samaran', 'ชื่อผู้ใช้/ชื่อเล่น', 'User name or nickname');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_PleaseEnterThe', '请输入', '請輸入', 'Masukkan ', 'กรุณากรอก', 'Enter the ');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_Seach', '搜索', '搜索', 'Cari', 'ค้นหา', 'Search');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_PleaseEnterTheServerNo.', '请输入公众号', '請輸入公眾號', 'Sila masukkan akaun awam', 'กรุณากรอกบัญชีสาธารณะ', 'Please enter a public account');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_NoSuchServerNo.IsAvailable', '没有找到该公众号', '沒有找到該公眾號', 'Tiada akaun awam sedemikian', 'ไม่พบบัญชีสาธารณะนี้', 'No such public account');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('Quvo_ZPUserInfo_QuvoVC_Hello', '你好，我想加你为好友', '你好，我想加你為好友', 'Hai, saya ingin menambah anda sebagai rakan', 'สวัสดี ขอเพิ่มคุณเป็นเพื่อน', 'Hello, I would like to add you as a friend');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPAlert_SayHiOK', '已发送好友请求', '已發送好友請求', 'Permintaan rakan dihantar', 'ส่งคำขอเป็นเพื่อนแล้ว', 'Friend request sent');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPUserSearch_MyQrCard', '我的二维码名片', '我的二維碼名片', 'Kad QR saya', 'นามบัตร QR ของฉัน', 'My QR card');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPUserSearch_QrCard', '二维码名片', '二維碼名片', 'Kad QR', 'นามบัตร QR', 'QR card');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPUserSearch_UserId', 'ID：', 'ID：', 'ID: ', 'ID: ', 'ID: ');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPUserSearch_Close', '关闭', '關閉', 'Tutup', 'ปิด', 'Close');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPUserSearch_Authenticated', '已认证', '已認證', 'Disahkan', 'ยืนยันแล้ว', 'Verified');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPUserSearch_PhoneContacts', '手机联系人', '手機聯繫人', 'Kenalan telefon', 'รายชื่อในโทรศัพท์', 'Phone contacts');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPUserSearch_InviteFriends', '邀请好友', '邀請好友', 'Jemput rakan', 'เชิญเพื่อน', 'Invite friends');
