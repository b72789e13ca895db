-- Interface texts of the live rooms' way in (the find tab's entry, the
-- least list with its create button), the create form, the member card
-- (profile, admin, gag and kick buttons, their refusals, the editing of the
-- room's name and notice) and the room cell's live mark.
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_LiveVideo', '视频直播', '視頻直播', 'Siaran langsung', 'ไลฟ์สด', 'Live video');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPLiveVC_Live', '直播', '直播', 'Siaran langsung', 'ไลฟ์', 'Live');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPLiveVC_CreatLiveRoom', '创建直播间', '創建直播間', 'Cipta bilik siaran', 'สร้างห้องไลฟ์', 'Create live room');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPLiveVC_InputRoomName', '请输入直播间名称', '請輸入直播間名稱', 'Masukkan nama bilik', 'กรุณาใส่ชื่อห้อง', 'Enter the room name');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPLiveVC_InputRoomNotice', '请输入直播间公告', '請輸入直播間公告', 'Masukkan notis bilik', 'กรุณาใส่ประกาศของห้อง', 'Enter the room notice');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPLiveVC_TaPage', 'TA的主页', 'TA的主頁', 'Halaman profil', 'หน้าโปรไฟล์', 'Profile');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_LiveChange', '修改', '修改', 'Ubah', 'แก้ไข', 'Edit');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_LiveSave', '保存', '保存', 'Simpan', 'บันทึก', 'Save');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPLiveVC_SetTheAdmin', '设为管理员', '設為管理員', 'Jadikan pentadbir', 'ตั้งเป็นผู้ดูแล', 'Make admin');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPLiveVC_IsTheAdmin', '取消管理员', '取消管理員', 'Batal pentadbir', 'ยกเลิกผู้ดูแล', 'Revoke admin');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPLiveVC_SetGag', '禁言', '禁言', 'Senyapkan', 'ห้ามพูด', 'Mute');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPLiveVC_GagCancel', '取消禁言', '取消禁言', 'Nyahsenyap', 'ยกเลิกห้ามพูด', 'Unmute');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPLiveVC_Kick', '踢出', '踢出', 'Tendang', 'เตะออก', 'Kick');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_NoRightToSilenceTheAdministrator', '无权禁言管理员', '無權禁言管理員', 'Tiada hak untuk menyenyapkan pentadbir', 'ไม่มีสิทธิ์ห้ามผู้ดูแลพูด', 'You may not mute an admin');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_NoRightToKickOutTheCaretaker', '无权踢出管理员', '無權踢出管理員', 'Tiada hak untuk menendang pentadbir', 'ไม่มีสิทธิ์เตะผู้ดูแลออก', 'You may not kick an admin');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_LiveFillInTheFull', '请填写完整', '請填寫完整', 'Sila isi semuanya', 'กรุณากรอกให้ครบ', 'Please fill in both');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPLive_inLiving', '直播中', '直播中', 'Sedang siaran', 'กำลังไลฟ์', 'Live');
