-- The image editor: its tools' titles under the toolbar icons.
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_ImageEditMosaic', '马赛克', '馬賽克', 'Mozek', 'โมเสก', 'Mosaic');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_ImageEditDraw', '涂鸦', '塗鴉', 'Lukis', 'วาด', 'Draw');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_ImageEditText', '文字', '文字', 'Teks', 'ข้อความ', 'Text');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_ImageEditAddImage', '贴图', '貼圖', 'Pelekat', 'สติกเกอร์', 'Sticker');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_ImageEditCut', '裁剪', '裁剪', 'Potong', 'ครอบตัด', 'Crop');
-- The alert of a tool that could not give its result.
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('Error', '错误', '錯誤', 'Ralat', 'ข้อผิดพลาด', 'Error');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('OK', '好', '好', 'OK', 'ตกลง', 'OK');
