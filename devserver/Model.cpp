/*
 * Builds the JSON that describes a user out of the database rows, and derives the digests and
 * tokens that logins rest on. A login reply is made in layers: loginData asks userObject for the
 * user's view of themselves, which adds the level, the friend counts, the merged settings and the
 * answered questions, and then puts the salt and the token on top. The token is handed in by the
 * caller, because issueToken stores only its digest. Statements run through query and exec, so a
 * database error ends the request rather than leaving a half-filled answer.
 */
#include "Model.h"

#include "Hex.h"
#include "Md5.h"
#include "SecureRandom.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>

namespace devserver::model {

std::string md5(std::string_view text) { return platform::md5Hex(text); }

// Each byte becomes two digits, so 16 bytes give a string of 32 characters and 12 bytes one of 24.
std::string randomHex(std::size_t bytes) {
    const auto random = platform::randomBytes(bytes);
    return platform::hexEncode(std::string_view(reinterpret_cast<const char*>(random.data()), random.size()));
}

bool sameSecret(const std::string& given, const std::string& expected) {
    if (given.size() != expected.size()) return false;
    // Differences are collected with OR and looked at only after the last byte, so the time taken
    // does not tell where the first mismatch is. Leaving the loop early would undo that.
    unsigned char diff = 0;
    for (std::size_t i = 0; i < given.size(); ++i)
        diff |= static_cast<unsigned char>(given[i] ^ expected[i]);
    return diff == 0;
}

std::string digestField(const ApiCall& call, std::string_view name) {
    std::string digest = call.text(name, 64);
    // The digest is hashed again as text by the check functions, so "AB" and "ab" would give
    // different results; lower case makes both spellings one. The lambda takes an unsigned char
    // because tolower is undefined for negative values.
    std::transform(digest.begin(), digest.end(), digest.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (digest.size() != 32 ||
        !std::all_of(digest.begin(), digest.end(), [](unsigned char c) { return std::isxdigit(c) != 0; }))
        failBadField(name, "must be the MD5 digest of the password (32 hex digits)");
    return digest;
}

// The salt must be the one stored with the user: a new salt makes the stored check useless until
// it is computed again.
std::string passwordCheck(const std::string& salt, const std::string& digest) { return md5(salt + ":" + digest); }

// The ":pay:" in the middle keeps this apart from passwordCheck: the same salt and digest give a
// different value here, so one stored check cannot stand in for the other.
std::string payPasswordCheck(const std::string& salt, const std::string& digest) {
    return md5(salt + ":pay:" + digest);
}

// The order of the parts matters: digest before salt in the first round, salt before the first
// result in the second, then one more round over the hex text. The client has to arrive at the
// same string, so changing any step here alone breaks its XMPP login.
std::string xmppPassword(const std::string& passwordDigest, const std::string& salt) {
    const std::string first = md5(passwordDigest + salt);
    const std::string second = md5(salt + first);
    return md5(second);
}

bool userExists(platform::Database& db, int64_t userId) {
    auto rs = query(db, "SELECT 1 FROM users WHERE userId = ?", userId);
    return rs.next();
}

void requireUser(platform::Database& db, int64_t userId) {
    if (!userExists(db, userId)) fail(code::kNotFound, "No such user: " + std::to_string(userId));
}

// A missing user and an empty nickname both give an empty string; call userExists where the
// difference matters.
std::string nicknameOf(platform::Database& db, int64_t userId) {
    auto rs = query(db, "SELECT nickname FROM users WHERE userId = ?", userId);
    return rs.next() ? rs.stringForColumn(0) : std::string();
}

// The direction counts: swapping owner and target asks the opposite question, which is how
// relation fills "blacklist" and "isBeenBlack".
bool blacklisted(platform::Database& db, int64_t owner, int64_t target) {
    auto rs = query(db, "SELECT 1 FROM blacklist WHERE userId = ? AND toUserId = ?", owner, target);
    return rs.next();
}

// Built on the first call and shared from then on. The keys also act as a filter in settingsOf, so
// a new setting has to be added here before a stored value for it is shown. Note that
// "chatRecordTimeOut" is text while the switches are numbers.
const nlohmann::json& defaultSettings() {
    static const nlohmann::json settings = {
        {"friendsVerify", 1},     {"allowAtt", 1},          {"allowGreet", 1},
        {"chatRecordTimeOut", "-1"}, {"isEncrypt", 0},      {"isTyping", 1},
        {"isVibration", 1},       {"multipleDevices", 1},   {"isUseGoogleMap", 0},
        {"closeTelephoneFind", 0}, {"isKeepalive", 1},      {"phoneSearch", 1},
        {"nameSearch", 1},        {"showLastLoginTime", 1}, {"showTelephone", 0},
        {"friendFromList", "1,2,3,4,5,6"},
    };
    return settings;
}

nlohmann::json settingsOf(platform::Database& db, int64_t userId) {
    nlohmann::json settings = defaultSettings();
    auto rs = query(db, "SELECT settings FROM users WHERE userId = ?", userId);
    if (rs.next()) {
        // Parsing without exceptions turns malformed text into a discarded value, which is no
        // object, so the user simply gets the defaults. Stored keys that the defaults lack are
        // dropped.
        auto stored = nlohmann::json::parse(rs.stringForColumn(0), nullptr, false);
        if (stored.is_object())
            for (auto it = stored.begin(); it != stored.end(); ++it)
                if (settings.contains(it.key())) settings[it.key()] = it.value();
    }
    return settings;
}

namespace {

// The statement must have exactly one placeholder, for the user id, and give the number in its
// first column.
int64_t countOf(platform::Database& db, std::string_view sql, int64_t userId) {
    auto rs = query(db, sql, userId);
    return rs.next() ? rs.int64ForColumn(0) : 0;
}

// The viewer's relation to the user, as the "friends" entry of a user object.
nlohmann::json relation(platform::Database& db, int64_t viewer, int64_t userId) {
    const bool black = blacklisted(db, viewer, userId);
    const bool beenBlack = blacklisted(db, userId, viewer);
    auto rs = query(db,
                    "SELECT status, remarkName, describe, chatRecordTimeOut, offlineNoPushMsg, "
                    "fromAddType, createTime FROM friends WHERE userId = ? AND toUserId = ?",
                    viewer, userId);
    const bool row = rs.next();
    // A null result means that there is nothing to tell, and userObject then leaves "friends" out.
    // A black list entry in either direction is enough for an answer, with status 0 when no
    // friends row exists.
    if (!row && !black && !beenBlack) return nullptr;
    nlohmann::json r = {{"userId", viewer},
                        {"toUserId", userId},
                        {"status", row ? rs.int64ForColumn("status") : 0},
                        {"blacklist", black ? 1 : 0},
                        {"isBeenBlack", beenBlack ? 1 : 0}};
    // These columns can be read only when next() found a row; with a black list entry alone the
    // keys stay absent.
    if (row) {
        r["remarkName"] = rs.stringForColumn("remarkName");
        r["describe"] = rs.stringForColumn("describe");
        r["chatRecordTimeOut"] = rs.stringForColumn("chatRecordTimeOut");
        r["offlineNoPushMsg"] = rs.int64ForColumn("offlineNoPushMsg");
        r["fromAddType"] = rs.int64ForColumn("fromAddType");
        r["createTime"] = rs.int64ForColumn("createTime");
    }
    return r;
}

} // namespace

int64_t userLevel(platform::Database& db, int64_t userId) {
    auto rs = query(db, "SELECT vip FROM user_levels WHERE userId = ?", userId);
    return rs.next() ? rs.int64ForColumn(0) : 0;
}

// Fails the request when the user does not exist. A viewer of 0 or less that is not the user gets
// the public fields only, with neither settings nor a relation.
nlohmann::json userObject(platform::Database& db, int64_t userId, int64_t viewer) {
    auto rs = query(db, "SELECT * FROM users WHERE userId = ?", userId);
    if (!rs.next()) fail(code::kNotFound, "No such user: " + std::to_string(userId));
    nlohmann::json u = {
        {"userId", userId},
        {"nickname", rs.stringForColumn("nickname")},
        {"description", rs.stringForColumn("description")},
        {"sex", rs.int64ForColumn("sex")},
        {"birthday", rs.int64ForColumn("birthday")},
        {"createTime", rs.int64ForColumn("createTime")},
        {"modifyTime", rs.int64ForColumn("modifyTime")},
        {"userType", rs.int64ForColumn("userType")},
        {"countryId", rs.int64ForColumn("countryId")},
        {"provinceId", rs.int64ForColumn("provinceId")},
        {"cityId", rs.int64ForColumn("cityId")},
        {"areaId", rs.int64ForColumn("areaId")},
        {"areaCode", rs.stringForColumn("areaCode")},
        {"setAccountCount", rs.int64ForColumn("setAccountCount")},
        {"msgBackGroundUrl", rs.stringForColumn("msgBackGroundUrl")},
        {"active", rs.int64ForColumn("loginTime")},
        {"level", 0},
        {"vip", 0},
        {"status", 1},
        {"onlinestate", 0},
        {"isAuth", 0},
        {"myInviteCode", ""},
        {"role", nlohmann::json::array()},
    };
    // The key is left out, not sent empty, for a user who has no account name.
    if (!rs.columnIsNull("account")) u["account"] = rs.stringForColumn("account");
    const bool own = viewer == userId;
    if (own) {
        u["telephone"] = rs.stringForColumn("telephone");
        u["phone"] = rs.stringForColumn("phone");
        // Only whether a pay password is set goes out, as 0 or 1, never the stored check.
        u["payPassword"] = rs.columnIsNull("payPasswordCheck") ? 0 : 1;
        // Every account of the stack may add friends.
        u["isAddFirend"] = 1;
        u["login"] = {{"offlineTime", rs.int64ForColumn("offlineTime")},
                      {"loginTime", rs.int64ForColumn("loginTime")},
                      {"model", rs.stringForColumn("model")},
                      {"osVersion", rs.stringForColumn("osVersion")},
                      {"serial", rs.stringForColumn("serial")}};
    }
    // All columns of the users row have been read by now; the row is released before the further
    // statements run.
    rs.close();
    u["vip"] = userLevel(db, userId);
    // Counts every friends row the user owns whatever its status, while "friendsCount" below takes
    // only those with status 2. With rows of status 1, 2 and 2 the results are 3 and 2.
    u["attCount"] = countOf(db, "SELECT COUNT(*) FROM friends WHERE userId = ?", userId);
    u["fansCount"] = countOf(db, "SELECT COUNT(*) FROM friends WHERE toUserId = ?", userId);
    u["friendsCount"] =
        countOf(db, "SELECT COUNT(*) FROM friends WHERE userId = ? AND status = 2", userId);
    if (own) {
        u["settings"] = settingsOf(db, userId);
        // Which questions were answered; the answers stay on the server.
        nlohmann::json questions = nlohmann::json::array();
        auto answered = query(db, "SELECT questionId FROM security_answers WHERE userId = ? ORDER BY position",
                              userId);
        while (answered.next()) questions.push_back({{"q", answered.stringForColumn(0)}});
        u["questions"] = questions;
    } else if (viewer > 0) {
        if (auto r = relation(db, viewer, userId); !r.is_null()) u["friends"] = r;
    }
    return u;
}

std::string issueToken(ApiCall& call, int64_t userId) {
    const std::string token = randomHex(16);
    // Clears only this user's expired tokens. Those still valid stay, so a new login does not end
    // the others.
    exec(call.db(), "DELETE FROM tokens WHERE userId = ? AND expireTime <= ?", userId, call.now);
    // The table gets the MD5 of the token, so the clear text exists only in the return value, and
    // a lookup has to hash the token it is given first.
    exec(call.db(), "INSERT INTO tokens (tokenDigest, userId, createTime, expireTime) VALUES (?, ?, ?, ?)",
         md5(token), userId, call.now, call.now + call.options().tokenLifetime);
    return token;
}

nlohmann::json loginData(ApiCall& call, int64_t userId, const std::string& token) {
    // Passing the user as their own viewer is what brings in the private fields, the settings and
    // the questions.
    nlohmann::json data = userObject(call.db(), userId, userId);
    auto rs = query(call.db(), "SELECT salt FROM users WHERE userId = ?", userId);
    // The client needs the salt to compute the value of xmppPassword on its side.
    if (rs.next()) data["salt"] = rs.stringForColumn(0);
    rs.close();
    data["access_token"] = token;
    // Rounded down to whole seconds, so the client is never told a longer life than the token has:
    // 90.7 becomes 90.
    data["expires_in"] = static_cast<int64_t>(std::floor(call.options().tokenLifetime));
    data["friendCount"] = data["friendsCount"];
    data["companyId"] = 0;
    data["isupdate"] = 0;
    return data;
}

std::string createResume(ApiCall& call, int64_t userId) {
    const std::string resumeId = randomHex(12);
    exec(call.db(), "INSERT INTO resumes (resumeId, userId, updateTime) VALUES (?, ?, ?)", resumeId, userId,
         call.nowSeconds());
    return resumeId;
}

int64_t userOfJid(const std::string& jid, const std::string& domain) {
    const auto at = jid.find('@');
    // At most 18 digits may stand before the "@", and any number of 18 digits fits in an int64_t,
    // so the loop below cannot overflow. An "@" at the very start means there is no id.
    if (at == std::string::npos || at == 0 || at > 18) return 0;
    // For "10005@host/phone" the "@" is at 5 and the slash at 10, so 10 - 5 - 1 = 4 characters are
    // taken, "host". Without a slash find gives npos, and the huge count makes substr run to the
    // end.
    const std::string host = jid.substr(at + 1, jid.find('/', at) - at - 1);
    if (host != domain) return 0;
    int64_t id = 0;
    for (std::size_t i = 0; i < at; ++i) {
        // One character that is no digit rejects the whole JID; a numeric beginning such as "12ab"
        // is not accepted as 12.
        if (!std::isdigit(static_cast<unsigned char>(jid[i]))) return 0;
        id = id * 10 + (jid[i] - '0');
    }
    return id;
}

std::string textIn(const nlohmann::json& entry, const char* key) {
    const auto it = entry.find(key);
    return it != entry.end() && it->is_string() ? it->get<std::string>() : std::string();
}

} // namespace devserver::model
