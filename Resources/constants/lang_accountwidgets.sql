-- Interface texts of the shared account widgets (the country and
-- calling-code picker). Same form as lang.sql: one INSERT per key, all five
-- texts, a key only once across every script.

INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_SelectCountryOrArea', '选择国家或地区', '選擇國家或地區', 'Pilih negara atau wilayah', 'เลือกประเทศหรือภูมิภาค', 'Select country or region');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_EnterCountry', '搜索国家或地区', '搜尋國家或地區', 'Cari negara atau wilayah', 'ค้นหาประเทศหรือภูมิภาค', 'Search country or region');
