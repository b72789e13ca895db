// Configuration, clock, registration and sign-in, with WeChat and QQ
// accounts too (bound to an account, their codes and tokens checked with
// the stack's vendor part, Vendors.h).

#include "ApiCall.h"
#include "Model.h"
#include "Service.h"
#include "Vendors.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>

namespace devserver {

namespace {

constexpr int64_t kFirstUserId = 10000001;

bool allOf(const std::string& text, int (*test)(int)) {
    return std::all_of(text.begin(), text.end(),
                       [test](char c) { return test(static_cast<unsigned char>(c)) != 0; });
}

int isNameCharacter(int c) { return std::isalnum(c) || c == '_' || c == '.' || c == '@' || c == '-'; }

// A password digest as the client sends it: 32 hex digits, lower-cased.
std::string passwordDigest(const ApiCall& call, std::string_view name) {
    std::string digest = call.text(name, 64);
    std::transform(digest.begin(), digest.end(), digest.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (digest.size() != 32 || !allOf(digest, std::isxdigit))
        failBadField(name, "must be the MD5 digest of the password (32 hex digits)");
    return digest;
}

std::string passwordCheck(const std::string& salt, const std::string& digest) {
    return model::md5(salt + ":" + digest);
}

// The phone number or account name of a registration, checked, and the
// digests a login may name it by.
struct Identity {
    int registerType = 0;
    std::string telephone; // what the server keeps: area code + number, or the name
    std::string phone;     // the number as typed (phone accounts)
    std::string areaCode;
    std::vector<std::string> loginKeys;
};

Identity identityOf(const ApiCall& call) {
    Identity id;
    id.registerType = static_cast<int>(call.optionalInteger("registerType", 0, 1).value_or(0));
    const std::string telephone = call.text("telephone", 64);
    if (id.registerType == 0) {
        if (telephone.size() < 5 || telephone.size() > 20 || !allOf(telephone, std::isdigit))
            failBadField("telephone", "must be a phone number (5 to 20 digits)");
        id.areaCode = call.optionalText("areaCode", 8).value_or("86");
        if (!allOf(id.areaCode, std::isdigit)) failBadField("areaCode", "must be digits");
        id.phone = telephone;
        id.telephone = id.areaCode + telephone;
        // The client logs in with the digest of the number as typed.
        id.loginKeys = {model::md5(telephone), model::md5(id.telephone)};
    } else {
        if (telephone.size() < 3 || telephone.size() > 32 || !allOf(telephone, isNameCharacter))
            failBadField("telephone",
                         "must be an account name of 3 to 32 letters, digits or \"_.@-\"");
        id.telephone = telephone;
        id.loginKeys = {model::md5(telephone)};
    }
    return id;
}

bool loginKeyTaken(platform::Database& db, const std::vector<std::string>& keys) {
    for (const auto& key : keys) {
        auto rs = model::query(db, "SELECT 1 FROM login_keys WHERE keyDigest = ?", key);
        if (rs.next()) return true;
    }
    return false;
}

[[noreturn]] void failTaken(const Identity& id) {
    fail(code::kAccountExists, id.registerType == 0 ? "This phone number is already registered"
                                                    : "This account name is already taken");
}

nlohmann::json verifyTelephone(ApiCall& call) {
    const Identity id = identityOf(call);
    if (loginKeyTaken(call.db(), id.loginKeys)) failTaken(id);
    return nullptr;
}

nlohmann::json registerUser(ApiCall& call) {
    const Identity id = identityOf(call);
    const std::string digest = passwordDigest(call, "password");
    const std::string nickname = call.optionalText("nickname", 64).value_or(id.phone.empty() ? id.telephone : id.phone);
    const std::string description = call.optionalText("description", 1024).value_or("");
    const int64_t sex = call.optionalInteger("sex", 0, 2).value_or(0);
    const int64_t birthday = call.optionalInteger("birthday", -5000000000LL, 5000000000LL).value_or(0);
    const int64_t cityId = call.optionalInteger("cityId", 0).value_or(0);
    const int64_t areaId = call.optionalInteger("areaId", 0).value_or(0);
    const int64_t userType = call.optionalInteger("userType", 0, 100).value_or(1);
    const std::string model = call.optionalText("model", 128).value_or("");
    const std::string osVersion = call.optionalText("osVersion", 128).value_or("");
    const std::string serial = call.optionalText("serialNumber", 128).value_or("");
    if (call.optionalText("loginInfo", 512)) fail(code::kNotServed, "External-account registration is not served by the development server");

    auto& db = call.db();
    if (loginKeyTaken(db, id.loginKeys)) failTaken(id);
    if (id.registerType == 1) {
        auto rs = model::query(db, "SELECT 1 FROM users WHERE account = ?", id.telephone);
        if (rs.next()) failTaken(id);
    }

    auto rs = model::query(db, "SELECT MAX(userId) FROM users");
    const int64_t userId = rs.next() && !rs.columnIsNull(0) ? std::max(rs.int64ForColumn(0) + 1, kFirstUserId)
                                                             : kFirstUserId;
    rs.close();
    const std::string salt = model::randomHex(16);
    const int64_t now = static_cast<int64_t>(std::floor(call.now));
    model::exec(db,
                "INSERT INTO users (userId, registerType, telephone, phone, areaCode, account, "
                "setAccountCount, passwordCheck, salt, nickname, description, sex, birthday, cityId, "
                "areaId, userType, createTime, modifyTime, model, osVersion, serial) "
                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                std::vector<platform::SqlValue>{
                    userId, id.registerType, id.telephone, id.phone, id.areaCode,
                    id.registerType == 1 ? platform::SqlValue(id.telephone) : platform::SqlValue(),
                    id.registerType == 1 ? 1 : 0, passwordCheck(salt, digest), salt, nickname,
                    description, sex, birthday, cityId, areaId, userType, now, now, model, osVersion,
                    serial});
    for (const auto& key : id.loginKeys)
        model::exec(db, "INSERT INTO login_keys (keyDigest, userId) VALUES (?, ?)", key, userId);
    // Last, so that a refusal of the XMPP server leaves no account behind.
    call.service.createXmppAccount(userId, model::xmppPassword(digest, salt));
    const std::string token = model::issueToken(call, userId);
    return model::loginData(call, userId, token);
}

void recordDevice(ApiCall& call, int64_t userId) {
    model::exec(call.db(),
                "UPDATE users SET loginTime = ?, model = COALESCE(?, model), "
                "osVersion = COALESCE(?, osVersion), serial = COALESCE(?, serial) WHERE userId = ?",
                static_cast<int64_t>(std::floor(call.now)), call.optionalText("model", 128),
                call.optionalText("osVersion", 128), call.optionalText("serial", 128), userId);
}

nlohmann::json login(ApiCall& call) {
    const auto password = call.field("password");
    if ((!password || password->empty()) && call.optionalText("verificationCode", 16))
        fail(code::kNotServed, "SMS-code login is not served by the development server");
    std::string key = call.text("telephone", 64);
    std::transform(key.begin(), key.end(), key.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (key.size() != 32 || !allOf(key, std::isxdigit))
        failBadField("telephone", "must be the MD5 digest of the phone number or account name");
    const std::string digest = passwordDigest(call, "password");

    auto& db = call.db();
    auto rs = model::query(db,
                           "SELECT u.userId, u.salt, u.passwordCheck FROM login_keys k "
                           "JOIN users u ON u.userId = k.userId WHERE k.keyDigest = ?",
                           key);
    if (!rs.next()) fail(code::kWrongLogin, "Wrong account or password");
    const int64_t userId = rs.int64ForColumn(0);
    const bool match = passwordCheck(rs.stringForColumn(1), digest) == rs.stringForColumn(2);
    rs.close();
    if (!match) fail(code::kWrongLogin, "Wrong account or password");
    recordDevice(call, userId);
    const std::string token = model::issueToken(call, userId);
    return model::loginData(call, userId, token);
}

nlohmann::json autoLogin(ApiCall& call) {
    if (auto claimed = call.optionalInteger("userId", 1); claimed && *claimed != call.userId)
        fail(code::kTokenInvalid, "The login token belongs to another user");
    // Each automatic login keeps the token for another full lifetime.
    model::exec(call.db(), "UPDATE tokens SET expireTime = ? WHERE tokenDigest = ?",
                call.now + call.options().tokenLifetime, model::md5(call.token));
    recordDevice(call, call.userId);
    return model::loginData(call, call.userId, call.token);
}

void recordOffline(ApiCall& call) {
    model::exec(call.db(), "UPDATE users SET offlineTime = ? WHERE userId = ?",
                static_cast<int64_t>(std::floor(call.now)), call.userId);
}

nlohmann::json logout(ApiCall& call) {
    recordOffline(call);
    model::exec(call.db(), "DELETE FROM tokens WHERE tokenDigest = ?", model::md5(call.token));
    return nullptr;
}

nlohmann::json outTime(ApiCall& call) {
    recordOffline(call);
    return nullptr;
}

// The external kind a field names (1 QQ, 2 WeChat).
int64_t externalType(const ApiCall& call, std::string_view name) {
    return call.integer(name, vendor::kQQ, vendor::kWeChat);
}

// The open id a request proves: "code" is WeChat's code, or QQ's open id
// with its access token in "otherToken".
std::string provenOpenId(ApiCall& call, int64_t type) {
    return vendor::verifiedOpenId(call, type, call.text("code", 128),
                                  type == vendor::kQQ ? call.optionalText("otherToken", 128) : std::nullopt);
}

// A refusal gives the code or token back (the request changes nothing), so
// a login refused as not bound may be tried again once the account is bound.
nlohmann::json otherLogin(ApiCall& call) {
    const int64_t type = externalType(call, "otherType");
    const std::string openId = provenOpenId(call, type);
    auto rs = model::query(call.db(), "SELECT userId FROM external_accounts WHERE type = ? AND openId = ?", type,
                           openId);
    if (!rs.next()) fail(code::kExternalNotBound, "This account is bound to no account of this server");
    const int64_t userId = rs.int64ForColumn(0);
    rs.close();
    recordDevice(call, userId);
    const std::string token = model::issueToken(call, userId);
    return model::loginData(call, userId, token);
}

// Binds the proven account to the signed-in user, in place of the user's
// earlier account of that kind.
nlohmann::json bindExternalAccount(ApiCall& call) {
    const int64_t type = externalType(call, "otherType");
    const std::string openId = provenOpenId(call, type);
    auto rs = model::query(call.db(), "SELECT userId FROM external_accounts WHERE type = ? AND openId = ?", type,
                           openId);
    if (rs.next() && rs.int64ForColumn(0) != call.userId)
        fail(code::kConflict, "This account is bound to another account");
    rs.close();
    model::exec(call.db(),
                "INSERT OR REPLACE INTO external_accounts (type, openId, userId, createTime) VALUES (?, ?, ?, ?)",
                type, openId, call.userId, call.nowSeconds());
    return {{"type", type}};
}

nlohmann::json bindInfo(ApiCall& call) {
    nlohmann::json list = nlohmann::json::array();
    auto rs = model::query(call.db(), "SELECT type FROM external_accounts WHERE userId = ? ORDER BY type",
                           call.userId);
    while (rs.next()) list.push_back({{"type", rs.int64ForColumn(0)}});
    return list;
}

nlohmann::json unbind(ApiCall& call) {
    model::exec(call.db(), "DELETE FROM external_accounts WHERE userId = ? AND type = ?", call.userId,
                externalType(call, "type"));
    return nullptr;
}

} // namespace

void addAccountEndpoints(EndpointTable& table) {
    table["config"] = {Access::Open, [](ApiCall& call) { return call.service.configData(); }};
    table["getCurrentTime"] = {Access::Open, [](ApiCall& call) -> nlohmann::json {
                                   return static_cast<int64_t>(std::floor(call.now * 1000.0));
                               }};
    table["verify/telephone"] = {Access::Open, verifyTelephone};
    table["user/register"] = {Access::Open, registerUser};
    table["user/login"] = {Access::Open, login};
    table["user/login/auto"] = {Access::Token, autoLogin};
    table["user/otherLogin"] = {Access::Open, otherLogin};
    table["user/otherBindUserInfo"] = {Access::Token, bindExternalAccount};
    table["user/getBindInfo"] = {Access::Token, bindInfo};
    table["user/unbind"] = {Access::Token, unbind};
    table["user/logout"] = {Access::Token, logout};
    table["user/outtime"] = {Access::Token, outTime};
}

} // namespace devserver
