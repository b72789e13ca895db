// The searches for someone to add: "nearby/user" finds people (never public
// accounts, never the caller) whose nickname contains the keyword or whose
// phone number is the keyword, each only as far as that person's privacy
// settings allow ("nameSearch", "phoneSearch"); given a position
// ("latitude", "longitude") it finds only people whose last position is
// known, nearest first, else in id order. "nearby/newUser" lists people
// newest first. "public/search/list" finds public accounts ("userType" 2)
// whose name contains the keyword. Each answers one page of user objects as
// "user/get" gives them, people with their last position as "loc" ({"lat",
// "lng"}) when it is known.
//
// A person's last position is what their latest "user/login",
// "user/login/auto", "user/logout" or "nearby/user" carried: the app looks
// around the position it measures its own distances from, so everyone sees
// the same distance to them as they see back. None (a missing, bad or
// exactly 0, 0 position) leaves the one before.

#include "ApiCall.h"
#include "Gazetteer.h"
#include "Model.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace devserver {

namespace {

constexpr int64_t kPublicAccountType = 2;

constexpr const char* kUserPositionsSchema = R"sql(
CREATE TABLE IF NOT EXISTS user_positions (
  userId INTEGER PRIMARY KEY,
  latitude REAL NOT NULL,
  longitude REAL NOT NULL,
  time INTEGER NOT NULL
);
)sql";

struct SearchPosition {
    double latitude, longitude;
};

// A coordinate as a login sends it; nullopt for none or a bad one.
std::optional<double> searchCoordinate(const ApiCall& call, const char* name, double limit) {
    const auto text = call.field(name);
    if (!text || text->empty()) return std::nullopt;
    char* end = nullptr;
    const double value = std::strtod(text->c_str(), &end);
    if (end != text->c_str() + text->size() || !std::isfinite(value) || std::abs(value) > limit) return std::nullopt;
    return value;
}

// The request's position; exactly 0, 0 is none.
std::optional<SearchPosition> searchPositionOf(const ApiCall& call) {
    const auto latitude = searchCoordinate(call, "latitude", 90);
    const auto longitude = searchCoordinate(call, "longitude", 180);
    if (!latitude || !longitude || (*latitude == 0 && *longitude == 0)) return std::nullopt;
    return SearchPosition{*latitude, *longitude};
}

std::optional<SearchPosition> searchLastPosition(platform::Database& db, int64_t userId) {
    auto rs = model::query(db, "SELECT latitude, longitude FROM user_positions WHERE userId = ?", userId);
    if (!rs.next()) return std::nullopt;
    return SearchPosition{rs.doubleForColumn(0), rs.doubleForColumn(1)};
}

// A person as the searches answer: the user object, with "loc" when known.
nlohmann::json searchPersonObject(ApiCall& call, int64_t userId) {
    nlohmann::json person = model::userObject(call.db(), userId, call.userId);
    if (const auto at = searchLastPosition(call.db(), userId))
        person["loc"] = {{"lat", at->latitude}, {"lng", at->longitude}};
    return person;
}

nlohmann::json searchPeopleObjects(ApiCall& call, const std::vector<int64_t>& ids) {
    nlohmann::json list = nlohmann::json::array();
    for (int64_t id : ids) list.push_back(searchPersonObject(call, id));
    return list;
}

// A person the keyword finds: by the nickname, or by the number (the
// national number or area code and number, exactly), as their settings let.
bool searchFinds(platform::Database& db, int64_t userId, const std::string& nickname, const std::string& phone,
                 const std::string& telephone, const std::string& keyword) {
    const nlohmann::json settings = model::settingsOf(db, userId);
    const auto allows = [&settings](const char* key) { return settings.value(key, 1) != 0; };
    if (allows("nameSearch") && nickname.find(keyword) != std::string::npos) return true;
    return !keyword.empty() && allows("phoneSearch") && (keyword == phone || keyword == telephone);
}

