-- Interface texts of the nearby people screen and its person cells. Same
-- form as lang.sql: one INSERT per key, all five texts, a key only once
-- across every script.

INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('Quvo_ZPNear_QuvoVC_NearHere', '附近', '附近', 'Berdekatan', 'ใกล้เคียง', 'Nearby');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('Quvo_ZPNear_QuvoVC_Map', '地图', '地圖', 'Peta', 'แผนที่', 'Map');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_NotMoreData', '没有更多数据了', '沒有更多數據了', 'Tiada lagi data', 'ไม่มีข้อมูลเพิ่มเติม', 'No more data');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_OnlySeeFemale', '只看女生', '只看女生', 'Wanita sahaja', 'ดูเฉพาะผู้หญิง', 'Women only');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_OnlyLookAtMen', '只看男生', '只看男生', 'Lelaki sahaja', 'ดูเฉพาะผู้ชาย', 'Men only');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_NoGender', '不限性别', '不限性別', 'Semua jantina', 'ทุกเพศ', 'Anyone');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('Setting_CodecsViewController_Title', '昵称', '暱稱', 'Nama samaran', 'ชื่อเล่น', 'Nickname');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('UserInfoVC_Fans', '粉丝', '粉絲', 'Peminat', 'ผู้ติดตาม', 'Fans');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_TheAuthenticated', '已认证', '已認證', 'Disahkan', 'ยืนยันแล้ว', 'Verified');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_HaveToDial', '已拨打', '已撥打', 'Didail', 'โทรแล้ว', 'Dialled');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_FriendLocationNotEnabled', '对方未开启定位', '對方未開啟定位', 'Lokasi tidak dihidupkan', 'ยังไม่เปิดตำแหน่ง', 'Location not shared');
