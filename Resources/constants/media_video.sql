-- The video player and its playback controller: the status texts, the failure toasts and saving to the album.
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('StreamPlayerViewController_Loading', '加载中...', '載入中...', 'Memuatkan...', 'กำลังโหลด...', 'Loading...');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('StreamPlayerViewController_Paused', '已暂停', '已暫停', 'Dijeda', 'หยุดชั่วคราว', 'Paused');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('StreamPlayerViewController_ReadFailure', '读取失败', '讀取失敗', 'Gagal dibaca', 'อ่านไม่สำเร็จ', 'Cannot be read');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('StreamPlayerViewController_OpenSongFails', '无法打开该文件', '無法打開該檔案', 'Fail ini tidak dapat dibuka', 'ไม่สามารถเปิดไฟล์นี้ได้', 'This file cannot be opened');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('StreamPlayerViewController_OpenServerFails', '无法连接到服务器', '無法連接到伺服器', 'Tidak dapat menyambung ke pelayan', 'ไม่สามารถเชื่อมต่อเซิร์ฟเวอร์ได้', 'Cannot reach the server');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_SaveVideo', '保存视频', '保存視頻', 'Simpan video', 'บันทึกวิดีโอ', 'Save video');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_SaveVideoFailed', '保存视频失败', '保存視頻失敗', 'Video gagal disimpan', 'บันทึกวิดีโอไม่สำเร็จ', 'The video could not be saved');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_SaveVideoSucceeded', '保存视频成功', '保存視頻成功', 'Video disimpan', 'บันทึกวิดีโอแล้ว', 'Video saved');
