-- Interface texts of the sticker store, my sticker packs and the
-- collected-sticker manager. Same form as lang.sql: one INSERT per key,
-- all five texts, a key only once across every script.

INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPSticker_StoreTitle', '表情商店', '表情商店', 'Kedai pelekat', 'ร้านสติกเกอร์', 'Sticker store');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPSticker_MineTitle', '我的表情', '我的表情', 'Pelekat saya', 'สติกเกอร์ของฉัน', 'My stickers');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPSticker_Add', '添加', '添加', 'Tambah', 'เพิ่ม', 'Add');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPSticker_AddedMark', '已添加', '已添加', 'Ditambah', 'เพิ่มแล้ว', 'Added');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPSticker_Remove', '移除', '移除', 'Buang', 'นำออก', 'Remove');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPSticker_CollectedTitle', '添加的单个表情', '添加的單個表情', 'Pelekat yang ditambah', 'สติกเกอร์ที่เพิ่มไว้', 'Added stickers');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPSticker_Delete', '删除', '刪除', 'Padam', 'ลบ', 'Delete');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPSticker_AtMost100', '不能超过100个', '不能超過100個', 'Tidak boleh melebihi 100', 'ต้องไม่เกิน 100 รายการ', 'No more than 100 at a time');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPAlert_DeleteOK', '删除成功', '刪除成功', 'Berjaya dipadam', 'ลบสำเร็จ', 'Deleted');
