-- Interface texts of the web page: the protocol title over a blocked
-- address's page and the web-login authorisation sheet. Same form as
-- lang.sql: one INSERT per key, every language.
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_TessuProtocolTitle', '温馨提示', '溫馨提示', 'Peringatan mesra', 'คำเตือน', 'Friendly reminder');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_ApplyFollowingPermissions', '申请获得以下权限', '申請獲得以下權限', ' memohon kebenaran berikut', ' ขอสิทธิ์ต่อไปนี้', ' asks for');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_WebRefused', '拒绝', '拒絕', 'Tolak', 'ปฏิเสธ', 'Refuse');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_WebAllow', '允许', '允許', 'Benarkan', 'อนุญาต', 'Allow');
