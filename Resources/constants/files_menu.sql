-- Interface texts of the web page's menu, its find bar and text-size
-- panel, and the page's history back. Same form as lang.sql: one INSERT
-- per key, all five texts, a key only once across every script.

INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPSendToFriend', '发送给朋友', '發送給朋友', 'Hantar kepada rakan', 'ส่งให้เพื่อน', 'Send to a friend');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPSendToWXFriend', '发送给微信好友', '發送給微信好友', 'Hantar kepada rakan WeChat', 'ส่งให้เพื่อน WeChat', 'Send to a WeChat friend');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_ShareLifeWXCircle', '分享到微信朋友圈', '分享到微信朋友圈', 'Kongsi ke Momen WeChat', 'แชร์ไปยังโมเมนต์ WeChat', 'Share to WeChat Moments');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_OpenInSafari', '在浏览器中打开', '在瀏覽器中打開', 'Buka dalam pelayar', 'เปิดในเบราว์เซอร์', 'Open in browser');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('UserInfoVC_Complaint', '投诉', '投訴', 'Aduan', 'ร้องเรียน', 'Report');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_Refresh', '刷新', '刷新', 'Muat semula', 'รีเฟรช', 'Refresh');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_SearchPageContent', '搜索页面内容', '搜索頁面內容', 'Cari', 'ค้นหา', 'Search');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_AdjustTheFont', '调整字体', '調整字體', 'Saiz teks', 'ปรับขนาดตัวอักษร', 'Text size');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_ThisPageProvidedBy%@', '网页由 %@ 提供', '網頁由 %@ 提供', 'Halaman ini disediakan oleh %@', 'หน้านี้ให้บริการโดย %@', 'This page is provided by %@');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_CopySuccess', '复制成功', '複製成功', 'Disalin', 'คัดลอกแล้ว', 'Copied');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('Quvo_webpage_QVVC_NoPage', '没有上一页了', '沒有上一頁了', 'Tiada halaman sebelumnya', 'ไม่มีหน้าก่อนหน้า', 'There is no previous page');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPLinksShare_CopyLink', '复制链接', '複製連結', 'Salin pautan', 'คัดลอกลิงก์', 'Copy link');
