-- Interface texts of the messages tab's conversation rows. Same form as
-- lang.sql: one INSERT per key, all five texts, a key only once across
-- every script.

INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPMsgList_RemovedFromGroup', '你已被踢出群组', '你已被踢出群組', 'Anda telah dikeluarkan daripada kumpulan', 'คุณถูกนำออกจากกลุ่มแล้ว', 'You have been removed from the group');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPMsgList_GroupDissolved', '该群已被群主解散', '該群已被群主解散', 'Kumpulan ini telah dibubarkan oleh pemiliknya', 'กลุ่มนี้ถูกยุบโดยเจ้าของกลุ่มแล้ว', 'The owner has dissolved this group');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPMsgList_GroupLocked', '该群组已被后台锁定', '該群組已被後台鎖定', 'Kumpulan ini telah dikunci oleh pentadbir', 'กลุ่มนี้ถูกล็อกโดยผู้ดูแลระบบ', 'This group has been locked by the administrators');
