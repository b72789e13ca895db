// The vendors' servers of the external logins, as the local stack plays
// them. WeChat's: a code for each consent the WeChat app gives
// ("vendor/wechat/connect/authorize"), exchanged once, by the app's server
// with the app secret, for an access token and the account's open id
// ("vendor/wechat/sns/oauth2/access_token"). QQ's: an access token and the
// open id for each consent ("vendor/qq/oauth2.0/authorize"), checked by
// asking for the account's profile ("vendor/qq/user/get_user_info"). The
// vendor components of Platform/services call these endpoints; the API's
// external logins (Accounts.cpp) check codes and tokens here, in the
// process. Each vendor account gets one open id per app, made on its first
// consent. WeChat Pay's: the payment the WeChat app's consent reports for
// an order of the app's server ("vendor/wechat/pay/confirm", Recharges.h).
// Codes and tokens are kept as digests only. Answers take the
// vendors' forms: the object itself, or {"errcode", "errmsg"} (WeChat) and
// {"ret", "msg"} (QQ). Nothing checks who asks for a consent's code: the
// stack stands in for the vendor apps and their servers alike.

#include "Vendors.h"

#include "Model.h"
#include "Recharges.h"
#include "Service.h"

#include <nlohmann/json.hpp>

#include <map>
#include <utility>

