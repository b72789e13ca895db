-- Interface texts of the messages tab's row actions, search field, plus
-- menu and no-network bar. Same form as lang.sql: one INSERT per key, all
-- five texts, a key only once across every script.

INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_MsgMarkedUnread', '标为未读', '標為未讀', 'Tanda belum dibaca', 'ทำเครื่องหมายว่ายังไม่อ่าน', 'Mark unread');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_MsgMarkedRead', '标为已读', '標為已讀', 'Tanda sudah dibaca', 'ทำเครื่องหมายว่าอ่านแล้ว', 'Mark read');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_CancelTop', '取消置顶', '取消置頂', 'Nyahsemat', 'เลิกปักหมุด', 'Unpin');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_Top', '置顶', '置頂', 'Semat', 'ปักหมุด', 'Pin');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_SearchChatLog', '搜索聊天记录', '搜索聊天記錄', 'Cari sejarah sembang', 'ค้นหาประวัติการแชท', 'Search chat history');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_LaunchGroupChat', '发起群聊', '發起群聊', 'Mulakan sembang kumpulan', 'เริ่มแชทกลุ่ม', 'Start a group chat');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_AddFriends', '添加朋友', '添加朋友', 'Tambah rakan', 'เพิ่มเพื่อน', 'Add friends');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_Scan', '扫一扫', '掃一掃', 'Imbas', 'สแกน', 'Scan');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('Quvo_ZPNear_QuvoVC_NearPer', '附近的人', '附近的人', 'Orang berdekatan', 'คนใกล้เคียง', 'People nearby');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_Receiving', '收款', '收款', 'Terima wang', 'รับเงิน', 'Receive money');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_SearchPublicNumber', '查找公众号', '查找公眾號', 'Cari akaun awam', 'ค้นหาบัญชีสาธารณะ', 'Find public accounts');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_NotCreateNewRoom', '暂无创建群组的权限', '暫無創建群組的權限', 'Anda tidak dibenarkan mencipta kumpulan', 'คุณไม่มีสิทธิ์สร้างกลุ่ม', 'You may not create groups');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_CanNotopenCenmar', '无法打开相机，请在设置中允许访问相机', '無法打開相機，請在設置中允許訪問相機', 'Kamera tidak dapat dibuka; benarkan akses kamera dalam tetapan', 'ไม่สามารถเปิดกล้องได้ โปรดอนุญาตการเข้าถึงกล้องในการตั้งค่า', 'The camera cannot be opened; allow camera access in the settings');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPMsgActions_GroupInfo', '群组信息', '群組信息', 'Maklumat kumpulan', 'ข้อมูลกลุ่ม', 'Group information');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPMsgActions_NoNetworkBar', '网络不给力,请检查网络设置.', '網絡不給力,請檢查網絡設置.', 'Rangkaian lemah, sila semak tetapan rangkaian.', 'เครือข่ายไม่เสถียร โปรดตรวจสอบการตั้งค่าเครือข่าย', 'The network is poor, please check the network settings.');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPMsgActions_NoInternetTitle', '网络链接不可用', '網絡鏈接不可用', 'Sambungan rangkaian tidak tersedia', 'การเชื่อมต่อเครือข่ายไม่พร้อมใช้งาน', 'Network connection unavailable');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPMsgActions_NoInternetHeading', '未能链接到互联网', '未能鏈接到互聯網', 'Tidak dapat menyambung ke internet', 'ไม่สามารถเชื่อมต่ออินเทอร์เน็ตได้', 'Could not connect to the internet');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPMsgActions_NoInternetSubtitle', '您的设备未启用移动网络或无线局域网', '您的設備未啟用移動網絡或無線局域網', 'Peranti anda tidak mengaktifkan data mudah alih atau WLAN', 'อุปกรณ์ของคุณไม่ได้เปิดเครือข่ายมือถือหรือ WLAN', 'Your device has neither mobile data nor WLAN turned on');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPMsgActions_NoInternetAdvice', '如需要连接到互联网，请参考以下几点：', '如需要連接到互聯網，請參考以下幾點：', 'Untuk menyambung ke internet, semak perkara berikut:', 'หากต้องการเชื่อมต่ออินเทอร์เน็ต โปรดตรวจสอบสิ่งต่อไปนี้:', 'To connect to the internet, check the following:');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPMsgActions_NoInternetCheckWifi', '检查手机中的无线局域网设置，查看是否有可接入的无线局域网信号。', '檢查手機中的無線局域網設置，查看是否有可接入的無線局域網信號。', 'Semak tetapan WLAN telefon anda untuk isyarat WLAN yang tersedia.', 'ตรวจสอบการตั้งค่า WLAN ของโทรศัพท์ว่ามีสัญญาณ WLAN ที่เชื่อมต่อได้หรือไม่', 'Check the WLAN settings of the phone for a WLAN signal you can join.');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPMsgActions_NoInternetCheckMobile', '检查手机是否已接入移动网络，并且手机没有被停机。', '檢查手機是否已接入移動網絡，並且手機沒有被停機。', 'Semak sama ada telefon disambungkan ke rangkaian mudah alih dan perkhidmatannya aktif.', 'ตรวจสอบว่าโทรศัพท์เชื่อมต่อเครือข่ายมือถือแล้วและไม่ได้ถูกระงับบริการ', 'Check that the phone is on a mobile network and its service is not suspended.');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPMsgActions_NoInternetOnWifi', '如果您已接入无线局域网：', '如果您已接入無線局域網：', 'Jika anda telah menyambung ke WLAN:', 'หากคุณเชื่อมต่อ WLAN แล้ว:', 'If you are on a WLAN:');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPMsgActions_NoInternetCheckHotspot', '请检查您所连接的无线局域网热点是否已接入互联网，或该热点是否已允许您的设备访问互联网。', '請檢查您所連接的無線局域網熱點是否已接入互聯網，或該熱點是否已允許您的設備訪問互聯網。', 'Semak sama ada titik panas WLAN anda disambungkan ke internet, atau membenarkan peranti anda mengakses internet.', 'โปรดตรวจสอบว่าฮอตสปอต WLAN ที่เชื่อมต่ออยู่เชื่อมต่ออินเทอร์เน็ตแล้ว หรืออนุญาตให้อุปกรณ์ของคุณเข้าถึงอินเทอร์เน็ต', 'Check that the WLAN hotspot you joined reaches the internet, or lets your device reach it.');
