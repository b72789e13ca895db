#pragma once

#include "ApiCall.h"

#include "Database.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// What several endpoint families share: statement helpers that turn a
// database error into a failed request, and the JSON forms of users.
namespace devserver::model {

// Runs a statement; a database error fails the request.
template <typename... Args>
void exec(platform::Database& db, std::string_view sql, const Args&... values) {
    if (!db.executeUpdate(sql, values...)) fail(code::kInternal, "The database refused the change");
}

template <typename... Args>
platform::ResultSet query(platform::Database& db, std::string_view sql, const Args&... values) {
    auto rs = db.executeQuery(sql, values...);
    if (!rs) fail(code::kInternal, "The database could not be read");
    return rs;
}

// Lower-case hex MD5 of the bytes.
std::string md5(std::string_view text);
// `bytes` random bytes as lower-case hex.
std::string randomHex(std::size_t bytes);
// Whether two secrets are equal, compared in constant time.
bool sameSecret(const std::string& given, const std::string& expected);

// A password digest as the client sends it (the lower-case hex MD5 of the
// password, no salt): 32 hex digits, lower-cased. Fails the request when
// the field is missing or holds anything else.
std::string digestField(const ApiCall& call, std::string_view name);
// What the users table keeps of a login password digest, and of a pay
// password digest: salted checks, never the digest itself.
std::string passwordCheck(const std::string& salt, const std::string& digest);
std::string payPasswordCheck(const std::string& salt, const std::string& digest);

// The password the client logs in to XMPP with, made from the password
// digest it keeps and the salt of the login reply.
std::string xmppPassword(const std::string& passwordDigest, const std::string& salt);

bool userExists(platform::Database& db, int64_t userId);
// Fails the request with "not found" unless the user exists.
void requireUser(platform::Database& db, int64_t userId);
std::string nicknameOf(platform::Database& db, int64_t userId);
// The user's level ("vip"): the stack command set-level's, 0 until then.
int64_t userLevel(platform::Database& db, int64_t userId);

// The user id of "<digits>@<domain>[/resource]"; 0 for any other JID.
int64_t userOfJid(const std::string& jid, const std::string& domain);
// A text member of a JSON object; empty when it is missing or no text.
std::string textIn(const nlohmann::json& entry, const char* key);

// Whether `owner` has `target` on their black list.
bool blacklisted(platform::Database& db, int64_t owner, int64_t target);

// The privacy and chat settings of a new user ("user/settings"); every key
// "user/settings/update" may change.
const nlohmann::json& defaultSettings();
// The settings of a user with the defaults filled in.
nlohmann::json settingsOf(platform::Database& db, int64_t userId);

// A user object as "user/get" gives it, seen by `viewer`: the own object
// carries the private fields and settings, another user's the relation of
// the viewer to them under "friends".
nlohmann::json userObject(platform::Database& db, int64_t userId, int64_t viewer);

// The data of a login reply for the user and a fresh token.
nlohmann::json loginData(ApiCall& call, int64_t userId, const std::string& token);

// A new, empty resume of the user ("resume/update" fills it); its id.
std::string createResume(ApiCall& call, int64_t userId);

// Issues a login token for the user and returns it.
std::string issueToken(ApiCall& call, int64_t userId);

} // namespace devserver::model
