-- Interface texts of the region pickers (province, city, district) and the
-- country picker.
-- Same form as lang.sql: one INSERT per key, all five texts, a key only
-- once across every script.
-- The city, county and district suffixes are appended to a located place
-- name to find it among the region table's names, which are Chinese: they
-- are the Chinese characters in every language.

INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('Quvo_selectProvince_QuvoVC_SelProvince', '选择地区', '選擇地區', 'Pilih wilayah', 'เลือกภูมิภาค', 'Choose region');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('Quvo_selectProvince_QuvoVC_Locationing', '正在定位...', '正在定位...', 'Mencari lokasi...', 'กำลังระบุตำแหน่ง...', 'Locating...');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('Quvo_selectProvince_QuvoVC_LocationFiled', '定位失败', '定位失敗', 'Lokasi gagal', 'ระบุตำแหน่งไม่สำเร็จ', 'Location failed');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('Quvo_selectProvince_QuvoVC_NowLocation', '当前定位城市', '當前定位城市', 'Bandar semasa', 'เมืองปัจจุบัน', 'Current city');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('Quvo_selectProvince_QuvoVC_HotCity', '热门城市', '熱門城市', 'Bandar popular', 'เมืองยอดนิยม', 'Popular cities');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('Quvo_selectProvince_QuvoVC_SelCity', '全部地区', '全部地區', 'Semua wilayah', 'ทุกภูมิภาค', 'All regions');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('Quvo_selectProvince_QuvoVC_Beijing', '北京', '北京', 'Beijing', 'ปักกิ่ง', 'Beijing');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('Quvo_selectProvince_QuvoVC_Shanghai', '上海', '上海', 'Shanghai', 'เซี่ยงไฮ้', 'Shanghai');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('Quvo_selectProvince_QuvoVC_Guangzhou', '广州', '廣州', 'Guangzhou', 'กวางโจว', 'Guangzhou');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('Quvo_selectProvince_QuvoVC_Shenzhen', '深圳', '深圳', 'Shenzhen', 'เซินเจิ้น', 'Shenzhen');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('Quvo_selectProvince_QuvoVC_City', '市', '市', '市', '市', '市');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('Quvo_selectProvince_QuvoVC_County', '县', '县', '县', '县', '县');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('Quvo_selectProvince_QuvoVC_Area', '区', '区', '区', '区', '区');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('Quvo_selectCountry_QuvoVC_SelCountry', '选择国家', '選擇國家', 'Pilih negara', 'เลือกประเทศ', 'Choose country');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPServer_CannotLocation', '无法定位：请在系统设置中打开定位服务', '無法定位：請在系統設定中打開定位服務', 'Tidak dapat mencari lokasi: hidupkan perkhidmatan lokasi dalam tetapan', 'ไม่สามารถระบุตำแหน่ง: โปรดเปิดบริการตำแหน่งในการตั้งค่า', 'Cannot locate: turn on location services in the settings');
