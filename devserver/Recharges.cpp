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
#include <stdexcept>

namespace devserver {

namespace {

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

constexpr int64_t kRechargeOpen = 0;
constexpr int64_t kRechargePaid = 1;
// WeChat's refusal of a payment it cannot take.
constexpr int64_t kRechargeWeChatBadOrder = 40097;
constexpr const char* kRechargeWeChatPackage = "Sign=WXPay";

// "name=value&name=value" of the fields in name order.
std::string rechargeSortedPairs(const std::map<std::string, std::string>& fields, bool skipEmpty) {
    std::string text;
    for (const auto& [name, value] : fields) {
        if (name == "sign" || (skipEmpty && value.empty())) continue;
        if (!text.empty()) text += '&';
        text += name + "=" + value;
    }
    return text;
}

void rechargePlace(ApiCall& call, const std::string& orderId, int64_t payType, int64_t fen,
                   const std::string& nonce = {}, int64_t signedTime = 0) {
    model::exec(call.db(),
                "INSERT INTO recharge_orders (orderId, userId, payType, fen, nonce, signedTime, createTime) "
                "VALUES (?, ?, ?, ?, ?, ?, ?)",
                orderId, call.userId, payType, fen, nonce, signedTime, call.nowSeconds());
}

nlohmann::json rechargeWeChatOrder(ApiCall& call, int64_t fen) {
    const Options& options = call.options();
    if (!options.wallet.weChatPay || options.weChatAppId.empty())
        fail(code::kNotServed, "Recharge by WeChat Pay is not offered on this server");
    const std::string prepayId = "wx" + model::randomHex(16);
    const std::string nonce = model::randomHex(16);
    const int64_t timeStamp = call.nowSeconds();
    rechargePlace(call, prepayId, recharge::kWeChatPay, fen, nonce, timeStamp);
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
    failBadField("payWay", "must be 1 (WeChat), 2 (Alipay) or 3 (bank transfer)");
}

nlohmann::json rechargeGatewayOrder(ApiCall& call, int64_t fen) {
    const Options& options = call.options();
    if (!options.wallet.hmPay) fail(code::kNotServed, "Recharge through the payment gateway is not offered here");
    const std::string channel = rechargeGatewayChannel(call.text("payWay", 8));
    const std::string orderId = model::randomHex(16);
    rechargePlace(call, orderId, recharge::kGateway, fen);
    const std::string base = call.service.baseUrl();
    std::map<std::string, std::string> order = {{"money", ledger::twoDecimals(fen)},
                                                {"notify_url", base + "recharge/gatewayNotify"},
                                                {"out_trade_no", orderId},
                                                {"pid", options.gatewayMerchantId},
                                                {"return_url", base + "recharge/gatewayReturn"},
                                                {"type", channel},
                                                {"userid", std::to_string(call.userId)},
                                                {"userip", call.optionalText("userIp", 64).value_or("")}};
    order["sign"] = recharge::gatewaySign(order, options.gatewayKey);
    return order;
}

nlohmann::json rechargeGetSign(ApiCall& call) {
    wallet::userBoundSecret(call);
    const auto fen = ledger::fenOfYuan(call.text("price", 32));
    if (!fen || *fen <= 0) failBadField("price", "must be an amount in yuan above 0 with at most two decimals");
    switch (call.integer("payType")) {
    case recharge::kWeChatPay: return rechargeWeChatOrder(call, *fen);
    case recharge::kAliPay: return rechargeAliPayOrder(call, *fen);
    case recharge::kGateway: return rechargeGatewayOrder(call, *fen);
    default: failBadField("payType", "must be 1 (Alipay), 2 (WeChat Pay) or 8 (the payment gateway)");
    }
}

std::string rechargeField(const std::map<std::string, std::string>& fields, const char* name) {
    const auto it = fields.find(name);
    return it == fields.end() ? std::string() : it->second;
}

} // namespace

void recharge::open(platform::Database& db) {
    if (!db.executeStatements(kRechargeSchema))
        throw std::runtime_error("cannot create the recharge orders' table: " + db.lastErrorMessage());
}

std::string recharge::weChatPaySign(const std::map<std::string, std::string>& fields, const std::string& key) {
    std::string digest = model::md5(rechargeSortedPairs(fields, false) + "&key=" + key);
    std::transform(digest.begin(), digest.end(), digest.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return digest;
}

std::string recharge::gatewaySign(const std::map<std::string, std::string>& fields, const std::string& key) {
    return model::md5(rechargeSortedPairs(fields, true) + key);
}

void recharge::payWeChatOrder(ApiCall& call, const std::map<std::string, std::string>& fields) {
    const Options& options = call.options();
    std::map<std::string, std::string> signedFields;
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
    if (!rs.next() || rs.stringForColumn(2) != signedFields["noncestr"] ||
        std::to_string(rs.int64ForColumn(3)) != signedFields["timestamp"])
        fail(kRechargeWeChatBadOrder, "order not exist");
    const int64_t userId = rs.int64ForColumn(0);
    const int64_t fen = rs.int64ForColumn(1);
    const bool open = rs.int64ForColumn(4) == kRechargeOpen;
    rs.close();
    if (!open) return;
    model::exec(db, "UPDATE recharge_orders SET status = ?, paidTime = ? WHERE orderId = ?", kRechargePaid,
                call.nowSeconds(), signedFields["prepayid"]);
    ledger::book(call, {userId, fen, ledger::Kind::Recharged, 0, signedFields["prepayid"], "Recharge by WeChat Pay"},
                 "this recharge");
}

void addRechargeEndpoints(EndpointTable& table) {
    table["user/recharge/getSign"] = {Access::Token, rechargeGetSign, false, true};
}

} // namespace devserver
