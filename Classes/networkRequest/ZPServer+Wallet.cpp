// The wallet: balance, recharges, transfers, red packets, payment codes,
// withdrawals, the pay password, payments of outside apps' orders and bank
// cards. Where the caller gives "time" and "secret" it has signed the
// request itself; the bank requests are signed here.

#include "ZPServer+Wallet.h"

#include "QV_ZPUserObject.h"
#include "ZPEndpoints.h"
#include "ZPServer.h"

#include <array>

using json = nlohmann::json;

namespace {
// The pay password as it travels: its MD5 digest; none for a missing one.
json payDigest(const json& password) {
    // The profile holds its pay passwords as JSON values, so textOf first turns the value into
    // text; the digest is made from that and textValue makes it a field value. A missing password
    // comes out as null, which QV_updatePayPasswordWithUser tests for. The input has to be the
    // password itself: a digest passed in here would be digested a second time and no longer
    // match.
    return ZPServer::textValue(ZPServer::QV_getMD5StringWithStr(ZPServer::textOf(password)));
}
// The same steps for a password that is already optional text, as forgetPayPswWithModifyType has
// it; only the conversion with textOf falls away. Both overloads must keep producing the digest in
// the same way, or a password set through one request would not match when it is sent through
// another.
json payDigest(const std::optional<std::string>& password) {
    return ZPServer::textValue(ZPServer::QV_getMD5StringWithStr(password));
}
} // namespace

void ZPServer::Wallet::QV_getUserMoenyToView(const ToView& toView) {
    server_.call(zpendpoints::kUserGetUserMoeny, {}, toView);
}

// Shares its endpoint with hmTransactionPayWithPrice, which adds "payWay" and "userIp"; a change
// to the endpoint's row touches both.
void ZPServer::Wallet::QV_getPaySignWithPrice(const std::string& price, int payType, const ToView& toView) {
    server_.call(zpendpoints::kUserRechargeGetSign, {{"price", price}, {"payType", payType}}, toView);
}

// payType goes as a number but payWay as decimal text: with 3 for both, the request carries the
// number 3 and the text "3". The endpoint is that of QV_getPaySignWithPrice, so the two extra
// fields are what sets this request apart.
void ZPServer::Wallet::hmTransactionPayWithPrice(const std::string& price, int payType, long payWay,
                                                 const std::string& userIp, const ToView& toView) {
    server_.call(
        zpendpoints::kUserRechargeGetSign,
        {{"price", price}, {"payType", payType}, {"payWay", std::to_string(payWay)}, {"userIp", userIp}},
        toView);
}

