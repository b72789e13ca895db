// The wallet: balance, recharges, transfers, red packets, payment codes,
// withdrawals, the pay password, payments of outside apps' orders and bank
// cards. Where the caller gives "time" and "secret" it has signed the
// request itself; the bank requests are signed here.

#include "ZPServer.h"

#include "QV_ZPUserObject.h"

#include <array>

using json = nlohmann::json;

namespace {
// The pay password as it travels: its MD5 digest; none for a missing one.
json payDigest(const json& password) {
    return ZPServer::textValue(ZPServer::QV_getMD5StringWithStr(ZPServer::textOf(password)));
}
json payDigest(const std::optional<std::string>& password) {
    return ZPServer::textValue(ZPServer::QV_getMD5StringWithStr(password));
}
} // namespace

void ZPServer::QV_getUserMoenyToView(const ToView& toView) {
    call("user/getUserMoeny", {{"access_token", token()}}, toView);
}

void ZPServer::QV_getPaySignWithPrice(const std::string& price, int payType, const ToView& toView) {
    call("user/recharge/getSign", {{"price", price}, {"payType", payType}, {"access_token", token()}},
         toView);
}

void ZPServer::hmTransactionPayWithPrice(const std::string& price, int payType, long payWay,
                                         const std::string& userIp, const ToView& toView) {
    call("user/recharge/getSign",
         {{"price", price},
          {"payType", payType},
          {"payWay", std::to_string(payWay)},
          {"userIp", userIp},
          {"access_token", token()}},
         toView);
}

void ZPServer::h5PaymentWithMoney(const std::string& money, const std::string& notifyUrl,
                                  const std::string& tradeNo, const std::string& pId,
                                  const std::string& returnUrl, const std::string& sign,
                                  const std::string& type, const std::string& userId,
                                  const std::string& userIp, const ToView& toView) {
    call("mobile/chongzhi/xlsubmit",
         {{"money", money},
          {"notify_url", notifyUrl},
          {"out_trade_no", tradeNo},
          {"pid", pId},
          {"return_url", returnUrl},
          {"sign", sign},
          {"type", type},
          {"userid", userId},
          {"userip", userIp}},
         toView);
}

void ZPServer::QV_getAliPayAuthInfoToView(const ToView& toView) {
    call("user/bind/getAliPayAuthInfo", {{"access_token", token()}}, toView);
}

void ZPServer::QV_safeAliPayUserIdWithUserId(const std::string& aliUserId, const ToView& toView) {
    call("user/bind/aliPayUserId", {{"aliUserId", aliUserId}, {"access_token", token()}}, toView);
}

void ZPServer::QV_alipayTransferWithAmount(const std::string& amount, const std::string& secret, int64_t time,
                                           const ToView& toView) {
    call("alipay/transfer",
         {{"amount", amount}, {"secret", secret}, {"time", time}, {"access_token", token()}}, toView);
}

void ZPServer::QV_userBindWXCodeWithCode(const std::string& code, const ToView& toView) {
    call("user/bind/wxcode", {{"code", code}, {"access_token", token()}}, toView);
}

void ZPServer::QV_transferWXPayWithAmount(const std::string& amount, const std::string& secret, int64_t time,
                                          const ToView& toView) {
    call("transfer/wx/pay",
         {{"amount", amount}, {"secret", secret}, {"time", time}, {"access_token", token()}}, toView);
}

void ZPServer::userWithdrawWayWithToView(const ToView& toView) {
    call("user/getWithdrawWay", {{"access_token", token()}}, toView);
}

void ZPServer::QV_getWithdrawalAccountListWithParam(const json& /*param*/, const ToView& toView) {
    call("user/withdrawMethodGet", {{"access_token", token()}}, toView);
}

void ZPServer::QV_addWithdrawalAccountWithParam(const json& param, const ToView& toView) {
    static constexpr std::array<const char*, 13> kAccountFields = {
        "type",    "alipayName", "alipayNumber", "bankUserName", "bankCardNo", "bankName",  "subBankName",
        "remarks", "otherNode1", "otherNode2",   "otherNode3",   "otherNode4", "otherNode5"};
    auto c = addTask("user/withdrawMethodSet", std::nullopt, toView);
    for (const char* key : kAccountFields) c->setPostValue(valueIn(param, key), key);
    c->setPostValue(token(), "access_token");
    c->go();
}

