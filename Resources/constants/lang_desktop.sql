-- The desktop window's own questions (the microphone and the camera, with
-- what each use wants them for), its stand-in for the app's page of the
-- system settings, and its photo picker.
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPDesktop_PermissionTitle', 'zpchat', 'zpchat', 'zpchat', 'zpchat', 'zpchat');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPDesktop_MicrophoneQuestion', '允许 zpchat 使用麦克风录制语音消息吗？', '允許 zpchat 使用麥克風錄製語音訊息嗎？', 'Benarkan zpchat menggunakan mikrofon untuk merakam mesej suara?', 'อนุญาตให้ zpchat ใช้ไมโครโฟนเพื่ออัดข้อความเสียงหรือไม่?', 'Allow zpchat to use the microphone to record voice messages?');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPDesktop_CameraQuestion', '允许 zpchat 使用相机拍摄照片和视频，并在视频通话中显示您吗？', '允許 zpchat 使用相機拍攝照片和影片，並在視訊通話中顯示您嗎？', 'Benarkan zpchat menggunakan kamera untuk mengambil foto dan video serta menunjukkan anda dalam panggilan video?', 'อนุญาตให้ zpchat ใช้กล้องเพื่อถ่ายรูปและวิดีโอ และแสดงตัวคุณในการโทรวิดีโอหรือไม่?', 'Allow zpchat to use the camera to take photos and videos and to show you in video calls?');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPDesktop_CallMicrophoneQuestion', '允许 zpchat 使用麦克风，让通话中的其他人听到您吗？', '允許 zpchat 使用麥克風，讓通話中的其他人聽到您嗎？', 'Benarkan zpchat menggunakan mikrofon supaya orang lain dalam panggilan mendengar anda?', 'อนุญาตให้ zpchat ใช้ไมโครโฟนเพื่อให้ผู้อื่นในสายได้ยินคุณหรือไม่?', 'Allow zpchat to use the microphone so that the others in a call hear you?');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPDesktop_LiveMicrophoneQuestion', '允许 zpchat 使用麦克风，让您的直播带有您的声音吗？', '允許 zpchat 使用麥克風，讓您的直播帶有您的聲音嗎？', 'Benarkan zpchat menggunakan mikrofon supaya siaran langsung anda membawa suara anda?', 'อนุญาตให้ zpchat ใช้ไมโครโฟนเพื่อให้การถ่ายทอดสดของคุณมีเสียงของคุณหรือไม่?', 'Allow zpchat to use the microphone so that your live broadcast carries your voice?');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPDesktop_LiveCameraQuestion', '允许 zpchat 使用相机拍摄您的直播吗？', '允許 zpchat 使用相機拍攝您的直播嗎？', 'Benarkan zpchat menggunakan kamera untuk merakam siaran langsung anda?', 'อนุญาตให้ zpchat ใช้กล้องเพื่อถ่ายทอดสดของคุณหรือไม่?', 'Allow zpchat to use the camera to film your live broadcast?');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPDesktop_PrivacyTitle', '隐私', '隱私', 'Privasi', 'ความเป็นส่วนตัว', 'Privacy');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPDesktop_PrivacyMessage', 'zpchat 可以使用的内容。点按一项即可更改。', 'zpchat 可以使用的內容。點按一項即可更改。', 'Apa yang boleh digunakan oleh zpchat. Ketik satu untuk mengubahnya.', 'สิ่งที่ zpchat ใช้ได้ แตะรายการเพื่อเปลี่ยน', 'What zpchat may use. Tap one to change it.');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPDesktop_PrivacyDone', '完成', '完成', 'Selesai', 'เสร็จ', 'Done');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPDesktop_PrivacyMicrophoneAllowed', '麦克风：允许', '麥克風：允許', 'Mikrofon: dibenarkan', 'ไมโครโฟน: อนุญาต', 'Microphone: allowed');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPDesktop_PrivacyMicrophoneNotAllowed', '麦克风：不允许', '麥克風：不允許', 'Mikrofon: tidak dibenarkan', 'ไมโครโฟน: ไม่อนุญาต', 'Microphone: not allowed');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPDesktop_PrivacyMicrophoneNotAsked', '麦克风：尚未询问', '麥克風：尚未詢問', 'Mikrofon: belum ditanya', 'ไมโครโฟน: ยังไม่ได้ถาม', 'Microphone: not asked yet');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPDesktop_PrivacyCameraAllowed', '相机：允许', '相機：允許', 'Kamera: dibenarkan', 'กล้อง: อนุญาต', 'Camera: allowed');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPDesktop_PrivacyCameraNotAllowed', '相机：不允许', '相機：不允許', 'Kamera: tidak dibenarkan', 'กล้อง: ไม่อนุญาต', 'Camera: not allowed');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPDesktop_PrivacyCameraNotAsked', '相机：尚未询问', '相機：尚未詢問', 'Kamera: belum ditanya', 'กล้อง: ยังไม่ได้ถาม', 'Camera: not asked yet');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPDesktop_PrivacyLocationAllowed', '位置：允许', '位置：允許', 'Lokasi: dibenarkan', 'ตำแหน่ง: อนุญาต', 'Location: allowed');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPDesktop_PrivacyLocationNotAllowed', '位置：不允许', '位置：不允許', 'Lokasi: tidak dibenarkan', 'ตำแหน่ง: ไม่อนุญาต', 'Location: not allowed');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPDesktop_PrivacyLocationNotAsked', '位置：尚未询问', '位置：尚未詢問', 'Lokasi: belum ditanya', 'ตำแหน่ง: ยังไม่ได้ถาม', 'Location: not asked yet');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPDesktop_DontAllow', '不允许', '不允許', 'Jangan benarkan', 'ไม่อนุญาต', 'Don''t Allow');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPDesktop_Allow', '好', '好', 'OK', 'ตกลง', 'OK');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPDesktop_PhotoPickerTitle', '照片', '照片', 'Foto', 'รูปภาพ', 'Photos');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPDesktop_PhotoPickerVideo', '[视频]', '[視頻]', '[Video]', '[วิดีโอ]', '[Video]');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPDesktop_PhotoPickerChoose', '请选择照片', '請選擇照片', 'Pilih foto', 'โปรดเลือกรูปภาพ', 'Choose the photos');
