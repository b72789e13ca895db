-- Interface texts of opened URLs and content shared in (the partner sign-in
-- consent, the forward picker, the product link's question). Same form as
-- lang.sql: one INSERT per key, all five texts, a key only once across
-- every script.

INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPAuth_Title', '授权登录', '授權登入', 'Kebenaran log masuk', 'อนุญาตการเข้าสู่ระบบ', 'Sign-in request');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPAuth_Agree', '同意', '同意', 'Setuju', 'ยอมรับ', 'Agree');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPRelay_Title', '选择聊天', '選擇聊天', 'Pilih sembang', 'เลือกแชท', 'Choose a chat');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPRelay_NotAvailable', '暂不支持转发', '暫不支援轉發', 'Kiriman semula belum disokong', 'ยังไม่รองรับการส่งต่อ', 'Forwarding is not available yet');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPUrls_JoinLinkPrompt', '是否在登录后加入该链接中的群组？', '是否在登入後加入該連結中的群組？', 'Sertai kumpulan dalam pautan ini selepas log masuk?', 'เข้าร่วมกลุ่มในลิงก์นี้หลังเข้าสู่ระบบหรือไม่', 'Join the group in this link after signing in?');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPUrls_ShareRefused', '无法分享该内容', '無法分享該內容', 'Kandungan ini tidak dapat dikongsi', 'ไม่สามารถแชร์เนื้อหานี้ได้', 'This content cannot be shared');
