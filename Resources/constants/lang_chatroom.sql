-- Interface texts of a group chat's room state: the personal mute, the
-- group's end, removal and lock, the mute-all label, favourites and the
-- forwarded call records. Same form as lang.sql: one INSERT per key, all
-- five texts, a key only once across every script.

INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPChatVC_GagTime', ' 前禁止发言', ' 前禁止發言', ' sehingga itu anda dibisukan', ' จนถึงเวลานั้นคุณถูกห้ามพูด', ' until then you are muted');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_GroupDissolved', '该群组已解散', '該群組已解散', 'Kumpulan ini telah dibubarkan', 'กลุ่มนี้ถูกยุบแล้ว', 'This group has been dissolved');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPChatRoom_GroupDisabled', '此群组已被禁用', '此群組已被禁用', 'Kumpulan ini telah dilumpuhkan', 'กลุ่มนี้ถูกปิดใช้งานแล้ว', 'This group has been disabled');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPChatRoom_AllMuted', '全员禁言', '全員禁言', 'Semua dibisukan', 'ห้ามทุกคนพูด', 'All muted');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_CollectionSuccess', '收藏成功', '收藏成功', 'Disimpan ke kegemaran', 'บันทึกเป็นรายการโปรดแล้ว', 'Added to favourites');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_AudioAndVideoCalls', '音视频通话', '音視頻通話', 'Panggilan suara dan video', 'การโทรด้วยเสียงและวิดีโอ', 'Voice and video calls');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPChatRoom_MutedNoAction', '禁言状态下不能进行此操作！', '禁言狀態下不能進行此操作！', 'Tindakan ini tidak dibenarkan semasa dibisukan!', 'ทำรายการนี้ไม่ได้ขณะถูกห้ามพูด!', 'Not allowed while everyone is muted!');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPChatRoom_MutedUntil', '禁言至 %@', '禁言至 %@', 'Dibisukan hingga %@', 'ถูกห้ามพูดถึง %@', 'Muted until %@');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPGroup_YouInvited', '你邀请%@加入了群聊', '你邀請%@加入了群聊', 'Anda menjemput %@ ke sembang kumpulan', 'คุณเชิญ %@ เข้าร่วมแชทกลุ่ม', 'You invited %@ to the group chat');
