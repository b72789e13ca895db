-- The desktop window's own questions (the microphone and the camera) and
-- its photo picker.
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPDesktop_PermissionTitle', 'zpchat', 'zpchat', 'zpchat', 'zpchat', 'zpchat');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPDesktop_MicrophoneQuestion', '允许 zpchat 使用麦克风录制语音消息吗？', '允許 zpchat 使用麥克風錄製語音訊息嗎？', 'Benarkan zpchat menggunakan mikrofon untuk merakam mesej suara?', 'อนุญาตให้ zpchat ใช้ไมโครโฟนเพื่ออัดข้อความเสียงหรือไม่?', 'Allow zpchat to use the microphone to record voice messages?');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPDesktop_CameraQuestion', '允许 zpchat 使用相机吗？', '允許 zpchat 使用相機嗎？', 'Benarkan zpchat menggunakan kamera?', 'อนุญาตให้ zpchat ใช้กล้องหรือไม่?', 'Allow zpchat to use the camera?');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPDesktop_DontAllow', '不允许', '不允許', 'Jangan benarkan', 'ไม่อนุญาต', 'Don''t Allow');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPDesktop_Allow', '好', '好', 'OK', 'ตกลง', 'OK');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPDesktop_PhotoPickerTitle', '照片', '照片', 'Foto', 'รูปภาพ', 'Photos');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPDesktop_PhotoPickerVideo', '[视频]', '[視頻]', '[Video]', '[วิดีโอ]', '[Video]');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPDesktop_PhotoPickerChoose', '请选择照片', '請選擇照片', 'Pilih foto', 'โปรดเลือกรูปภาพ', 'Choose the photos');
