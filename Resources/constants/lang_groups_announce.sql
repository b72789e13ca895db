-- Interface texts of the announcements: the list's publish button, the
-- text editor's title, placeholder, strong-reminder box and empty-text
-- message, and the strong reminder's title, buttons and help.
-- Same form as lang.sql: one INSERT per key, all five texts, a key only
-- once across every script.
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_Publish', '发布', '發佈', 'Terbit', 'เผยแพร่', 'Publish');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('Quvo_ZPRoomMember_QuvoVC_UpdateExplain', '编辑群公告', '編輯群公告', 'Sunting pengumuman', 'แก้ไขประกาศกลุ่ม', 'Edit announcement');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPInputValue_NoticePlaceholder', '请输入群公告', '請輸入群公告', 'Masukkan pengumuman kumpulan', 'ป้อนประกาศกลุ่ม', 'Enter the group announcement');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPInputValue_EmptyNotice', '群公告/群说明不能为空!', '群公告/群說明不能為空!', 'Pengumuman atau keterangan kumpulan tidak boleh kosong!', 'ประกาศหรือคำอธิบายกลุ่มต้องไม่ว่าง!', 'The announcement or description cannot be empty!');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_StrongReminderPrompt', '强提醒群成员', '強提醒群成員', 'Peringatan kuat kepada ahli', 'แจ้งเตือนสมาชิกแบบเข้ม', 'Strong reminder to members');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPStrongReminder_LatestNotice', '最新公告', '最新公告', 'Pengumuman terkini', 'ประกาศล่าสุด', 'Latest announcement');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPStrongReminder_Ignore', '忽略提醒', '忽略提醒', 'Abaikan', 'ละเว้น', 'Ignore');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPStrongReminder_EnterGroup', '进群', '進群', 'Masuk kumpulan', 'เข้ากลุ่ม', 'Enter group');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('我该如何关闭提醒', '我该如何关闭提醒', '我該如何關閉提醒', 'Cara mematikan peringatan', 'ปิดการแจ้งเตือนอย่างไร', 'How do I turn it off');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('QV_EnterGroupCloseAlert', '进群后在群信息页打开“关闭强提醒”即可', '進群後在群資訊頁打開「關閉強提醒」即可', 'Masuk kumpulan dan hidupkan "Matikan peringatan kuat" pada halaman maklumat kumpulan', 'เข้ากลุ่มแล้วเปิด "ปิดการแจ้งเตือนแบบเข้ม" ในหน้าข้อมูลกลุ่ม', 'Enter the group and switch on "Turn off strong reminders" on its information page');
