-- Interface texts of the file detail screen and the group's shared files
-- (downloading, opening, uploading and deleting shared files). Same form as
-- lang.sql: one INSERT per key, all five texts, a key only once across every
-- script. "ZPFile_fileBeforeOnline" holds the text of "ZPFile_online" in
-- every language: that part of the line is the link.
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPFile_fileBeforeOnline', '文件也可在线预览', '文件也可線上預覽', 'Fail ini juga boleh dipratonton dalam talian', 'ไฟล์นี้ดูตัวอย่างออนไลน์ได้ด้วย', 'You can also preview the file online');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPFile_online', '在线预览', '線上預覽', 'dipratonton dalam talian', 'ดูตัวอย่างออนไลน์', 'preview the file online');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_Download', '下载', '下載', 'Muat turun', 'ดาวน์โหลด', 'Download');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_Downloading', '正在下载', '正在下載', 'Memuat turun', 'กำลังดาวน์โหลด', 'Downloading');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_Open', '打开', '打開', 'Buka', 'เปิด', 'Open');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_ReDownload', '重新下载', '重新下載', 'Muat turun semula', 'ดาวน์โหลดอีกครั้ง', 'Download again');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPFile_downloadFailed', '下载失败，请重试', '下載失敗，請重試', 'Muat turun gagal, sila cuba lagi', 'ดาวน์โหลดไม่สำเร็จ โปรดลองอีกครั้ง', 'The download failed, please try again');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPFile_deleteRoomFileSuccess', '删除成功', '刪除成功', 'Berjaya dipadam', 'ลบสำเร็จ', 'Deleted');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPFile_uploadPhoto', '上传图片', '上傳圖片', 'Muat naik foto', 'อัปโหลดรูปภาพ', 'Upload a photo');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPFile_uploading', '正在上传', '正在上傳', 'Memuat naik', 'กำลังอัปโหลด', 'Uploading');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPFile_from', '来自', '來自', 'Dari', 'จาก', 'From');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPFile_uploadNoFile', '上传未返回文件，未能共享', '上傳未返回檔案，未能共享', 'Muat naik tidak memulangkan fail; tiada apa dikongsi', 'การอัปโหลดไม่ได้ส่งไฟล์กลับ จึงไม่ได้แชร์', 'The upload returned no file, so nothing was shared');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPFile_savedIn%@', '已保存到 %@', '已儲存到 %@', 'Disimpan di %@', 'บันทึกไว้ที่ %@', 'Saved in %@');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPFile_cannotOpenHere', '无法在这里打开这个文件', '無法在這裡開啟這個檔案', 'Fail ini tidak dapat dibuka di sini', 'ไม่สามารถเปิดไฟล์นี้ที่นี่ได้', 'This file can''t be opened here');
