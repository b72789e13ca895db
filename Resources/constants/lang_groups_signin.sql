-- Interface texts of the group sign-in: the month calendar's count, the
-- sign-in screen with its prize rows, and the sign-in records with the
-- prize exchange.
-- Same form as lang.sql: one INSERT per key, all five texts, a key only
-- once across every script.

INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('你已累计签到', '你已累计签到', '你已累計簽到', 'Anda telah mendaftar masuk ', 'คุณเช็คอินแล้ว ', 'Signed in on ');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('天', '天', '天', ' hari', ' วัน', ' day(s)');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPSignIn_Calendar', '签到日历', '簽到日曆', 'Kalendar', 'ปฏิทิน', 'Calendar');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPSignIn_SignedDays', '您已经签到%@天', '您已經簽到%@天', 'Hari berturut-turut: %@', 'เช็คอินต่อเนื่อง: %@ วัน', 'Days in a row: %@');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPSignIn_NotYetToday', '今天还没有签到哟～', '今天還沒有簽到喲～', 'Anda belum mendaftar masuk hari ini', 'วันนี้ยังไม่ได้เช็คอิน', 'Not signed in today yet');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPSignIn_DoneToday', '今天已签到', '今天已簽到', 'Sudah mendaftar masuk hari ini', 'วันนี้เช็คอินแล้ว', 'Signed in today');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPSignIn_SignInNow', '立即签到', '立即簽到', 'Daftar masuk sekarang', 'เช็คอินเลย', 'Sign in now');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPSignIn_Signed', '已签到', '已簽到', 'Sudah daftar masuk', 'เช็คอินแล้ว', 'Signed in');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPSignIn_PrizeHint', '联系签到可获得奖品，奖品联系客服兑换', '連續簽到可獲得獎品，獎品聯繫客服兌換', 'Daftar masuk setiap hari untuk hadiah', 'เช็คอินต่อเนื่องเพื่อรับรางวัล', 'Sign in day after day to win prizes');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPSignIn_Succeeded', '签到成功', '簽到成功', 'Berjaya mendaftar masuk', 'เช็คอินสำเร็จ', 'Signed in');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPSignIn_DaysInARow', '连续签到%@天', '連續簽到%@天', '%@ hari berturut', 'ต่อเนื่อง %@ วัน', '%@-day run');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPSignIn_Exchanged', '已兑换', '已兌換', 'Siap', 'แลกแล้ว', 'Done');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPSignIn_NotExchanged', '未兑换', '未兌換', 'Belum', 'รอแลก', 'Due');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPSignIn_Records', '签到记录', '簽到記錄', 'Rekod daftar masuk', 'บันทึกการเช็คอิน', 'Sign-in records');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPSignIn_ExchangePrizes', '奖品兑换', '獎品兌換', 'Tebus hadiah', 'แลกรางวัล', 'Exchange prizes');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPSignIn_PickSomeone', '还未选择需要兑换礼物的人员!', '還未選擇需要兌換禮物的人員!', 'Pilih ahli untuk menebus hadiah dahulu!', 'ยังไม่ได้เลือกสมาชิกที่จะแลกรางวัล!', 'Tick the members to exchange prizes for first!');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPSignIn_ConfirmTitle', '确认奖品兑换', '確認獎品兌換', 'Sahkan penebusan hadiah', 'ยืนยันการแลกรางวัล', 'Exchange the prizes?');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPSignIn_ConfirmText', '确认奖品兑换，用户联系签到时间将清零', '確認獎品兌換，用戶連續簽到時間將清零', 'Selepas penebusan, hari berturut-turut ahli bermula semula dari sifar', 'เมื่อแลกรางวัลแล้ว จำนวนวันต่อเนื่องของสมาชิกจะเริ่มนับใหม่', 'Members'' days in a row start again from zero');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPSignIn_ExchangeDone', '兑换成功', '兌換成功', 'Berjaya ditebus', 'แลกสำเร็จ', 'Prizes exchanged');
