// Top-ups of the wallet from outside: the orders of "user/recharge/getSign"
// in recharge_orders, one row per order, open until paid. Amounts are the
// price as typed, in yuan with at most two decimals. Each pay type is
// served while the configuration offers it: WeChat Pay ("wechatPayStatus",
// and the app registered at WeChat), Alipay ("aliPayStatus"), the gateway
// ("hmPayStatus").

#include "Recharges.h"

#include "Ledger.h"
#include "Model.h"
#include "PercentEncoding.h"
#include "Service.h"
#include "Wallet.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <optional>
#include <stdexcept>

namespace devserver {

namespace {

// The nonce column serves two purposes: for a WeChat order it holds the signed nonce, for a
// gateway order the token of its pay page, and for Alipay it stays empty. signedTime is filled for
// WeChat orders alone. Amounts are whole fen, so 12.50 yuan is stored as 1250.
constexpr const char* kRechargeSchema = R"sql(
CREATE TABLE IF NOT EXISTS recharge_orders (
  orderId TEXT PRIMARY KEY,
  userId INTEGER NOT NULL,
  payType INTEGER NOT NULL,
  fen INTEGER NOT NULL,
  nonce TEXT NOT NULL DEFAULT '',
  signedTime INTEGER NOT NULL DEFAULT 0,
  status INTEGER NOT NULL DEFAULT 0,
  createTime INTEGER NOT NULL,
  paidTime INTEGER NOT NULL DEFAULT 0
);
)sql";

// Must stay equal to the status column's default, because rechargePlace() does not name the status
// when it inserts.
constexpr int64_t kRechargeOpen = 0;
constexpr int64_t kRechargePaid = 1;
// WeChat's refusal of a payment it cannot take.
constexpr int64_t kRechargeWeChatBadOrder = 40097;
// Part of the signed fields and of the answer to the app; both must carry the same text or the
// signature no longer matches.
constexpr const char* kRechargeWeChatPackage = "Sign=WXPay";
// The gateway's answer to an order it takes, and the notice of its payment.
constexpr int64_t kRechargeGatewayAccepted = 1001;
constexpr int kRechargeWebPaymentNotice = 99;
// The fields of a gateway order, as "user/recharge/getSign" hands them out
// and the app submits them.
constexpr const char* kRechargeGatewayFields[] = {"money",      "notify_url", "out_trade_no", "pid",   "return_url",
                                                  "sign",       "type",       "userid",       "userip"};

// "name=value&name=value" of the fields in name order.
std::string rechargeSortedPairs(const std::map<std::string, std::string>& fields, bool skipEmpty) {
    std::string text;
    // std::map iterates in the order of its keys, so the pairs come out sorted without a separate
    // sort.
    for (const auto& [name, value] : fields) {
        // The signature cannot cover itself, so "sign" is left out and callers may pass a map that
        // already holds it. For a=1 and an empty b the text is "a=1" with skipEmpty and "a=1&b="
        // without it.
        if (name == "sign" || (skipEmpty && value.empty())) continue;
        if (!text.empty()) text += '&';
        text += name + "=" + value;
    }
    return text;
}

// Records the order for the signed-in user before anything is handed to the app, so that a later
// payment finds its row. The status is left to the column's default, which is open.
void rechargePlace(ApiCall& call, const std::string& orderId, int64_t payType, int64_t fen,
                   const std::string& nonce = {}, int64_t signedTime = 0) {
    model::exec(call.db(),
                "INSERT INTO recharge_orders (orderId, userId, payType, fen, nonce, signedTime, createTime) "
                "VALUES (?, ?, ?, ?, ?, ?, ?)",
                orderId, call.userId, payType, fen, nonce, signedTime, call.nowSeconds());
}

// Makes up the prepaid order that WeChat itself would issue, stores it and signs it.
// payWeChatOrder() later recomputes the signature and compares the nonce and time with the stored
// row.
nlohmann::json rechargeWeChatOrder(ApiCall& call, int64_t fen) {
    const Options& options = call.options();
    // The pay type has to be switched on and an app id configured; with either missing the call
    // fails before a row is written.
    if (!options.wallet.weChatPay || options.weChatAppId.empty())
        fail(code::kNotServed, "Recharge by WeChat Pay is not offered on this server");
    const std::string prepayId = "wx" + model::randomHex(16);
    const std::string nonce = model::randomHex(16);
    // One reading of the clock serves the row, the signature and the answer. Separate readings
    // could differ by a second, and the payment would then be refused.
    const int64_t timeStamp = call.nowSeconds();
    rechargePlace(call, prepayId, recharge::kWeChatPay, fen, nonce, timeStamp);
    // The signature uses the lower-case names ("partnerid", "noncestr"), while the answer below
    // spells them "partnerId" and "nonceStr". payWeChatOrder() expects the lower-case ones.
    const std::string sign = recharge::weChatPaySign({{"appid", options.weChatAppId},
                                                      {"partnerid", options.weChatMerchantId},
                                                      {"prepayid", prepayId},
                                                      {"noncestr", nonce},
                                                      {"timestamp", std::to_string(timeStamp)},
                                                      {"package", kRechargeWeChatPackage}},
                                                     options.weChatPayKey);
    return {{"package", kRechargeWeChatPackage}, {"partnerId", options.weChatMerchantId},
            {"prepayId", prepayId},              {"nonceStr", nonce},
            {"timeStamp", std::to_string(timeStamp)}, {"sign", sign}};
}

nlohmann::json rechargeAliPayOrder(ApiCall& call, int64_t fen) {
    if (!call.options().wallet.aliPay) fail(code::kNotServed, "Recharge by Alipay is not offered on this server");
    const std::string orderId = model::randomHex(16);
    rechargePlace(call, orderId, recharge::kAliPay, fen);
    // The app gets the order as one form-encoded string, not as separate fields. An order of 1250
    // fen carries total_amount=12.50.
    return {{"orderInfo", platform::PercentEncoding::encodeForm({{"method", "alipay.trade.app.pay"},
                                                                  {"out_trade_no", orderId},
                                                                  {"total_amount", ledger::twoDecimals(fen)},
                                                                  {"subject", "Recharge"}})}};
}

// The gateway's channel of the app's "payWay".
std::string rechargeGatewayChannel(const std::string& payWay) {
    if (payWay == "1") return "wxpay";
    if (payWay == "2") return "alipay";
    if (payWay == "3") return "bank";
    // failBadField() does not return, so no channel is needed for other values.
    failBadField("payWay", "must be 1 (WeChat), 2 (Alipay) or 3 (bank transfer)");
}

nlohmann::json rechargeGatewayOrder(ApiCall& call, int64_t fen) {
    const Options& options = call.options();
    if (!options.wallet.hmPay) fail(code::kNotServed, "Recharge through the payment gateway is not offered here");
    // Read before the order is placed, so that a bad "payWay" leaves no row behind.
    const std::string channel = rechargeGatewayChannel(call.text("payWay", 8));
    const std::string orderId = model::randomHex(16);
    // The order's pay page is opened with this token (never part of the
    // signed order).
    rechargePlace(call, orderId, recharge::kGateway, fen, model::randomHex(16));
    // The paths are appended directly, so baseUrl() has to end with a slash.
    const std::string base = call.service.baseUrl();
    // An empty "userip" is allowed: gatewaySign() skips empty values, so the signature is the same
    // whether the app later submits the field empty or leaves it out.
    std::map<std::string, std::string> order = {{"money", ledger::twoDecimals(fen)},
                                                {"notify_url", base + "recharge/gatewayNotify"},
                                                {"out_trade_no", orderId},
                                                {"pid", options.gatewayMerchantId},
                                                {"return_url", base + "recharge/gatewayReturn"},
                                                {"type", channel},
                                                {"userid", std::to_string(call.userId)},
                                                {"userip", call.optionalText("userIp", 64).value_or("")}};
    // Signed last, when all other fields are in place. Any field changed after this line would
    // make rechargeGatewaySubmit() refuse the order.
    order["sign"] = recharge::gatewaySign(order, options.gatewayKey);
    return order;
}

nlohmann::json rechargeGetSign(ApiCall& call) {
    wallet::userBoundSecret(call);
    const auto fen = ledger::fenOfYuan(call.text("price", 32));
    // Text that is no valid amount, zero and negative amounts all stop here, before any order
    // exists. The optional must be tested first, as the functions below take the plain number of
    // fen.
    if (!fen || *fen <= 0) failBadField("price", "must be an amount in yuan above 0 with at most two decimals");
    switch (call.integer("payType")) {
    case recharge::kWeChatPay: return rechargeWeChatOrder(call, *fen);
    case recharge::kAliPay: return rechargeAliPayOrder(call, *fen);
    case recharge::kGateway: return rechargeGatewayOrder(call, *fen);
    // The message spells out the values of the pay type constants, so it has to change together
    // with them.
    default: failBadField("payType", "must be 1 (Alipay), 2 (WeChat Pay) or 8 (the payment gateway)");
    }
}

// A missing field reads as empty, which lets the signature check refuse the request instead of a
// failed lookup.
std::string rechargeField(const std::map<std::string, std::string>& fields, const char* name) {
    const auto it = fields.find(name);
    return it == fields.end() ? std::string() : it->second;
}

// ---- the payment gateway that the stack plays ------------------------------------------------

struct RechargeGatewayOrder {
    std::string orderId;
    int64_t userId = 0;
    int64_t fen = 0;
    // Comes from the row's nonce column; whoever opens the pay page must present it.
    std::string pageToken;
    bool open = false;
};

// The pay type is part of the lookup, so the id of a WeChat or Alipay order is not found here and
// cannot be paid through the gateway's page.
std::optional<RechargeGatewayOrder> rechargeGatewayFind(ApiCall& call, const std::string& orderId) {
    auto rs = model::query(call.db(),
                           "SELECT userId, fen, nonce, status FROM recharge_orders WHERE orderId = ? AND payType = ?",
                           orderId, recharge::kGateway);
    if (!rs.next()) return std::nullopt;
    RechargeGatewayOrder order{orderId, rs.int64ForColumn(0), rs.int64ForColumn(1), rs.stringForColumn(2),
                               rs.int64ForColumn(3) == kRechargeOpen};
    rs.close();
    return order;
}

// "mobile/chongzhi/xlsubmit": the app submits the order the stack signed.
// The order must be one the stack made, unchanged (the merchant's
// signature over its fields), and still open; the answer (1001) names its
// pay page on the gateway's host.
nlohmann::json rechargeGatewaySubmit(ApiCall& call) {
    const Options& options = call.options();
    std::map<std::string, std::string> fields;
    // Absent fields become empty strings, and gatewaySign() skips those, so leaving out a field
    // that was signed empty does no harm. Leaving out one that had a value changes the digest.
    for (const char* name : kRechargeGatewayFields) fields[name] = call.optionalText(name, 256).value_or("");
    // The signature is computed again from the submitted fields with the merchant's key. If
    // "money" is raised from 12.50 to 99.00, the digest differs and the order is refused here,
    // before the database is read.
    if (fields["pid"] != options.gatewayMerchantId ||
        !model::sameSecret(fields["sign"], recharge::gatewaySign(fields, options.gatewayKey)))
        fail(code::kBadSignature, "The order's signature is wrong");
    const auto order = rechargeGatewayFind(call, fields["out_trade_no"]);
    // Checks the signed values against the stored row as well. The amount is compared as text, so
    // it must be written exactly as twoDecimals() writes it: "12.5" does not match "12.50".
    if (!order || fields["userid"] != std::to_string(order->userId) ||
        fields["money"] != ledger::twoDecimals(order->fen))
        fail(code::kNotFound, "No such order");
    if (!order->open) fail(code::kConflict, "The order is paid already");
    // The address carries both the order id and the page token, as rechargeGatewayOpened() asks
    // for the two together.
    return {{"resultCode", kRechargeGatewayAccepted},
            {"resultMsg", "ok"},
            {"resultUrl", call.service.baseUrl() + "recharge/gatewayPage?order=" + order->orderId +
                              "&token=" + order->pageToken}};
}

// The order a pay page names ("order", "token").
RechargeGatewayOrder rechargeGatewayOpened(ApiCall& call) {
    const auto order = rechargeGatewayFind(call, call.text("order", 64));
    // A row without a page token is refused before the comparison. An unknown order and a wrong
    // token get the same answer, so the reply does not reveal which orders exist.
    if (!order || order->pageToken.empty() || !model::sameSecret(call.text("token", 64), order->pageToken))
        fail(code::kNotFound, "No such order");
    return *order;
}

// The body is inserted as markup without escaping, so callers must pass text that needs none.
// Those here pass formatted amounts and the ids and tokens that the stack generated as hex digits.
std::string rechargeGatewayHtml(const std::string& body) {
    return "<!DOCTYPE html><html><head><meta charset=\"utf-8\">"
           "<meta name=\"viewport\" content=\"width=device-width\"><title>Payment</title></head>"
           "<body style=\"font-family:sans-serif;text-align:center\">" +
           body + "</body></html>";
}

// The pay page: the amount and one pay button, or the word that it is paid.
nlohmann::json rechargeGatewayPage(ApiCall& call) {
    const RechargeGatewayOrder order = rechargeGatewayOpened(call);
    const std::string amount = "&yen;" + ledger::twoDecimals(order.fen);
    if (!order.open) return {{"html", rechargeGatewayHtml("<h1>" + amount + "</h1><p id=\"paid\">Paid</p>")}};
    // The hidden fields send the order and its token back with the button, so rechargeGatewayPay()
    // can run the same check as this page.
    return {{"html", rechargeGatewayHtml("<h1>" + amount +
                                         "</h1><form method=\"post\" action=\"/recharge/gatewayPay\">"
                                         "<input type=\"hidden\" name=\"order\" value=\"" + order.orderId +
                                         "\"><input type=\"hidden\" name=\"token\" value=\"" + order.pageToken +
                                         "\"><button id=\"pay\" type=\"submit\" style=\"font-size:24px\">Pay " +
                                         amount + "</button></form>")}};
}

// The pay button: the order's user is credited once, in one journal
// entry, and told by "1100" (99); paying again changes nothing.
nlohmann::json rechargeGatewayPay(ApiCall& call) {
    const RechargeGatewayOrder order = rechargeGatewayOpened(call);
    const std::string amount = "&yen;" + ledger::twoDecimals(order.fen);
    // The open status is what limits an order to one credit: a second press or a reloaded form
    // finds it paid, skips the block and gets the same "Paid" page.
    if (order.open) {
        auto& db = call.db();
        model::exec(db, "UPDATE recharge_orders SET status = ?, paidTime = ? WHERE orderId = ?", kRechargePaid,
                    call.nowSeconds(), order.orderId);
        // Credits the user and the amount stored with the order; the form sends neither, so a
        // changed form cannot redirect or raise the credit. The order id goes into the entry and
        // ties it to its order.
        ledger::book(call,
                     {order.userId, order.fen, ledger::Kind::Recharged, 0, order.orderId,
                      "Recharge through the payment gateway"},
                     "this recharge");
        const nlohmann::json content = {
            {"amount", ledger::yuan(order.fen)},
            {"statusMsg", "Your payment of ¥" + ledger::twoDecimals(order.fen) + " is credited"},
            {"title", "Top-up"},
            {"payStatus", 1},
            {"drawee", model::nicknameOf(db, order.userId)}};
        // Stands inside the open branch and after the booking, so a repeated payment sends no
        // second notice and a booking that throws sends none at all.
        wallet::sendNotices(call, {wallet::paymentNotice(db, kRechargeWebPaymentNotice, order.userId, "Payments",
                                                         order.orderId, content, call.now)});
    }
    return {{"html", rechargeGatewayHtml("<h1>" + amount + "</h1><p id=\"paid\">Paid</p>")}};
}

} // namespace

