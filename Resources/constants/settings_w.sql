-- Interface texts of the favourites list (its cards use "ZP_Delete", the
-- list "ZP_Collection" and "ZPAlert_DeleteOK", kept elsewhere).
-- Same form as lang.sql: one INSERT per key, all five texts, a key only
-- once across every script.
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPWantSendCollectionMessage', '确定发送该收藏吗?', '確定發送該收藏嗎?', 'Hantar kegemaran ini?', 'ต้องการส่งรายการโปรดนี้หรือไม่?', 'Send this favorite?');
