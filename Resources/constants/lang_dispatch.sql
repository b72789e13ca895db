-- Interface texts of received messages (recall and read-and-burn notices,
-- the ban toast). Same form as lang.sql: one INSERT per key, all five
-- texts, a key only once across every script.

INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_OtherLookedYourReadingMsg', '对方已查看了你的阅后即焚消息', '對方已查看了你的閱後即焚訊息', 'Pihak lain telah melihat mesej baca-dan-musnah anda', 'อีกฝ่ายได้ดูข้อความอ่านแล้วลบของคุณแล้ว', 'The other party has viewed your read-and-burn message');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_DeviceOrIpBanned', '当前设备/IP被禁用！', '目前裝置/IP已被停用！', 'Peranti atau alamat IP ini telah disekat!', 'อุปกรณ์หรือที่อยู่ IP นี้ถูกระงับการใช้งาน!', 'This device or IP address has been blocked!');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_YouRecalledAMessage', '你撤回了一条消息', '你收回了一則訊息', 'Anda telah menarik balik satu mesej', 'คุณได้เรียกคืนข้อความหนึ่งข้อความ', 'You recalled a message');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_RecalledAMessage', '撤回了一条消息', '收回了一則訊息', ' telah menarik balik satu mesej', ' ได้เรียกคืนข้อความหนึ่งข้อความ', ' recalled a message');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_AMessageWasRecalled', '一条消息已被撤回', '一則訊息已被收回', 'Satu mesej telah ditarik balik', 'ข้อความหนึ่งถูกเรียกคืนแล้ว', 'A message was recalled');
