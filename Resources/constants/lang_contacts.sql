-- Interface texts of the contacts tab: the friend list's header rows and
-- search, the delete and its failure, and the friend-sync progress screen.
-- Same form as lang.sql: one INSERT per key, all five texts, a key only
-- once across every script.

INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPContacts_Groups', '群组', '群組', 'Kumpulan', 'กลุ่ม', 'Groups');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPContacts_Labels', '标签', '標籤', 'Label', 'ป้ายกำกับ', 'Labels');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPContacts_Colleagues', '我的同事', '我的同事', 'Rakan sekerja saya', 'เพื่อนร่วมงานของฉัน', 'My colleagues');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPContacts_SearchContacts', '搜索联系人', '搜尋聯絡人', 'Cari kenalan', 'ค้นหารายชื่อติดต่อ', 'Search contacts');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPContacts_NotYetHere', '此功能即将推出', '此功能即將推出', 'Ciri ini akan datang tidak lama lagi', 'ฟีเจอร์นี้จะมาเร็วๆ นี้', 'This is coming soon');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPFriend_searchTitle', '联系人', '聯絡人', 'Kenalan', 'รายชื่อติดต่อ', 'Contacts');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPAlert_SendFilad', '发送失败，请稍后重试', '發送失敗，請稍後重試', 'Gagal dihantar, sila cuba lagi nanti', 'ส่งไม่สำเร็จ โปรดลองอีกครั้งภายหลัง', 'Sending failed, please try again later');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('Quvo_ZPProgress_QuvoVC_SnyFriend', '正在同步好友', '正在同步好友', 'Menyegerakkan rakan', 'กำลังซิงค์เพื่อน', 'Syncing friends');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('Quvo_ZPProgress_QuvoVC_SFriendCount', '好友总数：', '好友總數：', 'Jumlah rakan: ', 'จำนวนเพื่อนทั้งหมด: ', 'Friends in all: ');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPContacts_All', '全部', '全部', 'Semua', 'ทั้งหมด', 'All');
