-- The withdrawal to WeChat or Alipay.
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPMoney_withDAmount', '提现金额', '提現金額', 'Jumlah pengeluaran', 'จำนวนเงินที่ถอน', 'Withdrawal amount');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPMoney_withDAll', '全部提现', '全部提現', 'Keluarkan semua', 'ถอนทั้งหมด', 'Withdraw all');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_WithdrawalSuccess', '提现成功', '提現成功', 'Pengeluaran berjaya', 'ถอนเงินสำเร็จ', 'Withdrawal successful');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPWithdraw_EnterAmount', '请输入提现金额', '請輸入提現金額', 'Masukkan jumlah pengeluaran', 'กรุณาใส่จำนวนเงินที่ถอน', 'Enter the amount to withdraw');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPWithdraw_AtLeast', '请输入至少%@以上金额', '請輸入至少%@以上金額', 'Masukkan sekurang-kurangnya %@', 'กรุณาใส่อย่างน้อย %@', 'Enter at least %@');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPWithdraw_Available', '可用余额：', '可用餘額：', 'Baki tersedia: ', 'ยอดเงินที่ใช้ได้: ', 'Available: ');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPWithdraw_NoWeChatAccount', '未能获取微信账号，请重试', '未能獲取微信賬號，請重試', 'Akaun WeChat tidak diperoleh. Cuba lagi', 'ไม่ได้รับบัญชี WeChat กรุณาลองอีกครั้ง', 'The WeChat account could not be read. Try again');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZPWithdraw_AvailableUnit', '元', '元', ' yuan', ' หยวน', ' yuan');
