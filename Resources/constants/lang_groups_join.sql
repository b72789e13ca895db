-- Interface texts of the join-request approval, the request sent, the
-- public group search and the menu of the my-groups list.
-- Same form as lang.sql: one INSERT per key, all five texts, a key only
-- once across every script.

INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_InvitingDetails', '邀请详情', '邀請詳情', 'Butiran jemputan', 'รายละเอียดคำเชิญ', 'Invitation details');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_InviteFriendsJoinGroupChat', '邀请%d位朋友加入群聊', '邀請%d位朋友加入群聊', 'Menjemput %d rakan menyertai sembang kumpulan', 'เชิญเพื่อน %d คนเข้าร่วมแชทกลุ่ม', 'People to join the group chat: %d');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_ConfirmationInvitations', '确认邀请', '確認邀請', 'Sahkan jemputan', 'ยืนยันคำเชิญ', 'Confirm invitation');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_CommonGroupSearch', '搜索群组', '搜索群組', 'Cari kumpulan', 'ค้นหากลุ่ม', 'Search groups');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPGroupMenu_FaceToFace', '面对面建群', '面對面建群', 'Kumpulan bersemuka', 'สร้างกลุ่มแบบเจอหน้า', 'Face-to-face group');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPGroupMenu_Courses', '我的课程', '我的課程', 'Kursus saya', 'หลักสูตรของฉัน', 'My courses');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPGroupJoin_RequestSent', '入群申请已发送给群主', '入群申請已發送給群主', 'Permintaan menyertai telah dihantar kepada pemilik kumpulan', 'ส่งคำขอเข้าร่วมถึงเจ้าของกลุ่มแล้ว', 'Your request to join went to the group owner');
