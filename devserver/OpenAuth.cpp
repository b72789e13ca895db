// The open authorisation: partner apps (Options::openApps) let their users
// sign in with their account here.
//
// The consent page of the app calls these endpoints straight over HTTP as
// GETs with query fields (the API client posts the first two), so none
// takes the API's signature:
//  - "open/authInterface" (the login token in "access_token"): the user
//    agrees for a registered app. "appSecret" must be the app's, "userId"
//    the token's user, "time" within five minutes of the server clock and
//    "secret" the request's own signature over the app id, user id, token,
//    time and app secret (openAuthSignatureMatches). Answers whether the
//    app is certified.
//  - "open/codeAuthorCheck": "state" is the user's login token; issues a
//    one-time code for the app and user (five minutes) to be sent to
//    "callbackUrl", the app's registered web page or this server's own
//    "code/oauth" address.
//  - "open/code/oauth": the code, used once, for the user's public
//    profile as that app sees it, with an open id of the user's own for
//    each app (never the user id).
//
// The web page screen asks the API's way (signed, with the login token):
//  - "open/appInfo": the registered app of "appId", by the name it is
//    registered with ("appName"), before the user is asked to let a web
//    page's sign-in through; an unknown id is refused.

#include "ApiCall.h"
#include "Model.h"
#include "Service.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>

namespace devserver {

namespace {

constexpr double kOpenAuthClockSkew = 5 * 60;
constexpr double kOpenAuthCodeLifetime = 5 * 60;

const OpenApp* openAuthApp(const ApiCall& call, const std::string& appId) {
    const auto& apps = call.options().openApps;
    const auto it = std::find_if(apps.begin(), apps.end(), [&](const OpenApp& a) { return a.appId == appId; });
    return it == apps.end() ? nullptr : &*it;
}

// The request's own signature: the MD5 of the app id, the user id, the
// token part and the MD5 of the app secret, concatenated. The API client
// puts its API key first and makes the token part the MD5 of the token and
// the time together; the consent page has no key, and its token part is
// taken either way: that MD5, or the MD5 of the token followed by the time.
bool openAuthSignatureMatches(const ApiCall& call, const std::string& appId, const std::string& userId,
                              const std::string& time, const std::string& appSecret, const std::string& secret) {
    const std::string& token = call.token;
    const std::string appPart = model::md5(appSecret);
    const std::string joined = model::md5(token + time);
    const std::string separate = model::md5(token) + time;
    const std::string candidates[] = {
        model::md5(call.options().apiKey + appId + userId + joined + appPart),
        model::md5(appId + userId + joined + appPart),
        model::md5(appId + userId + separate + appPart),
    };
    bool match = false;
    for (const auto& candidate : candidates) match = model::sameSecret(secret, candidate) || match;
    return match;
}

std::string openAuthLowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

nlohmann::json authInterface(ApiCall& call) {
    const std::string userId = call.text("userId", 20);
    if (call.id("userId") != call.userId) fail(code::kNotPermitted, "The user id is not the signed-in user's");
    const std::string appId = call.text("appId", 128);
    const std::string appSecret = call.text("appSecret", 256);
    const OpenApp* app = openAuthApp(call, appId);
    if (!app || !model::sameSecret(appSecret, app->appSecret))
        fail(code::kNotPermitted, "No partner app is registered with this app id and secret");
    const std::string time = call.text("time", 20);
    if (std::fabs(static_cast<double>(call.integer("time", 0)) - call.now) > kOpenAuthClockSkew)
        fail(code::kBadSignature, "The request time is more than five minutes off the server clock");
    const std::string secret = openAuthLowerCase(call.text("secret", 64));
    if (!openAuthSignatureMatches(call, appId, userId, time, appSecret, secret))
        fail(code::kBadSignature, "The request signature is wrong");
    call.optionalInteger("type", 0, 100);
    return {{"flag", app->certified ? 1 : 0}, {"userId", call.userId}};
}

nlohmann::json codeAuthorCheck(ApiCall& call) {
    const std::string appId = call.text("appId", 128);
    const std::string state = call.text("state", 128);
    const std::string callbackUrl = call.text("callbackUrl", 2048);
    const auto [userId, failure] = call.service.checkToken(state);
    if (failure != 0)
        fail(failure, failure == code::kTokenExpired ? "The login has expired, sign in again"
                                                     : "The state is no valid login token");
    const OpenApp* app = openAuthApp(call, appId);
    if (!app) fail(code::kNotPermitted, "No partner app is registered with this app id");
    if (callbackUrl != app->callbackUrl && callbackUrl != call.service.baseUrl() + "code/oauth")
        fail(code::kNotPermitted, "The callback address is not the app's");
    const std::string code = model::randomHex(16);
    auto& db = call.db();
    model::exec(db, "DELETE FROM open_codes WHERE expireTime <= ?", call.now);
    model::exec(db, "INSERT INTO open_codes (codeDigest, appId, userId, expireTime) VALUES (?, ?, ?, ?)",
                model::md5(code), appId, userId, call.now + kOpenAuthCodeLifetime);
    return {{"code", code}, {"callbackUrl", callbackUrl}};
}

nlohmann::json appInfo(ApiCall& call) {
    const OpenApp* app = openAuthApp(call, call.text("appId", 128));
    if (!app) fail(code::kNotPermitted, "No partner app is registered with this app id");
    return {{"appId", app->appId}, {"appName", app->name}};
}

nlohmann::json codeOauth(ApiCall& call) {
    const std::string codeDigest = model::md5(call.text("code", 64));
    auto& db = call.db();
    auto rs = model::query(db, "SELECT appId, userId, expireTime FROM open_codes WHERE codeDigest = ?", codeDigest);
    if (!rs.next()) fail(code::kNotPermitted, "This authorisation code is unknown or was used");
    const std::string appId = rs.stringForColumn(0);
    const int64_t userId = rs.int64ForColumn(1);
    const double expires = rs.doubleForColumn(2);
    rs.close();
    if (call.now >= expires) fail(code::kNotPermitted, "This authorisation code has expired");
    model::exec(db, "DELETE FROM open_codes WHERE codeDigest = ?", codeDigest);

    model::exec(db, "INSERT OR IGNORE INTO open_ids (appId, userId, openId) VALUES (?, ?, ?)", appId, userId,
                model::randomHex(16));
    auto id = model::query(db, "SELECT openId FROM open_ids WHERE appId = ? AND userId = ?", appId, userId);
    const std::string openId = id.next() ? id.stringForColumn(0) : std::string();
    id.close();
    auto user = model::query(db, "SELECT nickname, sex, birthday, cityId, provinceId FROM users WHERE userId = ?",
                             userId);
    if (!user.next()) fail(code::kNotFound, "No such user: " + std::to_string(userId));
    return {
        {"openId", openId},
        {"nickName", user.stringForColumn(0)},
        {"sex", user.int64ForColumn(1)},
        {"birthday", user.int64ForColumn(2)},
        {"cityId", user.int64ForColumn(3)},
        {"provinceId", user.int64ForColumn(4)},
        {"image", call.service.baseUrl() + "avatar/o/" + std::to_string(userId % 10000) + "/" +
                      std::to_string(userId) + ".jpg"},
    };
}

} // namespace

void addOpenAuthEndpoints(EndpointTable& table) {
    table["open/authInterface"] = {Access::Token, authInterface, false, true};
    table["open/codeAuthorCheck"] = {Access::Open, codeAuthorCheck, false, true};
    table["open/code/oauth"] = {Access::Open, codeOauth, false, true};
    table["open/appInfo"] = {Access::Token, appInfo};
}

} // namespace devserver
