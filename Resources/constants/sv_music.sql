-- Interface texts of the background-music chooser.
-- Same form as lang.sql: one INSERT per key, all five texts, a key only
-- once across every script.

INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_ChooseMusic', '选择音乐', '選擇音樂', 'Pilih muzik', 'เลือกเพลง', 'Choose music');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_SelectMusicUse', '使用', '使用', 'Guna', 'ใช้', 'Use');
