-- Interface texts of the add-friend and new-friends pages, the chat
-- settings' read-once countdown, the group notices, the sign-in and the
-- relative times. A text with a name or value in it is one key with "%@"
-- places, so that each language puts the pieces in its own order.

INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPUserSearch_PhoneContactsDetail', '查看已注册的手机联系人', '查看已註冊的手機聯繫人', 'Lihat kenalan telefon yang sudah berdaftar', 'ดูรายชื่อในโทรศัพท์ที่ลงทะเบียนแล้ว', 'See which phone contacts are registered');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPUserSearch_InviteFriendsDetail', '短信邀请手机通讯录好友', '簡訊邀請手機通訊錄好友', 'Jemput kenalan telefon melalui SMS', 'เชิญเพื่อนจากสมุดโทรศัพท์ทาง SMS', 'Invite phone contacts by SMS');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPUserSearch_MyAccount', '我的账号：%@', '我的帳號：%@', 'Akaun saya: %@', 'บัญชีของฉัน: %@', 'My account: %@');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPNewFriend_Passed', '已通过', '已通過', 'Diterima', 'ยอมรับแล้ว', 'Accepted');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPChatSetting_DisappearAfter', '消息在 %@ 后消失', '訊息在 %@ 後消失', 'Mesej hilang selepas %@', 'ข้อความจะหายไปหลังจาก %@', 'Messages disappear after %@');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_SetMonitor', '%@设置%@为监控人', '%@設定%@為監控人', '%@ menetapkan %@ sebagai pemantau', '%@ ตั้ง %@ เป็นผู้ตรวจสอบ', '%@ made %@ a monitor');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_CancelMonitor', '%@取消监控人%@', '%@取消監控人%@', '%@ membatalkan peranan pemantau bagi %@', '%@ ยกเลิกสถานะผู้ตรวจสอบของ %@', '%@ removed %@ as a monitor');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_YouOpenedSignIn', '您开启了群签到功能', '您開啟了群簽到功能', 'Anda telah menghidupkan daftar masuk kumpulan', 'คุณเปิดการเช็กอินของกลุ่มแล้ว', 'You turned on group sign-in');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_OwnerOpenedSignIn', '群主开启群签到功能', '群主開啟群簽到功能', 'Pemilik kumpulan telah menghidupkan daftar masuk kumpulan', 'เจ้าของกลุ่มเปิดการเช็กอินของกลุ่มแล้ว', 'The group owner turned on group sign-in');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_YouClosedSignIn', '您关闭了群签到功能', '您關閉了群簽到功能', 'Anda telah mematikan daftar masuk kumpulan', 'คุณปิดการเช็กอินของกลุ่มแล้ว', 'You turned off group sign-in');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_OwnerClosedSignIn', '群主关闭群签到功能', '群主關閉群簽到功能', 'Pemilik kumpulan telah mematikan daftar masuk kumpulan', 'เจ้าของกลุ่มปิดการเช็กอินของกลุ่มแล้ว', 'The group owner turned off group sign-in');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_YouTookTransferFrom', '您已领取%@的转账', '您已領取%@的轉帳', 'Anda telah menerima pindahan daripada %@', 'คุณรับเงินโอนจาก %@ แล้ว', 'You accepted the transfer from %@');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_TookYourTransfer', '%@领取了您的转账', '%@領取了您的轉帳', '%@ telah menerima pindahan anda', '%@ รับเงินโอนของคุณแล้ว', '%@ accepted your transfer');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_YouTookTransfer', '您已领取了转账', '您已領取了轉帳', 'Anda telah menerima pindahan', 'คุณรับเงินโอนแล้ว', 'You accepted the transfer');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_TookTransferOf', '%@领取了%@转账', '%@領取了%@轉帳', '%@ telah menerima pindahan daripada %@', '%@ รับเงินโอนจาก %@ แล้ว', '%@ accepted the transfer from %@');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_RechargeNotice', '充值通知', '儲值通知', 'Notis tambah nilai', 'การแจ้งเตือนการเติมเงิน', 'Top-up notice');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_InputExclusiveInviteCode', '请输入专属邀请码', '請輸入專屬邀請碼', 'Masukkan kod jemputan khas anda', 'โปรดป้อนรหัสเชิญเฉพาะของคุณ', 'Enter your invite code');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_LoginExpired', '登录过期，请重新登录', '登入已過期，請重新登入', 'Log masuk telah tamat tempoh, sila log masuk semula', 'การเข้าสู่ระบบหมดอายุแล้ว โปรดเข้าสู่ระบบอีกครั้ง', 'Your login has expired, please log in again');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_MinutesAgo', '%@分钟前', '%@分鐘前', '%@ minit lalu', '%@ นาทีที่แล้ว', '%@ min ago');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_ChoosePhoto', '选择照片', '選擇照片', 'Pilih foto', 'เลือกรูปภาพ', 'Choose a photo');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_PhotoAlbum', '相册', '相簿', 'Album foto', 'อัลบั้มรูป', 'Photo library');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_TakePhoto', '拍照', '拍照', 'Ambil foto', 'ถ่ายรูป', 'Take a photo');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_SmsLoginTitle', '短信登录', '簡訊登入', 'Log masuk SMS', 'เข้าสู่ระบบด้วย SMS', 'Sign in by SMS');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_SmsLoginButton', '登陆', '登入', 'Log masuk', 'เข้าสู่ระบบ', 'Sign in');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_LabelNamesPlaceholder', '[标签1，标签2]', '[標籤1，標籤2]', '[Label 1, Label 2]', '[ป้ายกำกับ 1, ป้ายกำกับ 2]', '[Label 1, Label 2]');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_CountryDefaultSection', '默认', '默認', 'Lalai', 'ค่าเริ่มต้น', 'Default');
