-- The older video recorder: the hint with the longest recording (its first
-- and last part, the seconds between them), and the hint for one stopped
-- before the shortest.
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('recordVideoVC_Show1', '点击录制按钮开始录像，最长', '點擊錄製按鈕開始錄像，最長', 'Ketik butang rakam untuk mula, paling lama ', 'แตะปุ่มบันทึกเพื่อเริ่ม ยาวสุด ', 'Tap the record button to start, up to ');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('recordVideoVC_Show2', '秒', '秒', ' saat', ' วินาที', ' seconds');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('Quvo_recordVideo_QuvoViewController_LessThan', '录制时间不能少于', '錄製時間不能少於', 'Rakaman mesti sekurang-kurangnya ', 'ต้องบันทึกอย่างน้อย ', 'Record at least ');
