-- Interface texts of the device lock: the numeric lock screen (hints,
-- delete key, the wait after too many wrong codes) and its settings
-- screen. Same form as lang.sql: one INSERT per key, all five texts, a key
-- only once across every script.

INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_PassWord', '密码', '密碼', 'Kata laluan', 'รหัสผ่าน', 'Password');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_Delete', '删除', '刪除', 'Padam', 'ลบ', 'Delete');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_SetPassword', '设置密码', '設定密碼', 'Tetapkan kata laluan', 'ตั้งรหัสผ่าน', 'Set a password');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_PasswordError', '密码错误', '密碼錯誤', 'Kata laluan salah', 'รหัสผ่านไม่ถูกต้อง', 'Wrong password');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_PleaseEnterAgain', '请再次输入', '請再次輸入', 'Sila masukkan sekali lagi', 'โปรดป้อนอีกครั้ง', 'Please enter it again');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_SetUpSuccess', '设置成功', '設定成功', 'Berjaya ditetapkan', 'ตั้งค่าสำเร็จ', 'Set successfully');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_NotMatch', '两次输入不一致', '兩次輸入不一致', 'Kedua-dua entri tidak sepadan', 'การป้อนทั้งสองครั้งไม่ตรงกัน', 'The two entries do not match');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_ResetPassword', '请输入新密码', '請輸入新密碼', 'Masukkan kata laluan baharu', 'โปรดป้อนรหัสผ่านใหม่', 'Enter a new password');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_EquipmentLock', '设备锁', '裝置鎖', 'Kunci peranti', 'ล็อกอุปกรณ์', 'Device lock');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_Unlocking', '开启设备锁', '開啟裝置鎖', 'Hidupkan kunci peranti', 'เปิดใช้ล็อกอุปกรณ์', 'Turn on device lock');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_SetDeviceLockPassword', '修改设备锁密码', '修改裝置鎖密碼', 'Tukar kata laluan kunci', 'เปลี่ยนรหัสผ่านล็อกอุปกรณ์', 'Change lock password');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPDeviceLock_WaitSeconds', '错误次数过多，请%@秒后再试', '錯誤次數過多，請%@秒後再試', 'Terlalu banyak percubaan salah. Cuba lagi dalam %@ saat', 'ผิดหลายครั้งเกินไป โปรดลองอีกครั้งใน %@ วินาที', 'Too many wrong tries. Try again in %@ s');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPDeviceLock_WaitMinutes', '错误次数过多，请%@分钟后再试', '錯誤次數過多，請%@分鐘後再試', 'Terlalu banyak percubaan salah. Cuba lagi dalam %@ minit', 'ผิดหลายครั้งเกินไป โปรดลองอีกครั้งใน %@ นาที', 'Too many wrong tries. Try again in %@ min');
