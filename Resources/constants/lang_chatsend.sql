-- Interface texts of the chat screen's sending: refusals before a send,
-- the end of a mass send, the file size limit and a failed recall. Same
-- form as lang.sql: one INSERT per key, all five texts, a key only once
-- across every script.

INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('TO_BLACKLIST', '你已被对方加入黑名单', '你已被對方加入黑名單', 'Anda telah disenarai hitam oleh pengguna ini', 'คุณถูกผู้ใช้นี้บล็อก', 'You have been blacklisted by this user');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_CannotSendBlankMessage', '不能发送空白消息', '不能發送空白消息', 'Mesej kosong tidak boleh dihantar', 'ไม่สามารถส่งข้อความว่างได้', 'A blank message cannot be sent');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_SendComplete', '发送完成', '發送完成', 'Selesai dihantar', 'ส่งเสร็จแล้ว', 'Sending complete');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_OutOfTheGroup1', '你已不在此群中', '你已不在此群中', 'Anda bukan lagi ahli kumpulan ini', 'คุณไม่ได้อยู่ในกลุ่มนี้แล้ว', 'You are no longer in this group');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_DissolutionGroup1', '该群已解散', '該群已解散', 'Kumpulan ini telah dibubarkan', 'กลุ่มนี้ถูกยุบแล้ว', 'This group has been dissolved');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_GroupConnectionFailed', '群连接失败，请稍后再试', '群連接失敗，請稍後再試', 'Sambungan kumpulan gagal, cuba lagi', 'เชื่อมต่อกลุ่มไม่สำเร็จ โปรดลองอีกครั้ง', 'The group could not be reached, try again');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_WithdrawFailed', '撤回失败', '撤回失敗', 'Gagal menarik balik', 'เรียกคืนไม่สำเร็จ', 'Recall failed');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPChatSend_FileTooLarge', '文件超出%dM限制!', '文件超出%dM限制!', 'Fail melebihi had %dM!', 'ไฟล์เกินขีดจำกัด %dM!', 'The file exceeds the %dM limit!');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_CameraBad', '相机不可用', '相機不可用', 'Kamera tidak tersedia', 'ไม่สามารถใช้กล้องได้', 'The camera is not available');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_CameraNotTake', '无法使用相机，请在设置中允许访问相机', '無法使用相機，請在設定中允許存取相機', 'Kamera tidak boleh digunakan. Benarkan akses kamera dalam Tetapan', 'ไม่สามารถใช้กล้องได้ โปรดอนุญาตการเข้าถึงกล้องในการตั้งค่า', 'The camera cannot be used. Allow camera access in Settings');
