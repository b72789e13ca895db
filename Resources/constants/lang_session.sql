-- Interface texts of the chat connection (the reconnect alert, its toasts
-- and its waiting indicator). Same form as lang.sql: one INSERT per key, all
-- five texts, a key only once across every script.

INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_Reconnect', '与服务器的连接已断开，是否重新连接？', '與伺服器的連線已中斷，是否重新連線？', 'Sambungan ke pelayan terputus. Sambung semula?', 'การเชื่อมต่อกับเซิร์ฟเวอร์ขาดหาย ต้องการเชื่อมต่อใหม่หรือไม่?', 'The connection to the server was lost. Reconnect?');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_ConnectSuccessfully', '连接成功', '連線成功', 'Berjaya disambungkan', 'เชื่อมต่อสำเร็จ', 'Connected');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_NetWorkError', '网络不可用，请检查网络设置', '網路無法使用，請檢查網路設定', 'Rangkaian tidak tersedia. Sila semak tetapan rangkaian anda', 'เครือข่ายไม่พร้อมใช้งาน โปรดตรวจสอบการตั้งค่าเครือข่าย', 'The network is not available. Please check your network settings');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_Connection', '正在连接...', '正在連線...', 'Sedang menyambung...', 'กำลังเชื่อมต่อ...', 'Connecting...');
