-- Interface texts of the QR cards, the scanner and sharing out. Same form
-- as lang.sql: one INSERT per key, all five texts.
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ShareSuccess', '分享成功', '分享成功', 'Berjaya dikongsi', 'แชร์สำเร็จ', 'Shared');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('WeChatFriend', '微信好友', '微信好友', 'Rakan WeChat', 'เพื่อน WeChat', 'WeChat friend');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('WeChatMoment', '朋友圈', '朋友圈', 'Momen WeChat', 'โมเมนต์ WeChat', 'WeChat moments');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPShare_Cancelled', '已取消分享', '已取消分享', 'Perkongsian dibatalkan', 'ยกเลิกการแชร์แล้ว', 'Sharing cancelled');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPShare_Failed', '分享失败', '分享失敗', 'Perkongsian gagal', 'แชร์ไม่สำเร็จ', 'Sharing failed');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPShare_StandIn', '本机没有微信，已交给分享替身', '本機沒有微信，已交給分享替身', 'Tiada WeChat di sini; dihantar kepada pengganti perkongsian', 'เครื่องนี้ไม่มี WeChat ส่งให้ตัวแทนการแชร์แล้ว', 'No WeChat here: sent to the share stand-in');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPQR_GroupHint', '扫一扫上面的二维码图案进群', '掃一掃上面的二維碼圖案進群', 'Imbas kod QR di atas untuk menyertai kumpulan', 'สแกนคิวอาร์โค้ดด้านบนเพื่อเข้ากลุ่ม', 'Scan the QR code above to join the group');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPQR_UserHint', '扫一扫上面的二维码图案加为好友', '掃一掃上面的二維碼圖案加為好友', 'Imbas kod QR di atas untuk menambah rakan', 'สแกนคิวอาร์โค้ดด้านบนเพื่อเพิ่มเพื่อน', 'Scan the QR code above to add me as a friend');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPQR_SaveToPhone', '保存到手机', '儲存到手機', 'Simpan ke telefon', 'บันทึกลงโทรศัพท์', 'Save to phone');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPQR_SendToWeChat', '发送给微信好友', '發送給微信好友', 'Hantar kepada rakan WeChat', 'ส่งให้เพื่อน WeChat', 'Send to WeChat');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPQR_InviteTitle', '邀请你加入群聊', '邀請你加入群聊', 'Jemputan menyertai sembang kumpulan', 'เชิญคุณเข้าร่วมแชทกลุ่ม', 'You are invited to a group chat');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPQR_InviteText', '"%@"邀请你加入群聊%@，进入可查看详情。', '"%@"邀請你加入群聊%@，進入可查看詳情。', '"%@" menjemput anda ke sembang kumpulan %@; masuk untuk butiran.', '"%@" เชิญคุณเข้าร่วมแชทกลุ่ม %@ เข้าไปเพื่อดูรายละเอียด', '"%@" invites you to the group chat %@; open it for details.');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_NoScanningInformation', '未扫描到有效信息', '未掃描到有效資訊', 'Tiada maklumat yang sah diimbas', 'ไม่พบข้อมูลที่ใช้ได้จากการสแกน', 'Nothing usable was scanned');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_DeviceNoCamera', '此设备没有摄像头', '此裝置沒有攝影機', 'Peranti ini tiada kamera', 'อุปกรณ์นี้ไม่มีกล้อง', 'This device has no camera');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPScan_GroupVerifyTitle', '扫码进群验证', '掃碼進群驗證', 'Pengesahan menyertai kumpulan', 'ยืนยันการเข้ากลุ่มด้วยการสแกน', 'Request to join by scan');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPScan_InviteSentToOwner', '群聊邀请已发送给群主！', '群聊邀請已發送給群主！', 'Permintaan telah dihantar kepada pemilik kumpulan!', 'ส่งคำขอถึงเจ้าของกลุ่มแล้ว!', 'The request went to the group owner!');
