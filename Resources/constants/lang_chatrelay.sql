-- Interface texts of the forward picker, the way back to an app that
-- shared content in, and the friend-circle composer's least form. Same
-- form as lang.sql: one INSERT per key, all five texts, a key only once
-- across every script.

INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPRelay_CreateNewChat', '创建新的聊天', '創建新的聊天', 'Cipta sembang baharu', 'สร้างแชทใหม่', 'Create a new chat');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPRelay_chooseGroup', '选择群组', '選擇群組', 'Pilih kumpulan', 'เลือกกลุ่ม', 'Choose a group');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_ShareLifeCircle', '分享到生活圈', '分享到生活圈', 'Kongsi ke Kiriman rakan', 'แชร์ไปยังฟีดเพื่อน', 'Share to Moments');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('HAS_BEEN_BANNED', '全员禁言中', '全員禁言中', 'Semua ahli sedang dibisukan', 'สมาชิกทั้งหมดถูกปิดเสียงอยู่', 'All members are muted');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_SendLecture', '该群组不允许发送课程', '該群組不允許發送課程', 'Kumpulan ini tidak membenarkan kursus', 'กลุ่มนี้ไม่อนุญาตให้ส่งคอร์ส', 'This group does not allow courses');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_DisabledShowCard', '该群组不允许发送名片', '該群組不允許發送名片', 'Kumpulan ini tidak membenarkan kad nama', 'กลุ่มนี้ไม่อนุญาตให้ส่งนามบัตร', 'This group does not allow business cards');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_Sended', '已发送', '已發送', 'Dihantar', 'ส่งแล้ว', 'Sent');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_Return', '返回', '返回', 'Kembali', 'กลับ', 'Go back');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_ToStayIn', '留在', '留在', 'Kekal di ', 'อยู่ใน ', 'Stay in ');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPAddMsg_KindText', '动态：文字或图片', '動態：文字或圖片', 'Siaran: teks atau gambar', 'โพสต์: ข้อความหรือรูปภาพ', 'Post: text or pictures');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPAddMsg_KindAudio', '动态：语音', '動態：語音', 'Siaran: suara', 'โพสต์: เสียง', 'Post: voice');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPAddMsg_KindVideo', '动态：视频', '動態：視頻', 'Siaran: video', 'โพสต์: วิดีโอ', 'Post: video');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPAddMsg_KindFile', '动态：文件', '動態：文件', 'Siaran: fail', 'โพสต์: ไฟล์', 'Post: file');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPAddMsg_KindLink', '动态：链接', '動態：鏈接', 'Siaran: pautan', 'โพสต์: ลิงก์', 'Post: link');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPAddMsg_KindNone', '动态：无内容', '動態：無內容', 'Siaran: tiada kandungan', 'โพสต์: ไม่มีเนื้อหา', 'Post: nothing to post');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPAddMsg_NotAvailable', '此版本暂不能发布动态', '此版本暫不能發佈動態', 'Versi ini belum boleh menyiarkan', 'เวอร์ชันนี้ยังโพสต์ไม่ได้', 'Posting is not available in this version yet');
