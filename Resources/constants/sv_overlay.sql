-- Interface texts of the short-video page: the share word of its column,
-- the comment sheet's count and prompt, and a comment the server refused.
-- Same form as lang.sql: one INSERT per key, all five texts, a key only
-- once across every script.
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_small_share', '分享', '分享', 'Kongsi', 'แชร์', 'Share');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_%ldComments', '%ld条评论', '%ld則評論', 'Komen: %ld', 'ความคิดเห็น %ld', 'Comments: %ld');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_LoveToComment', '有爱评论，说点儿好听的~', '有愛評論，說點兒好聽的~', 'Tulis komen yang baik...', 'เขียนความคิดเห็นดี ๆ...', 'Say something nice...');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_SmallVideoCommentFailed', '评论发送失败，请重试', '評論發送失敗，請重試', 'Komen tidak dihantar, cuba lagi', 'ส่งความคิดเห็นไม่สำเร็จ ลองอีกครั้ง', 'The comment was not sent, try again');
