-- Interface texts of voice messages in the chat: the recording overlay's
-- hint and what a recording that cannot be made or is too short shows.
-- Same form as lang.sql: one INSERT per key, all five texts, a key only
-- once across every script.

INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('QV_VolumeView_CancelSend', '手指移出按钮松开，取消发送', '手指移出按鈕鬆開，取消發送', 'Lepas di luar untuk batal', 'ปล่อยนอกปุ่มเพื่อยกเลิกการส่ง', 'Release outside to cancel');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPChatVC_TimeLess', '说话时间太短', '說話時間太短', 'Rakaman terlalu singkat', 'เวลาพูดสั้นเกินไป', 'Too short to send');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_CanNotOpenMicr', '无法使用麦克风，请在设置中允许访问麦克风', '無法使用麥克風，請在設定中允許存取麥克風', 'Mikrofon tidak dapat digunakan. Benarkan akses mikrofon dalam Tetapan', 'ไม่สามารถใช้ไมโครโฟนได้ โปรดอนุญาตการเข้าถึงไมโครโฟนในการตั้งค่า', 'The microphone cannot be used. Allow microphone access in Settings');
