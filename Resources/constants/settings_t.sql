-- Interface texts of the settings screen: its rows, its confirmations and
-- the answers to clearing and signing out.
-- Same form as lang.sql: one INSERT per key, all five texts, a key only
-- once across every script.
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('Quvo_ZPSetting_QuvoVC_ClearCache', '清除缓存', '清除緩存', 'Kosongkan cache', 'ล้างแคช', 'Clear cache');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_ClearAllChatRecords', '清空所有聊天记录', '清空所有聊天記錄', 'Padam semua rekod sembang', 'ล้างประวัติแชททั้งหมด', 'Clear all chat records');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPGroupMessages', '群发消息', '群發消息', 'Hantar mesej beramai', 'ส่งข้อความถึงหลายคน', 'Mass message');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_LanguageSwitching', '语言切换', '語言切換', 'Tukar bahasa', 'เปลี่ยนภาษา', 'Language');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_ChatFonts', '聊天字体', '聊天字體', 'Fon sembang', 'แบบอักษรแชท', 'Chat font');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('Quvo_ZPSetting_QuvoVC_LogOut', '退出登录', '退出登錄', 'Log keluar', 'ออกจากระบบ', 'Log out');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_ConfirmClearData', '确定清除缓存数据吗?', '確定清除緩存數據嗎?', 'Kosongkan data cache?', 'ล้างข้อมูลแคชหรือไม่?', 'Clear the cached data?');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_ConfirmClearAllLogs', '确定清空所有聊天记录吗?', '確定清空所有聊天記錄嗎?', 'Padam semua rekod sembang?', 'ล้างประวัติแชททั้งหมดหรือไม่?', 'Clear all chat records?');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_SwitchLanguageNeed', '切换语言需要重新登录,确定切换吗?', '切換語言需要重新登錄,確定切換嗎?', 'Menukar bahasa memerlukan log masuk semula. Teruskan?', 'การเปลี่ยนภาษาต้องเข้าสู่ระบบใหม่ ดำเนินการต่อหรือไม่?', 'Switching the language signs you out. Switch?');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPAlert_LoginOut', '确定退出登录吗?', '確定退出登錄嗎?', 'Log keluar sekarang?', 'ออกจากระบบหรือไม่?', 'Log out now?');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPAlert_ClearCache', '正在清除缓存...', '正在清除緩存...', 'Mengosongkan cache...', 'กำลังล้างแคช...', 'Clearing the cache...');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_ClearSuccess', '清除成功', '清除成功', 'Berjaya dikosongkan', 'ล้างสำเร็จ', 'Cleared');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_SelectLanguage', '选择语言', '選擇語言', 'Pilih bahasa', 'เลือกภาษา', 'Choose a language');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPSetting_ClearChatsRefused', '服务器未能清空聊天记录,稍后同步可能会恢复它们', '服務器未能清空聊天記錄,稍後同步可能會恢復它們', 'Pelayan tidak mengosongkan rekod sembang; penyegerakan seterusnya mungkin memulihkannya', 'เซิร์ฟเวอร์ไม่ได้ล้างประวัติแชท การซิงค์ครั้งถัดไปอาจนำกลับมา', 'The server did not clear the chat records; the next sync may bring them back');
-- The languages offered, each under its own name in every language.
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPSetting_LanguageZh', '简体中文', '简体中文', '简体中文', '简体中文', '简体中文');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPSetting_LanguageBig5', '繁體中文(香港)', '繁體中文(香港)', '繁體中文(香港)', '繁體中文(香港)', '繁體中文(香港)');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPSetting_LanguageEn', 'English', 'English', 'English', 'English', 'English');
-- The screen's title: the shared "set" text reads as a verb in the
-- messages that use it ("… set … as …"), not as a title.
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPSetting_Title', '设置', '設定', 'Tetapan', 'การตั้งค่า', 'Settings');
