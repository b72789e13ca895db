#pragma once

// The wallet: balance, recharges, transfers, red packets, payment codes,
// withdrawals, the pay password, payments of outside apps' orders and bank
// cards. Where the caller gives "time" and "secret" it has signed the
// request itself; the bank requests are signed here.
//
// Declared on ZPServer::Wallet, a handle on the API client:
//     ZPServer::sharedServer().wallet().<operation>(...);
// defined in ZPServer+Wallet.cpp.

#include "ZPMoneyAmount.h"
#include "ZPServerCall.h"

class ZPServer::Wallet {
public:
    explicit Wallet(ZPServer& server) : server_(server) {}

    // The operations given a `time` and `secret` send them as they are (the
    // caller signs those requests).
    void QV_getUserMoenyToView(const ToView& toView);
    void QV_getPaySignWithPrice(const std::string& price, int payType, const ToView& toView);
    void hmTransactionPayWithPrice(const std::string& price, int payType, long payWay,
                                   const std::string& userIp, const ToView& toView);
    // Sent to the H5 payment gateway.
    void h5PaymentWithMoney(const std::string& money, const std::string& notifyUrl,
                            const std::string& tradeNo, const std::string& pId, const std::string& returnUrl,
                            const std::string& sign, const std::string& type, const std::string& userId,
                            const std::string& userIp, const ToView& toView);
    void QV_getAliPayAuthInfoToView(const ToView& toView);
    void QV_safeAliPayUserIdWithUserId(const std::string& aliUserId, const ToView& toView);
    void QV_alipayTransferWithAmount(const std::string& amount, const std::string& secret, int64_t time,
                                     const ToView& toView);
    void QV_userBindWXCodeWithCode(const std::string& code, const ToView& toView);
    void QV_transferWXPayWithAmount(const std::string& amount, const std::string& secret, int64_t time,
                                    const ToView& toView);
    void userWithdrawWayWithToView(const ToView& toView);
    // `param` is not sent.
    void QV_getWithdrawalAccountListWithParam(const nlohmann::json& param, const ToView& toView);
    // Sends the account's fields that `param` holds.
    void QV_addWithdrawalAccountWithParam(const nlohmann::json& param, const ToView& toView);
    void QV_deleteWithdrawalAccountWithAccountId(const std::string& accountId,
                                                 const nlohmann::json& accountType, const ToView& toView);
    // "userId" is always my own id.
    void userWithdrawalWithUserId(const std::string& userId, const std::string& amount,
                                  const std::string& secret, const std::string& context,
                                  const nlohmann::json& accountType, const ToView& toView, int64_t time);
    void QV_transferToPeopleWithUserId(const std::string& toUserId, const std::string& money,
                                       const std::string& remark, int64_t time, const std::string& secret,
                                       const ToView& toView);
    void QV_getTransferWithTransferId(const std::string& transferId, const ToView& toView);
    void QV_transferDetailWithTransId(const std::string& transferId, const ToView& toView);
    // "moneyStr" is the amount's shortest form ("8" for 8.00, "12.5").
    void QV_sendRedPacketV1WithMoneyNumTypeCountGreetingsRoomJidToUserIdTimeSecretToView(
        ZPMoneyAmount money, int type, int count, const std::string& greetings,
        const std::optional<std::string>& roomJid, const std::optional<std::string>& toUserId, int64_t time,
        const std::string& secret, const ToView& toView);
    void QV_sendRedPacketV1WithMoneyNumTypeCountGreetingsRoomJidToUserIdToUserIdsTimeSecretToView(
        ZPMoneyAmount money, int type, int count, const std::string& greetings,
        const std::optional<std::string>& roomJid, const std::optional<std::string>& toUserId,
        const std::string& toUserIds, int64_t time, const std::string& secret, const ToView& toView);
    void QV_getRedPacketWithMsg(const std::string& redPacketId, const ToView& toView);
    // `money` is sent only when it is not missing.
    void QV_openRedPacketWithRedPacketId(const std::string& redPacketId, const nlohmann::json& money,
                                         const ToView& toView);
    void QV_redPacketReplyWithRedPacketid(const std::string& redPacketId, const std::string& content,
                                          const ToView& toView);
    void QV_redPacketGetSendRedPacketListIndex(int64_t pageIndex, const ToView& toView);
    void QV_redPacketGetRedReceiveListIndex(int64_t pageIndex, const ToView& toView);
    void QV_getConsumeRecordWithIndex(int64_t pageIndex, const ToView& toView);
    void QV_getConsumeRecordListInfoWithToUserId(const std::string& toUserId, int pageIndex, int pageSize,
                                                 const ToView& toView);
    // `desc` is sent only when there is one (an empty one is sent empty).
    void QV_codePaymentWithCodeUrlStr(const std::string& paymentCode, const std::string& money, int64_t time,
                                      const std::optional<std::string>& desc, const std::string& secret,
                                      const ToView& toView);
    void QV_codeReceiptWithUserId(const std::string& toUserId, const std::string& money, int64_t time,
                                  const std::optional<std::string>& desc, const std::string& secret,
                                  const ToView& toView);
    void QV_payGetOrderInfoWithAppId(const std::string& appId, const std::string& prepayId,
                                     const ToView& toView);
    void payPasswordPaymentWithAppId(const std::string& appId, const std::string& prepayId,
                                     const std::string& sign, int64_t time, const std::string& secret,
                                     const ToView& toView);
    // The pay passwords travel as their MD5 digests.
    void QV_checkPayPasswordWithUser(const QV_ZPUserObject& user, const ToView& toView);
    void QV_updatePayPasswordWithUser(const QV_ZPUserObject& user, const ToView& toView);
    void forgetPayPswWithModifyType(const std::string& modifyType,
                                    const std::optional<std::string>& oldPassword,
                                    const std::optional<std::string>& newPassword, const ToView& toView);
    void getPayBankListWithView(const ToView& toView);
    void payGetOrderDetailsReqWithSerialAmount(const std::string& serialAmount, const ToView& toView);
    // The bank operations sign their own requests.
    void getBankInfoByUserIdReqWithToView(const ToView& toView);
    void deleteBankInfoByIdReqWithBankId(const std::string& bankId, const ToView& toView);
    void userBindBankInfoReqWithRealName(const std::string& realName, const std::string& cardNum,
                                         const ToView& toView);
    // The coin portal. Its requests carry the token as "accessToken"; the
    // replies of placing, cancelling, reporting paid and withdrawing carry
    // their own "resultCode" (1 = done) and "resultMsg" inside "data".
    void paySystem_getPayTypeToView(const ToView& toView);
    void paySystem_commitRechargeOrderWithMoney(const std::string& money, const std::string& zfid,
                                                const std::string& zfzh, const ToView& toView);
    void paySystem_getOrderListWithTypes(const std::string& types, const std::string& pagenum,
                                         const ToView& toView);
    void paySystem_getOrderWithToView(const ToView& toView);
    void paySystem_getOrderDetailWithId(const std::string& orderId, const ToView& toView);
    void paySystem_getCancelOrderWithOrderNum(const std::string& ordernum, const ToView& toView);
    void paySystem_getPayOrderWithOrderNum(const std::string& ordernum, const ToView& toView);
    void paySystem_withdrawCoinWithNums(const std::string& nums, const std::string& address,
                                        const ToView& toView);

private:
    ZPServer& server_;
};

inline ZPServer::Wallet ZPServer::wallet() { return Wallet(*this); }
