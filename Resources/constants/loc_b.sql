-- Interface texts of the location screen on the second map service: the
-- locating notice and the navigation sheet's apps and refusal.
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPLoc_StartLocNotice', '正在定位，请稍候', '正在定位，請稍候', 'Sedang mencari lokasi, sila tunggu', 'กำลังระบุตำแหน่ง โปรดรอสักครู่', 'Locating, please wait');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_MapApple', '系统地图', '系統地圖', 'Peta sistem', 'แผนที่ของระบบ', 'Maps');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_MapGaode', '高德地图', '高德地圖', 'Peta Gaode', 'แผนที่ Gaode', 'Gaode Maps');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_MapBaidu', '百度地图', '百度地圖', 'Peta Baidu', 'แผนที่ Baidu', 'Baidu Maps');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_MapGoogle', '谷歌地图', '谷歌地圖', 'Peta Google', 'Google Maps', 'Google Maps');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_MapSelNotInstall', '未安装该地图应用', '未安裝該地圖應用', 'Aplikasi peta ini tidak dipasang', 'ไม่ได้ติดตั้งแอปแผนที่นี้', 'This map app is not installed');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_MapOpenFailed', '没有可以显示这个地点的地图应用', '沒有可以顯示這個地點的地圖應用程式', 'Tiada aplikasi peta yang dapat menunjukkan tempat ini', 'ไม่มีแอปแผนที่ที่แสดงสถานที่นี้ได้', 'No maps application could show this place');
-- The map's zoom buttons, read out by assistive technology.
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_MapZoomIn', '放大地图', '放大地圖', 'Zum masuk peta', 'ขยายแผนที่', 'Zoom in');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_MapZoomOut', '缩小地图', '縮小地圖', 'Zum keluar peta', 'ย่อแผนที่', 'Zoom out');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPLoc_NoPositionMoveTheMap', '无法获取你的位置，请移动地图选择地点', '無法取得你的位置，請移動地圖選擇地點', 'Lokasi anda tidak diketahui. Gerakkan peta untuk memilih tempat', 'ไม่ทราบตำแหน่งของคุณ เลื่อนแผนที่เพื่อเลือกสถานที่', 'Your position is unknown. Move the map to pick a place');
