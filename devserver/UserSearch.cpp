// The searches for someone to add: "nearby/user" finds people (never public
// accounts, never the caller) whose nickname contains the keyword or whose
// phone number is the keyword, each only as far as that person's privacy
// settings allow ("nameSearch", "phoneSearch"); "public/search/list" finds
// public accounts ("userType" 2) whose name contains the keyword. Both
// answer one page of user objects as "user/get" gives them, in id order.

#include "ApiCall.h"
#include "Model.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace devserver {

namespace {

constexpr int64_t kPublicAccountType = 2;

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
    if (call.optionalNumber("latitude") || call.optionalNumber("longitude"))
        fail(code::kNotServed, "Searching by position is not served by the development server");
    const std::string keyword = call.optionalText("nickname", 64).value_or("");
    const int64_t sex = call.optionalInteger("sex", -1, 2).value_or(-1);
    const int64_t size = call.pageSize(12, 100);
    const int64_t skip = call.pageIndex() * size;
    struct Candidate {
        int64_t userId;
        std::string nickname, phone, telephone;
    };
    std::vector<Candidate> candidates;
    auto rs = model::query(call.db(),
                           "SELECT userId, nickname, phone, telephone FROM users WHERE userId <> ? "
                           "AND userType <> ? AND (? < 0 OR sex = ?) ORDER BY userId",
                           call.userId, kPublicAccountType, sex, sex);
    while (rs.next())
        candidates.push_back({rs.int64ForColumn(0), rs.stringForColumn(1), rs.stringForColumn(2),
                              rs.stringForColumn(3)});
    rs.close();
    std::vector<int64_t> found;
    int64_t matched = 0;
    for (const auto& c : candidates) {
        if (!searchFinds(call.db(), c.userId, c.nickname, c.phone, c.telephone, keyword)) continue;
        if (matched++ < skip) continue;
        found.push_back(c.userId);
        if (static_cast<int64_t>(found.size()) == size) break;
    }
    nlohmann::json list = nlohmann::json::array();
    for (int64_t id : found) list.push_back(model::userObject(call.db(), id, call.userId));
    return list;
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

void addUserSearchEndpoints(EndpointTable& table) {
    table["nearby/user"] = {Access::Token, searchPeople};
    table["public/search/list"] = {Access::Token, searchPublicAccounts};
}

} // namespace devserver
