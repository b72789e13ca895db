-- Interface texts of the list of live rooms and the way into a room: the
-- disabled room, the busy caption while entering, the question before an
-- own room is restarted, and the warning before somebody else's room is
-- deleted.
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_TheStudioHasBeenDisabled', '该直播间已被禁用', '該直播間已被禁用', 'Bilik siaran ini telah dilumpuhkan', 'ห้องไลฟ์นี้ถูกระงับแล้ว', 'This live room has been disabled');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPLiveVC_OwnRoomDisabled', '直播间已被禁用', '直播間已被禁用', 'Bilik siaran telah dilumpuhkan', 'ห้องไลฟ์ถูกระงับแล้ว', 'The live room has been disabled');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPAlert_AddLiveRoomIng', '正在进入直播间...', '正在進入直播間...', 'Memasuki bilik siaran...', 'กำลังเข้าห้องไลฟ์...', 'Entering the live room...');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPLive_createexistRoom', '您已有直播间，是否开始直播？', '您已有直播間，是否開始直播？', 'Anda sudah mempunyai bilik siaran. Mula bersiaran?', 'คุณมีห้องไลฟ์อยู่แล้ว เริ่มไลฟ์หรือไม่?', 'You already have a live room. Start broadcasting?');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPLiveVC_NotRoomOwner', '您不是该直播间的主播，确定要删除吗？', '您不是該直播間的主播，確定要刪除嗎？', 'Anda bukan penyiar bilik ini. Padam juga?', 'คุณไม่ใช่เจ้าของห้องนี้ ต้องการลบหรือไม่?', 'You are not the anchor of this room. Delete it anyway?');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPLiveVC_StillDelete', '仍然删除', '仍然刪除', 'Padam juga', 'ลบต่อไป', 'Delete anyway');
