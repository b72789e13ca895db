-- Interface texts of the chat input bar and its more panel. Same form as
-- lang.sql: one INSERT per key, all five texts, a key only once across
-- every script.

INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('Quvo_input_chat_content', '请输入聊天内容', '請輸入聊天內容', 'Masukkan mesej', 'พิมพ์ข้อความ', 'Type a message');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_TotalSilence', '全员禁言中', '全員禁言中', 'Semua ahli dibisukan', 'ปิดเสียงสมาชิกทั้งหมด', 'All members muted');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPChatVC_TouchTalk', '按住 说话', '按住 說話', 'Tahan untuk bercakap', 'กดค้างเพื่อพูด', 'Hold to talk');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPChatVC_ReleaseEnd', '松开 结束', '鬆開 結束', 'Lepas untuk tamat', 'ปล่อยเพื่อจบ', 'Release to end');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_ProhibitToSpeak', '禁止发言', '禁止發言', 'Dilarang bercakap', 'ห้ามพูด', 'Not allowed to speak');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_Newline', '换行', '換行', 'Baris baharu', 'ขึ้นบรรทัดใหม่', 'New line');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_Photo', '照片', '照片', 'Foto', 'รูปภาพ', 'Photo');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_PhotoAndVideo', '拍摄', '拍攝', 'Kamera', 'ถ่ายภาพ', 'Camera');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('Quvo_ZPSetting_QuvoVC_VideoMeeting', '视频会议', '視頻會議', 'Mesyuarat video', 'ประชุมวิดีโอ', 'Video meeting');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_VideoChat', '视频聊天', '視頻聊天', 'Sembang video', 'วิดีโอแชท', 'Video chat');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_SendGift', '红包', '紅包', 'Angpau', 'อั่งเปา', 'Red packet');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_SelectImageContact', '手机联系人', '手機聯繫人', 'Kenalan telefon', 'รายชื่อในโทรศัพท์', 'Phone contacts');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPChatComposer_TwoWayRecall', '双向撤回', '雙向撤回', 'Tarik balik dua hala', 'ถอนข้อความทั้งสองฝ่าย', 'Recall for both');
