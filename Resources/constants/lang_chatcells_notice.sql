-- Interface texts of the chat's notice, read-once setting, call record and
-- nudge rows: the keywords of tappable notices (a join request waiting for
-- approval, once approved, and a red packet; each is the word the store's
-- notice texts carry in that language) and the read-once setting's line,
-- durations and change button.
-- Same form as lang.sql: one INSERT per key, all five texts, a key only
-- once across every script.
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_ToConfirm', '待确认', '待確認', 'menunggu kelulusan', 'รอการอนุมัติ', 'waiting for approval');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_VerifyConfirmed', '已确认', '已確認', 'telah diluluskan', 'อนุมัติแล้ว', 'approved');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_TessuRedPacket', '红包', '紅包', 'sampul merah', 'อั่งเปา', 'red packet');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPChatNotice_FiveSeconds', '5秒', '5秒', '5 saat', '5 วินาที', '5 seconds');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPChatNotice_TenSeconds', '10秒', '10秒', '10 saat', '10 วินาที', '10 seconds');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPChatNotice_ThirtySeconds', '30秒', '30秒', '30 saat', '30 วินาที', '30 seconds');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPChatNotice_OneMinute', '1分钟', '1分鐘', '1 minit', '1 นาที', '1 minute');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPChatNotice_FiveMinutes', '5分钟', '5分鐘', '5 minit', '5 นาที', '5 minutes');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPChatNotice_ThirtyMinutes', '30分钟', '30分鐘', '30 minit', '30 นาที', '30 minutes');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPChatNotice_OneHour', '1小时', '1小時', '1 jam', '1 ชั่วโมง', '1 hour');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPChatNotice_SixHours', '6小时', '6小時', '6 jam', '6 ชั่วโมง', '6 hours');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPChatNotice_TwelveHours', '12小时', '12小時', '12 jam', '12 ชั่วโมง', '12 hours');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPChatNotice_OneDay', '1天', '1天', '1 hari', '1 วัน', '1 day');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPChatNotice_OneWeek', '一星期', '一星期', 'seminggu', 'หนึ่งสัปดาห์', 'one week');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPChatNotice_YouSetReadDel', '您设置了消息%@后消失', '您設置了消息%@後消失', 'Anda menetapkan mesej hilang selepas %@', 'คุณตั้งให้ข้อความหายไปหลังจาก %@', 'You set messages to disappear after %@');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPChatNotice_PeerSetReadDel', '对方设置了阅读消息%@后消失', '對方設置了閱讀消息%@後消失', 'Rakan menetapkan mesej yang dibaca hilang selepas %@', 'อีกฝ่ายตั้งให้ข้อความที่อ่านแล้วหายไปหลังจาก %@', 'Your friend set read messages to disappear after %@');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPChatNotice_TapToChange', '点击更改', '點擊更改', 'Ketik untuk ubah', 'แตะเพื่อเปลี่ยน', 'Tap to change');
