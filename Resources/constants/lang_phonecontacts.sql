-- Interface texts of the phone contacts: the registered contacts' screen
-- with its latest contacts and phone-contact group offer, the invitation
-- and pick screens, the invitation text message and the desktop's
-- text-message composer. Same form as lang.sql: one INSERT per key, all
-- five texts, a key only once across every script.

INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_MobilePhoneContacts', '手机联系人', '手機聯絡人', 'Kenalan telefon', 'รายชื่อในโทรศัพท์', 'Phone contacts');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_BatchAddition', '批量添加', '批量添加', 'Pukal', 'หลายคน', 'Batch');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_BatchInvite', '批量邀请', '批量邀請', 'Pukal', 'หลายคน', 'Batch');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_Add', '添加', '添加', 'Tambah', 'เพิ่ม', 'Add');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_AlreadyAdded', '已添加', '已添加', 'Ditambah', 'เพิ่มแล้ว', 'Added');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_TheInvitation', '邀请', '邀請', 'Jemput', 'เชิญ', 'Invite');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_PleaseSelectContacts', '请选择联系人', '請選擇聯絡人', 'Sila pilih kenalan', 'โปรดเลือกผู้ติดต่อ', 'Please pick contacts');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_AddSuccess', '添加成功', '添加成功', 'Berjaya ditambah', 'เพิ่มสำเร็จ', 'Added');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_InviteFriends', '邀请好友', '邀請好友', 'Jemput rakan', 'เชิญเพื่อน', 'Invite friends');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_LatestContacts', '最新联系人', '最新聯絡人', 'Kenalan terbaru', 'ผู้ติดต่อล่าสุด', 'Latest contacts');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_CreateMobileContactGroup', '有新的手机联系人注册了，是否创建手机联系人群并邀请他们加入？', '有新的手機聯絡人註冊了，是否創建手機聯絡人群並邀請他們加入？', 'Kenalan telefon baharu telah mendaftar. Cipta kumpulan kenalan telefon dan jemput mereka?', 'มีผู้ติดต่อในโทรศัพท์ลงทะเบียนใหม่ สร้างกลุ่มผู้ติดต่อในโทรศัพท์และเชิญพวกเขาหรือไม่', 'New phone contacts have signed up. Create a phone-contact group and invite them?');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_InviteJoinMobileContactGroup', '有新的手机联系人注册了，是否邀请他们加入手机联系人群？', '有新的手機聯絡人註冊了，是否邀請他們加入手機聯絡人群？', 'Kenalan telefon baharu telah mendaftar. Jemput mereka ke kumpulan kenalan telefon?', 'มีผู้ติดต่อในโทรศัพท์ลงทะเบียนใหม่ เชิญพวกเขาเข้ากลุ่มผู้ติดต่อในโทรศัพท์หรือไม่', 'New phone contacts have signed up. Invite them into your phone-contact group?');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_MyCellPhoneContactGroup', '我的手机联系人群', '我的手機聯絡人群', 'Kumpulan kenalan telefon saya', 'กลุ่มผู้ติดต่อในโทรศัพท์ของฉัน', 'My phone contacts');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_InvitingSuccess', '邀请成功', '邀請成功', 'Jemputan berjaya', 'เชิญสำเร็จ', 'Invited');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_AddYouByPhone', '我通过手机通讯录添加了你', '我通過手機通訊錄添加了你', 'Saya menambah anda melalui kenalan telefon', 'ฉันเพิ่มคุณจากรายชื่อในโทรศัพท์', 'I added you from my phone contacts');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('SELECT_CONTANTS', '选择联系人', '選擇聯絡人', 'Pilih kenalan', 'เลือกผู้ติดต่อ', 'Pick contacts');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_SmsInvitation', '嗨，我正在使用%@。快来和我一起试试吧~ 下载地址：
%@', '嗨，我正在使用%@。快來和我一起試試吧~ 下載地址：
%@', 'Hai, saya sedang menggunakan %@. Cubalah bersama saya~ Muat turun di:
%@', 'สวัสดี ฉันกำลังใช้ %@ มาลองด้วยกันนะ~ ดาวน์โหลดที่:
%@', 'Hi, I am using %@. Come and try it with me~ Download it here:
%@');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_CannotSendSms', '此设备不能发送短信', '此設備不能發送短信', 'Peranti ini tidak boleh menghantar SMS', 'อุปกรณ์นี้ส่ง SMS ไม่ได้', 'This device cannot send text messages');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPDesktop_SmsComposerTitle', '新短信', '新短信', 'Mesej baharu', 'ข้อความใหม่', 'New message');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPDesktop_SmsRecipients', '收件人：', '收件人：', 'Kepada:', 'ถึง:', 'To:');
