-- The callout map (the developer's look at the map with callout bubbles).
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_CalloutMapTitle', '附近地点', '附近地點', 'Tempat berdekatan', 'สถานที่ใกล้เคียง', 'Places nearby');
