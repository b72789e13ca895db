-- Interface texts of the live room's gift chooser: the recharge link.
-- Same form as lang.sql: one INSERT per key, all five texts, a key only
-- once across every script.
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPLiveVC_Recharge', '充值', '充值', 'Tambah nilai', 'เติมเงิน', 'Recharge');
