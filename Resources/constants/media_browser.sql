-- Interface texts of the image browser's long-press menu and code reading,
-- the image selector and the album pager. Same form as lang.sql: one INSERT
-- per key, all five texts.
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_IdentifyTheQrCode', '识别图中二维码', '識別圖中二維碼', 'Kenal pasti kod QR dalam gambar', 'สแกนคิวอาร์โค้ดในภาพ', 'Read QR code in image');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_ImageEditTitle', '编辑', '編輯', 'Sunting', 'แก้ไข', 'Edit');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ImageBrowser_save', '保存图片', '保存圖片', 'Simpan gambar', 'บันทึกรูปภาพ', 'Save image');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_ScanResults', '扫描结果', '掃描結果', 'Hasil imbasan', 'ผลการสแกน', 'Scan result');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_Haven''tQrCode', '没有可识别的图片', '沒有可識別的圖片', 'Tiada gambar untuk dikenal pasti', 'ไม่มีภาพให้สแกน', 'No image to read');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_NoQrCode', '未发现二维码', '未發現二維碼', 'Tiada kod QR ditemui', 'ไม่พบคิวอาร์โค้ด', 'No QR code found');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_SelectImage', '选择图片', '選擇圖片', 'Pilih gambar', 'เลือกรูปภาพ', 'Choose image');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ImageSelectorVC_SelImage', '选择封面', '選擇封面', 'Pilih kulit', 'เลือกภาพปก', 'Choose cover');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('photosViewController_Reading1', '正在读取第', '正在讀取第', 'Memuatkan foto ', 'กำลังโหลดรูปที่ ', 'Loading photo ');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('photosViewController_Reading2', '张照片', '張照片', ', sila tunggu', ' โปรดรอ', ', please wait');
