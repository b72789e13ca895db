-- The voice recorder sheet of the friend-circle composer.
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_Recorder', '点击录音', '點擊錄音', 'Ketik untuk merakam', 'แตะเพื่ออัดเสียง', 'Tap to record');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('QV_AudioRecorder_PauseRecorder', '点击暂停', '點擊暫停', 'Ketik untuk jeda', 'แตะเพื่อหยุดชั่วคราว', 'Tap to pause');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('QV_AudioRecorder_ContinueRecorder', '点击继续录音', '點擊繼續錄音', 'Ketik untuk terus merakam', 'แตะเพื่ออัดเสียงต่อ', 'Tap to continue recording');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('QV_AudioRecorder_NotRecorder', '录音保存失败，请重试', '錄音儲存失敗，請重試', 'Rakaman tidak dapat disimpan. Cuba lagi', 'บันทึกเสียงที่อัดไม่สำเร็จ โปรดลองอีกครั้ง', 'The recording could not be saved. Try again');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('QV_AudioRecorder_NotStarted', '录音无法开始', '錄音無法開始', 'Rakaman tidak dapat dimulakan', 'ไม่สามารถเริ่มอัดเสียงได้', 'The recording could not start');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('QV_AudioRecorder_RecorderTip1', '1. 点击下方按钮开始录音', '1. 點擊下方按鈕開始錄音', '1. Ketik butang di bawah untuk mula merakam', '1. แตะปุ่มด้านล่างเพื่อเริ่มอัดเสียง', '1. Tap the button below to start recording');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('QV_AudioRecorder_RecorderTip2', '2. 录音中再次点击可暂停，暂停后可继续', '2. 錄音中再次點擊可暫停，暫停後可繼續', '2. Ketik lagi untuk jeda, kemudian teruskan bila-bila masa', '2. แตะอีกครั้งเพื่อหยุดชั่วคราว แล้วอัดต่อได้', '2. Tap again to pause; you can continue afterwards');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('QV_AudioRecorder_RecorderTip3', '3. 点击左上角可删除并重新录制', '3. 點擊左上角可刪除並重新錄製', '3. Ketik bucu kiri atas untuk padam dan rakam semula', '3. แตะมุมซ้ายบนเพื่อลบและอัดใหม่', '3. Tap the top left corner to delete and record again');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('QV_AudioRecorder_RecorderTip4', '4. 暂停后点击发送完成录音', '4. 暫停後點擊發送完成錄音', '4. Once paused, tap Send to finish', '4. เมื่อหยุดชั่วคราวแล้ว แตะส่งเพื่อเสร็จสิ้น', '4. Once paused, tap Send to finish');
-- The voice-effects recorder: the effect tiles' names and what done says.
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('recordAudioVC_FxOriginal', '原声', '原聲', 'Asal', 'เสียงจริง', 'Original');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('recordAudioVC_FxHighVoice', '高音', '高音', 'Suara tinggi', 'เสียงสูง', 'High voice');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('recordAudioVC_FxRoom', '房间', '房間', 'Bilik', 'ห้อง', 'Room');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('recordAudioVC_FxHall', '大厅', '大廳', 'Dewan', 'ห้องโถง', 'Hall');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('recordAudioVC_FxStadium', '体育场', '體育場', 'Stadium', 'สนามกีฬา', 'Stadium');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('recordAudioVC_Saved', '录音已保存，%d秒', '錄音已儲存，%d秒', 'Rakaman disimpan, %d saat', 'บันทึกเสียงแล้ว %d วินาที', 'Recording saved, %d s');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('recordAudioVC_NothingRecorded', '没有录到声音', '沒有錄到聲音', 'Tiada apa yang dirakam', 'ไม่มีเสียงที่บันทึกไว้', 'Nothing was recorded');
