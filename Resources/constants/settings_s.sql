-- Interface texts of the daily sign-in page, the promotion and invitation
-- screens, the about page and the complaint screen. The Chinese texts
-- quoted on those screens are their Chinese column.
-- Same form as lang.sql: one INSERT per key, all five texts, a key only
-- once across every script.
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('Quvo_SignCalander_Quvo', '签到日历', '簽到日曆', 'Kalendar', 'ปฏิทิน', 'Calendar');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPSignature_SignIn', '立即签到', '立即簽到', 'Daftar masuk', 'เช็คอินเลย', 'Sign in now');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPSignature_Withdraw', '提现', '提現', 'Keluarkan', 'ถอนเงิน', 'Withdraw');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPSignature_Day', '第%@天', '第%@天', 'Hari %@', 'วันที่ %@', 'Day %@');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPSignature_LevelTooLow', '您的等级为V%@(V1及以上才能签到)', '您的等級為V%@(V1及以上才能簽到)', 'Tahap anda V%@ (daftar masuk perlu V1 ke atas)', 'ระดับของคุณคือ V%@ (ต้อง V1 ขึ้นไปจึงเช็คอินได้)', 'Your level is V%@ (signing in needs V1 or above)');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPSignature_CannotSign', '无法签到', '無法簽到', 'Tidak boleh daftar masuk', 'เช็คอินไม่ได้', 'Cannot sign in');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPSignature_Toast', '签到', '簽到', 'Daftar masuk', 'เช็คอิน', 'Signed in');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPSignature_Series', '你已连续签到%@天', '你已連續簽到%@天', '%@ hari berturut-turut', 'เช็คอินติดต่อกัน %@ วัน', '%@ days in a row');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPSignature_Received', '恭喜你今天领到%@红包', '恭喜你今天領到%@紅包', 'Tahniah, anda menerima angpau %@ hari ini', 'ยินดีด้วย วันนี้คุณได้รับอั่งเปา %@', 'You got today''s %@ red packet');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPSignature_SignedToday', '今日已签到', '今日已簽到', 'Sudah daftar masuk hari ini', 'เช็คอินวันนี้แล้ว', 'Signed in today');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPSignature_RequestFailed', '请求报错,请重试!', '請求報錯,請重試!', 'Permintaan gagal, cuba lagi!', 'คำขอผิดพลาด โปรดลองอีกครั้ง!', 'The request failed, please try again!');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('Quvo_AboutUs_Quvo', '关于我们', '關於我們', 'Tentang kami', 'เกี่ยวกับเรา', 'About us');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPAbout_Name', '%@Chat', '%@Chat', '%@Chat', '%@Chat', '%@Chat');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPAbout_Version', '版本: %@.%@', '版本: %@.%@', 'Versi: %@.%@', 'เวอร์ชัน: %@.%@', 'Version: %@.%@');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPComplaint_Title', '投诉与建议', '投訴與建議', 'Aduan dan cadangan', 'ร้องเรียนและข้อเสนอแนะ', 'Complaints and suggestions');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPComplaint_Placeholder', '请输入您的投诉或举报内容', '請輸入您的投訴或舉報內容', 'Masukkan aduan atau laporan anda', 'กรอกคำร้องเรียนหรือการรายงานของคุณ', 'Enter your complaint or report');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPComplaint_Guide', '《%@》', '《%@》', '《%@》', '《%@》', '《%@》');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPComplaint_GuideName', 'Vornel违规行为投诉或举报指引', 'Vornel違規行為投訴或舉報指引', 'Panduan aduan atau laporan pelanggaran Vornel', 'แนวทางการร้องเรียนหรือรายงานการละเมิดของ Vornel', 'Vornel guide to complaints and reports of violations');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPComplaint_Empty', '请输入您的投诉或建议内容', '請輸入您的投訴或建議內容', 'Masukkan aduan atau cadangan anda', 'กรอกคำร้องเรียนหรือข้อเสนอแนะของคุณ', 'Enter your complaint or suggestion');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPComplaint_CannotSend', '投诉与建议暂时无法发送，内容已为您保留', '投訴與建議暫時無法發送，內容已為您保留', 'Aduan dan cadangan belum boleh dihantar; teks anda disimpan', 'ยังส่งคำร้องเรียนและข้อเสนอแนะไม่ได้ ข้อความของคุณถูกเก็บไว้', 'Complaints and suggestions cannot be sent yet; your text is kept');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('My_MyPromotion', '我的推广', '我的推廣', 'Promosi saya', 'การโปรโมตของฉัน', 'My promotion');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPPromotion_Clear', '清空已使用推广通证', '清空已使用推廣通證', 'Kosongkan pas yang digunakan', 'ล้างบัตรผ่านที่ใช้แล้ว', 'Clear used pass cards');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPPromotion_InvitedCount', '已邀请人数：%@', '已邀請人數：%@', 'Dijemput: %@', 'เชิญแล้ว: %@', 'Invited: %@');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPPromotion_MyCode', '我的邀请码', '我的邀請碼', 'Kod jemputan saya', 'รหัสเชิญของฉัน', 'My invitation code');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPPromotion_Copy', '复制', '複製', 'Salin', 'คัดลอก', 'Copy');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPPromotion_Valid', '有效', '有效', 'Sah', 'ใช้ได้', 'Valid');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPPromotion_Used', '已使用', '已使用', 'Digunakan', 'ใช้แล้ว', 'Used');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPPromotion_MyInvitations', '我的邀请', '我的邀請', 'Jemputan saya', 'คำเชิญของฉัน', 'My invitations');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPPromotion_Added', '已添加', '已添加', 'Ditambah', 'เพิ่มแล้ว', 'Added');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPPromotion_AddFriend', '加好友', '加好友', 'Tambah rakan', 'เพิ่มเพื่อน', 'Add friend');
