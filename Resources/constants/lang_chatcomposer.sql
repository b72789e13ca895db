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
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPChatComposer_Burn5s', '5秒', '5秒', '5 saat', '5 วินาที', '5 s');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPChatComposer_Burn10s', '10秒', '10秒', '10 saat', '10 วินาที', '10 s');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPChatComposer_Burn30s', '30秒', '30秒', '30 saat', '30 วินาที', '30 s');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPChatComposer_Burn1m', '1分钟', '1分鐘', '1 minit', '1 นาที', '1 min');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPChatComposer_Burn5m', '5分钟', '5分鐘', '5 minit', '5 นาที', '5 min');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPChatComposer_Burn30m', '30分钟', '30分鐘', '30 minit', '30 นาที', '30 min');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPChatComposer_Burn1h', '1小时', '1小時', '1 jam', '1 ชั่วโมง', '1 h');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPChatComposer_Burn6h', '6小时', '6小時', '6 jam', '6 ชั่วโมง', '6 h');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPChatComposer_Burn12h', '12小时', '12小時', '12 jam', '12 ชั่วโมง', '12 h');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPChatComposer_Burn1d', '1天', '1天', '1 hari', '1 วัน', '1 day');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPChatComposer_Burn1w', '一星期', '一星期', '1 minggu', '1 สัปดาห์', '1 week');
