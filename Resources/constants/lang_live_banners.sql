-- Interface texts of the live room's gift banners: the give text that
-- stands before the gift's name. Same form as lang.sql: one INSERT per key,
-- all five texts, a key only once across every script.

INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPLiveVC_Give', '送出', '送出', 'memberi ', 'ส่ง', 'sent ');
