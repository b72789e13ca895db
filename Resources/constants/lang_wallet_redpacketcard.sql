-- Interface texts of the red packet's opening card. Same form as lang.sql:
-- one INSERT per key, all five texts, a key only once across every script.
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_GaveYouARedPacket', '给你发了一个红包', '給你發了一個紅包', 'Menghantar anda angpau', 'ส่งอั่งเปาให้คุณ', 'Sent you a red packet');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_CheckTheClaimDetails>', '查看领取详情>', '查看領取詳情>', 'Lihat butiran>', 'ดูรายละเอียด>', 'See who got it>');
