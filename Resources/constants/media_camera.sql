-- Interface texts of the camera screen and its effects panel: the missing
-- camera, the panel's tabs, its eleven styles and two sliders, and the tip
-- for a style chosen while recording. Same form as lang.sql: one INSERT per
-- key, all five texts, a key only once across every script.

INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPAlert_NoCenmar', '没有可用的相机', '沒有可用的相機', 'Tiada kamera tersedia', 'ไม่มีกล้องที่ใช้ได้', 'No camera is available');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_CameraFilter', '滤镜', '濾鏡', 'Penapis', 'ฟิลเตอร์', 'Filters');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_CameraSkinCare', '美颜', '美顏', 'Cantik', 'บิวตี้', 'Beauty');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_CameraDefault', '原图', '原圖', 'Asal', 'ต้นฉบับ', 'Original');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_CameraDistortingMirror', '哈哈镜', '哈哈鏡', 'Cermin lucu', 'กระจกตลก', 'Warp');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_CameraBlackAndWhite', '黑白', '黑白', 'Hitam putih', 'ขาวดำ', 'Mono');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_CameraGaussianBlur', '模糊', '模糊', 'Kabur', 'เบลอ', 'Blur');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_CameraEdgeDetection', '素描', '素描', 'Lakaran', 'ภาพร่าง', 'Sketch');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_CameraNostalgia', '怀旧', '懷舊', 'Klasik', 'ย้อนยุค', 'Vintage');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_CameraContrary', '反色', '反色', 'Songsang', 'กลับสี', 'Invert');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_CameraSaturation', '饱和', '飽和', 'Tepu', 'อิ่มตัว', 'Vivid');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_CameraThreshold', '黑白版画', '黑白版畫', 'Cetakan', 'ภาพพิมพ์', 'Stencil');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_CameraFog', '雾化', '霧化', 'Kabus', 'หมอก', 'Haze');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_CameraExfoliating', '磨皮', '磨皮', 'Licin', 'ผิวเนียน', 'Smooth');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_CameraWhitening', '美白', '美白', 'Cerah', 'ผิวขาว', 'Whiten');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_CannotSwitchDuringRecording', '录制中不能切换效果', '錄製中不能切換效果', 'Kesan tidak boleh ditukar semasa merakam', 'ไม่สามารถเปลี่ยนเอฟเฟกต์ระหว่างการบันทึก', 'Effects cannot be changed while recording');
