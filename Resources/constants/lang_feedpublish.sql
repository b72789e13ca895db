-- Interface texts of publishing a friend-circle post (a post of media
-- without any, the upload that stored nothing). Same form as lang.sql: one
-- INSERT per key, all five texts, a key only once across every script.

INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_AddFile', '请添加文件', '請添加檔案', 'Sila tambah fail', 'กรุณาเพิ่มไฟล์', 'Please add a file');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('addMsgVC_MediaUploadFailed', '上传失败，请重试', '上傳失敗，請重試', 'Muat naik gagal, sila cuba lagi', 'อัปโหลดไม่สำเร็จ กรุณาลองอีกครั้ง', 'The upload failed; please try again');