namespace devserver {

namespace {

// WeChat's error numbers, then QQ's.
constexpr int64_t kWeChatBadGrantType = 40002;
constexpr int64_t kWeChatBadAppId = 40013;
constexpr int64_t kWeChatBadCode = 40029;
constexpr int64_t kWeChatBadSecret = 40125;
constexpr int64_t kWeChatCodeUsed = 40163;
constexpr int64_t kQQBadClient = 100008;
constexpr int64_t kQQTokenExpired = 100014;
constexpr int64_t kQQBadToken = 100016;

// Seconds.
constexpr double kWeChatCodeLifetime = 600;
constexpr double kWeChatTokenLifetime = 7200;
constexpr double kQQTokenLifetime = 90.0 * 24 * 3600;

// The vendors of vendor_accounts, and the kinds of vendor_grants.
constexpr const char* kWeChatVendor = "wechat";
constexpr const char* kQQVendor = "qq";
constexpr const char* kWeChatCode = "wechat-code";
constexpr const char* kWeChatToken = "wechat-token";
constexpr const char* kQQToken = "qq-token";

std::string vendorOpenId(ApiCall& call, const char* vendor, const std::string& appId, const std::string& account) {
    auto& db = call.db();
    auto rs = model::query(db, "SELECT openId FROM vendor_accounts WHERE vendor = ? AND appId = ? AND account = ?",
                           vendor, appId, account);
    if (rs.next()) return rs.stringForColumn(0);
    rs.close();
    const std::string openId = model::randomHex(16);
    model::exec(db, "INSERT INTO vendor_accounts (vendor, appId, account, openId) VALUES (?, ?, ?, ?)", vendor,
                appId, account, openId);
    return openId;
}

// A new code or token naming the open id.
std::string issueVendorGrant(ApiCall& call, const char* kind, const std::string& appId, const std::string& openId,
                             const std::string& scope, double lifetime) {
    const std::string value = model::randomHex(16);
    model::exec(call.db(), "DELETE FROM vendor_grants WHERE expireTime <= ?", call.now);
    model::exec(call.db(),
                "INSERT INTO vendor_grants (digest, kind, appId, openId, scope, expireTime) VALUES (?, ?, ?, ?, ?, ?)",
                model::md5(value), kind, appId, openId, scope, call.now + lifetime);
    return value;
}

struct VendorGrant {
    std::string openId;
    std::string scope;
    double expireTime = 0;
    bool used = false;
};

// The grant that `value` is, when it is one of this kind for the app.
std::optional<VendorGrant> vendorGrant(ApiCall& call, const char* kind, const std::string& appId,
                                       const std::string& value) {
    auto rs = model::query(call.db(),
                           "SELECT openId, scope, expireTime, usedTime FROM vendor_grants "
                           "WHERE digest = ? AND kind = ? AND appId = ?",
                           model::md5(value), kind, appId);
    if (!rs.next()) return std::nullopt;
    return VendorGrant{rs.stringForColumn(0), rs.stringForColumn(1), rs.doubleForColumn(2), !rs.columnIsNull(3)};
}

void useVendorGrant(ApiCall& call, const std::string& value) {
    model::exec(call.db(), "UPDATE vendor_grants SET usedTime = ? WHERE digest = ?", call.now, model::md5(value));
}

void requireWeChatApp(ApiCall& call, const std::string& appId) {
    const std::string& registered = call.options().weChatAppId;
    if (registered.empty() || appId != registered) fail(kWeChatBadAppId, "invalid appid");
}

void requireQQApp(ApiCall& call, const std::string& appId) {
    const std::string& registered = call.options().qqAppId;
    if (registered.empty() || appId != registered) fail(kQQBadClient, "client_id is not registered");
}

// The grant a code was, now used up.
VendorGrant exchangeWeChatCode(ApiCall& call, const std::string& appId, const std::string& secret,
                               const std::string& code) {
    requireWeChatApp(call, appId);
    if (!model::sameSecret(secret, call.options().weChatAppSecret)) fail(kWeChatBadSecret, "invalid appsecret");
    const auto grant = vendorGrant(call, kWeChatCode, appId, code);
    if (!grant || call.now >= grant->expireTime) fail(kWeChatBadCode, "invalid code");
    if (grant->used) fail(kWeChatCodeUsed, "code been used");
    useVendorGrant(call, code);
    return *grant;
}

VendorGrant checkedQQToken(ApiCall& call, const std::string& appId, const std::string& token,
                           const std::string& openId) {
    requireQQApp(call, appId);
    const auto grant = vendorGrant(call, kQQToken, appId, token);
    if (!grant || grant->openId != openId) fail(kQQBadToken, "access token check failed");
    if (call.now >= grant->expireTime) fail(kQQTokenExpired, "access token expired");
    return *grant;
}

nlohmann::json weChatAuthorize(ApiCall& call) {
    const std::string appId = call.text("appid", 64);
    requireWeChatApp(call, appId);
    const std::string scope = call.text("scope", 128);
    const std::string openId = vendorOpenId(call, kWeChatVendor, appId, call.text("account", 128));
    return {{"code", issueVendorGrant(call, kWeChatCode, appId, openId, scope, kWeChatCodeLifetime)},
            {"state", call.optionalText("state", 128).value_or("")}};
}

nlohmann::json weChatAccessToken(ApiCall& call) {
    if (call.text("grant_type", 64) != "authorization_code") fail(kWeChatBadGrantType, "invalid grant_type");
    const std::string appId = call.text("appid", 64);
    const VendorGrant grant = exchangeWeChatCode(call, appId, call.text("secret"), call.text("code", 64));
    return {{"access_token",
             issueVendorGrant(call, kWeChatToken, appId, grant.openId, grant.scope, kWeChatTokenLifetime)},
            {"expires_in", static_cast<int64_t>(kWeChatTokenLifetime)},
            {"openid", grant.openId},
            {"scope", grant.scope}};
}

// A payment the WeChat app's consent reports: the order its pay request
// carried, paid once (Recharges.h).
nlohmann::json weChatPayConfirm(ApiCall& call) {
    requireWeChatApp(call, call.text("appid", 64));
    std::map<std::string, std::string> order;
    for (const char* name : {"appid", "partnerid", "prepayid", "noncestr", "timestamp", "package", "sign"})
        order[name] = call.optionalText(name, 128).value_or("");
    recharge::payWeChatOrder(call, order);
    return {{"errcode", 0}, {"errmsg", "ok"}};
}

nlohmann::json qqAuthorize(ApiCall& call) {
    const std::string appId = call.text("client_id", 64);
    requireQQApp(call, appId);
    const std::string scope = call.optionalText("scope", 1024).value_or("");
    const std::string openId = vendorOpenId(call, kQQVendor, appId, call.text("account", 128));
    return {{"ret", 0},
            {"access_token", issueVendorGrant(call, kQQToken, appId, openId, scope, kQQTokenLifetime)},
            {"openid", openId},
            {"expires_in", static_cast<int64_t>(kQQTokenLifetime)}};
}

nlohmann::json qqUserInfo(ApiCall& call) {
    const std::string openId = call.text("openid", 64);
    checkedQQToken(call, call.text("oauth_consumer_key", 64), call.text("access_token", 64), openId);
    auto rs = model::query(call.db(), "SELECT account FROM vendor_accounts WHERE openId = ?", openId);
    return {{"ret", 0}, {"msg", ""}, {"nickname", rs.next() ? rs.stringForColumn(0) : std::string()}};
}

} // namespace

std::string vendor::verifiedOpenId(ApiCall& call, int64_t type, const std::string& proof,
                                   const std::optional<std::string>& token) {
    const Options& options = call.options();
    const bool weChat = type == kWeChat;
    if ((weChat ? options.weChatAppId : options.qqAppId).empty())
        fail(code::kNotServed, std::string(weChat ? "WeChat" : "QQ") + " login is not set up on this server");
    if (!weChat && !token) failBadField("otherToken", "must be the QQ access token");
    try {
        if (weChat) return exchangeWeChatCode(call, options.weChatAppId, options.weChatAppSecret, proof).openId;
        if (checkedQQToken(call, options.qqAppId, *token, proof).used) fail(kQQBadToken, "access token used already");
        useVendorGrant(call, *token);
        return proof;
    } catch (const ApiFailure& refused) {
        fail(code::kExternalRefused,
             std::string(weChat ? "The WeChat" : "The QQ") + " authorisation is not valid: " + refused.message);
    }
}

nlohmann::json vendor::failureAnswer(std::string_view path, const ApiFailure& failure) {
    if (path.substr(0, 10) == "vendor/qq/") return {{"ret", failure.code}, {"msg", failure.message}};
    if (path == "mobile/chongzhi/xlsubmit") return {{"resultCode", failure.code}, {"resultMsg", failure.message}};
    return {{"errcode", failure.code}, {"errmsg", failure.message}};
}

void addVendorEndpoints(EndpointTable& table) {
    table["vendor/wechat/connect/authorize"] = {Access::Vendor, weChatAuthorize};
    table["vendor/wechat/sns/oauth2/access_token"] = {Access::Vendor, weChatAccessToken};
    table["vendor/wechat/pay/confirm"] = {Access::Vendor, weChatPayConfirm};
    table["vendor/qq/oauth2.0/authorize"] = {Access::Vendor, qqAuthorize};
    table["vendor/qq/user/get_user_info"] = {Access::Vendor, qqUserInfo};
}

} // namespace devserver
