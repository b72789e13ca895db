-- Interface texts of the version check and its update alerts.
-- Same form as lang.sql: one INSERT per key, all five texts, a key only
-- once across every script.

INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('AppUpdate', '版本更新', '版本更新', 'Kemas kini aplikasi', 'อัปเดตแอป', 'App update');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPVersion_GoUpdate', '去更新', '去更新', 'Kemas kini', 'อัปเดต', 'Update');
