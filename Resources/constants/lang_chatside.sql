-- Interface texts of the chat screen's side screens: the chat settings,
-- the group read list, the profile page and the video player. Same form as
-- lang.sql: one INSERT per key, all five texts, a key only once across
-- every script.

INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_ChatSettings', '聊天设置', '聊天設定', 'Tetapan sembang', 'การตั้งค่าแชท', 'Chat settings');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_ReadList', '已读列表', '已讀列表', 'Senarai telah dibaca', 'รายชื่อผู้อ่านแล้ว', 'Read by');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_ReadingTime', '阅读时间', '閱讀時間', 'Masa dibaca', 'เวลาที่อ่าน', 'Read at');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPChatSide_UserInfoTitle', '详细资料', '詳細資料', 'Maklumat terperinci', 'ข้อมูลโดยละเอียด', 'Profile');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPChatSide_Close', '关闭', '關閉', 'Tutup', 'ปิด', 'Close');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPChatSide_NotGroupOwner', '您不是该群群主，不能进行此操作！', '您不是該群群主，不能進行此操作！', 'Anda bukan pemilik kumpulan ini dan tidak boleh melakukan tindakan ini!', 'คุณไม่ใช่เจ้าของกลุ่มนี้ จึงไม่สามารถดำเนินการนี้ได้!', 'You are not the owner of this group and cannot do this!');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPChatSide_RecallAllConfirm', '撤回全部群聊天记录，执行后永久删除所有群成员设备上的聊天记录，并不可恢复。', '撤回全部群聊天記錄，執行後永久刪除所有群成員設備上的聊天記錄，並不可恢復。', 'Tarik balik semua sejarah sembang kumpulan: ia dipadam selama-lamanya pada peranti semua ahli dan tidak boleh dipulihkan.', 'เรียกคืนประวัติแชทกลุ่มทั้งหมด: จะถูกลบอย่างถาวรบนอุปกรณ์ของสมาชิกทุกคนและไม่สามารถกู้คืนได้', 'Withdraw the whole group chat history: it is deleted for good on every member''s device and cannot be restored.');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPChatSide_TwoWayRecallDone', '双向撤回消息成功!', '雙向撤回消息成功!', 'Sejarah kumpulan ditarik balik untuk semua!', 'เรียกคืนประวัติกลุ่มสำหรับทุกคนแล้ว!', 'The group history was withdrawn for everybody!');
