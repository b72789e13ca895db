-- The organisation tree and its department chooser: the title.
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('OrganizVC_Organiz', '组织架构', '組織架構', 'Struktur organisasi', 'โครงสร้างองค์กร', 'Organisation');
-- The organisation tree's menus, its confirmations and refusals, and the toasts of its operations.
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('OrgaVC_CreateNewCompany', '创建新团队', '創建新團隊', 'Cipta syarikat baharu', 'สร้างบริษัทใหม่', 'Create a new company');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('OrgaVC_CreateDepart', '添加部门', '添加部門', 'Tambah jabatan', 'เพิ่มแผนก', 'Add a department');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('OrgaVC_UpdateCompany', '修改团队名称', '修改團隊名稱', 'Tukar nama syarikat', 'เปลี่ยนชื่อบริษัท', 'Rename the company');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('OrgaVC_QuitCompany', '退出团队', '退出團隊', 'Keluar dari syarikat', 'ออกจากบริษัท', 'Leave the company');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('OrgaVC_CreateEmployee', '添加员工', '添加員工', 'Tambah pekerja', 'เพิ่มพนักงาน', 'Add employees');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('OrgaVC_UpdaeDepart', '修改部门名称', '修改部門名稱', 'Tukar nama jabatan', 'เปลี่ยนชื่อแผนก', 'Rename the department');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('OrgaVC_EmployeeDetail', '员工详情', '員工詳情', 'Butiran pekerja', 'รายละเอียดพนักงาน', 'Employee details');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('OrgaVC_EmployeeChangeDepart', '更换部门', '更換部門', 'Tukar jabatan', 'ย้ายแผนก', 'Move to another department');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('OrgaVC_CreateDepartSuccess', '添加部门成功', '添加部門成功', 'Jabatan ditambah', 'เพิ่มแผนกแล้ว', 'Department added');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('OrgaVC_UpdateDepartNameSuccess', '部门名称已修改', '部門名稱已修改', 'Nama jabatan ditukar', 'เปลี่ยนชื่อแผนกแล้ว', 'Department renamed');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('OrgaVC_UpdateCompanyNameSuccess', '团队名称已修改', '團隊名稱已修改', 'Nama syarikat ditukar', 'เปลี่ยนชื่อบริษัทแล้ว', 'Company renamed');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('OrgaVC_ConfirmQuit', '确定退出该团队吗？', '確定退出該團隊嗎？', 'Keluar dari syarikat ini?', 'ออกจากบริษัทนี้หรือไม่', 'Leave this company?');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('OrgaVC_CompanyQuitSuccess', '已退出团队', '已退出團隊', 'Anda telah keluar dari syarikat', 'ออกจากบริษัทแล้ว', 'You left the company');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('OrgaVC_ModifyEmployeeSuccess', '员工部门已更换', '員工部門已更換', 'Jabatan pekerja ditukar', 'ย้ายแผนกพนักงานแล้ว', 'Employee moved');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('OrgaVC_ModifyEmployeePositionSuccess', '职位已修改', '職位已修改', 'Jawatan ditukar', 'เปลี่ยนตำแหน่งแล้ว', 'Position changed');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('OrgaVC_DelEmployeeSuccess', '员工已移除', '員工已移除', 'Pekerja dibuang', 'นำพนักงานออกแล้ว', 'Employee removed');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('OrgaVC_DelDepartSuccess', '部门已删除', '部門已刪除', 'Jabatan dipadam', 'ลบแผนกแล้ว', 'Department deleted');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('OrgaVC_DepartNoChild', '该部门暂无成员', '該部門暫無成員', 'Jabatan ini belum mempunyai ahli', 'แผนกนี้ยังไม่มีสมาชิก', 'This department has nobody in it yet');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('OrgaVC_MoveSameDepart', '该员工已在此部门', '該員工已在此部門', 'Pekerja ini sudah berada dalam jabatan ini', 'พนักงานอยู่ในแผนกนี้แล้ว', 'The employee is in this department already');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('OrgaVC_MoveNoCompany', '找不到该员工所在的团队', '找不到該員工所在的團隊', 'Syarikat pekerja ini tidak ditemui', 'ไม่พบบริษัทของพนักงานนี้', 'The employee''s company was not found');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_YouCannotDelete', '该部门包含创建者，不能删除', '該部門包含創建者，不能刪除', 'Jabatan ini mengandungi pencipta dan tidak boleh dipadam', 'แผนกนี้มีผู้สร้างอยู่ จึงลบไม่ได้', 'This department holds the creator and cannot be deleted');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_ConfirmToBeDeleted', '确定要删除吗？', '確定要刪除嗎？', 'Padam?', 'ต้องการลบหรือไม่', 'Delete?');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_Can''tDelete', '不能删除部门创建者', '不能刪除部門創建者', 'Pencipta jabatan tidak boleh dibuang', 'ไม่สามารถนำผู้สร้างแผนกออกได้', 'The department''s creator cannot be removed');
