-- Interface texts of the find tab: the short-video and sign-in entries and
-- the short-video home's title (the other entries' texts come with their
-- screens). Same form as
-- lang.sql: one INSERT per key, all five texts, a key only once across
-- every script.

INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_ShorVideo', '短视频', '短視頻', 'Video pendek', 'วิดีโอสั้น', 'Short videos');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('Quvo_SignRedPacket_Quvo', '签到红包', '簽到紅包', 'Angpau daftar masuk', 'อั่งเปาเช็คอิน', 'Sign-in red packet');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_ShortVideoRecommend', '推荐', '推薦', 'Disyorkan', 'แนะนำ', 'Recommended');
