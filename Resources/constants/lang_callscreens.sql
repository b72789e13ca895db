-- Interface texts of the outgoing and incoming call screens and of the
-- call signalling: the waiting line, the buttons, the incoming screen's
-- status lines and the callee's busy answer. Same form as lang.sql: one
-- INSERT per key, all five texts, a key only once across every script.

INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('AskCallVC_Wait', '正在等待对方接受邀请', '正在等待對方接受邀請', 'Menunggu jemputan diterima', 'กำลังรอให้อีกฝ่ายรับคำเชิญ', 'Waiting for the other side to accept');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPMeeting_Hangup', '挂断', '掛斷', 'Letak', 'วางสาย', 'Hang up');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPMeeting_Accept', '接听', '接聽', 'Jawab', 'รับสาย', 'Answer');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPMeeting_AudioCall_title', '邀请你语音通话', '邀請你語音通話', 'Menjemput anda ke panggilan suara', 'เชิญคุณโทรด้วยเสียง', 'Invites you to a voice call');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPMeeting_VideoCall_title', '邀请你视频通话', '邀請你視頻通話', 'Menjemput anda ke panggilan video', 'เชิญคุณโทรวิดีโอ', 'Invites you to a video call');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_TheOtherBusy', '对方忙线中', '對方忙線中', 'Pihak lain sedang sibuk', 'อีกฝ่ายสายไม่ว่าง', 'The other side is busy');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPMeeting_Decline', '拒绝', '拒絕', 'Tolak', 'ปฏิเสธ', 'Decline');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPSip_Declined', '对方已拒绝', '對方已拒絕', 'Ditolak', 'ถูกปฏิเสธ', 'Declined');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPSip_Missed', '未接', '未接', 'Terlepas: ', 'ไม่ได้รับ: ', 'Missed ');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPMeeting_YouStartedVideoMeeting', '你发起了视频会议', '你發起了視訊會議', 'Anda memulakan mesyuarat video', 'คุณเริ่มการประชุมทางวิดีโอ', 'You started a video meeting');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPMeeting_YouStartedAudioMeeting', '你发起了语音会议', '你發起了語音會議', 'Anda memulakan mesyuarat suara', 'คุณเริ่มการประชุมทางเสียง', 'You started a voice meeting');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPMeeting_StartedVideoMeeting', '%@发起了视频会议', '%@發起了視訊會議', '%@ memulakan mesyuarat video', '%@ เริ่มการประชุมทางวิดีโอ', '%@ started a video meeting');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPMeeting_StartedAudioMeeting', '%@发起了语音会议', '%@發起了語音會議', '%@ memulakan mesyuarat suara', '%@ เริ่มการประชุมทางเสียง', '%@ started a voice meeting');
