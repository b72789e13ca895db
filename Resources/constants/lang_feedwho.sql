-- Interface texts of the friend circle's who-can-see picker: the four
-- visibility options with their descriptions, the row that picks single
-- friends from the address book, and the title the composer gives it.
-- Same form as lang.sql: one INSERT per key, all five texts, a key only
-- once across every script.

INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPBlogVisibel_public', '公开', '公開', 'Awam', 'สาธารณะ', 'Public');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPBlogVisibel_private', '私密', '私密', 'Peribadi', 'ส่วนตัว', 'Private');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPBlogVisibel_see', '部分可见', '部分可見', 'Kelihatan kepada sesetengah', 'บางคนมองเห็น', 'Only these');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPBlogVisibel_nonSee', '不给谁看', '不給誰看', 'Sembunyi daripada', 'ซ่อนจาก', 'All but these');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPBlogVisibelDes_public', '所有朋友可见', '所有朋友可見', 'Semua rakan boleh melihat', 'เพื่อนทุกคนมองเห็นได้', 'All friends can see it');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPBlogVisibelDes_private', '仅自己可见', '僅自己可見', 'Hanya anda boleh melihat', 'มองเห็นได้เฉพาะคุณ', 'Only you can see it');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPBlogVisibelDes_see', '选中的朋友可见', '選中的朋友可見', 'Rakan yang dipilih boleh melihat', 'เพื่อนที่เลือกมองเห็นได้', 'The friends chosen can see it');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPBlogVisibelDes_nonsee', '选中的朋友不可见', '選中的朋友不可見', 'Rakan yang dipilih tidak boleh melihat', 'เพื่อนที่เลือกมองไม่เห็น', 'The friends chosen cannot see it');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_FromTheAddressBookSelection', '从通讯录选择', '從通訊錄選擇', 'Pilih daripada buku alamat', 'เลือกจากสมุดรายชื่อ', 'Choose from the address book');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPBlog_whocansee', '谁可以看', '誰可以看', 'Siapa boleh melihat', 'ใครดูได้บ้าง', 'Who can see');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPBlogVisibel_seeNames', '部分可见：%@', '部分可見：%@', 'Hanya %@', 'เฉพาะ %@', 'Only %@');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPBlogVisibel_nonSeeNames', '不给%@看', '不給%@看', 'Kecuali %@', 'ยกเว้น %@', 'All but %@');
