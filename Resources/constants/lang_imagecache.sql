-- Interface texts of the small image loader (its download errors).
-- Same form as lang.sql: one INSERT per key, all five texts, a key only
-- once across every script.

INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_ContionCreatFiled', '无法建立连接', '無法建立連線', 'Sambungan tidak dapat dibuat', 'ไม่สามารถสร้างการเชื่อมต่อได้', 'The connection could not be made');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_ReplyCreatFiled', '无法创建请求', '無法建立請求', 'Permintaan tidak dapat dibuat', 'ไม่สามารถสร้างคำขอได้', 'The request could not be made');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_ImageDownloadFiled', '图片下载失败', '圖片下載失敗', 'Muat turun imej gagal', 'ดาวน์โหลดรูปภาพไม่สำเร็จ', 'The image could not be downloaded');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_ImageIsNull', '图片不存在', '圖片不存在', 'Tiada imej', 'ไม่มีรูปภาพ', 'There is no image');
