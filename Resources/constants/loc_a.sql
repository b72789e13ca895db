-- The desktop window's location question.
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPDesktop_LocationQuestion', '允许 zpchat 使用您的位置吗？', '允許 zpchat 使用您的位置嗎？', 'Benarkan zpchat menggunakan lokasi anda?', 'อนุญาตให้ zpchat ใช้ตำแหน่งของคุณหรือไม่?', 'Allow zpchat to use your location?');
