-- Interface texts of the red packet's receiver picker and of the opened
-- red packet's pop-up. Same form as lang.sql: one INSERT per key, all five
-- texts, a key only once across every script.

INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPRed_AppointReceivers', '指定可领', '指定可領', 'Penerima dipilih', 'กำหนดผู้รับ', 'Who may claim');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPRed_PickReceiversFirst', '请指定领取红包的人！', '請指定領取紅包的人！', 'Sila pilih siapa yang boleh menuntut angpau ini!', 'โปรดเลือกผู้ที่รับอั่งเปาได้!', 'Please choose who may claim the red packet!');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPRed_RemarkLine', '备注:%@', '備註:%@', 'Nota:%@', 'หมายเหตุ:%@', 'Remark:%@');
-- The pop-up card's picture: the name of the image, the same in every language.
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_BigRed', 'redpacket_opened_card', 'redpacket_opened_card', 'redpacket_opened_card', 'redpacket_opened_card', 'redpacket_opened_card');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_LuckyStar', '幸运星', '幸運星', 'Bintang bertuah', 'ดาวนำโชค', 'Lucky star');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_KungHeiFatChoi', '恭喜发财', '恭喜發財', 'Gong Xi Fa Cai', 'ขอให้ร่ำรวย', 'Kung Hei Fat Choi');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_ShowDetail', '查看领取详情', '查看領取詳情', 'Lihat butiran', 'ดูรายละเอียด', 'See details');
