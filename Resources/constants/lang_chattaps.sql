-- Interface texts of the chat's bubble taps and the screens they open (the
-- file details, a join request, the amount of a scanned code). Same form as
-- lang.sql: one INSERT per key, all five texts, a key only once across every
-- script.

INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_TheUrlNotOpen', '无法打开该链接', '無法打開該鏈接', 'Pautan ini tidak dapat dibuka', 'ไม่สามารถเปิดลิงก์นี้ได้', 'This link cannot be opened');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPChatTaps_OpenAppLink', '是否在其他应用中打开该链接？', '是否在其他應用中打開該鏈接？', 'Buka pautan ini dalam aplikasi lain?', 'เปิดลิงก์นี้ในแอปอื่นหรือไม่', 'Open this link in another app?');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPFileDetail_Title', '文件详情', '文件詳情', 'Butiran fail', 'รายละเอียดไฟล์', 'File details');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPVerifyDetail_Title', '入群申请', '入群申請', 'Permohonan menyertai kumpulan', 'คำขอเข้าร่วมกลุ่ม', 'Join request');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPInputMoney_Pay', '付款', '付款', 'Bayar', 'จ่ายเงิน', 'Pay');
