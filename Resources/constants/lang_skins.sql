-- The names of the five colour skins, in the skin list's order (the skin
-- chooser shows them). Same form as lang.sql.

INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPSkin_DefaultWhite', '默认白', '默認白', 'Putih lalai', 'ขาวเริ่มต้น', 'Default white');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPSkin_LavenderPurple', '薰衣草紫', '薰衣草紫', 'Ungu lavender', 'ม่วงลาเวนเดอร์', 'Lavender purple');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPSkin_Orange', '橘黄色', '橘黃色', 'Jingga', 'สีส้ม', 'Orange');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPSkin_MarsGreen', '马尔斯绿', '馬爾斯綠', 'Hijau Mars', 'เขียวมาร์ส', 'Mars green');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPSkin_LightCoffee', '浅咖色', '淺咖色', 'Koko muda', 'สีกาแฟอ่อน', 'Light coffee');
