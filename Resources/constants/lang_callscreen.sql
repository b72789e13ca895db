-- Interface texts of the call and meeting screen and of meeting links.
-- Same form as lang.sql: one INSERT per key, all five texts, a key only
-- once across every script.

INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_AVAbnormalDisconnection', '通话异常断开', '通話異常斷開', 'Panggilan terputus secara tidak normal', 'การโทรถูกตัดการเชื่อมต่ออย่างผิดปกติ', 'The call was disconnected unexpectedly');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPAVCall_JoinMeetingPrompt', '加入会议 %@？你的麦克风将会打开', '加入會議 %@？你的麥克風將會開啟', 'Sertai mesyuarat %@? Mikrofon anda akan dihidupkan', 'เข้าร่วมการประชุม %@ หรือไม่ ไมโครโฟนของคุณจะเปิดอยู่', 'Join the meeting %@? Your microphone will be on');
