-- Interface texts of the me tab and the other settings. Same form as
-- lang.sql: one INSERT per key, all five texts, a key only once across
-- every script.

INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_MyCollection', '我的收藏', '我的收藏', 'Kegemaran saya', 'รายการโปรดของฉัน', 'My favourites');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('Quvo_LifeStatus_Quvo', '我的动态', '我的動態', 'Kiriman saya', 'โพสต์ของฉัน', 'My posts');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('Quvo_OtherSetting_Quvo', '其他设置', '其他設置', 'Tetapan lain', 'การตั้งค่าอื่นๆ', 'Other settings');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPMine_OtherSettings', '其他设置', '其他設置', 'Tetapan lain', 'การตั้งค่าอื่นๆ', 'Other settings');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPMine_Account', '账号:%@', '帳號:%@', 'Akaun:%@', 'บัญชี:%@', 'Account:%@');