// The field names differ from the argument names in places: tradeNo goes as "out_trade_no", pId as
// "pid" and userIp as "userip". With nine arguments of the same text type in a row, the compiler
// does not notice two that are swapped. The sign comes from the caller and is not recomputed here,
// so the values are passed on unchanged.
void ZPServer::Wallet::h5PaymentWithMoney(const std::string& money, const std::string& notifyUrl,
                                          const std::string& tradeNo, const std::string& pId,
                                          const std::string& returnUrl, const std::string& sign,
                                          const std::string& type, const std::string& userId,
                                          const std::string& userIp, const ToView& toView) {
    server_.call(zpendpoints::kMobileChongzhiXlsubmit,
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

void ZPServer::Wallet::QV_getAliPayAuthInfoToView(const ToView& toView) {
    server_.call(zpendpoints::kUserBindGetAliPayAuthInfo, {}, toView);
}

void ZPServer::Wallet::QV_safeAliPayUserIdWithUserId(const std::string& aliUserId, const ToView& toView) {
    server_.call(zpendpoints::kUserBindAliPayUserId, {{"aliUserId", aliUserId}}, toView);
}

// The caller has made the secret beforehand, so amount and time must be the very values it used
// for that; they are passed on untouched. Time goes as a number here, while
// QV_transferToPeopleWithUserId sends it as text.
void ZPServer::Wallet::QV_alipayTransferWithAmount(const std::string& amount, const std::string& secret,
                                                   int64_t time, const ToView& toView) {
    server_.call(zpendpoints::kAlipayTransfer, {{"amount", amount}, {"secret", secret}, {"time", time}},
                 toView);
}

void ZPServer::Wallet::QV_userBindWXCodeWithCode(const std::string& code, const ToView& toView) {
    server_.call(zpendpoints::kUserBindWxcode, {{"code", code}}, toView);
}

// Sends the same three fields as QV_alipayTransferWithAmount. No field names the payment service,
// so the endpoint alone selects it.
void ZPServer::Wallet::QV_transferWXPayWithAmount(const std::string& amount, const std::string& secret,
                                                  int64_t time, const ToView& toView) {
    server_.call(zpendpoints::kTransferWxPay, {{"amount", amount}, {"secret", secret}, {"time", time}},
                 toView);
}

void ZPServer::Wallet::userWithdrawWayWithToView(const ToView& toView) {
    server_.call(zpendpoints::kUserGetWithdrawWay, {}, toView);
}

// The argument is ignored: whatever the caller puts in it, the request goes out without fields of
// its own and does not filter the list.
void ZPServer::Wallet::QV_getWithdrawalAccountListWithParam(const json& /*param*/, const ToView& toView) {
    server_.call(zpendpoints::kUserWithdrawMethodGet, {}, toView);
}

// Copies a fixed set of keys out of param instead of passing it on whole, so a key that is not in
// the list is silently left behind. A new account field has to be added to the list before it can
// reach the server.
void ZPServer::Wallet::QV_addWithdrawalAccountWithParam(const json& param, const ToView& toView) {
    // The array size is written out and must grow with the list. More names than the size do not
    // compile, but fewer leave null pointers at the end, which the loop below would use as field
    // names.
    static constexpr std::array<const char*, 13> kAccountFields = {
        "type",    "alipayName", "alipayNumber", "bankUserName", "bankCardNo", "bankName",  "subBankName",
        "remarks", "otherNode1", "otherNode2",   "otherNode3",   "otherNode4", "otherNode5"};
    // An entry is made for each listed key, whether or not the caller set it; valueIn supplies the
    // value that goes with it. The fields keep the order of the list.
    std::vector<Field> fields;
    for (const char* key : kAccountFields) fields.emplace_back(key, valueIn(param, key));
    server_.call(zpendpoints::kUserWithdrawMethodSet, fields, toView);
}

// The account is named by its id together with its type. The type is passed on as the JSON value
// the caller holds, so a number stays a number and a text stays a text.
void ZPServer::Wallet::QV_deleteWithdrawalAccountWithAccountId(const std::string& accountId,
                                                               const json& accountType,
                                                               const ToView& toView) {
    server_.call(zpendpoints::kUserWithdrawMethodDelete, {{"type", accountType}, {"id", accountId}}, toView);
}

// The userId argument is not used: the request carries the id the API client itself holds, so a
// caller cannot withdraw under another id by passing one. Note that time comes last, after toView,
// unlike in the other requests signed by the caller.
void ZPServer::Wallet::userWithdrawalWithUserId(const std::string& /*userId*/, const std::string& amount,
                                                const std::string& secret, const std::string& context,
                                                const json& accountType, const ToView& toView, int64_t time) {
    server_.call(zpendpoints::kUserTransferToAdmin,
                 {{"userId", server_.myId()},
                  {"amount", amount},
                  {"secret", secret},
                  {"context", context},
                  {"type", accountType},
                  {"time", time}},
                 toView);
}

// Time is sent as decimal text, for example 1700000000 as "1700000000", and so it is with the red
// packets; the withdrawals and the code payments send it as a number. Keep the form of each
// request when changing one of them.
void ZPServer::Wallet::QV_transferToPeopleWithUserId(const std::string& toUserId, const std::string& money,
                                                     const std::string& remark, int64_t time,
                                                     const std::string& secret, const ToView& toView) {
    server_.call(zpendpoints::kZinTransferSendTransfer,
                 {{"toUserId", toUserId},
                  {"money", money},
                  {"remark", remark},
                  {"time", std::to_string(time)},
                  {"secret", secret}},
                 toView);
}

// Sends the same "id" field as QV_transferDetailWithTransId. Only the endpoint separates accepting
// a transfer from looking at it, so mixing up the two constants would change what happens to the
// money.
void ZPServer::Wallet::QV_getTransferWithTransferId(const std::string& transferId, const ToView& toView) {
    server_.call(zpendpoints::kZinTransferReceiveTransfer, {{"id", transferId}}, toView);
}

void ZPServer::Wallet::QV_transferDetailWithTransId(const std::string& transferId, const ToView& toView) {
    server_.call(zpendpoints::kZinTransferGetTransferInfo, {{"id", transferId}}, toView);
}

// The room and the receiver are both optional, and one that is missing yields no value to send.
// The amount travels as text under "moneyStr", made by ZPMoneyAmount itself, so no floating-point
// formatting takes place here.
void ZPServer::Wallet::QV_sendRedPacketV1WithMoneyNumTypeCountGreetingsRoomJidToUserIdTimeSecretToView(
    ZPMoneyAmount money, int type, int count, const std::string& greetings,
    const std::optional<std::string>& roomJid, const std::optional<std::string>& toUserId, int64_t time,
    const std::string& secret, const ToView& toView) {
    server_.call(zpendpoints::kRedPacketSendRedPacketV1,
                 {{"roomJid", textValue(roomJid)},
                  {"toUserId", textValue(toUserId)},
                  {"moneyStr", money.shortest()},
                  {"type", type},
                  {"count", count},
                  {"greetings", greetings},
                  {"time", std::to_string(time)},
                  {"secret", secret}},
                 toView);
}

// The same request to the same endpoint as the shorter overload, plus "toUserIds", which is a
// plain text and goes along even when roomJid or toUserId is missing. The other fields are
// repeated in both bodies, so a change to one of them belongs in both.
void ZPServer::Wallet::
    QV_sendRedPacketV1WithMoneyNumTypeCountGreetingsRoomJidToUserIdToUserIdsTimeSecretToView(
        ZPMoneyAmount money, int type, int count, const std::string& greetings,
        const std::optional<std::string>& roomJid, const std::optional<std::string>& toUserId,
        const std::string& toUserIds, int64_t time, const std::string& secret, const ToView& toView) {
    server_.call(zpendpoints::kRedPacketSendRedPacketV1,
                 {{"roomJid", textValue(roomJid)},
                  {"toUserId", textValue(toUserId)},
                  {"toUserIds", toUserIds},
                  {"moneyStr", money.shortest()},
                  {"type", type},
                  {"count", count},
                  {"greetings", greetings},
                  {"time", std::to_string(time)},
                  {"secret", secret}},
                 toView);
}

void ZPServer::Wallet::QV_getRedPacketWithMsg(const std::string& redPacketId, const ToView& toView) {
    server_.call(zpendpoints::kRedPacketGetRedPacket, {{"id", redPacketId}}, toView);
}

// The id is required, while money may be missing: presentValue stands between the caller's JSON
// value and the field for that case.
void ZPServer::Wallet::QV_openRedPacketWithRedPacketId(const std::string& redPacketId, const json& money,
                                                       const ToView& toView) {
    server_.call(zpendpoints::kRedPacketOpenRedPacket, {{"id", redPacketId}, {"money", presentValue(money)}},
                 toView);
}

void ZPServer::Wallet::QV_redPacketReplyWithRedPacketid(const std::string& redPacketId,
                                                        const std::string& content, const ToView& toView) {
    server_.call(zpendpoints::kRedPacketReply, {{"id", redPacketId}, {"reply", content}}, toView);
}

// Only the page index is sent, without a page size, so the length of a page is not the caller's
// choice. The index is not adjusted here; the same holds for the received packets and the consume
// records below.
void ZPServer::Wallet::QV_redPacketGetSendRedPacketListIndex(int64_t pageIndex, const ToView& toView) {
    server_.call(zpendpoints::kRedPacketGetSendRedPacketList, {{"pageIndex", pageIndex}}, toView);
}

void ZPServer::Wallet::QV_redPacketGetRedReceiveListIndex(int64_t pageIndex, const ToView& toView) {
    server_.call(zpendpoints::kRedPacketGetRedReceiveList, {{"pageIndex", pageIndex}}, toView);
}

void ZPServer::Wallet::QV_getConsumeRecordWithIndex(int64_t pageIndex, const ToView& toView) {
    server_.call(zpendpoints::kUserConsumeRecordList, {{"pageIndex", pageIndex}}, toView);
}

// Unlike the lists above, this one lets the caller set the page size as well. Keep it constant
// while paging through one list, or the pages will overlap or leave gaps.
void ZPServer::Wallet::QV_getConsumeRecordListInfoWithToUserId(const std::string& toUserId, int pageIndex,
                                                               int pageSize, const ToView& toView) {
    server_.call(zpendpoints::kFriendConsumeRecordList,
                 {{"toUserId", toUserId}, {"pageIndex", pageIndex}, {"pageSize", pageSize}}, toView);
}

// The other party is identified by the payment code, not by a user id as in
// QV_codeReceiptWithUserId. The description is optional in both, and time goes as a number.
void ZPServer::Wallet::QV_codePaymentWithCodeUrlStr(const std::string& paymentCode, const std::string& money,
                                                    int64_t time, const std::optional<std::string>& desc,
                                                    const std::string& secret, const ToView& toView) {
    server_.call(
        zpendpoints::kPayCodePayment,
        {{"paymentCode", paymentCode},
         {"money", money},
         {"time", time},
         {"desc", textValue(desc)},
         {"secret", secret}},
        toView);
}

void ZPServer::Wallet::QV_codeReceiptWithUserId(const std::string& toUserId, const std::string& money,
                                                int64_t time, const std::optional<std::string>& desc,
                                                const std::string& secret, const ToView& toView) {
    server_.call(
        zpendpoints::kPayCodeReceipt,
        {{"toUserId", toUserId}, {"money", money}, {"time", time}, {"desc", textValue(desc)}, {"secret", secret}},
        toView);
}

// The appId and prepayId pair names the order; payPasswordPaymentWithAppId takes the same pair to
// pay it.
void ZPServer::Wallet::QV_payGetOrderInfoWithAppId(const std::string& appId, const std::string& prepayId,
                                                   const ToView& toView) {
    server_.call(zpendpoints::kPayGetOrderInfo, {{"appId", appId}, {"prepayId", prepayId}}, toView);
}

// Two separate proofs go along, "sign" and "secret", both made by the caller. They are texts of
// the same type, so swapping them would compile without a warning.
void ZPServer::Wallet::payPasswordPaymentWithAppId(const std::string& appId, const std::string& prepayId,
                                                   const std::string& sign, int64_t time,
                                                   const std::string& secret, const ToView& toView) {
    server_.call(
        zpendpoints::kPayPasswordPayment,
        {{"appId", appId}, {"prepayId", prepayId}, {"sign", sign}, {"secret", secret}, {"time", time}},
        toView);
}

// Only the digest of the record's payPassword leaves from here, so the record must hold the
// password as entered. The other fields of the record play no part.
void ZPServer::Wallet::QV_checkPayPasswordWithUser(const QV_ZPUserObject& user, const ToView& toView) {
    server_.call(zpendpoints::kUserCheckPayPassword, {{"payPassword", payDigest(user.profile().payPassword)}}, toView);
}

// Reads two passwords from the same record: the new one from payPassword and the one it replaces
// from oldPayPassword. The caller has to set both before the call.
void ZPServer::Wallet::QV_updatePayPasswordWithUser(const QV_ZPUserObject& user, const ToView& toView) {
    // A first pay password has no old one: the server takes an empty text.
    const json old = payDigest(user.profile().oldPayPassword);
    // The substitute for a missing old password is put in after the digest step, so it goes as it
    // stands and not as a digest. A missing new password gets no such substitute and stays null.
    server_.call(
        zpendpoints::kUserUpdatePayPassword,
        {{"payPassword", payDigest(user.profile().payPassword)}, {"oldPayPassword", old.is_null() ? json("") : old}},
        toView);
}

// Both passwords are digested as in the update request, but a missing old one stays null here and
// is not replaced by a text.
void ZPServer::Wallet::forgetPayPswWithModifyType(const std::string& modifyType,
                                                  const std::optional<std::string>& oldPassword,
                                                  const std::optional<std::string>& newPassword,
                                                  const ToView& toView) {
    server_.call(zpendpoints::kUserForgetPassword,
                 {{"modifyType", modifyType},
                  {"oldPassword", payDigest(oldPassword)},
                  {"newPassword", payDigest(newPassword)}},
                 toView);
}

void ZPServer::Wallet::getPayBankListWithView(const ToView& toView) {
    server_.call(zpendpoints::kPayGetPayMethod, {}, toView);
}

void ZPServer::Wallet::payGetOrderDetailsReqWithSerialAmount(const std::string& serialAmount,
                                                             const ToView& toView) {
    server_.call(zpendpoints::kPayGetOrderDetails, {{"serialAmount", serialAmount}}, toView);
}

void ZPServer::Wallet::getBankInfoByUserIdReqWithToView(const ToView& toView) {
    // The time is read once and used for both the secret and the "time" field. Two separate
    // readings could fall on either side of a tick: a secret made for 1000 sent beside a time of
    // 1001 would not match.
    const int64_t time = server_.signingTime();
    server_.call(zpendpoints::kBankGetBankInfoByUserId,
                 {{"secret", server_.getBankPaySecretWithTime(time)}, {"time", time}}, toView);
}

void ZPServer::Wallet::deleteBankInfoByIdReqWithBankId(const std::string& bankId, const ToView& toView) {
    // As in getBankInfoByUserIdReqWithToView, one reading serves both the secret and the field;
    // the same rule holds in userBindBankInfoReqWithRealName.
    const int64_t time = server_.signingTime();
    server_.call(zpendpoints::kBankDelBankInfoById,
                 {{"bankId", bankId}, {"secret", server_.getBankPaySecretWithTime(time)}, {"time", time}},
                 toView);
}

// The name and card number go exactly as passed in: spaces or separators typed into the card
// number are not removed here.
void ZPServer::Wallet::userBindBankInfoReqWithRealName(const std::string& realName,
                                                       const std::string& cardNum, const ToView& toView) {
    const int64_t time = server_.signingTime();
    server_.call(zpendpoints::kBankUserBindBandInfo,
                 {{"realName", realName},
                  {"cardNum", cardNum},
                  {"secret", server_.getBankPaySecretWithTime(time)},
                  {"time", time}},
                 toView);
}

void ZPServer::Wallet::paySystem_getPayTypeToView(const ToView& toView) {
    server_.call(zpendpoints::kPortalIndexGetZhxx, {}, toView);
}

// The amount and both other values are texts and go under their own argument names, without
// conversion or a check for empty ones.
void ZPServer::Wallet::paySystem_commitRechargeOrderWithMoney(const std::string& money, const std::string& zfid,
                                                              const std::string& zfzh, const ToView& toView) {
    server_.call(zpendpoints::kPortalIndexPostCz, {{"money", money}, {"zfid", zfid}, {"zfzh", zfzh}}, toView);
}

// The page number is a text here, unlike the integer page indexes of the lists above, so the
// caller has to convert it.
void ZPServer::Wallet::paySystem_getOrderListWithTypes(const std::string& types, const std::string& pagenum,
                                                       const ToView& toView) {
    server_.call(zpendpoints::kPortalIndexGetOrderList, {{"types", types}, {"pagenum", pagenum}}, toView);
}

// Takes no order id, so the request itself does not say which order is meant;
// paySystem_getOrderDetailWithId is the one that asks for a particular order.
void ZPServer::Wallet::paySystem_getOrderWithToView(const ToView& toView) {
    server_.call(zpendpoints::kPortalIndexGetOrder, {}, toView);
}

// With the token, so that only the order's buyer reads its acceptor's
// account, phone number and payment code.
void ZPServer::Wallet::paySystem_getOrderDetailWithId(const std::string& orderId, const ToView& toView) {
    server_.call(zpendpoints::kPortalIndexGetOrderDetail, {{"id", orderId}}, toView);
}

// Cancelling and paying name the order by "ordernum", whereas the detail request uses "id". The
// two keys are not interchangeable, even though both arguments are plain texts.
void ZPServer::Wallet::paySystem_getCancelOrderWithOrderNum(const std::string& ordernum, const ToView& toView) {
    server_.call(zpendpoints::kPortalIndexGetCancelOrder, {{"ordernum", ordernum}}, toView);
}

void ZPServer::Wallet::paySystem_getPayOrderWithOrderNum(const std::string& ordernum, const ToView& toView) {
    server_.call(zpendpoints::kPortalIndexGetPayOrder, {{"ordernum", ordernum}}, toView);
}

// Both values are plain texts, so an amount and an address passed in the wrong order would go out
// unnoticed.
void ZPServer::Wallet::paySystem_withdrawCoinWithNums(const std::string& nums, const std::string& address,
                                                      const ToView& toView) {
    server_.call(zpendpoints::kPortalIndexPostTb, {{"nums", nums}, {"address", address}}, toView);
}
