-- The location screen on the first map service: its toasts and the
-- navigation sheet's entries.
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPLoc_StartLocNotice', '请开启定位服务后再试', '請開啟定位服務後再試', 'Sila hidupkan perkhidmatan lokasi dan cuba lagi', 'โปรดเปิดบริการตำแหน่งแล้วลองอีกครั้ง', 'Turn on location services and try again');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_MapApple', '系统地图', '系統地圖', 'Peta sistem', 'แผนที่ของระบบ', 'Maps');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_MapGaode', '高德地图', '高德地圖', 'Peta Gaode', 'แผนที่ Gaode', 'Amap');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_MapBaidu', '百度地图', '百度地圖', 'Peta Baidu', 'แผนที่ Baidu', 'Baidu Maps');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_MapGoogle', '谷歌地图', '谷歌地圖', 'Peta Google', 'Google Maps', 'Google Maps');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_MapSelNotInstall', '未安装该地图应用', '未安裝該地圖應用', 'Aplikasi peta ini tidak dipasang', 'ไม่ได้ติดตั้งแอปแผนที่นี้', 'That map app is not installed');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPDesktop_LocationQuestion', '允许 zpchat 使用您的位置吗？', '允許 zpchat 使用您的位置嗎？', 'Benarkan zpchat menggunakan lokasi anda?', 'อนุญาตให้ zpchat ใช้ตำแหน่งของคุณหรือไม่?', 'Allow zpchat to use your location?');
