// User profiles and their settings.

#include "ApiCall.h"
#include "Model.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>

namespace devserver {

namespace {

// Hands model::userObject the asked account and then the caller, so the answer can depend on who
// is looking; updateUser passes the caller for both.
nlohmann::json getUser(ApiCall& call) {
    return model::userObject(call.db(), call.id("userId"), call.userId);
}

// Lengths count bytes, 3 to 32. The lambda takes unsigned char because std::isalnum is undefined
// for negative values. A name of digits alone passes, for example "12345", so it can read like a
// phone number; updateUser therefore also looks the name up among the login keys.
bool isAccountName(const std::string& name) {
    if (name.size() < 3 || name.size() > 32) return false;
    return std::all_of(name.begin(), name.end(), [](unsigned char c) {
        return std::isalnum(c) || c == '_' || c == '.' || c == '@' || c == '-';
    });
}

// Works in two halves: every field is read and checked first, then each one given is written by
// its own UPDATE. A refusal in the first half leaves the row untouched.
nlohmann::json updateUser(ApiCall& call) {
    auto& db = call.db();
    const int64_t me = call.userId;
    bool changed = false;
    // Writes one column of the caller's own row and records that something changed. The column
    // name is joined into the SQL because a placeholder can stand only for a value; the value
    // itself is bound.
    auto set = [&](const char* column, const platform::SqlValue& value) {
        // Column names come from this file only, never from the request.
        model::exec(db, std::string("UPDATE users SET ") + column + " = ? WHERE userId = ?",
                    std::vector<platform::SqlValue>{value, me});
        changed = true;
    };

    // Read and check every field before the first write.
    const auto nickname = call.optionalText("nickname", 64);
    const auto description = call.optionalText("description", 1024);
    // The range goes below zero and beyond 32 bits, so the value has to stay a 64-bit integer on
    // its way to the database.
    const auto birthday = call.optionalInteger("birthday", -5000000000LL, 5000000000LL);
    const auto sex = call.optionalInteger("sex", 0, 2);
    const auto userType = call.optionalInteger("userType", 0, 100);
    const auto countryId = call.optionalInteger("countryId", 0);
    const auto provinceId = call.optionalInteger("provinceId", 0);
    const auto cityId = call.optionalInteger("cityId", 0);
    const auto areaId = call.optionalInteger("areaId", 0);
    const auto cover = call.optionalText("msgBackGroundUrl", 2048);
    if (cover && cover->rfind("http://", 0) != 0 && cover->rfind("https://", 0) != 0)
        failBadField("msgBackGroundUrl", "must be an http or https address");
    // The pay password has its own paths, which ask for the old one.
    if (!call.field("payPassword").value_or(std::string()).empty())
        fail(code::kNotPermitted, "The pay password is not a profile field: set it with \"user/update/payPassword\"");
    const auto account = call.optionalText("account", 64);
    if (account) {
        if (!isAccountName(*account))
            failBadField("account", "must be 3 to 32 letters, digits or \"_.@-\"");
        // setAccountCount becomes 1 with the first name set below, so a later request carrying an
        // account field stops here, even with the same name.
        auto rs = model::query(db, "SELECT setAccountCount FROM users WHERE userId = ?", me);
        if (rs.next() && rs.int64ForColumn(0) > 0)
            fail(code::kConflict, "The account name can be set only once");
        rs.close();
        // Two lookups, because a name can be in use in two ways: as another row's account, or as a
        // login key. The second catches a digits-only name equal to a number somebody signs in
        // with.
        auto taken = model::query(db, "SELECT 1 FROM users WHERE account = ?", *account);
        auto takenKey = model::query(db, "SELECT 1 FROM login_keys WHERE keyDigest = ?",
                                     model::md5(*account));
        if (taken.next() || takenKey.next()) fail(code::kAccountExists, "This account name is already taken");
    }

    if (nickname) set("nickname", *nickname);
    if (description) set("description", *description);
    if (birthday) set("birthday", *birthday);
    if (sex) set("sex", *sex);
    // From here to areaId a zero counts as not given, so these columns cannot be set back to 0.
    // Sex differs: its 0 is written.
    if (userType && *userType != 0) set("userType", *userType);
    if (countryId && *countryId != 0) set("countryId", *countryId);
    if (provinceId && *provinceId != 0) set("provinceId", *provinceId);
    if (cityId && *cityId != 0) set("cityId", *cityId);
    if (areaId && *areaId != 0) set("areaId", *areaId);
    if (cover) set("msgBackGroundUrl", *cover);
    // These three writes belong together: the name, the count that blocks a second change, and the
    // login key through which the password endpoints find the account by its name.
    if (account) {
        set("account", *account);
        set("setAccountCount", 1);
        model::exec(db, "INSERT INTO login_keys (keyDigest, userId) VALUES (?, ?)", model::md5(*account), me);
    }
    // Must come before modifyTime is written, since set() itself raises the flag. A request with
    // only cityId 0, for example, wrote nothing and is refused here.
    if (!changed) fail(code::kBadParameter, "Nothing to change: no profile field was given");
    set("modifyTime", static_cast<int64_t>(std::floor(call.now)));
    // Read back after the writes, so the reply shows the stored values.
    return model::userObject(db, me, me);
}

nlohmann::json getSettings(ApiCall& call) {
    // The userId field is optional; without it the caller's settings are answered, and with it the
    // id has to be the caller's.
    if (auto asked = call.optionalInteger("userId", 1); asked && *asked != call.userId)
        fail(code::kNotPermitted, "Only the own settings can be read");
    return model::settingsOf(call.db(), call.userId);
}

// One settings value from the request, checked against the kind of value
// the key holds.
nlohmann::json settingValue(const ApiCall& call, const std::string& key) {
    // The optional is dereferenced unchecked: updateSettings calls this only for a field that is
    // present and not empty. Fractions such as 0.5 pass, and -1 is the one negative value
    // accepted. The field's text is returned as it came, not the parsed number.
    if (key == "chatRecordTimeOut") {
        const double days = *call.optionalNumber(key);
        if (days < 0 && days != -1) failBadField(key, "must be -1 or a number of days");
        return call.field(key).value();
    }
    // Checks the characters only: "1,2,3" passes, while "1, 2" is refused for its space.
    if (key == "friendFromList") {
        const std::string list = call.text(key, 64);
        if (!std::all_of(list.begin(), list.end(),
                         [](unsigned char c) { return std::isdigit(c) || c == ','; }))
            failBadField(key, "must be numbers joined by \",\"");
        return list;
    }
    // Every other known setting is a whole number from 0 to 9.
    return call.optionalInteger(key, 0, 9).value();
}

// "user/settings/update": the known settings given, each checked; the answer
// holds the whole record under "settings".
nlohmann::json updateSettings(ApiCall& call) {
    // Starts from the current record, so settings the request does not name keep their values when
    // the whole record is stored again.
    nlohmann::json settings = model::settingsOf(call.db(), call.userId);
    bool changed = false;
    // Walks the known keys rather than the request's fields, so an unknown field is ignored. A bad
    // value ends the call inside settingValue, before the UPDATE below.
    for (auto it = model::defaultSettings().begin(); it != model::defaultSettings().end(); ++it) {
        const auto value = call.field(it.key());
        // An empty value is treated as absent and leaves the setting as it is.
        if (!value || value->empty()) continue;
        settings[it.key()] = settingValue(call, it.key());
        changed = true;
    }
    if (!changed) fail(code::kBadParameter, "Nothing to change: no known setting was given");
    model::exec(call.db(), "UPDATE users SET settings = ?, modifyTime = ? WHERE userId = ?",
                settings.dump(), static_cast<int64_t>(std::floor(call.now)), call.userId);
    return {{"settings", settings}};
}

// "resume/update": one node of the user's resume ("p", the personal data
// of the registration's profile step), a JSON value given as text.
nlohmann::json updateResume(ApiCall& call) {
    const std::string resumeId = call.text("resumeId", 64);
    const std::string nodeName = call.text("nodeName", 32);
    if (!std::all_of(nodeName.begin(), nodeName.end(), [](unsigned char c) { return std::isalnum(c) || c == '_'; }))
        failBadField("nodeName", "must be letters, digits or \"_\"");
    // A discarded value means the text did not parse; a JSON null parses and is stored like other
    // values.
    const auto value = call.jsonField("text", 16 * 1024);
    if (value.is_discarded()) failBadField("text", "must be JSON text");
    auto& db = call.db();
    // The userId condition makes another account's resume look the same as an id that does not
    // exist.
    auto rs = model::query(db, "SELECT nodes FROM resumes WHERE resumeId = ? AND userId = ?", resumeId, call.userId);
    if (!rs.next()) fail(code::kNotFound, "This account has no resume with that id");
    // With exceptions turned off, unreadable stored text gives a discarded value instead of a
    // throw; the object check below then starts again from an empty object.
    auto nodes = nlohmann::json::parse(rs.stringForColumn(0), nullptr, false);
    rs.close();
    if (!nodes.is_object()) nodes = nlohmann::json::object();
    // The limit applies to new names only. With 31 parts a new one still fits; with 32 it is
    // refused, but an existing part can still be replaced.
    if (!nodes.contains(nodeName) && nodes.size() >= 32) fail(code::kNotPermitted, "A resume holds at most 32 parts");
    nodes[nodeName] = value;
    // The resumeId alone is enough here because the SELECT above has already tied it to the
    // caller.
    model::exec(db, "UPDATE resumes SET nodes = ?, updateTime = ? WHERE resumeId = ?", nodes.dump(),
                call.nowSeconds(), resumeId);
    return {{"resumeId", resumeId}};
}

// "user/changeMsgNum": the unread total the client's icon badge shows,
// kept per user (the push gateway's badge would start from it).
nlohmann::json changeMsgNum(ApiCall& call) {
    const int64_t num = call.integer("num", 0, 1000000000);
    // The number replaces the stored one and is not added to it: sending 5 and then 3 leaves 3.
    // The conflict clause relies on userId being unique in msg_badges.
    model::exec(call.db(),
                "INSERT INTO msg_badges (userId, num, updateTime) VALUES (?, ?, ?) "
                "ON CONFLICT(userId) DO UPDATE SET num = excluded.num, updateTime = excluded.updateTime",
                call.userId, num, call.nowSeconds());
    return nullptr;
}

} // namespace

// Every path here asks for a token, which is why the handlers use call.userId as the signed-in
// account without checking it.
void addProfileEndpoints(EndpointTable& table) {
    table["user/get"] = {Access::Token, getUser};
    table["user/update"] = {Access::Token, updateUser};
    table["user/settings"] = {Access::Token, getSettings};
    table["user/settings/update"] = {Access::Token, updateSettings};
    table["resume/update"] = {Access::Token, updateResume};
    table["user/changeMsgNum"] = {Access::Token, changeMsgNum};
}

} // namespace devserver
