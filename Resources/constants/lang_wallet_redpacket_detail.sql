-- Interface texts of the red-packet detail and the red-packet lists. Same
-- form as lang.sql: one INSERT per key, all five texts, a key only once
-- across every script.

INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_UsualGift', '普通红包', '普通紅包', 'Sampul merah biasa', 'อั่งเปาธรรมดา', 'Normal red packet');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_LuckGift', '手气红包', '手氣紅包', 'Sampul merah tuah', 'อั่งเปาเสี่ยงโชค', 'Lucky red packet');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_RedPacketRecord', '红包记录', '紅包記錄', 'Rekod', 'ประวัติ', 'Records');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_WhoIsRedEnvelopes', '的红包', '的紅包', ' punya sampul merah', ' ส่งอั่งเปา', '''s red packet');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('Quvo_ZPredPacketDetail_QuvoVC_Drawed', '已领取', '已領取', 'Dibuka ', 'เปิดแล้ว ', 'Opened ');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('Quvo_ZPredPacketDetail_QuvoVC_Rest', '剩余', '剩餘', 'baki ', 'เหลือ ', 'left ');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('Quvo_ZPredPacketDetail_QuvoVC_DrawOver', '红包已被领完', '紅包已被領完', 'semua telah dibuka', 'ถูกเปิดหมดแล้ว', 'all opened');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('Quvo_ZPredPacketDetail_QuvoVC_DrawOK', '等待对方领取', '等待對方領取', 'menunggu dibuka', 'รอการเปิด', 'waiting to be opened');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('Quvo_ZPredPacketDetail_QuvoVC_Overdue', '该红包已过期', '該紅包已過期', 'sampul merah telah tamat tempoh', 'อั่งเปาหมดอายุแล้ว', 'the red packet has expired');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('Quvo_ZPredPacketDetail_QuvoVC_ReturnMoney1', '未领取的红包', '未領取的紅包', 'Baki yang tidak dibuka ', 'ยอดที่ไม่ได้เปิด ', 'What was not opened ');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('Quvo_ZPredPacketDetail_QuvoVC_ReturnMoney2', '已退回到余额', '已退回到餘額', ' telah dipulangkan ke baki', ' คืนเข้ายอดเงินแล้ว', ' went back to the balance');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_RedPacketReplyHint', '回复一句话表示感谢！', '回覆一句話表示感謝！', 'Balas dengan ucapan terima kasih!', 'ตอบกลับเพื่อขอบคุณ!', 'Reply with a word of thanks!');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_RedPacketReplyFailed', '回复失败', '回覆失敗', 'Balasan gagal', 'ตอบกลับไม่สำเร็จ', 'Reply failed');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_RedPacketBestLuck', '手气最佳', '手氣最佳', 'Paling bertuah', 'โชคดีที่สุด', 'Best luck');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_Close', '关闭', '關閉', 'Tutup', 'ปิด', 'Close');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('PACKETS_RECEIVED', '收到的红包', '收到的紅包', 'Diterima', 'ที่ได้รับ', 'Received');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ENVELOPES_ISSUED', '发出的红包', '發出的紅包', 'Dihantar', 'ที่ส่งออก', 'Sent');
