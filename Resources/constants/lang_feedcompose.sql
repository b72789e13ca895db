-- Interface texts of the friend circle's post composer (its title and
-- publish button, the text box's hint, the option rows, the visibility
-- and category names, the picture limit) and of the voice recorder screen.
-- Same form as lang.sql: one INSERT per key, all five texts, a key only
-- once across every script.

INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('addMsgVC_SendFriend', '发朋友圈', '發朋友圈', 'Siar ke kalangan rakan', 'โพสต์ลงวงเพื่อน', 'Post to friend circle');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('addMsgVC_Publish', '发表', '發表', 'Siar', 'โพสต์', 'Post');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('addMsgVC_Mind', '这一刻的想法...', '這一刻的想法...', 'Apa di fikiran anda...', 'คิดอะไรอยู่...', 'What''s on your mind...');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_SendWord', '发文字', '發文字', 'Hantar teks', 'ส่งข้อความ', 'Post text');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPBlog_remindWho', '提醒谁看', '提醒誰看', 'Ingatkan siapa', 'แจ้งเตือนใคร', 'Remind whom');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('Quvo_ZPUserInfo_QuvoVC_Loation', '所在位置', '所在位置', 'Lokasi', 'ตำแหน่ง', 'Location');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_DoNotCommentOnThem', '不让评论', '不讓評論', 'Tutup komen', 'ปิดความเห็น', 'Turn off comments');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_ EveryoneCanNotComment', '所有人不可评论', '所有人不可評論', 'Tiada siapa boleh komen', 'ไม่มีใครแสดงความเห็นได้', 'Nobody can comment');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_Food', '美食', '美食', 'Makanan', 'อาหาร', 'Food');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_Attractions', '景点', '景點', 'Tarikan', 'สถานที่ท่องเที่ยว', 'Sights');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_Culture', '文化', '文化', 'Budaya', 'วัฒนธรรม', 'Culture');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_HaveFun', '玩乐', '玩樂', 'Hiburan', 'ความบันเทิง', 'Fun');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_Hotel', '酒店', '酒店', 'Hotel', 'โรงแรม', 'Hotels');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_Shopping', '购物', '購物', 'Membeli-belah', 'ช้อปปิ้ง', 'Shopping');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_Movement', '运动', '運動', 'Sukan', 'กีฬา', 'Sports');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('OTHER', '其他', '其他', 'Lain-lain', 'อื่นๆ', 'Other');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('addMsgVC_SelNinePhoto', '最多只能选择9张图片', '最多只能選擇9張圖片', 'Paling banyak 9 gambar', 'เลือกได้สูงสุด 9 รูป', 'Nine pictures at most');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_Update', '更换', '更換', 'Tukar', 'เปลี่ยน', 'Change');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPAudioRecorder_Title', '录音', '錄音', 'Rakam suara', 'บันทึกเสียง', 'Voice recording');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPAudioRecorder_Record', '开始录音', '開始錄音', 'Rakam', 'เริ่มบันทึก', 'Record');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPAudioRecorder_Stop', '停止', '停止', 'Henti', 'หยุด', 'Stop');
