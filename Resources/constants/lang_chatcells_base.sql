-- Interface texts of the chat's bubble cells: the long-press menu's items,
-- the group read count and the refusal to select a read-once message.
-- Same form as lang.sql: one INSERT per key, all five texts, a key only
-- once across every script.

INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_AddToTheExpression', '添加到表情', '添加到表情', 'Tambah ke emotikon', 'เพิ่มในอีโมติคอน', 'Add to stickers');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_Collection', '收藏', '收藏', 'Simpan', 'บันทึก', 'Favorite');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_Relay', '转发', '轉發', 'Majukan', 'ส่งต่อ', 'Forward');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_Withdraw', '撤回', '撤回', 'Tarik balik', 'เรียกคืน', 'Recall');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_Multiselect', '多选', '多選', 'Pilih berbilang', 'เลือกหลายรายการ', 'Select');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_StopRecording', '停止录制', '停止錄製', 'Henti rakam', 'หยุดบันทึก', 'Stop recording');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_StartRecording', '开始录制', '開始錄製', 'Mula rakam', 'เริ่มบันทึก', 'Start recording');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPLiveVC_countPeople', '人', '人', ' orang', ' คน', ' people');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_MessageBurningNo', '阅后即焚消息不能多选', '閱後即焚消息不能多選', 'Mesej baca-dan-hapus tidak boleh dipilih', 'ข้อความอ่านแล้วลบไม่สามารถเลือกได้', 'Read-once messages cannot be selected');