// Has to run before the first order is placed. An existing table and its orders are left as they
// are, so it can run at each start.
void recharge::open(platform::Database& db) {
    if (!db.executeStatements(kRechargeSchema))
        throw std::runtime_error("cannot create the recharge orders' table: " + db.lastErrorMessage());
}

// Joins all fields, empty ones included, appends the key as a last pair and writes the digest in
// upper case: for a=1 and b=2 with key K, the MD5 of "a=1&b=2&key=K".
std::string recharge::weChatPaySign(const std::map<std::string, std::string>& fields, const std::string& key) {
    std::string digest = model::md5(rechargeSortedPairs(fields, false) + "&key=" + key);
    // The parameter is unsigned char because std::toupper is undefined for negative values, which
    // a plain char may hold.
    std::transform(digest.begin(), digest.end(), digest.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return digest;
}

// Differs from the WeChat signature in three ways: empty values are skipped, the key follows
// directly without "&key=", and the digest keeps its case. For a=1 and b=2 with key K it is the
// MD5 of "a=1&b=2K".
std::string recharge::gatewaySign(const std::map<std::string, std::string>& fields, const std::string& key) {
    return model::md5(rechargeSortedPairs(fields, true) + key);
}

// Completes an order made by rechargeWeChatOrder(): checks the signature, then the stored row, and
// finally marks it paid and credits its user. Both refusals use the same code with different
// texts.
void recharge::payWeChatOrder(ApiCall& call, const std::map<std::string, std::string>& fields) {
    const Options& options = call.options();
    std::map<std::string, std::string> signedFields;
    // Picks out just the six signed fields, so extra ones in the request do not disturb the
    // digest. A missing field counts as empty but is still signed, and so fails the check.
    for (const char* name : {"appid", "partnerid", "prepayid", "noncestr", "timestamp", "package"})
        signedFields[name] = rechargeField(fields, name);
    if (signedFields["partnerid"] != options.weChatMerchantId ||
        !model::sameSecret(rechargeField(fields, "sign"), weChatPaySign(signedFields, options.weChatPayKey)))
        fail(kRechargeWeChatBadOrder, "invalid sign");
    auto& db = call.db();
    auto rs = model::query(db,
                           "SELECT userId, fen, nonce, signedTime, status FROM recharge_orders "
                           "WHERE orderId = ? AND payType = ?",
                           signedFields["prepayid"], kWeChatPay);
    // The nonce and time must be those stored when this prepay id was issued. The time is stored
    // as a number and compared as decimal text, the form in which it was signed.
    if (!rs.next() || rs.stringForColumn(2) != signedFields["noncestr"] ||
        std::to_string(rs.int64ForColumn(3)) != signedFields["timestamp"])
        fail(kRechargeWeChatBadOrder, "order not exist");
    // The values are copied out before the result is closed, since they are needed for the booking
    // further down.
    const int64_t userId = rs.int64ForColumn(0);
    const int64_t fen = rs.int64ForColumn(1);
    const bool open = rs.int64ForColumn(4) == kRechargeOpen;
    rs.close();
    // Paying a paid order again is not an error: the call ends quietly without a second credit,
    // unlike rechargeGatewaySubmit(), which answers with a conflict.
    if (!open) return;
    model::exec(db, "UPDATE recharge_orders SET status = ?, paidTime = ? WHERE orderId = ?", kRechargePaid,
                call.nowSeconds(), signedFields["prepayid"]);
    ledger::book(call, {userId, fen, ledger::Kind::Recharged, 0, signedFields["prepayid"], "Recharge by WeChat Pay"},
                 "this recharge");
}

// The gateway paths also appear as text elsewhere: "recharge/gatewayPage" in the answer to a
// submitted order and "recharge/gatewayPay" in the pay page's form. Renaming a key here means
// changing it there too.
void addRechargeEndpoints(EndpointTable& table) {
    table["user/recharge/getSign"] = {Access::Token, rechargeGetSign, false, true};
    table["mobile/chongzhi/xlsubmit"] = {Access::Vendor, rechargeGatewaySubmit};
    table["recharge/gatewayPage"] = {Access::Page, rechargeGatewayPage};
    table["recharge/gatewayPay"] = {Access::Page, rechargeGatewayPay};
}

} // namespace devserver
