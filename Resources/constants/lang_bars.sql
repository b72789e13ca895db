-- Interface texts of the top filter bar's parameter buttons: a parameter
-- with no value chosen, and a range with no bounds.
-- Same form as lang.sql: one INSERT per key, all five texts, a key only
-- once across every script.

INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('Quvo_ZPTopSiftJobView_Default', '不限', '不限', 'Tiada had', 'ไม่จำกัด', 'Any');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('Quvo_ZPTopSiftJobView_FaceToFace', '面议', '面議', 'Boleh dirunding', 'ต่อรองได้', 'Negotiable');
