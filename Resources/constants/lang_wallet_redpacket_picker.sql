-- Interface texts of the red packet's receiver picker. Same form as
-- lang.sql: one INSERT per key, all five texts, a key only once across
-- every script.

INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPRed_AppointReceivers', '指定可领', '指定可領', 'Penerima dipilih', 'กำหนดผู้รับ', 'Who may claim');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPRed_PickReceiversFirst', '请指定领取红包的人！', '請指定領取紅包的人！', 'Sila pilih siapa yang boleh menuntut angpau ini!', 'โปรดเลือกผู้ที่รับอั่งเปาได้!', 'Please choose who may claim the red packet!');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPRed_RemarkLine', '备注:%@', '備註:%@', 'Nota:%@', 'หมายเหตุ:%@', 'Remark:%@');