void ZPServer::QV_deleteWithdrawalAccountWithAccountId(const std::string& accountId, const json& accountType,
                                                       const ToView& toView) {
    call("user/withdrawMethodDelete", {{"type", accountType}, {"id", accountId}, {"access_token", token()}},
         toView);
}

void ZPServer::userWithdrawalWithUserId(const std::string& /*userId*/, const std::string& amount,
                                        const std::string& secret, const std::string& context,
                                        const json& accountType, const ToView& toView, int64_t time) {
    call("user/transferToAdmin",
         {{"userId", myId()},
          {"amount", amount},
          {"secret", secret},
          {"context", context},
          {"type", accountType},
          {"time", time},
          {"access_token", token()}},
         toView);
}

void ZPServer::QV_transferToPeopleWithUserId(const std::string& toUserId, const std::string& money,
                                             const std::string& remark, int64_t time,
                                             const std::string& secret, const ToView& toView) {
    call("zinTransfer/sendTransfer",
         {{"toUserId", toUserId},
          {"money", money},
          {"remark", remark},
          {"time", std::to_string(time)},
          {"secret", secret},
          {"access_token", token()}},
         toView);
}

void ZPServer::QV_getTransferWithTransferId(const std::string& transferId, const ToView& toView) {
    call("zinTransfer/receiveTransfer", {{"id", transferId}, {"access_token", token()}}, toView);
}

void ZPServer::QV_transferDetailWithTransId(const std::string& transferId, const ToView& toView) {
    call("zinTransfer/getTransferInfo", {{"id", transferId}, {"access_token", token()}}, toView);
}

void ZPServer::QV_sendRedPacketV1WithMoneyNumTypeCountGreetingsRoomJidToUserIdTimeSecretToView(
    double money, int type, int count, const std::string& greetings,
    const std::optional<std::string>& roomJid, const std::optional<std::string>& toUserId, int64_t time,
    const std::string& secret, const ToView& toView) {
    call("redPacket/sendRedPacket/v1",
         {{"roomJid", textValue(roomJid)},
          {"toUserId", textValue(toUserId)},
          {"moneyStr", finiteValue(money)},
          {"type", type},
          {"count", count},
          {"greetings", greetings},
          {"time", std::to_string(time)},
          {"secret", secret},
          {"access_token", token()}},
         toView);
}

void ZPServer::QV_sendRedPacketV1WithMoneyNumTypeCountGreetingsRoomJidToUserIdToUserIdsTimeSecretToView(
    double money, int type, int count, const std::string& greetings,
    const std::optional<std::string>& roomJid, const std::optional<std::string>& toUserId,
    const std::string& toUserIds, int64_t time, const std::string& secret, const ToView& toView) {
    call("redPacket/sendRedPacket/v1",
         {{"roomJid", textValue(roomJid)},
          {"toUserId", textValue(toUserId)},
          {"toUserIds", toUserIds},
          {"moneyStr", finiteValue(money)},
          {"type", type},
          {"count", count},
          {"greetings", greetings},
          {"time", std::to_string(time)},
          {"secret", secret},
          {"access_token", token()}},
         toView);
}

void ZPServer::QV_getRedPacketWithMsg(const std::string& redPacketId, const ToView& toView) {
    call("redPacket/getRedPacket", {{"id", redPacketId}, {"access_token", token()}}, toView);
}

void ZPServer::QV_openRedPacketWithRedPacketId(const std::string& redPacketId, const json& money,
                                               const ToView& toView) {
    call("redPacket/openRedPacket",
         {{"id", redPacketId}, {"money", presentValue(money)}, {"access_token", token()}}, toView);
}

void ZPServer::QV_redPacketReplyWithRedPacketid(const std::string& redPacketId, const std::string& content,
                                                const ToView& toView) {
    call("redPacket/reply", {{"id", redPacketId}, {"reply", content}, {"access_token", token()}}, toView);
}

void ZPServer::QV_redPacketGetSendRedPacketListIndex(int64_t pageIndex, const ToView& toView) {
    call("redPacket/getSendRedPacketList", {{"pageIndex", pageIndex}, {"access_token", token()}}, toView);
}

void ZPServer::QV_redPacketGetRedReceiveListIndex(int64_t pageIndex, const ToView& toView) {
    call("redPacket/getRedReceiveList", {{"pageIndex", pageIndex}, {"access_token", token()}}, toView);
}

void ZPServer::QV_getConsumeRecordWithIndex(int64_t pageIndex, const ToView& toView) {
    call("user/consumeRecord/list", {{"pageIndex", pageIndex}, {"access_token", token()}}, toView);
}

