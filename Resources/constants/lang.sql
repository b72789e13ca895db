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
