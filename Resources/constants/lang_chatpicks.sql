INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_GroupDisableSendCard', '群主已禁止发送名片', '群主已禁止發送名片', 'Pemilik kumpulan tidak membenarkan kad nama dihantar', 'เจ้าของกลุ่มไม่อนุญาตให้ส่งนามบัตร', 'The group owner does not allow sending contact cards');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_NotUploadSharedFiles', '群主已禁止上传群共享文件', '群主已禁止上傳群共享檔案', 'Pemilik kumpulan tidak membenarkan fail kongsi dimuat naik', 'เจ้าของกลุ่มไม่อนุญาตให้อัปโหลดไฟล์ที่แชร์', 'The group owner does not allow uploading shared files');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('群组暂不支持该功能！', '群组暂不支持该功能！', '群組暫不支援該功能！', 'Kumpulan belum menyokong fungsi ini!', 'กลุ่มยังไม่รองรับฟังก์ชันนี้!', 'Groups do not support this yet!');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('视频转换失败', '视频转换失败', '影片轉換失敗', 'Penukaran video gagal', 'แปลงวิดีโอไม่สำเร็จ', 'The video could not be converted');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_PleaseSelectContactPerson', '请选择联系人', '請選擇聯絡人', 'Sila pilih kenalan', 'โปรดเลือกผู้ติดต่อ', 'Please choose a contact');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPPicks_SearchFriends', '搜索好友', '搜尋好友', 'Cari rakan', 'ค้นหาเพื่อน', 'Search friends');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('视频', '视频', '影片', 'Video', 'วิดีโอ', 'Videos');
