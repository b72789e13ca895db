-- Interface texts of the drop-down option list (the toast of an option the
-- user's role does not allow).
-- Same form as lang.sql: one INSERT per key, all five texts, a key only
-- once across every script.

INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('OrgaVC_PermissionDenied', '暂无权限', '暫無權限', 'Tiada kebenaran', 'ไม่มีสิทธิ์', 'Permission denied');
