-- Interface texts of the chat's card bubbles: the business card, the red
-- packet and the transfer, and the posted article. Same form as lang.sql:
-- one INSERT per key, all five texts, a key only once across every script.

INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_BusinessCard', '个人名片', '個人名片', 'Kad perniagaan', 'นามบัตร', 'Contact card');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('QV_Check_RedPacket', '领取红包', '領取紅包', 'Buka sampul merah', 'เปิดอั่งเปา', 'Open red packet');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('QV_RedPacket_Opened', '已领取', '已領取', 'Sudah dibuka', 'เปิดแล้ว', 'Opened');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_Message', '口令：', '口令：', 'Kata laluan: ', 'รหัสผ่าน: ', 'Password: ');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_MesGift', '口令红包', '口令紅包', 'Sampul merah kata laluan', 'อั่งเปารหัสผ่าน', 'Password red packet');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPredPacket', '红包', '紅包', 'Sampul merah', 'อั่งเปา', 'Red packet');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_TransferTo', '转账给', '轉帳給', 'Pindahan kepada ', 'โอนเงินให้ ', 'Transfer to ');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_TransferToYou', '转账给你', '轉帳給你', 'Pindahan kepada anda', 'โอนเงินให้คุณ', 'Transfer to you');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_TransferClaimed%@', '消息声称%@', '訊息聲稱%@', 'Mesej menyatakan %@', 'ข้อความอ้าง %@', 'Message claimed %@');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_ReadPassage', '阅读全文', '閱讀全文', 'Baca penuh', 'อ่านทั้งหมด', 'Read more');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPChatCard_ExclusiveRedPacket', '专属红包', '專屬紅包', 'Sampul merah khas', 'อั่งเปาเฉพาะ', 'Exclusive red packet');
