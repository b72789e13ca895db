-- Interface texts of one friend's settings page (note and labels, the
-- black-list switch, report, delete) and of the report screen's reasons for
-- a user, a group and a web page. The web-page reasons' Chinese texts are
-- the fixed ones the page shows.
-- Same form as lang.sql: one INSERT per key, all five texts, a key only
-- once across every script.
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPUserSetting_Title', '资料设置', '資料設置', 'Tetapan profil', 'ตั้งค่าข้อมูล', 'Profile settings');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPUserSetting_DeleteConfirm', '确定要删除该好友吗?', '確定要刪除該好友嗎?', 'Padam rakan ini?', 'ต้องการลบเพื่อนคนนี้หรือไม่?', 'Delete this friend?');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('Quvo_ZPUserInfo_QuvoVC_AddBlackList', '加入黑名单', '加入黑名單', 'Tambah ke senarai hitam', 'เพิ่มในบัญชีดำ', 'Add to black list');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_ConfirmReportInformation', '确定提交举报信息吗?', '確定提交舉報信息嗎?', 'Hantar laporan ini?', 'ต้องการส่งรายงานนี้หรือไม่?', 'Send this report?');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_InappropriateContent', '发布不适当内容', '發佈不適當內容', 'Menyiarkan kandungan tidak sesuai', 'โพสต์เนื้อหาที่ไม่เหมาะสม', 'Posts inappropriate content');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_Pornography', '色情', '色情', 'Pornografi', 'สื่อลามก', 'Pornography');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_Posting_illegal', '发布违法内容', '發佈違法內容', 'Menyiarkan kandungan haram', 'โพสต์เนื้อหาผิดกฎหมาย', 'Posts illegal content');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_Gambling', '赌博', '賭博', 'Perjudian', 'การพนัน', 'Gambling');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_PoliticalRumors', '政治谣言', '政治謠言', 'Khabar angin politik', 'ข่าวลือทางการเมือง', 'Political rumours');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_Nuisance', '骚扰', '騷擾', 'Gangguan', 'การก่อกวน', 'Nuisance');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_Other_illegal_content', '其他违规内容', '其他違規內容', 'Kandungan lain yang melanggar peraturan', 'เนื้อหาละเมิดอื่นๆ', 'Other content against the rules');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_FraudToCheatMoney', '欺诈骗钱', '欺詐騙錢', 'Penipuan wang', 'หลอกลวงเอาเงิน', 'Fraud for money');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_HaveBeenStolen', '账号可能被盗用', '賬號可能被盜用', 'Akaun mungkin telah dicuri', 'บัญชีอาจถูกขโมย', 'The account may have been stolen');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_Infringement', '侵权', '侵權', 'Pelanggaran hak', 'การละเมิดสิทธิ์', 'Infringement');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_ReleaseCounterfeitInformation', '发布仿冒品信息', '發佈仿冒品信息', 'Menyiarkan maklumat barang tiruan', 'โพสต์ข้อมูลสินค้าปลอม', 'Posts counterfeit goods');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_HaveGamblingBehavior', '群成员存在赌博行为', '群成員存在賭博行為', 'Ahli kumpulan berjudi', 'สมาชิกกลุ่มเล่นการพนัน', 'Members gamble');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_CheatedMoney', '群成员存在欺诈骗钱行为', '群成員存在欺詐騙錢行為', 'Ahli kumpulan menipu wang', 'สมาชิกกลุ่มหลอกลวงเอาเงิน', 'Members cheat others of money');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_Harassment', '群成员发布不适当信息骚扰我', '群成員發佈不適當信息騷擾我', 'Ahli kumpulan mengganggu saya', 'สมาชิกกลุ่มก่อกวนฉัน', 'Members harass me');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_SpreadRumors', '群成员传播谣言信息', '群成員傳播謠言信息', 'Ahli kumpulan menyebarkan khabar angin', 'สมาชิกกลุ่มเผยแพร่ข่าวลือ', 'Members spread rumours');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPReport_WebFraud', '网页包含欺诈信息（如：假红包）', '網頁包含欺詐信息（如：假紅包）', 'Halaman mengandungi penipuan (cth. sampul merah palsu)', 'หน้านี้มีการหลอกลวง (เช่น อั่งเปาปลอม)', 'The page holds fraud (a fake red packet, say)');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPReport_WebPornography', '网页包含色情信息', '網頁包含色情信息', 'Halaman mengandungi pornografi', 'หน้านี้มีเนื้อหาลามก', 'The page holds pornography');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPReport_WebViolence', '网页包含暴力恐怖信息', '網頁包含暴力恐怖信息', 'Halaman mengandungi keganasan atau terorisme', 'หน้านี้มีความรุนแรงหรือการก่อการร้าย', 'The page holds violence or terror');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPReport_WebPolitical', '网页包含政治敏感信息', '網頁包含政治敏感信息', 'Halaman mengandungi maklumat politik sensitif', 'หน้านี้มีเนื้อหาการเมืองที่อ่อนไหว', 'The page holds politically sensitive content');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPReport_WebPrivacy', '网页包含在收集个人隐私信息（如：钓鱼链接）', '網頁包含在收集個人隱私信息（如：釣魚鏈接）', 'Halaman mengumpul maklumat peribadi (cth. pautan pancingan data)', 'หน้านี้เก็บข้อมูลส่วนตัว (เช่น ลิงก์ฟิชชิง)', 'The page collects private data (a phishing link, say)');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPReport_WebInducedSharing', '网页包含诱导分享/关注性质的内容', '網頁包含誘導分享/關注性質的內容', 'Halaman memancing perkongsian atau ikutan', 'หน้านี้ชักจูงให้แชร์หรือติดตาม', 'The page lures into sharing or following');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPReport_WebRumour', '网页可能包含谣言信息', '網頁可能包含謠言信息', 'Halaman mungkin mengandungi khabar angin', 'หน้านี้อาจมีข่าวลือ', 'The page may hold rumours');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPReport_WebGambling', '网页包含赌博信息', '網頁包含賭博信息', 'Halaman mengandungi perjudian', 'หน้านี้มีการพนัน', 'The page holds gambling');
