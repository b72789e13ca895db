-- Interface texts of the chat screen round its message table: the mass-send
-- title and receiver line, the new-messages button and the recent-photo
-- offer. Same form as lang.sql: one INSERT per key, all five texts, a key
-- only once across every script.

INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_GroupHair', '群发', '群發', 'Hantar beramai', 'ส่งถึงหลายคน', 'Mass send');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_YouWillSendMessagesToFriends', '你将发消息给%d位朋友:', '你將發消息給%d位朋友:', 'Anda akan menghantar mesej kepada %d rakan:', 'คุณจะส่งข้อความถึงเพื่อน %d คน:', 'You will send messages to %d friends:');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_ThePhotosYouMightWantToSend', '你可能要发送的照片:', '你可能要發送的照片:', 'Foto yang mungkin anda mahu hantar:', 'รูปที่คุณอาจต้องการส่ง:', 'Photo you may want to send:');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_NewMessages', '条新消息', '條新消息', ' mesej baharu', ' ข้อความใหม่', ' new messages');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('QV_ZPBaseChat_QVCell_SendAngin', '重新发送', '重新發送', 'Hantar semula', 'ส่งอีกครั้ง', 'Resend');
