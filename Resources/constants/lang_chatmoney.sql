-- Interface texts of red packets, transfers and course sending in the chat,
-- and of the wallet's red-packet and transfer screens. Same form as
-- lang.sql: one INSERT per key, all five texts, a key only once across
-- every script.

INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_GetRedPacketFromFriend', '你领取了%@的红包', '你領取了%@的紅包', 'Anda menerima sampul merah %@', 'คุณรับอั่งเปาของ%@แล้ว', 'You opened %@''s red packet');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_YouOpenedOwnRedPacket', '你领取了自己的红包', '你領取了自己的紅包', 'Anda membuka sampul merah anda sendiri', 'คุณเปิดอั่งเปาของตัวเองแล้ว', 'You opened your own red packet');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_RedPacketOneself', '自己', '自己', 'sendiri', 'ตัวเอง', 'your own');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_RedPacketOver', '，你的红包已被领完', '，你的紅包已被領完', ', sampul merah anda telah habis diambil', ' อั่งเปาของคุณถูกรับหมดแล้ว', ', and now it is all taken');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_ Again%dMinutesLater', '请%d分钟后再提醒', '請%d分鐘後再提醒', 'Sila ingatkan semula selepas %d minit', 'กรุณาเตือนอีกครั้งใน %d นาที', 'Remind again in %d minutes');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_ThisCourseEmpty', '该课程没有消息', '該課程沒有消息', 'Kursus ini tiada mesej', 'หลักสูตรนี้ไม่มีข้อความ', 'This course has no messages');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_SendingPleaseWait', '课程正在发送，请稍候', '課程正在發送，請稍候', 'Kursus sedang dihantar, sila tunggu', 'กำลังส่งหลักสูตร กรุณารอสักครู่', 'A course is being sent, please wait');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_SendingCourses', '正在发送课程', '正在發送課程', 'Menghantar kursus', 'กำลังส่งหลักสูตร', 'Sending course');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_RedPacketMoney', '金额', '金額', 'Jumlah', 'จำนวนเงิน', 'Amount');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_RedPacketCount', '红包个数', '紅包個數', 'Bilangan sampul', 'จำนวนซอง', 'Number of shares');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_RedPacketGreetHint', '恭喜发财，大吉大利', '恭喜發財，大吉大利', 'Semoga murah rezeki', 'ขอให้ร่ำรวย โชคดี', 'Best wishes');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_PutMoneyInRedPacket', '塞钱进红包', '塞錢進紅包', 'Masukkan wang ke sampul', 'ใส่เงินในอั่งเปา', 'Put money in the red packet');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_TransferMoney', '转账金额', '轉賬金額', 'Jumlah pindahan', 'จำนวนเงินโอน', 'Transfer amount');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_TransferRemark', '添加转账说明', '添加轉賬說明', 'Tambah catatan pindahan', 'เพิ่มหมายเหตุการโอน', 'Add a note');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_RedPacketDetails', '红包详情', '紅包詳情', 'Butiran sampul merah', 'รายละเอียดอั่งเปา', 'Red packet details');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_TransferDetails', '转账详情', '轉賬詳情', 'Butiran pindahan', 'รายละเอียดการโอน', 'Transfer details');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_RemindReceive', '提醒对方收款', '提醒對方收款', 'Ingatkan penerima', 'เตือนให้รับเงิน', 'Remind to accept');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_RedPacketLeft', '剩余金额', '剩餘金額', 'Baki', 'ยอดคงเหลือ', 'Left');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_OpenRedPacket', '開', '開', 'Buka', 'เปิด', 'Open');
