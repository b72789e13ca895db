-- Interface texts of the organisation directory's company list and its
-- name input. Same form as lang.sql: one INSERT per key, all five texts, a
-- key only once across every script.
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('OrgaVC_CompanyListJoined', '你已加入的团队/企业/组织', '你已加入的團隊/企業/組織', 'Pasukan/syarikat/organisasi anda', 'ทีม/บริษัท/องค์กรที่คุณเข้าร่วม', 'Companies you have joined');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('OrgaVC_CompanyListTogether', '和团队成员在一起，沟通协同更高效', '和團隊成員在一起，溝通協同更高效', 'Bersama rakan sekerja, kerjasama lebih cekap', 'อยู่กับเพื่อนร่วมงาน สื่อสารและทำงานร่วมกันได้ดียิ่งขึ้น', 'Together with your colleagues, work flows better');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('OrgaVC_CompanyListNone', '你还没有加入团队哦～', '你還沒有加入團隊哦～', 'Anda belum menyertai syarikat', 'คุณยังไม่ได้เข้าร่วมบริษัท', 'You have not joined a company yet');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('OrgaVC_CompanyListCreate', '创建团队', '創建團隊', 'Cipta syarikat', 'สร้างบริษัท', 'Create a company');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('OrgaVC_CreateCompanySuccess', '创建成功', '創建成功', 'Berjaya dicipta', 'สร้างสำเร็จ', 'Created');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('OrgaVC_CreateCompany', '创建团队', '創建團隊', 'Cipta syarikat', 'สร้างบริษัท', 'Create a company');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('OrgaVC_ModifyEmployeePosition', '修改职位', '修改職位', 'Tukar jawatan', 'เปลี่ยนตำแหน่ง', 'Change position');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPAddDepartVC_AddCompany', '创建团队', '創建團隊', 'Cipta syarikat', 'สร้างบริษัท', 'Create a company');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPAddDepartVC_CompName', '团队名称', '團隊名稱', 'Nama syarikat', 'ชื่อบริษัท', 'Company name');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPAddDepartVC_CompPlacehold', '请输入团队名称', '請輸入團隊名稱', 'Masukkan nama syarikat', 'ป้อนชื่อบริษัท', 'Enter a company name');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPAddDepartVC_AddDepart', '添加部门', '添加部門', 'Tambah jabatan', 'เพิ่มแผนก', 'Add a department');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPAddDepartVC_DepartName', '部门名称', '部門名稱', 'Nama jabatan', 'ชื่อแผนก', 'Department name');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPAddDepartVC_DepartPlacehold', '请输入部门名称', '請輸入部門名稱', 'Masukkan nama jabatan', 'ป้อนชื่อแผนก', 'Enter a department name');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPAddDepartVC_UpdateDepart', '修改部门名称', '修改部門名稱', 'Tukar nama jabatan', 'เปลี่ยนชื่อแผนก', 'Rename department');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPAddDepartVC_UpdateCompany', '修改团队名称', '修改團隊名稱', 'Namakan syarikat', 'เปลี่ยนชื่อบริษัท', 'Rename company');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPAddDepartVC_NameLimit', '最多输入12个字', '最多輸入12個字', 'Paling banyak 12 aksara', 'ไม่เกิน 12 ตัวอักษร', 'At most 12 characters');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPAddDepart_search', '搜索团队', '搜尋團隊', 'Cari syarikat', 'ค้นหาบริษัท', 'Search companies');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPAddDepart_notFind', '没有找到相关团队', '沒有找到相關團隊', 'Tiada syarikat ditemui', 'ไม่พบบริษัท', 'No company found');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_ContentEmpty', '内容不能为空', '內容不能為空', 'Kandungan tidak boleh kosong', 'เนื้อหาต้องไม่ว่าง', 'The content cannot be empty');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('OrgaVC_ManageTree', '管理', '管理', 'Urus', 'จัดการ', 'Manage');
