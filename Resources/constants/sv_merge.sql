-- Interface texts of the short-video recorder's merge: the percent
-- overlay's caption and what a failed merge or music mix says.
-- Same form as lang.sql: one INSERT per key, all five texts, a key only
-- once across every script.

INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_InTheCompression...', '压缩中...', '壓縮中...', 'Memampatkan...', 'กำลังบีบอัด...', 'Compressing...');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_ShortVideoExportFailed', '视频合成失败，请重试', '影片合成失敗，請重試', 'Video gagal digabungkan, sila cuba lagi', 'รวมวิดีโอไม่สำเร็จ โปรดลองอีกครั้ง', 'The video could not be put together. Please try again');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_ShortVideoMusicFailed', '背景音乐添加失败，请重试', '背景音樂添加失敗，請重試', 'Muzik latar gagal ditambah, sila cuba lagi', 'เพิ่มเพลงประกอบไม่สำเร็จ โปรดลองอีกครั้ง', 'The music could not be added. Please try again');
