-- Interface texts of the short-video home and the category grid: the
-- missing camera, the grid's first title and its all-videos category. Same
-- form as lang.sql: one INSERT per key, all five texts, a key only once
-- across every script.

INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_NoCameraFound', '未检测到摄像头', '未檢測到攝像頭', 'Tiada kamera dikesan', 'ไม่พบกล้อง', 'No camera found');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_Recommended', '推荐', '推薦', 'Disyorkan', 'แนะนำ', 'Recommended');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('Quvo_ZPSearchUser_QuvoVC_All', '全部', '全部', 'Semua', 'ทั้งหมด', 'All');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPSmallVideo_Topics', '分类', '分類', 'Topik', 'หมวดหมู่', 'Topics');
