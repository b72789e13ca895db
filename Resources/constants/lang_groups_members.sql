-- Interface texts of a group's member list, its rows, the removal of
-- members and the list of the user's groups. Same form as lang.sql: one
-- INSERT per key, all five texts, a key only once across every script.

INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPMember_Online', '在线', '在線', 'Dalam talian', 'ออนไลน์', 'Online');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPMember_LastOnline', '%@在线', '%@在線', 'Dalam talian %@', 'ออนไลน์เมื่อ %@', 'Online %@');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('SECONDS_AGO', '秒前', '秒前', ' saat lalu', ' วินาทีที่แล้ว', ' s ago');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('MINUTES_AGO', '分钟前', '分鐘前', ' minit lalu', ' นาทีที่แล้ว', ' min ago');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_HoursAgo', '小时前', '小時前', ' jam lalu', ' ชั่วโมงที่แล้ว', ' h ago');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_DaysAgo', '天前', '天前', ' hari lalu', ' วันที่แล้ว', ' d ago');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_MonthAgo', '个月前', '個月前', ' bulan lalu', ' เดือนที่แล้ว', ' mo ago');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_YearsAgo', '年前', '年前', ' tahun lalu', ' ปีที่แล้ว', ' y ago');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPGroup_Admin', '管理员', '管理員', 'Pentadbir', 'ผู้ดูแล', 'Admin');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPMonitorPerson', '监控人', '監控人', 'Pemantau', 'ผู้ตรวจสอบ', 'Monitor');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPInvisibleMan', '隐身人', '隱身人', 'Ahli tersembunyi', 'สมาชิกที่ซ่อนอยู่', 'Invisible member');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPGroup_Managers', '群管理', '群管理', 'Pengurus kumpulan', 'ผู้จัดการกลุ่ม', 'Group managers');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_GroupMembers', '群成员', '群成員', 'Ahli kumpulan', 'สมาชิกกลุ่ม', 'Group members');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_SilenceOfGroupMembers', '群成员禁言', '群成員禁言', 'Senyapkan ahli', 'ปิดเสียงสมาชิก', 'Mute members');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('Quvo_ZPRoomMember_QuvoVC_UpdateNickName', '修改昵称', '修改暱稱', 'Tukar nama', 'แก้ไขชื่อ', 'Edit name');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_Can''tBanManager', '不能禁言管理员', '不能禁言管理員', 'Pengurus tidak boleh disenyapkan', 'ไม่สามารถปิดเสียงผู้จัดการได้', 'Managers cannot be muted');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_YouCan''tKeepYourMouthShut', '不能禁言隐身人', '不能禁言隱身人', 'Ahli tersembunyi tidak boleh disenyapkan', 'ไม่สามารถปิดเสียงสมาชิกที่ซ่อนอยู่ได้', 'Invisible members cannot be muted');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPGroup_CannotMuteMonitor', '不能禁言监控人', '不能禁言監控人', 'Pemantau tidak boleh disenyapkan', 'ไม่สามารถปิดเสียงผู้ตรวจสอบได้', 'Monitors cannot be muted');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPAlert_NotGag', '解除禁言', '解除禁言', 'Nyahsenyap', 'ยกเลิกการปิดเสียง', 'Unmute');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPAlert_GagOver', '永久禁言', '永久禁言', 'Senyap selamanya', 'ปิดเสียงถาวร', 'Mute for good');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPAlert_GagTenMinute', '禁言10分钟', '禁言10分鐘', 'Senyap 10 minit', 'ปิดเสียง 10 นาที', 'Mute for 10 minutes');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPAlert_GagOneHour', '禁言1小时', '禁言1小時', 'Senyap 1 jam', 'ปิดเสียง 1 ชั่วโมง', 'Mute for 1 hour');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPAlert_GagOne', '禁言1天', '禁言1天', 'Senyap 1 hari', 'ปิดเสียง 1 วัน', 'Mute for 1 day');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPAlert_GagThere', '禁言3天', '禁言3天', 'Senyap 3 hari', 'ปิดเสียง 3 วัน', 'Mute for 3 days');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPAlert_GagOneWeek', '禁言1周', '禁言1週', 'Senyap 1 minggu', 'ปิดเสียง 1 สัปดาห์', 'Mute for 1 week');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPAlert_GagFifteen', '禁言15天', '禁言15天', 'Senyap 15 hari', 'ปิดเสียง 15 วัน', 'Mute for 15 days');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_DeleteGroupMemebers', '删除群成员', '刪除群成員', 'Buang ahli', 'ลบสมาชิก', 'Remove members');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_Can''tDeleteManager', '不能删除管理员', '不能刪除管理員', 'Pengurus tidak boleh dibuang', 'ไม่สามารถลบผู้จัดการได้', 'Managers cannot be removed');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPGroup_PickMembersToRemove', '请选择想要删除的成员！', '請選擇想要刪除的成員！', 'Pilih ahli untuk dibuang!', 'โปรดเลือกสมาชิกที่จะลบ!', 'Pick the members to remove!');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_ManyPerChat', '群聊', '群聊', 'Sembang kumpulan', 'แชทกลุ่ม', 'Group chats');
