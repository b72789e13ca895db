-- Interface texts of the small controls: the list footer's loading and
-- finished texts, and the progress ring's description.
-- Same form as lang.sql: one INSERT per key, all five texts, a key only
-- once across every script.

INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('PageLoadFootView_Loading', '正在加载...', '正在載入...', 'Memuatkan...', 'กำลังโหลด...', 'Loading...');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('PageLoadFootView_LoadOK', '加载完成', '載入完成', 'Selesai dimuat', 'โหลดเสร็จแล้ว', 'Loaded');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('YJCircleView_TodayMileage', '今日里程(km)', '今日里程(km)', 'Jarak hari ini (km)', 'ระยะทางวันนี้ (กม.)', 'Today''s distance (km)');
