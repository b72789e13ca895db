-- Interface texts of the progress dialog (its tip alert and the steps of
-- its mixed task) and of the on-screen log panel.
-- Same form as lang.sql: one INSERT per key, all five texts, a key only
-- once across every script.

INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_Tip', '提示', '提示', 'Makluman', 'แจ้งเตือน', 'Tip');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_HudConnecting', '正在连接', '正在連線', 'Menyambung', 'กำลังเชื่อมต่อ', 'Connecting');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_HudProgress', '进度', '進度', 'Kemajuan', 'ความคืบหน้า', 'Progress');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_HudCleaningUp', '正在清理', '正在清理', 'Membersihkan', 'กำลังเก็บกวาด', 'Cleaning up');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_HudCompleted', '已完成', '已完成', 'Selesai', 'เสร็จสมบูรณ์', 'Completed');
-- The log panel's first line ends with a line break.
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_RealTimeLog', '实时日志:' || char(10), '即時日誌:' || char(10), 'Log masa nyata:' || char(10), 'บันทึกแบบเรียลไทม์:' || char(10), 'Real-time log:' || char(10));
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_ClearLog', '清空', '清空', 'Kosongkan', 'ล้าง', 'Clear');
