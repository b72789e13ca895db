-- Interface texts of the chat's file, location, merged-record and reply
-- bubbles ("ZP_File" and "ZP_ChatRecord" are in lang.sql): what a received
-- read-once reply not yet shown is measured as.
-- Same form as lang.sql: one INSERT per key, all five texts, a key only
-- once across every script.

INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_ClickAndView', '点击查看', '點擊查看', 'Ketik untuk lihat', 'แตะเพื่อดู', 'Tap to view');
