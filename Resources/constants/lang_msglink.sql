-- Interface texts of joining a group from a shared link. Same form as
-- lang.sql: one INSERT per key, all five texts, a key only once across
-- every script.

INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPMsgLink_NoRoomId', '获取房间ID失败', '獲取房間ID失敗', 'ID kumpulan tidak dapat diperoleh', 'ไม่สามารถรับรหัสกลุ่มได้', 'Could not get the group''s ID');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPMsgLink_JoinVerification', '扫码进群验证', '掃碼進群驗證', 'Pengesahan sertai kumpulan', 'ยืนยันการเข้าร่วมกลุ่ม', 'Group join verification');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPMsgLink_InviteSentToOwner', '群聊邀请已发送给群主！', '群聊邀請已發送給群主！', 'Permintaan telah dihantar kepada pemilik kumpulan!', 'ส่งคำขอไปยังเจ้าของกลุ่มแล้ว!', 'Your request has been sent to the group owner!');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_GroupOwnersHaveEnabled', '群主已启用“进群验证”，请填写进群理由', '群主已啟用「進群驗證」，請填寫進群理由', 'Pemilik kumpulan memerlukan pengesahan untuk menyertai; nyatakan sebab anda', 'เจ้าของกลุ่มเปิดใช้การยืนยันการเข้าร่วม โปรดระบุเหตุผลในการเข้าร่วม', 'The group owner confirms who joins; say why you want to join');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPAlert_AddRoomIng', '正在加入群组…', '正在加入群組…', 'Menyertai kumpulan…', 'กำลังเข้าร่วมกลุ่ม…', 'Joining the group…');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_WaitGroupConfirm', '已申请进群，等待群主确认', '已申請進群，等待群主確認', 'Permintaan untuk menyertai telah dihantar; menunggu pengesahan pemilik kumpulan', 'ส่งคำขอเข้าร่วมกลุ่มแล้ว รอเจ้าของกลุ่มยืนยัน', 'You asked to join; waiting for the group owner to confirm');
