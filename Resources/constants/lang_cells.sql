-- Interface texts of the conversation and contact rows: the marks a
-- conversation preview starts with (a stored draft, a mention of me in a
-- group) and the ordinary group member's role, which a member row does not
-- show.
-- Same form as lang.sql: one INSERT per key, all five texts, a key only
-- once across every script.

INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_Draft', '[草稿]', '[草稿]', '[Draf]', '[ฉบับร่าง]', '[Draft]');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_Someone@Me', '[有人@我]', '[有人@我]', '[Seseorang @saya]', '[มีคน @คุณ]', '[Someone @me]');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPGroup_RoleNormal', '普通成员', '普通成員', 'Ahli biasa', 'สมาชิกทั่วไป', 'Member');