nlohmann::json searchPeople(ApiCall& call) {
    // A bad or half position is none: the search by name alone.
    const auto around = searchPositionOf(call);
    // The app located after its sign-in, or has been moved since: the
    // position it looks around now is where it measures from.
    if (around) recordUserPosition(call, call.userId);
    const std::string keyword = call.optionalText("nickname", 64).value_or("");
    const int64_t sex = call.optionalInteger("sex", -1, 2).value_or(-1);
    const int64_t size = call.pageSize(12, 100);
    const int64_t skip = call.pageIndex() * size;
    struct Candidate {
        int64_t userId;
        std::string nickname, phone, telephone;
        double distanceKm;
    };
    std::vector<Candidate> candidates;
    // Near a position: only people whose position is known.
    auto rs = model::query(call.db(),
                           "SELECT u.userId, u.nickname, u.phone, u.telephone, p.latitude, p.longitude FROM users u "
                           "LEFT JOIN user_positions p ON p.userId = u.userId WHERE u.userId <> ? "
                           "AND u.userType <> ? AND (? < 0 OR u.sex = ?) AND (? = 0 OR p.userId IS NOT NULL) "
                           "ORDER BY u.userId",
                           call.userId, kPublicAccountType, sex, sex, around ? 1 : 0);
    while (rs.next()) {
        const double d = around ? gazetteerDistanceKm(around->latitude, around->longitude, rs.doubleForColumn(4),
                                                      rs.doubleForColumn(5))
                                : 0;
        candidates.push_back({rs.int64ForColumn(0), rs.stringForColumn(1), rs.stringForColumn(2),
                              rs.stringForColumn(3), d});
    }
    rs.close();
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& a, const Candidate& b) { return a.distanceKm < b.distanceKm; });
    std::vector<int64_t> found;
    int64_t matched = 0;
    for (const auto& c : candidates) {
        if (!searchFinds(call.db(), c.userId, c.nickname, c.phone, c.telephone, keyword)) continue;
        if (matched++ < skip) continue;
        found.push_back(c.userId);
        if (static_cast<int64_t>(found.size()) == size) break;
    }
    return searchPeopleObjects(call, found);
}

// The newest people first (by sign-up), as the sex filter allows.
nlohmann::json newPeople(ApiCall& call) {
    const int64_t sex = call.optionalInteger("sex", -1, 2).value_or(-1);
    const int64_t size = call.pageSize(12, 100);
    auto rs = model::query(call.db(),
                           "SELECT userId FROM users WHERE userId <> ? AND userType <> ? AND (? < 0 OR sex = ?) "
                           "ORDER BY createTime DESC, userId DESC LIMIT ? OFFSET ?",
                           call.userId, kPublicAccountType, sex, sex, size, call.pageIndex() * size);
    std::vector<int64_t> ids;
    while (rs.next()) ids.push_back(rs.int64ForColumn(0));
    rs.close();
    return searchPeopleObjects(call, ids);
}

nlohmann::json searchPublicAccounts(ApiCall& call) {
    const std::string keyword = call.optionalText("keyWorld", 64).value_or("");
    const int64_t limit = call.optionalInteger("limit", 1, 100).value_or(20);
    const int64_t page = call.optionalInteger("page", 0, 100000).value_or(0);
    auto rs = model::query(call.db(),
                           "SELECT userId FROM users WHERE userType = ? AND instr(nickname, ?) > 0 "
                           "ORDER BY userId LIMIT ? OFFSET ?",
                           kPublicAccountType, keyword, limit, page * limit);
    std::vector<int64_t> ids;
    while (rs.next()) ids.push_back(rs.int64ForColumn(0));
    rs.close();
    nlohmann::json list = nlohmann::json::array();
    for (int64_t id : ids) list.push_back(model::userObject(call.db(), id, call.userId));
    return list;
}

} // namespace

void openUserPositions(platform::Database& db) {
    if (!db.executeStatements(kUserPositionsSchema))
        throw std::runtime_error("cannot create the user positions table: " + db.lastErrorMessage());
}

void recordUserPosition(ApiCall& call, int64_t userId) {
    if (const auto at = searchPositionOf(call))
        model::exec(call.db(),
                    "INSERT OR REPLACE INTO user_positions (userId, latitude, longitude, time) VALUES (?, ?, ?, ?)",
                    userId, at->latitude, at->longitude, static_cast<int64_t>(std::floor(call.now)));
}

void addUserSearchEndpoints(EndpointTable& table) {
    table["nearby/user"] = {Access::Token, searchPeople};
    table["nearby/newUser"] = {Access::Token, newPeople};
    table["public/search/list"] = {Access::Token, searchPublicAccounts};
}

} // namespace devserver
