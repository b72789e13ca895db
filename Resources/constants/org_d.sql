-- The organisation directory's department screen: browse and choose modes, its menu and the department's group chat.
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('OrgDepart_ChangeTitle', '更换部门', '更換部門', 'Tukar jabatan', 'เปลี่ยนแผนก', 'Change department');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('OrgDepart_ChoosePrompt', '请选择要更换的部门', '請選擇要更換的部門', 'Pilih jabatan baharu', 'โปรดเลือกแผนกที่จะเปลี่ยนไป', 'Choose the new department');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('OrgDepart_Done', '完成', '完成', 'Selesai', 'เสร็จสิ้น', 'Done');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('OrgDepart_GroupChat', '部门群', '部門群', 'Kumpulan jabatan', 'กลุ่มแผนก', 'Group chat');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('OrgDepart_MenuAdd', '添加部门', '添加部門', 'Tambah jabatan', 'เพิ่มแผนก', 'Add department');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('OrgDepart_MenuRename', '修改团队名称', '修改團隊名稱', 'Namakan syarikat', 'แก้ไขชื่อบริษัท', 'Rename company');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('OrgDepart_MenuQuit', '解散/退出公司', '解散/退出公司', 'Keluar syarikat', 'ยุบ/ออกจากบริษัท', 'Quit company');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('OrgDepart_QuitConfirm', '确定解散/退出企业吗', '確定解散/退出企業嗎', 'Bubar atau keluar syarikat ini?', 'ยืนยันการยุบ/ออกจากบริษัทหรือไม่', 'Dissolve or leave this company?');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('OrgDepart_Cancel', '取消', '取消', 'Batal', 'ยกเลิก', 'Cancel');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('OrgDepart_OK', '确定', '確定', 'OK', 'ตกลง', 'OK');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('OrgDepart_NoneChosen', '请选择要更改的部门', '請選擇要更改的部門', 'Sila pilih jabatan', 'โปรดเลือกแผนก', 'Please choose a department');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('OrgDepart_MoveSuccess', '更改部门成功', '更改部門成功', 'Jabatan ditukar', 'เปลี่ยนแผนกสำเร็จ', 'Department changed');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('OrgDepart_AddSuccess', '添加部门成功', '添加部門成功', 'Jabatan ditambah', 'เพิ่มแผนกสำเร็จ', 'Department added');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('OrgDepart_RenameSuccess', '修改公司名成功', '修改公司名成功', 'Nama syarikat ditukar', 'แก้ไขชื่อบริษัทสำเร็จ', 'Company renamed');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('OrgDepart_QuitSuccess', '解散/退出企业成功', '解散/退出企業成功', 'Syarikat dibubar/ditinggalkan', 'ยุบ/ออกจากบริษัทสำเร็จ', 'Company dissolved/left');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('OrgDepart_NoMembers', '该群组暂无成员', '該群組暫無成員', 'Kumpulan ini belum ada ahli', 'กลุ่มนี้ยังไม่มีสมาชิก', 'This group has no members yet');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('OrgDepart_NoRoom', '不能进入该群组聊天', '不能進入該群組聊天', 'Tidak dapat masuk ke sembang kumpulan ini', 'ไม่สามารถเข้าแชทกลุ่มนี้ได้', 'This group chat cannot be entered');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('OrgDepart_JoinTimedOut', '加入群组超时，请稍后再试', '加入群組逾時，請稍後再試', 'Masa menyertai kumpulan tamat, cuba lagi nanti', 'เข้าร่วมกลุ่มหมดเวลา โปรดลองอีกครั้งภายหลัง', 'Joining the group timed out; try again later');
