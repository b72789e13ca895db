-- What a list says while it has nothing to show, and under it the way to
-- fill it where there is one (the keys ending in "Hint"), for the lists of
-- every screen; and the line of a search that found nothing.
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPEmpty_NoMatch', '没有找到匹配的结果', '沒有找到符合的結果', 'Tiada padanan ditemui', 'ไม่พบรายการที่ตรงกัน', 'Nothing matches your search');
