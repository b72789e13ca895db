-- Interface texts of the app shell (the main tab bar, the sign-in form, the
-- device lock, the group-notice reminder and the tab screens' titles). Same
-- form as lang.sql: one INSERT per key, all five texts, a key only once
-- across every script.

INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('Quvo_ZPMain_QuvoViewController_Message', '消息', '訊息', 'Mesej', 'ข้อความ', 'Messages');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_MailList', '通讯录', '通訊錄', 'Kenalan', 'รายชื่อติดต่อ', 'Contacts');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('Quvo_ZPMain_QuvoViewController_Find', '发现', '發現', 'Teroka', 'ค้นพบ', 'Discover');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_My', '我的', '我的', 'Saya', 'ของฉัน', 'Me');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPXMPP_Other', '您的账号已在其他设备登录，请重新登录', '您的帳號已在其他裝置登入，請重新登入', 'Akaun anda telah log masuk pada peranti lain. Sila log masuk semula', 'บัญชีของคุณเข้าสู่ระบบบนอุปกรณ์อื่นแล้ว โปรดเข้าสู่ระบบอีกครั้ง', 'Your account signed in on another device. Please sign in again');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPShell_LoginTitle', '登录', '登入', 'Log masuk', 'เข้าสู่ระบบ', 'Sign in');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPShell_LoginAccount', '手机号或用户名', '手機號碼或用戶名', 'Nombor telefon atau nama pengguna', 'หมายเลขโทรศัพท์หรือชื่อผู้ใช้', 'Phone number or user name');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPShell_LoginPassword', '密码', '密碼', 'Kata laluan', 'รหัสผ่าน', 'Password');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPShell_LoginButton', '登录', '登入', 'Log masuk', 'เข้าสู่ระบบ', 'Sign in');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPShell_LoginEmpty', '请输入账号和密码', '請輸入帳號和密碼', 'Sila masukkan akaun dan kata laluan', 'โปรดป้อนบัญชีและรหัสผ่าน', 'Please enter your account and password');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPShell_LoginFailed', '登录失败，请稍后重试', '登入失敗，請稍後重試', 'Log masuk gagal. Sila cuba lagi kemudian', 'เข้าสู่ระบบไม่สำเร็จ โปรดลองอีกครั้งภายหลัง', 'Sign-in failed. Please try again later');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPShell_GroupNotice', '群公告', '群公告', 'Notis kumpulan', 'ประกาศกลุ่ม', 'Group notice');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPShell_EnterGroup', '进入群聊', '進入群聊', 'Masuk kumpulan', 'เข้ากลุ่ม', 'Open the group');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPShell_Close', '关闭', '關閉', 'Tutup', 'ปิด', 'Close');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPShell_MyGroups', '我的群组', '我的群組', 'Kumpulan saya', 'กลุ่มของฉัน', 'My groups');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPShell_NewFriends', '新的朋友', '新的朋友', 'Rakan baharu', 'เพื่อนใหม่', 'New friends');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPShell_LogOut', '退出登录', '登出', 'Log keluar', 'ออกจากระบบ', 'Sign out');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPShell_SyncingFriends', '正在同步好友', '正在同步好友', 'Menyegerak rakan', 'กำลังซิงค์เพื่อน', 'Syncing friends');
