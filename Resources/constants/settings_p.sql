-- The profile pages: the details rows, the action button's titles, the
-- relation toasts and the send-message button.
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_Communication', '账号', '賬號', 'Akaun', 'บัญชี', 'Account');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_BirthDay', '生日', '生日', 'Tarikh lahir', 'วันเกิด', 'Birthday');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_LastOnlineTime', '最后在线', '最後在線', 'Kali terakhir dalam talian', 'ออนไลน์ล่าสุด', 'Last online');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_MobilePhoneNo.', '手机号码', '手機號碼', 'Nombor telefon', 'หมายเลขโทรศัพท์', 'Mobile number');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('Quvo_ZPUserInfo_QuvoVC_SendMseeage', '发消息', '發消息', 'Hantar mesej', 'ส่งข้อความ', 'Send message');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('Quvo_ZPUserInfo_QuvoVC_CancelBlackList', '移出黑名单', '移出黑名單', 'Keluarkan dari senarai hitam', 'นำออกจากบัญชีดำ', 'Remove from black list');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPAlert_AddBlackList', '已加入黑名单', '已加入黑名單', 'Ditambah ke senarai hitam', 'เพิ่มในบัญชีดำแล้ว', 'Added to the black list');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPAlert_MoveBlackList', '已移出黑名单', '已移出黑名單', 'Dikeluarkan dari senarai hitam', 'นำออกจากบัญชีดำแล้ว', 'Removed from the black list');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_NotShareLocation', '对方未共享位置', '對方未共享位置', 'Lokasi tidak dikongsi', 'ไม่ได้แชร์ตำแหน่ง', 'No location shared');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPUserInfo_SendMessageButton', '发送消息', '發送消息', 'Hantar mesej', 'ส่งข้อความ', 'Send message');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPUserInfo_Followed', '已关注', '已關注', 'Diikuti', 'ติดตามแล้ว', 'Followed');
