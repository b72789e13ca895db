INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('Quvo_ZPMyFileVC_SelFile', '选择文件', '選擇檔案', 'Pilih fail', 'เลือกไฟล์', 'Choose a file');
