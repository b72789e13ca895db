-- Interface texts of the short-video recorder: the switch-camera button's
-- title and the tip for a segment that could not be written (the music
-- button's text is the chooser's "ZP_ChooseMusic"). Same form as lang.sql:
-- one INSERT per key, all five texts, a key only once across every script.
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_RecordSwitchCamera', '翻转', '翻轉', 'Tukar', 'สลับ', 'Flip');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_RecordSegmentFailed', '这段视频没能保存，请重新拍摄', '這段視頻沒能保存，請重新拍攝', 'Klip ini tidak dapat disimpan, sila rakam semula', 'บันทึกคลิปนี้ไม่ได้ โปรดถ่ายใหม่', 'This clip could not be saved; please record it again');
