-- The my-videos list: its title.
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('Quvo_PSMy_QuvoViewController_MyAtt', '我的视频', '我的視頻', 'Video saya', 'วิดีโอของฉัน', 'My videos');
