-- Interface texts of the chat screen's message actions, multi-select bar,
-- forward and save sheets. Same form as lang.sql: one INSERT per key, all
-- five texts, a key only once across every script.

INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_ExpressionAdded', '该表情已添加', '該表情已添加', 'Pelekat ini sudah ditambah', 'เพิ่มสติกเกอร์นี้แล้ว', 'This sticker is already added');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_CollectedType', '只有文字、图片、语音、视频和文件消息可以收藏，其余消息将被忽略', '只有文字、圖片、語音、影片和檔案訊息可以收藏，其餘訊息將被忽略', 'Hanya mesej teks, gambar, suara, video dan fail boleh disimpan; yang lain diabaikan', 'บันทึกได้เฉพาะข้อความ รูปภาพ เสียง วิดีโอ และไฟล์ ข้อความอื่นจะถูกข้าม', 'Only text, picture, voice, video and file messages can be collected; the others are skipped');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_SaveToTheAlbum', '保存到相册', '儲存到相簿', 'Simpan ke album', 'บันทึกลงอัลบั้ม', 'Save to the album');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_SaveOnlyPictureMessages', '只有图片和视频消息会被保存', '只有圖片和影片訊息會被儲存', 'Hanya mesej gambar dan video akan disimpan', 'จะบันทึกเฉพาะข้อความรูปภาพและวิดีโอ', 'Only picture and video messages are saved');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_Save', '保存', '儲存', 'Simpan', 'บันทึก', 'Save');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_PleaseSelectTheMessageRecord', '请选择消息记录', '請選擇訊息記錄', 'Sila pilih mesej', 'โปรดเลือกข้อความ', 'Please select messages');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_OneByOneForward', '逐条转发', '逐條轉發', 'Majukan satu demi satu', 'ส่งต่อทีละข้อความ', 'Forward one by one');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_MergeAndForward', '合并转发', '合併轉發', 'Gabung dan majukan', 'รวมแล้วส่งต่อ', 'Merge and forward');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_GroupChatLogs', '群聊的聊天记录', '群聊的聊天記錄', 'Rekod sembang kumpulan', 'ประวัติแชทกลุ่ม', 'Group chat history');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_GroupChat%@And%@', '%@和%@的聊天记录', '%@和%@的聊天記錄', 'Rekod sembang %@ dan %@', 'ประวัติแชทของ %@ และ %@', 'Chat history of %@ and %@');
