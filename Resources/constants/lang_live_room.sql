-- Interface texts of the live room screen (welcome and system lines, the
-- count, the comment bar, the balance and leaving alerts, the kick and
-- disable notices), the viewer's and the anchor's (start and stop, the
-- publisher's failure).
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPLiveVC_SystemMessage', '系统消息', '系統消息', 'Mesej sistem', 'ข้อความระบบ', 'System');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPLiveVC_Welcome', '欢迎来到直播间，请文明发言', '歡迎來到直播間，請文明發言', 'Selamat datang ke bilik siaran, sila bersopan', 'ยินดีต้อนรับสู่ห้องไลฟ์ กรุณาสุภาพ', 'Welcome to the live room; please be polite');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPLiveVC_ChatPlaceHolder', '和大家聊聊吧', '和大家聊聊吧', 'Berbual dengan semua', 'คุยกับทุกคน', 'Say something');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPLiveVC_BarragePlaceHolder', '发送弹幕，1元一条', '發送彈幕，1元一條', 'Hantar komen peluru, 1 yuan setiap satu', 'ส่งคอมเมนต์ลอย ข้อความละ 1 หยวน', 'Send a bullet comment, 1 yuan each');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPLiveVC_Barrage', '弹幕', '彈幕', 'Peluru', 'ลอย', 'Bullet');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPLiveVC_GagToBarrage', '您已被禁言', '您已被禁言', 'Anda telah disenyapkan', 'คุณถูกห้ามพูด', 'You have been muted');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_NotEnough', '余额不足，是否充值？', '餘額不足，是否充值？', 'Baki tidak mencukupi. Tambah nilai?', 'ยอดเงินไม่พอ เติมเงินไหม?', 'Your balance is too low. Recharge?');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_TheAnchorHasStoppedBroadcasting', '主播已停止直播', '主播已停止直播', 'Penyiar telah berhenti bersiaran', 'ผู้ไลฟ์หยุดไลฟ์แล้ว', 'The anchor has stopped broadcasting');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPLiveVC_AlreadyKickOutRoom', '您已被踢出直播间', '您已被踢出直播間', 'Anda telah ditendang keluar dari bilik', 'คุณถูกเตะออกจากห้อง', 'You have been removed from the room');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPLiveVC_KickSuccess', '踢出成功', '踢出成功', 'Berjaya ditendang', 'เตะออกแล้ว', 'Removed');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPLiveVC_StartLive', '开始直播', '開始直播', 'Mula siaran', 'เริ่มไลฟ์', 'Start live');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPLiveVC_StopLive', '结束直播', '結束直播', 'Tamat siaran', 'จบไลฟ์', 'End live');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_RoomNotUse', '该直播间已被禁用', '該直播間已被禁用', 'Bilik ini telah dilumpuhkan', 'ห้องนี้ถูกปิดใช้งาน', 'This live room has been disabled');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPLiveVC_PublishServerError', '服务器出错', '伺服器出錯', 'Ralat pelayan', 'เซิร์ฟเวอร์ผิดพลาด', 'Server error');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPLiveVC_countOnePerson', '人', '人', ' orang', ' คน', ' person');
