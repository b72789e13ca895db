-- Interface texts of the full-screen image browser (the long-press sheet,
-- saving to the photo album, a large picture that could not be loaded).
-- Same form as lang.sql: one INSERT per key, all five texts, a key only
-- once across every script.

INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('HBImageScroller_SavePhone', '保存到相册', '儲存到相簿', 'Simpan ke album', 'บันทึกลงอัลบั้ม', 'Save to album');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('HBImageScroller_ShareTo', '分享给朋友', '分享給朋友', 'Kongsi kepada rakan', 'แชร์ให้เพื่อน', 'Share with friends');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_SaveFiled', '保存失败', '儲存失敗', 'Gagal disimpan', 'บันทึกไม่สำเร็จ', 'Saving failed');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_SaveSuessed', '保存成功', '儲存成功', 'Berjaya disimpan', 'บันทึกสำเร็จ', 'Saved');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('HBImageScroller_LoadFailed', '图片加载失败', '圖片載入失敗', 'Gambar gagal dimuatkan', 'โหลดรูปภาพไม่สำเร็จ', 'The picture could not be loaded');
