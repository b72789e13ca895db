-- The labels of the chat connection's diagnostic report (sent to the
-- server with "user/logReport" after the first lost connection of a run),
-- each followed there by its value. Same form as lang.sql.

INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPXMPP_ReportPhoneModel', '手机型号:', '手機型號:', 'Model telefon:', 'รุ่นโทรศัพท์:', 'Phone model:');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPXMPP_ReportSystemVersion', '系统版本:', '系統版本:', 'Versi sistem:', 'เวอร์ชันระบบ:', 'System version:');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPXMPP_ReportAppVersion', 'app版本:', 'app版本:', 'Versi app:', 'เวอร์ชันแอป:', 'App version:');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPXMPP_ReportTime', '上报时间:', '上報時間:', 'Masa laporan:', 'เวลารายงาน:', 'Reported at:');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPXMPP_ReportHttpAddress', '当前http连接ip:', '當前http連接ip:', 'Alamat http semasa:', 'ที่อยู่ http ปัจจุบัน:', 'Current http address:');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPXMPP_ReportXmppHost', '当前XMPP连接域名:', '當前XMPP連接域名:', 'Hos XMPP semasa:', 'โฮสต์ XMPP ปัจจุบัน:', 'Current XMPP host:');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPXMPP_ReportXmppPort', '当前XMPP连接端口:', '當前XMPP連接端口:', 'Port XMPP semasa:', 'พอร์ต XMPP ปัจจุบัน:', 'Current XMPP port:');
