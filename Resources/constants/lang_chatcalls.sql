-- Interface texts of the calls and meetings started from the chat: the
-- call sheet, the refusal in a group, the member picker of a meeting and
-- the call screens. Same form as lang.sql: one INSERT per key, all five
-- texts, a key only once across every script.

INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_VoiceChat', '语音聊天', '語音聊天', 'Sembang suara', 'แชทด้วยเสียง', 'Voice chat');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_Meeting', '语音会议', '語音會議', 'Mesyuarat suara', 'ประชุมด้วยเสียง', 'Voice meeting');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_DisabledAudioAndVideo', '群主已禁止群成员发起音视频会议', '群主已禁止群成員發起音視頻會議', 'Pemilik kumpulan tidak membenarkan ahli memulakan mesyuarat suara atau video', 'เจ้าของกลุ่มไม่อนุญาตให้สมาชิกเริ่มการประชุมด้วยเสียงหรือวิดีโอ', 'The group owner does not allow members to start voice or video meetings');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPCalls_InviteMembers', '邀请成员', '邀請成員', 'Jemput ahli', 'เชิญสมาชิก', 'Invite members');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPCalls_HangUp', '挂断', '掛斷', 'Letak', 'วางสาย', 'Hang up');
