-- Interface texts of the receiving code (the amount fixed in it, saving its
-- picture, the scan row) and the payment code (its bar code and QR code,
-- the row to the receiving code). Their payment captions are the notices'
-- (lang_wallet_notices.sql); "ZP_SetTheAmount" and "ZP_Payment" are the
-- amount entry's (lang_wallet_codeamount.sql).
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_CollectMoneyTitle', '收付款', '收付款', 'Terima dan bayar', 'รับและจ่ายเงิน', 'Receive and pay');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_CollectMoneyScanToPayMe', '扫一扫，向我付款', '掃一掃，向我付款', 'Imbas untuk membayar saya', 'สแกนเพื่อจ่ายเงินให้ฉัน', 'Scan to pay me');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_CollectMoneyDirect', '收款直接到账', '收款直接到帳', 'Terus ke baki anda', 'เข้าบัญชีทันที', 'Paid straight into your balance');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_RemoveTheAmount', '清除金额', '清除金額', 'Buang jumlah', 'ลบจำนวนเงิน', 'Clear amount');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_SaveCollectionCode', '保存收款码', '儲存收款碼', 'Simpan kod terimaan', 'บันทึกรหัสรับเงิน', 'Save code');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_CollectMoneyGoPay', '去付钱', '去付錢', 'Pergi bayar', 'ไปจ่ายเงิน', 'Pay someone');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_CollectMoneyScanToPay', '扫一扫付款', '掃一掃付款', 'Imbas untuk bayar', 'สแกนเพื่อจ่าย', 'Scan to pay');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ImageBrowser_saveSuccess', '已保存到相册', '已儲存到相簿', 'Disimpan ke album', 'บันทึกลงอัลบั้มแล้ว', 'Saved to the album');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ImageBrowser_saveFaild', '保存到相册失败', '儲存到相簿失敗', 'Gagal menyimpan ke album', 'บันทึกลงอัลบั้มไม่สำเร็จ', 'Could not save to the album');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_PaymentBarCode', '向商家出示付款码', '向商家出示付款碼', 'Tunjukkan kod ini kepada penerima', 'แสดงรหัสนี้ให้ผู้รับเงิน', 'Show this code to the payee');
INSERT INTO lang (ios, zh, big5, malay, th, en) VALUES ('ZP_QrCodeCollection', '二维码收款', '二維碼收款', 'Terima dengan kod QR', 'รับเงินด้วยคิวอาร์โค้ด', 'Receive by QR code');
