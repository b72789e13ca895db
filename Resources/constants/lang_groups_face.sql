-- Interface texts of the face-to-face group screen and of the course list.
-- Same form as lang.sql: one INSERT per key, all five texts, a key only
-- once across every script.

INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_FaceToFaceGroup', '面对面建群', '面對面建群', 'Kumpulan bersemuka', 'สร้างกลุ่มแบบเจอหน้า', 'Face-to-face group');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_IntoSameGroup', '和身边的朋友输入同样的四个数字，进入同一个群聊', '和身邊的朋友輸入同樣的四個數字，進入同一個群聊', 'Masukkan empat digit yang sama dengan rakan di sebelah anda untuk menyertai kumpulan yang sama', 'ป้อนตัวเลขสี่หลักเดียวกันกับเพื่อนที่อยู่ใกล้ เพื่อเข้ากลุ่มเดียวกัน', 'Type the same four digits as the people beside you');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_TheseFriendsWillAlsoJoinGroup', '这些朋友也将进入群聊', '這些朋友也將進入群聊', 'Rakan-rakan ini juga akan menyertai kumpulan', 'เพื่อนเหล่านี้จะเข้ากลุ่มด้วย', 'These friends will join the group too');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_AccessToGroup', '进入该群', '進入該群', 'Masuk kumpulan', 'เข้ากลุ่ม', 'Enter the group');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_CourseList', '课程列表', '課程列表', 'Senarai kursus', 'รายการคอร์ส', 'Courses');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_CourseName', '课程名称', '課程名稱', 'Nama kursus', 'ชื่อคอร์ส', 'Course name');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_RecordingTime', '录制时间', '錄製時間', 'Masa rakaman', 'เวลาที่บันทึก', 'Recorded');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_ModifyName', '修改名称', '修改名稱', 'Tukar nama', 'เปลี่ยนชื่อ', 'Rename');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_CourseDetails', '课程详情', '課程詳情', 'Butiran kursus', 'รายละเอียดคอร์ส', 'Course');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_SendNow', '正在发送', '正在發送', 'Menghantar', 'กำลังส่ง', 'Sending');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_InputCourseName', '请输入课程名称', '請輸入課程名稱', 'Sila masukkan nama kursus', 'กรุณาป้อนชื่อคอร์ส', 'Please enter a course name');
