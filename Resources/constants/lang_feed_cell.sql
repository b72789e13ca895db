-- Interface texts of the friend circle's post row. Same form as lang.sql:
-- one INSERT per key, all five texts, a key only once across every script.

INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('Quvo_WeiboCell_Star', '昵称', '暱稱', 'Nama', 'ชื่อ', 'Name');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('Quvo_WeiboCell_AllText', '全文', '全文', 'Teks penuh', 'ข้อความเต็ม', 'Full text');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('Quvo_WeiboCell_Stop', '收起', '收起', 'Tutup', 'ย่อ', 'Collapse');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_SeeMoreComments', '查看更多评论', '查看更多評論', 'Lihat lebih banyak komen', 'ดูความคิดเห็นเพิ่มเติม', 'See more comments');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_NoReplyMyself', '不能回复自己', '不能回覆自己', 'Anda tidak boleh membalas diri sendiri', 'ไม่สามารถตอบกลับตัวเองได้', 'You cannot reply to yourself');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('Quvo_WeiboCell_Reply', '回复', '回覆', 'Balas ', 'ตอบกลับ ', 'Reply to ');
