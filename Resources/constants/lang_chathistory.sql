-- Interface texts of a conversation's history screens: the text search,
-- its quick links, and the file, link and trade lists. Same form as
-- lang.sql: one INSERT per key, all five texts, a key only once across
-- every script.

INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_FindChatContent', '查找聊天内容', '查找聊天內容', 'Cari kandungan sembang', 'ค้นหาเนื้อหาแชท', 'Find chat content');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_SearchChatContentQuickly', '快速搜索聊天内容', '快速搜索聊天內容', 'Cari kandungan sembang dengan pantas', 'ค้นหาเนื้อหาแชทอย่างรวดเร็ว', 'Quickly search chat content');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_Trading', '交易', '交易', 'Transaksi', 'ธุรกรรม', 'Trades');
