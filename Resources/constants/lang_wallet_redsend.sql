-- Interface texts of the wallet's send-red-packet screen and its composer
-- pages, and the recharge screen's title. Same form as lang.sql: one INSERT
-- per key, all five texts, a key only once across every script. The row
-- titles fit 80 points at 16 points, the units 40, the switch's segments 76
-- at 12 points.

INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_InputGiftCount', '请输入红包金额', '請輸入紅包金額', 'Masukkan jumlah', 'กรุณากรอกจำนวนเงิน', 'Enter an amount');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPGiftForRoomVC_InputGiftCount', '请输入红包个数', '請輸入紅包個數', 'Masukkan bilangan sampul', 'กรุณากรอกจำนวนซอง', 'Enter how many packets');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPRedPaket_001', '单个红包金额不可低于0.01元', '單個紅包金額不可低於0.01元', 'Setiap sampul sekurang-kurangnya 0.01 yuan', 'แต่ละซองต้องไม่น้อยกว่า 0.01 หยวน', 'Each packet needs at least 0.01 yuan');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPGiftForRoomVC_InputGiftWord', '请输入口令', '請輸入口令', 'Masukkan kod', 'กรุณากรอกรหัสผ่าน', 'Enter the password');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPRed_numberPackets', '红包个数', '紅包個數', 'Bilangan', 'จำนวนซอง', 'Quantity');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPRed_inputNumPackets', '填写个数', '填寫個數', 'Masukkan bilangan', 'กรอกจำนวน', 'Enter quantity');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPRed_A', '个', '個', 'pkt', 'ซอง', 'pcs');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPRed_totalAmount', '总金额', '總金額', 'Jumlah', 'ยอดรวม', 'Amount');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPRed_inputAmount', '0.00', '0.00', '0.00', '0.00', '0.00');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_ChinaMoney', '元', '元', 'yuan', 'หยวน', 'yuan');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPRed_send', '塞钱进红包', '塞錢進紅包', 'Masukkan wang', 'ใส่เงินในซอง', 'Put money in');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPRed_sameAmount', '每人抽到的金额相同', '每人抽到的金額相同', 'Setiap orang mendapat jumlah yang sama', 'ทุกคนได้รับเท่ากัน', 'Everyone gets the same amount');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPRed_ARandomAmount', '每人抽到的金额随机', '每人抽到的金額隨機', 'Setiap orang mendapat jumlah rawak', 'แต่ละคนได้รับจำนวนสุ่ม', 'Everyone gets a random amount');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPRed_NoticeOrder', '小伙伴需回复口令抢红包', '小夥伴需回覆口令搶紅包', 'Rakan menghantar kod untuk mengambil', 'เพื่อนต้องส่งรหัสผ่านเพื่อรับซอง', 'Friends send the password to take a share');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPRed_setOrder', '口令', '口令', 'Kod', 'รหัสผ่าน', 'Password');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPRed_GreetTitle', '留言', '留言', 'Ucapan', 'คำอวยพร', 'Greeting');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPRed_greetOlace', '恭喜发财，大吉大利', '恭喜發財，大吉大利', 'Semoga murah rezeki', 'ขอให้ร่ำรวย', 'Best wishes');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPRed_orderPlace', '输入口令', '輸入口令', 'Masukkan kod', 'กรอกรหัสผ่าน', 'Enter a password');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPRed_RefundNotice', '未领取的红包，将于24小时后退回您的账户', '未領取的紅包，將於24小時後退回您的賬戶', 'Wang tidak diambil dikembalikan selepas 24 jam', 'เงินที่ไม่มีผู้รับจะคืนเข้าบัญชีหลัง 24 ชั่วโมง', 'What nobody takes comes back after 24 hours');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPRed_AmountRange', '请输入0~%.2f元', '請輸入0~%.2f元', 'Masukkan 0 hingga %.2f yuan', 'กรุณากรอก 0 ถึง %.2f หยวน', 'Enter 0 to %.2f yuan');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPRed_NotOpen', '暂不开放', '暫不開放', 'Belum tersedia', 'ยังไม่เปิดให้บริการ', 'Not available yet');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPRed_LuckyKind', '手气红包', '手氣紅包', 'Bertuah', 'สุ่มเงิน', 'Lucky');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPRed_NormalKind', '普通红包', '普通紅包', 'Biasa', 'ปกติ', 'Normal');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPRed_PasswordKind', '口令红包', '口令紅包', 'Kod', 'รหัสผ่าน', 'Password');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPRed_NamesBetween', '、', '、', ', ', ', ', ', ');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPRed_ChosenOfMembers', '群人数%@人，已选定%lu人可领', '群人數%@人，已選定%lu人可領', '%@ ahli, %lu dipilih', 'สมาชิก %@ คน เลือกแล้ว %lu คน', '%@ members, %lu chosen');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_Recharge', '充值', '儲值', 'Tambah nilai', 'เติมเงิน', 'Recharge');
