-- Interface texts of the push handling (the local call notification) and
-- the screens a tapped notification opens. Same form as lang.sql: one
-- INSERT per key, all five texts, a key only once across every script.

INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('Quvo_ZPMeetingObject_VoiceChat', '邀请你语音通话', '邀請你語音通話', 'Menjemput anda ke panggilan suara', 'เชิญคุณร่วมการโทรด้วยเสียง', 'Invites you to a voice call');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('Quvo_ZPMeetingObject_VideoChat', '邀请你视频通话', '邀請你視訊通話', 'Menjemput anda ke panggilan video', 'เชิญคุณร่วมการโทรวิดีโอ', 'Invites you to a video call');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPPush_FeedTitle', '朋友圈', '朋友圈', 'Kiriman rakan', 'ฟีดเพื่อน', 'Moments');
