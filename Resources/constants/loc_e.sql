-- Interface texts of the nearby people's map tabs.
-- Same form as lang.sql: one INSERT per key, all five texts, a key only
-- once across every script.
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_LocationDisable', '定位服务未开启，请在系统设置中允许本应用使用位置信息', '定位服務未開啟，請在系統設定中允許本應用使用位置資訊', 'Perkhidmatan lokasi dimatikan. Benarkan aplikasi ini menggunakan lokasi dalam tetapan sistem', 'บริการตำแหน่งปิดอยู่ โปรดอนุญาตให้แอปนี้ใช้ตำแหน่งในการตั้งค่าระบบ', 'Location services are off. Allow this app to use your location in the system settings');
