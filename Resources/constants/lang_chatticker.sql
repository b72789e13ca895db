-- Interface texts of the chat's group notice bar, the screenshot notice and
-- the group's announcements. Same form as lang.sql: one INSERT per key, all
-- five texts, a key only once across every script.

INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_LatestAnnouncement:', '最新公告:', '最新公告:', 'Pengumuman terkini:', 'ประกาศล่าสุด:', 'Notice:');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_TheOtherTookAScreenshotOfTheConversation', '对方截取了聊天内容', '對方截取了聊天內容', 'Pihak lain mengambil tangkapan skrin perbualan', 'อีกฝ่ายได้จับภาพหน้าจอการสนทนา', 'The other side took a screenshot of the chat');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPRoomMemberVC_UpdateAdv', '群公告', '群公告', 'Pengumuman kumpulan', 'ประกาศกลุ่ม', 'Group notice');
