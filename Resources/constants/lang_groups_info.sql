-- Interface texts of the group information page, its settings and actions,
-- the photo source sheet, the group QR card and the report screen. Same form
-- as lang.sql: one INSERT per key, all five texts, a key only once across
-- every script.

INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('Quvo_ZPRoomMember_QuvoVC_RoomInfo', '群聊信息', '群聊信息', 'Maklumat kumpulan', 'ข้อมูลกลุ่ม', 'Group info');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_RoomName', '群聊名称', '群聊名稱', 'Nama kumpulan', 'ชื่อกลุ่ม', 'Group name');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('Quvo_ZPRoomMember_QuvoVC_RoomAdv', '群公告', '群公告', 'Pengumuman kumpulan', 'ประกาศกลุ่ม', 'Announcement');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPQR_QRImage', '群二维码', '群二維碼', 'Kod QR kumpulan', 'คิวอาร์โค้ดกลุ่ม', 'Group QR code');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_ModifyFullNickname', '修改群成员昵称', '修改群成員暱稱', 'Tukar nama ahli', 'แก้ไขชื่อเล่นสมาชิก', 'Members'' nicknames');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('Quvo_ZPRoomMember_QuvoVC_NickName', '我在本群的昵称', '我在本群的暱稱', 'Nama saya dalam kumpulan', 'ชื่อเล่นของฉันในกลุ่ม', 'My nickname here');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_GroupManagement', '群管理', '群管理', 'Pengurusan kumpulan', 'จัดการกลุ่ม', 'Group management');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('Quvo_ZPRoomMember_QuvoVC_NotTalk', '禁言成员', '禁言成員', 'Senyapkan ahli', 'ห้ามสมาชิกพูด', 'Mute members');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_SetGroupAvatar', '设置群头像', '設置群頭像', 'Tetapkan gambar kumpulan', 'ตั้งรูปกลุ่ม', 'Group picture');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('Quvo_ZPRoomMember_QuvoVC_ShareFile', '群共享文件', '群共享文件', 'Fail kongsi kumpulan', 'ไฟล์ที่แชร์ในกลุ่ม', 'Shared files');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('Quvo_ZPRoomMember_QuvoVC_NotMessage', '屏蔽群消息', '屏蔽群消息', 'Sekat mesej kumpulan', 'บล็อกข้อความกลุ่ม', 'Block group messages');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('Quvo_ZPRoomMember_QuvoVC_CloseStrongReminder', '关闭强提醒', '關閉強提醒', 'Matikan peringatan kuat', 'ปิดการแจ้งเตือนแบบเด่น', 'Turn off strong reminders');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('Quvo_ZPUserInfo_QuvoVC_Report', '举报', '舉報', 'Laporkan', 'รายงาน', 'Report');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_DeleteRoom', '解散群聊', '解散群聊', 'Bubarkan kumpulan', 'ยุบกลุ่ม', 'Dissolve group');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('Quvo_ZPRoomMember_QuvoVC_NotGroupMarsterCannotDoThis', '只有群主才能操作', '只有群主才能操作', 'Hanya pemilik kumpulan boleh', 'เฉพาะเจ้าของกลุ่มเท่านั้น', 'Only the group owner can do this');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_NotAllowMembersSeeInfo', '群主已禁止查看成员信息', '群主已禁止查看成員信息', 'Pemilik tidak membenarkan melihat ahli', 'เจ้าของกลุ่มไม่อนุญาตให้ดูข้อมูลสมาชิก', 'The owner does not allow viewing members');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_DisabledInviteFriends', '群主已禁止邀请好友', '群主已禁止邀請好友', 'Pemilik tidak membenarkan jemputan', 'เจ้าของกลุ่มปิดการเชิญเพื่อน', 'The owner has turned invitations off');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_InvisibleCan''tInviteMembers', '隐身人不能邀请成员', '隱身人不能邀請成員', 'Ahli halimunan tidak boleh menjemput', 'สมาชิกที่ซ่อนอยู่เชิญไม่ได้', 'Invisible members cannot invite');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('Quvo_ZPRoomMember_QuvoVC_NotAdminCannotDoThis', '只有群主和管理员才能操作', '只有群主和管理員才能操作', 'Hanya pemilik dan pentadbir boleh', 'เฉพาะเจ้าของและผู้ดูแลเท่านั้น', 'Only the owner and administrators can do this');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('Quvo_ZPRoomMember_QuvoVC_UpdateRoomName', '修改群聊名称', '修改群聊名稱', 'Tukar nama kumpulan', 'แก้ไขชื่อกลุ่ม', 'Rename the group');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('Quvo_ZPRoomMember_QuvoVC_UpdateAdv', '群公告', '群公告', 'Pengumuman', 'ประกาศ', 'Announcements');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_GroupAvatarUpdatedSuccessfully', '群头像修改成功', '群頭像修改成功', 'Gambar kumpulan dikemas kini', 'อัปเดตรูปกลุ่มแล้ว', 'Group picture updated');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('Quvo_ZPUserInfo_QuvoVC_ReportSuccess', '举报成功', '舉報成功', 'Laporan dihantar', 'รายงานแล้ว', 'Reported');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPGroupInfo_SignIn', '群签到', '群簽到', 'Daftar masuk kumpulan', 'เช็กอินกลุ่ม', 'Group sign-in');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPGroupInfo_SeeAllMembers', '查看全部群成员(%ld)', '查看全部群成員(%ld)', 'Lihat semua ahli (%ld)', 'ดูสมาชิกทั้งหมด (%ld)', 'All members (%ld)');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPGroupInfo_JoinVerify', '进群验证', '進群驗證', 'Kelulusan untuk menyertai', 'การอนุมัติก่อนเข้ากลุ่ม', 'Join approval');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_PleaseEnterTheReason', '请输入理由', '請輸入理由', 'Masukkan sebab', 'กรุณาใส่เหตุผล', 'Please enter a reason');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPGroupInfo_InviteSentToOwner', '群聊邀请已发送给群主！', '群聊邀請已發送給群主！', 'Jemputan dihantar kepada pemilik!', 'ส่งคำเชิญถึงเจ้าของกลุ่มแล้ว!', 'The invitation went to the owner!');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_ConfirmDeleteGroupChatMsg', '确定清空群聊天记录吗？', '確定清空群聊天記錄嗎？', 'Kosongkan sejarah kumpulan?', 'ล้างประวัติแชทกลุ่มหรือไม่?', 'Clear the group''s chat history?');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPGroupInfo_ConfirmQuit', '你确定要退出群聊，并且删除此群的聊天记录？', '你確定要退出群聊，並且刪除此群的聊天記錄？', 'Keluar dari kumpulan dan padam sejarahnya?', 'ออกจากกลุ่มและลบประวัติแชทหรือไม่?', 'Leave the group and delete its chat history?');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPGroupInfo_ConfirmDissolve', '你确定要解散群聊，并且删除此群的聊天记录？', '你確定要解散群聊，並且刪除此群的聊天記錄？', 'Bubarkan kumpulan dan padam sejarahnya?', 'ยุบกลุ่มและลบประวัติแชทหรือไม่?', 'Dissolve the group and delete its chat history?');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPGroupInfo_GroupQrCard', '群二维码名片', '群二維碼名片', 'Kad QR kumpulan', 'นามบัตรคิวอาร์กลุ่ม', 'Group QR card');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPGroupInfo_GroupNumber', '群号：', '群號：', 'No. kumpulan: ', 'หมายเลขกลุ่ม: ', 'Group no.: ');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPGroupInfo_LeaveGroup', '退出群聊', '退出群聊', 'Keluar kumpulan', 'ออกจากกลุ่ม', 'Leave group');