void ZPServer::QV_getConsumeRecordListInfoWithToUserId(const std::string& toUserId, int pageIndex,
                                                       int pageSize, const ToView& toView) {
    call(
        "friend/consumeRecordList",
        {{"toUserId", toUserId}, {"pageIndex", pageIndex}, {"pageSize", pageSize}, {"access_token", token()}},
        toView);
}

void ZPServer::QV_codePaymentWithCodeUrlStr(const std::string& paymentCode, const std::string& money,
                                            int64_t time, const std::string& desc, const std::string& secret,
                                            const ToView& toView) {
    call("pay/codePayment",
         {{"paymentCode", paymentCode},
          {"money", money},
          {"time", time},
          {"desc", desc},
          {"secret", secret},
          {"access_token", token()}},
         toView);
}

void ZPServer::QV_codeReceiptWithUserId(const std::string& toUserId, const std::string& money, int64_t time,
                                        const std::string& desc, const std::string& secret,
                                        const ToView& toView) {
    call("pay/codeReceipt",
         {{"toUserId", toUserId},
          {"money", money},
          {"time", time},
          {"desc", desc},
          {"secret", secret},
          {"access_token", token()}},
         toView);
}

void ZPServer::QV_payGetOrderInfoWithAppId(const std::string& appId, const std::string& prepayId,
                                           const ToView& toView) {
    call("pay/getOrderInfo", {{"appId", appId}, {"prepayId", prepayId}, {"access_token", token()}}, toView);
}

void ZPServer::payPasswordPaymentWithAppId(const std::string& appId, const std::string& prepayId,
                                           const std::string& sign, int64_t time, const std::string& secret,
                                           const ToView& toView) {
    call("pay/passwordPayment",
         {{"appId", appId},
          {"prepayId", prepayId},
          {"sign", sign},
          {"secret", secret},
          {"time", time},
          {"access_token", token()}},
         toView);
}

void ZPServer::QV_checkPayPasswordWithUser(const QV_ZPUserObject& user, const ToView& toView) {
    call("user/checkPayPassword", {{"payPassword", payDigest(user.payPassword)}, {"access_token", token()}},
         toView);
}

void ZPServer::QV_updatePayPasswordWithUser(const QV_ZPUserObject& user, const ToView& toView) {
    // A first pay password has no old one: the server takes an empty text.
    const json old = payDigest(user.oldPayPassword);
    call("user/update/payPassword",
         {{"payPassword", payDigest(user.payPassword)},
          {"oldPayPassword", old.is_null() ? json("") : old},
          {"access_token", token()}},
         toView);
}

void ZPServer::forgetPayPswWithModifyType(const std::string& modifyType,
                                          const std::optional<std::string>& oldPassword,
                                          const std::optional<std::string>& newPassword,
                                          const ToView& toView) {
    call("user/forget/password",
         {{"modifyType", modifyType},
          {"oldPassword", payDigest(oldPassword)},
          {"newPassword", payDigest(newPassword)},
          {"access_token", token()}},
         toView);
}

void ZPServer::getPayBankListWithView(const ToView& toView) {
    call("pay/getPayMethod", {{"access_token", token()}}, toView);
}

void ZPServer::payGetOrderDetailsReqWithSerialAmount(const std::string& serialAmount, const ToView& toView) {
    call("pay/getOrderDetails", {{"serialAmount", serialAmount}, {"access_token", token()}}, toView);
}

void ZPServer::getBankInfoByUserIdReqWithToView(const ToView& toView) {
    const int64_t time = signingTime();
    call("bank/getBankInfoByUserId",
         {{"secret", getBankPaySecretWithTime(time)}, {"time", time}, {"access_token", token()}}, toView);
}

void ZPServer::deleteBankInfoByIdReqWithBankId(const std::string& bankId, const ToView& toView) {
    const int64_t time = signingTime();
    call("bank/delBankInfoById",
         {{"bankId", bankId},
          {"secret", getBankPaySecretWithTime(time)},
          {"time", time},
          {"access_token", token()}},
         toView);
}

void ZPServer::userBindBankInfoReqWithRealName(const std::string& realName, const std::string& cardNum,
                                               const ToView& toView) {
    const int64_t time = signingTime();
    call("bank/userBindBandInfo",
         {{"realName", realName},
          {"cardNum", cardNum},
          {"secret", getBankPaySecretWithTime(time)},
          {"time", time},
          {"access_token", token()}},
         toView);
}
