-- Interface texts of the black list, the followed public accounts and the
-- privacy settings. Same form as lang.sql: one INSERT per key, all five
-- texts, a key only once across every script.

INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_BlackList', '黑名单', '黑名單', 'Senarai hitam', 'บัญชีดำ', 'Black list');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('REMOVE', '移除', '移除', 'Buang', 'ลบออก', 'Remove');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_PublicNumber', '公众号', '公眾號', 'Akaun awam', 'บัญชีทางการ', 'Public accounts');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_PrivacySettings', '隐私设置', '隱私設置', 'Tetapan privasi', 'ตั้งค่าความเป็นส่วนตัว', 'Privacy');
-- The switch only scrambles a message's text with a key that anyone
-- holding the message can remake: its text promises no privacy.
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPSettings_Encrypt', '消息文字加扰', '訊息文字加擾', 'Kaburkan teks mesej', 'สลับตัวอักษรข้อความ', 'Scramble message text');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_Vibration', '新消息震动', '新消息震動', 'Getar untuk mesej baru', 'สั่นเมื่อมีข้อความใหม่', 'Vibrate on new messages');
