-- Interface texts, looked up by key with QV_ZPConstant::LocalizedWithStr().
--
-- To add a key, append one line at the end:
--   INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('Key', '简体', '繁體', 'Melayu', 'ไทย', 'English');
-- * every one of the five texts is required (the tests fail on an empty one);
-- * write a quote inside a text as two quotes: 'Can''t connect';
-- * texts are used as they stand: a text that another one follows directly
--   (such as an error description after "Network error: ") carries its own
--   separator;
-- * a key may appear only once (the build stops on a repeated key and
--   names the line).
-- The database is rebuilt whenever this file changes.

INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPServer_Error', '服务器错误', '伺服器錯誤', 'Ralat pelayan', 'เซิร์ฟเวอร์ขัดข้อง', 'Server error');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPServer_ErrorReturn', '服务器返回的数据有误', '伺服器傳回的資料有誤', 'Balasan pelayan tidak sah', 'ข้อมูลที่เซิร์ฟเวอร์ส่งกลับมาไม่ถูกต้อง', 'The server sent an invalid reply');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPServer_ErrorSever', '服务器出错，请稍后再试', '伺服器出錯，請稍後再試', 'Pelayan mengalami ralat, sila cuba lagi kemudian', 'เซิร์ฟเวอร์เกิดข้อผิดพลาด โปรดลองอีกครั้งภายหลัง', 'The server ran into a problem, please try again later');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPServer_ErrorNetwork', '网络错误：', '網路錯誤：', 'Ralat rangkaian: ', 'เครือข่ายขัดข้อง: ', 'Network error: ');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_Confirm', '确定', '確定', 'Sahkan', 'ยืนยัน', 'Confirm');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_Cencal', '取消', '取消', 'Batal', 'ยกเลิก', 'Cancel');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('QV_VersionManageTool_Find', '发现新版本', '發現新版本', 'Versi baharu ditemui', 'พบเวอร์ชันใหม่', 'New version found');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_BanUserCurrentVersion', '当前版本已被禁用，请更新到最新版本', '目前版本已被停用，請更新至最新版本', 'Versi ini telah disekat, sila kemas kini ke versi terkini', 'เวอร์ชันนี้ถูกระงับการใช้งานแล้ว โปรดอัปเดตเป็นเวอร์ชันล่าสุด', 'This version has been blocked, please update to the latest version');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_ConnectFailed', '连接失败', '連線失敗', 'Sambungan gagal', 'การเชื่อมต่อล้มเหลว', 'Connection failed');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_NotAch', '暂无公告', '暫無公告', 'Tiada pengumuman', 'ยังไม่มีประกาศ', 'No announcement');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_PaymentNo.', '支付通知', '支付通知', 'Notis pembayaran', 'การแจ้งเตือนการชำระเงิน', 'Payment notices');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('QV_ZPUserObject_SysMessage', '系统消息', '系統訊息', 'Mesej sistem', 'ข้อความระบบ', 'System messages');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('QV_ZPUserObject_Wealcome', '欢迎使用！有任何问题都可以在这里告诉我们', '歡迎使用！有任何問題都可以在這裡告訴我們', 'Selamat datang! Beritahu kami di sini jika ada sebarang masalah', 'ยินดีต้อนรับ! หากมีปัญหาใด ๆ แจ้งเราได้ที่นี่', 'Welcome! If anything goes wrong, tell us here');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPNewFriendVC_NewFirend', '新的朋友', '新的朋友', 'Rakan baharu', 'เพื่อนใหม่', 'New friends');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('QV_ZPUserObject_BusinessMessage', '业务消息', '業務訊息', 'Mesej perniagaan', 'ข้อความธุรกิจ', 'Business messages');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_MyAndroid', '我的安卓手机', '我的 Android 手機', 'Android saya', 'Android ของฉัน', 'My Android');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_MyWindowsComputer', '我的Windows电脑', '我的 Windows 電腦', 'Komputer Windows saya', 'คอมพิวเตอร์ Windows ของฉัน', 'My Windows computer');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_MyMacComputer', '我的Mac电脑', '我的 Mac 電腦', 'Komputer Mac saya', 'คอมพิวเตอร์ Mac ของฉัน', 'My Mac computer');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_MyWebPage', '我的网页版', '我的網頁版', 'Versi web saya', 'เวอร์ชันเว็บของฉัน', 'My web version');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_NickName', '昵称', '暱稱', 'Nama panggilan', 'ชื่อเล่น', 'Nickname');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_GiftText', '这个人很懒，什么都没有留下', '這個人很懶，什麼都沒有留下', 'Belum ada apa-apa di sini', 'ยังไม่มีอะไรเขียนไว้ที่นี่', 'Nothing here yet');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('TimeUtil_Utill', '刚刚', '剛剛', 'Baru sahaja', 'เมื่อสักครู่', 'Just now');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_Before', '前', '前', ' lalu', 'ที่แล้ว', 'In the last');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_Min', '分钟', '分鐘', 'minit', 'นาที', 'min');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('YESTERDAY', '昨天', '昨天', 'Semalam', 'เมื่อวาน', 'Yesterday');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('BEFORE_YESTERDAY', '前天', '前天', 'Kelmarin', 'เมื่อวานซืน', 'Day before yesterday');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_Month', '月', '月', 'B', 'ด.', 'M');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_Day1', '日', '日', 'H', 'ว.', 'D');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('TimeUtil_Sun', '周日', '週日', 'Ahad', 'อาทิตย์', 'Sun');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('TimeUtil_Mon', '周一', '週一', 'Isnin', 'จันทร์', 'Mon');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('TimeUtil_Tue', '周二', '週二', 'Selasa', 'อังคาร', 'Tue');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('TimeUtil_Wed', '周三', '週三', 'Rabu', 'พุธ', 'Wed');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('TimeUtil_Thu', '周四', '週四', 'Khamis', 'พฤหัสบดี', 'Thu');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('TimeUtil_Fri', '周五', '週五', 'Jumaat', 'ศุกร์', 'Fri');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('TimeUtil_Sat', '周六', '週六', 'Sabtu', 'เสาร์', 'Sat');
