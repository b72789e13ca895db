// Configuration, clock, registration and sign-in, with WeChat and QQ
// accounts too (bound to an account, their codes and tokens checked with
// the stack's vendor part, Vendors.h), and the SMS codes, invitation codes
// and security answers of Verification.h.
//
// An external login refused as not bound leaves the account it proved
// waiting for ten minutes (external_pending), named by what the client
// sent as "code" (QQ's open id, or WeChat's code): a registration
// ("user/registerSDK") or a password login ("user/bindingTelephone") that
// names it by "type" and "loginInfo" binds it to its account.

#include "ApiCall.h"
#include "Model.h"
#include "Service.h"
#include "Vendors.h"
#include "Verification.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>

namespace devserver {

namespace {

constexpr int64_t kFirstUserId = 10000001;
// Seconds a verified, not yet bound external login may be bound.
constexpr double kPendingExternalLifetime = 10 * 60;

bool allOf(const std::string& text, int (*test)(int)) {
    return std::all_of(text.begin(), text.end(),
                       [test](char c) { return test(static_cast<unsigned char>(c)) != 0; });
}

int isNameCharacter(int c) { return std::isalnum(c) || c == '_' || c == '.' || c == '@' || c == '-'; }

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

// A number or name check before registration. A check that names the
// registration's kind or an invitation code is the registration's own and
// holds a required invitation code to it; the others (before an SMS code
// is asked for) check the number alone. A given SMS code is checked, not
// used: the registration uses it.
nlohmann::json verifyTelephone(ApiCall& call) {
    const Identity id = identityOf(call);
    if (loginKeyTaken(call.db(), id.loginKeys)) failTaken(id);
    verification::checkedInviteCode(call, call.has("registerType") || call.has("inviteCode"));
    if (call.options().signUp.smsCodes && id.registerType == 0)
        if (auto smsCode = call.optionalText("smsCode", 16))
            verification::checkSmsCode(call, id.telephone, *smsCode, false, code::kNotPermitted);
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

struct ExternalAccount {
    int64_t type = 0;
    std::string openId;
    // Of the waiting login it came from; empty when the request proved it.
    std::string pendingDigest;
};

// The external account "type" and "loginInfo" name: one an external login
// refused as not bound proved in the last ten minutes.
ExternalAccount pendingExternalAccount(ApiCall& call, const std::string& loginInfo) {
    const int64_t type = externalType(call, "type");
    const std::string digest = model::md5(loginInfo);
    auto rs = model::query(call.db(),
                           "SELECT openId FROM external_pending WHERE type = ? AND proofDigest = ? AND createTime > ?",
                           type, digest, call.now - kPendingExternalLifetime);
    if (!rs.next())
        fail(code::kExternalRefused,
             "This server verified no recent login with that external account; log in with it again first");
    return {type, rs.stringForColumn(0), digest};
}

// Binds the external account to the user, in place of the user's earlier
// account of that kind.
void bindExternalAccount(ApiCall& call, const ExternalAccount& external, int64_t userId) {
    auto& db = call.db();
    auto rs = model::query(db, "SELECT userId FROM external_accounts WHERE type = ? AND openId = ?", external.type,
                           external.openId);
    if (rs.next() && rs.int64ForColumn(0) != userId)
        fail(code::kConflict, "This external account is bound to another account");
    rs.close();
    model::exec(db,
                "INSERT OR REPLACE INTO external_accounts (type, openId, userId, createTime) VALUES (?, ?, ?, ?)",
                external.type, external.openId, userId, call.nowSeconds());
    if (!external.pendingDigest.empty())
        model::exec(db, "DELETE FROM external_pending WHERE type = ? AND proofDigest = ?", external.type,
                    external.pendingDigest);
}

nlohmann::json registerUser(ApiCall& call) {
    const Identity id = identityOf(call);
    const std::string digest = model::digestField(call, "password");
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
    std::optional<ExternalAccount> external;
    if (auto loginInfo = call.optionalText("loginInfo", 128)) external = pendingExternalAccount(call, *loginInfo);
    else if (call.path == "user/registerSDK") failBadField("loginInfo", "is missing");
    const auto inviteCode = verification::checkedInviteCode(call, true);
    const bool smsRegister = call.optionalFlag("isSmsRegister").value_or(false);
    std::vector<verification::Answer> answers;
    if (id.registerType == 1 && call.optionalText("questions", 4096))
        answers = verification::answersIn(call, "questions");

    auto& db = call.db();
    if (loginKeyTaken(db, id.loginKeys)) failTaken(id);
    if (id.registerType == 1) {
        auto rs = model::query(db, "SELECT 1 FROM users WHERE account = ?", id.telephone);
        if (rs.next()) failTaken(id);
    }
    if (id.registerType == 0) {
        if (smsRegister)
            verification::checkSmsCode(call, id.telephone, call.optionalText("smsCode", 16).value_or(""), true,
                                       code::kNotPermitted);
        else if (call.options().signUp.smsCodes)
            fail(code::kNotPermitted, "This server registers a phone number only with the SMS code sent to it");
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
                    id.registerType == 1 ? 1 : 0, model::passwordCheck(salt, digest), salt, nickname,
                    description, sex, birthday, cityId, areaId, userType, now, now, model, osVersion,
                    serial});
    for (const auto& key : id.loginKeys)
        model::exec(db, "INSERT INTO login_keys (keyDigest, userId) VALUES (?, ?)", key, userId);
    // Asked at registration: an external login asks no more.
    if (call.options().signUp.registerInviteCode != 0)
        verification::recordInviteCode(call, userId, inviteCode.value_or(""));
    if (!answers.empty()) verification::storeAnswers(call, userId, answers);
    if (external) bindExternalAccount(call, *external, userId);
    const std::string resumeId = model::createResume(call, userId);
    // Last, so that a refusal of the XMPP server leaves no account behind.
    call.service.createXmppAccount(userId, model::xmppPassword(digest, salt));
    const std::string token = model::issueToken(call, userId);
    nlohmann::json data = model::loginData(call, userId, token);
    data["cv"] = {{"resumeId", resumeId}};
    return data;
}

void recordDevice(ApiCall& call, int64_t userId) {
    model::exec(call.db(),
                "UPDATE users SET loginTime = ?, model = COALESCE(?, model), "
                "osVersion = COALESCE(?, osVersion), serial = COALESCE(?, serial) WHERE userId = ?",
                static_cast<int64_t>(std::floor(call.now)), call.optionalText("model", 128),
                call.optionalText("osVersion", 128), call.optionalText("serial", 128), userId);
}

// The SMS-code login: the code last sent to the account's number.
int64_t smsLoginUser(ApiCall& call, const std::string& key) {
    const std::string smsCode = call.optionalText("verificationCode", 16).value_or("");
    auto rs = model::query(call.db(),
                           "SELECT u.userId, u.areaCode, u.phone FROM login_keys k "
                           "JOIN users u ON u.userId = k.userId WHERE k.keyDigest = ?",
                           key);
    if (!rs.next() || rs.stringForColumn(2).empty()) fail(code::kWrongLogin, "Wrong phone number or SMS code");
    const int64_t userId = rs.int64ForColumn(0);
    const std::string telephone = rs.stringForColumn(1) + rs.stringForColumn(2);
    rs.close();
    verification::checkSmsCode(call, telephone, smsCode, true, code::kWrongLogin);
    return userId;
}

nlohmann::json login(ApiCall& call) {
    std::string key = call.text("telephone", 64);
    std::transform(key.begin(), key.end(), key.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (key.size() != 32 || !allOf(key, std::isxdigit))
        failBadField("telephone", "must be the MD5 digest of the phone number or account name");
    const auto password = call.field("password");
    const bool smsLogin = call.optionalInteger("loginType", 0, 1).value_or(0) == 1 ||
                          ((!password || password->empty()) && call.has("verificationCode"));
    if (smsLogin) {
        const int64_t userId = smsLoginUser(call, key);
        recordDevice(call, userId);
        recordUserPosition(call, userId);
        return model::loginData(call, userId, model::issueToken(call, userId));
    }
    const std::string digest = model::digestField(call, "password");

    auto& db = call.db();
    auto rs = model::query(db,
                           "SELECT u.userId, u.salt, u.passwordCheck FROM login_keys k "
                           "JOIN users u ON u.userId = k.userId WHERE k.keyDigest = ?",
                           key);
    if (!rs.next()) fail(code::kWrongLogin, "Wrong account or password");
    const int64_t userId = rs.int64ForColumn(0);
    const bool match = model::passwordCheck(rs.stringForColumn(1), digest) == rs.stringForColumn(2);
    rs.close();
    if (!match) fail(code::kWrongLogin, "Wrong account or password");
    recordDevice(call, userId);
    recordUserPosition(call, userId);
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
    recordUserPosition(call, call.userId);
    return model::loginData(call, call.userId, call.token);
}

void recordOffline(ApiCall& call) {
    model::exec(call.db(), "UPDATE users SET offlineTime = ? WHERE userId = ?",
                static_cast<int64_t>(std::floor(call.now)), call.userId);
}

nlohmann::json logout(ApiCall& call) {
    recordOffline(call);
    recordUserPosition(call, call.userId);
    model::exec(call.db(), "DELETE FROM tokens WHERE tokenDigest = ?", model::md5(call.token));
    return nullptr;
}

nlohmann::json outTime(ApiCall& call) {
    recordOffline(call);
    return nullptr;
}

// A refusal gives the code or token back (the request changes nothing), so
// a login refused as not bound may be tried again once the account is bound;
// the account it proved waits to be bound (pendingExternalAccount).
nlohmann::json otherLogin(ApiCall& call) {
    const int64_t type = externalType(call, "otherType");
    const std::string openId = provenOpenId(call, type);
    auto& db = call.db();
    auto rs = model::query(db, "SELECT userId FROM external_accounts WHERE type = ? AND openId = ?", type, openId);
    if (!rs.next()) {
        const std::string proofDigest = model::md5(call.text("code", 128));
        call.keepEvenIfRefused([&call, type, proofDigest, openId] {
            model::exec(call.db(), "DELETE FROM external_pending WHERE createTime <= ?",
                        call.now - kPendingExternalLifetime);
            model::exec(call.db(),
                        "INSERT OR REPLACE INTO external_pending (type, proofDigest, openId, createTime) "
                        "VALUES (?, ?, ?, ?)",
                        type, proofDigest, openId, call.now);
        });
        fail(code::kExternalNotBound, "This account is bound to no account of this server");
    }
    const int64_t userId = rs.int64ForColumn(0);
    rs.close();
    recordDevice(call, userId);
    const std::string token = model::issueToken(call, userId);
    nlohmann::json data = model::loginData(call, userId, token);
    // Whether the client asks for an invitation code: required (2) or
    // offered (registerStatus 1) once, until the account has given one.
    const int inviteMode = call.options().signUp.registerInviteCode;
    const bool asked = verification::inviteRecorded(db, userId);
    data["inviteStatus"] = inviteMode == 1 && !asked ? 2 : 1;
    data["registerStatus"] = inviteMode != 0 && inviteMode != 1 && !asked ? 1 : 0;
    return data;
}

// Binds the proven account to the signed-in user, in place of the user's
// earlier account of that kind.
nlohmann::json bindProvenAccount(ApiCall& call) {
    const int64_t type = externalType(call, "otherType");
    bindExternalAccount(call, {type, provenOpenId(call, type), {}}, call.userId);
    return {{"type", type}};
}

// "user/otherSetInviteCode": the invitation code of an account an external
// login signed in; the reply completes that login.
nlohmann::json otherSetInviteCode(ApiCall& call) {
    const auto inviteCode = verification::checkedInviteCode(call, true);
    if (call.options().signUp.registerInviteCode != 0)
        verification::recordInviteCode(call, call.userId, inviteCode.value_or(""));
    return model::loginData(call, call.userId, call.token);
}

// "user/bindingTelephone": a password login ("telephone" the area code and
// number, or the account name) that binds the external account the request
// names to the account.
nlohmann::json bindingTelephone(ApiCall& call) {
    const int64_t type = externalType(call, "type");
    const ExternalAccount external = call.has("code") ? ExternalAccount{type, provenOpenId(call, type), {}}
                                                      : pendingExternalAccount(call, call.text("loginInfo", 128));
    const std::string telephone = call.text("telephone", 64);
    const std::string digest = model::digestField(call, "password");
    auto rs = model::query(call.db(),
                           "SELECT u.userId, u.salt, u.passwordCheck FROM login_keys k "
                           "JOIN users u ON u.userId = k.userId WHERE k.keyDigest = ?",
                           model::md5(telephone));
    if (!rs.next()) fail(code::kNoAccount, "No account has this phone number; register first");
    const int64_t userId = rs.int64ForColumn(0);
    const bool match = model::passwordCheck(rs.stringForColumn(1), digest) == rs.stringForColumn(2);
    rs.close();
    if (!match) fail(code::kWrongLogin, "Wrong account or password");
    bindExternalAccount(call, external, userId);
    recordDevice(call, userId);
    return model::loginData(call, userId, model::issueToken(call, userId));
}

// "user/otherBindPhonePassWord": a new phone number for the signed-in
// account. "loginType" "0" sets a number and password for an account bound
// to a WeChat or QQ account (which signs it in without its password); the
// password comes as text and is kept only as the check of the digest later
// logins send, and the XMPP password follows it. "1" moves any account to
// a new number (its password fields are empty and not read), proved by the
// SMS code sent to it; setting one asks for the code when the server's
// sign-up asks for codes.
nlohmann::json bindPhonePassword(ApiCall& call) {
    const std::string phone = call.text("telePhone", 32);
    const std::string areaCode = call.optionalText("areaCode", 8).value_or("86");
    if (phone.size() < 5 || phone.size() > 20 || !allOf(phone, std::isdigit))
        failBadField("telePhone", "must be a phone number (5 to 20 digits)");
    if (areaCode.empty() || !allOf(areaCode, std::isdigit)) failBadField("areaCode", "must be digits");
    const std::string loginType = call.optionalText("loginType", 8).value_or("0");
    if (loginType != "0" && loginType != "1")
        failBadField("loginType", "must be 0 (a number and password) or 1 (a new number)");
    const bool setting = loginType == "0";
    std::string password;
    if (setting) {
        password = call.text("passWord", 128);
        if (password.size() < 6) failBadField("passWord", "must have at least 6 characters");
        if (auto confirm = call.field("confirmPassWord"); confirm && !model::sameSecret(*confirm, password))
            failBadField("confirmPassWord", "differs from the password");
    }

    auto& db = call.db();
    const int64_t me = call.userId;
    if (setting) {
        auto external = model::query(db, "SELECT 1 FROM external_accounts WHERE userId = ?", me);
        if (!external.next())
            fail(code::kNotPermitted,
                 "Only an account signed in with WeChat or QQ sets its number and password this way");
    }
    const std::string telephone = areaCode + phone;
    const std::vector<std::string> keys = {model::md5(phone), model::md5(telephone)};
    for (const auto& key : keys) {
        auto rs = model::query(db, "SELECT userId FROM login_keys WHERE keyDigest = ?", key);
        if (rs.next() && rs.int64ForColumn(0) != me)
            fail(code::kAccountExists, "This phone number belongs to another account");
    }
    if (!setting || call.options().signUp.smsCodes)
        verification::checkSmsCode(call, telephone, call.optionalText("smsCode", 16).value_or(""), true,
                                   code::kNotPermitted);

    auto rs = model::query(db, "SELECT phone, areaCode, salt FROM users WHERE userId = ?", me);
    if (!rs.next()) fail(code::kNotFound, "No such user: " + std::to_string(me));
    const std::string oldPhone = rs.stringForColumn(0);
    const std::string oldAreaCode = rs.stringForColumn(1);
    const std::string salt = rs.stringForColumn(2);
    rs.close();
    if (!oldPhone.empty())
        model::exec(db, "DELETE FROM login_keys WHERE userId = ? AND keyDigest IN (?, ?)", me, model::md5(oldPhone),
                    model::md5(oldAreaCode + oldPhone));
    for (const auto& key : keys)
        model::exec(db, "INSERT OR IGNORE INTO login_keys (keyDigest, userId) VALUES (?, ?)", key, me);
    model::exec(db,
                "UPDATE users SET phone = ?, areaCode = ?, "
                "telephone = CASE WHEN registerType = 0 THEN ? ELSE telephone END, modifyTime = ? "
                "WHERE userId = ?",
                std::vector<platform::SqlValue>{phone, areaCode, telephone, call.nowSeconds(), me});
    if (setting) {
        // What later logins send: the MD5 of the password.
        const std::string digest = model::md5(password);
        model::exec(db, "UPDATE users SET passwordCheck = ? WHERE userId = ?", model::passwordCheck(salt, digest), me);
        // Last: the XMPP password follows the new password.
        call.service.changeXmppPassword(me, model::xmppPassword(digest, salt));
    }
    return nullptr;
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
    table["user/otherBindUserInfo"] = {Access::Token, bindProvenAccount};
    table["user/registerSDK"] = {Access::Open, registerUser};
    table["user/otherSetInviteCode"] = {Access::Token, otherSetInviteCode, true};
    table["user/bindingTelephone"] = {Access::Open, bindingTelephone};
    table["user/otherBindPhonePassWord"] = {Access::Token, bindPhonePassword};
    table["user/getBindInfo"] = {Access::Token, bindInfo};
    table["user/unbind"] = {Access::Token, unbind};
    table["user/logout"] = {Access::Token, logout};
    table["user/outtime"] = {Access::Token, outTime};
}

} // namespace devserver
