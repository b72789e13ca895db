-- Interface texts of the friend-circle reminder list: its title, the clear
-- button, the row that loads every reminder, the mention row's text and the
-- toast for a post that is gone.
-- Same form as lang.sql: one INSERT per key, all five texts, a key only
-- once across every script.
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_NewMessage', '消息', '消息', 'Mesej', 'ข้อความ', 'Messages');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_Clear', '清空', '清空', 'Kosongkan', 'ล้าง', 'Clear');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_GetPreviousMessage', '查看更早的消息', '查看更早的消息', 'Lihat mesej terdahulu', 'ดูข้อความก่อนหน้า', 'Earlier messages');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_AndMentionYouAtTheAameTime', '提到了你', '提到了你', 'menyebut anda', 'กล่าวถึงคุณ', 'mentioned you');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_FriendCircleDeleted', '该朋友圈已被删除！', '該朋友圈已被刪除！', 'Kiriman ini telah dipadam!', 'โพสต์นี้ถูกลบแล้ว!', 'This post has been deleted!');
