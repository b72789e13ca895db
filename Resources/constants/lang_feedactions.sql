-- Interface texts of the friend circle's actions on a post (the closed
-- comments toast, undoing a favourite, the delete question, the compose
-- menu, opening a link). Same form as lang.sql: one INSERT per key, all five
-- texts, a key only once across every script.

INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_NotComments', '该朋友圈已关闭评论', '該朋友圈已關閉評論', 'Komen untuk siaran ini ditutup', 'โพสต์นี้ปิดการแสดงความคิดเห็น', 'Comments are closed for this post');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_weiboCancelCollect', '已取消收藏', '已取消收藏', 'Kegemaran dibatalkan', 'ยกเลิกรายการโปรดแล้ว', 'Removed from favourites');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_IsDeletionConfirmed', '确定删除吗？', '確定刪除嗎？', 'Sahkan pemadaman?', 'ยืนยันการลบหรือไม่?', 'Delete it?');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_SendImage', '发图片', '發圖片', 'Hantar gambar', 'ส่งรูปภาพ', 'Post pictures');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_SendVoice', '发语音', '發語音', 'Hantar suara', 'ส่งเสียง', 'Post a voice clip');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_SendVideo', '发视频', '發視頻', 'Hantar video', 'ส่งวิดีโอ', 'Post a video');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_SendFile', '发文件', '發文件', 'Hantar fail', 'ส่งไฟล์', 'Post a file');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_NewCommentAndPraise', '新评论和赞', '新評論和讚', 'Komen dan suka baharu', 'ความคิดเห็นและถูกใจใหม่', 'New comments and likes');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPEmoji_OpenUrl', '打开链接', '打開鏈接', 'Buka pautan', 'เปิดลิงก์', 'Open link');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPBlogPopup_Like', '赞', '讚', 'Suka', 'ถูกใจ', 'Like');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPBlogPopup_Unlike', '取消', '取消', 'Batal suka', 'เลิกถูกใจ', 'Unlike');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPBlogPopup_Comment', '评论', '評論', 'Komen', 'ความเห็น', 'Comment');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPBlogPopup_Uncollect', '取消收藏', '取消收藏', 'Buang simpan', 'เลิกบันทึก', 'Unfavorite');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_AlbumEmpty', '还没有照片', '還沒有照片', 'Belum ada foto', 'ยังไม่มีรูปภาพ', 'No photos yet');
