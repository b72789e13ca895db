// The stack's public account and its menu: "public/menu/list" answers the
// menu of the public account it names (an empty list for any other user),
// whose entries open pages the stack serves and whose "Check in" item is a
// path of this server that the client calls with the login token
// ("public/menu/checkIn", which counts the caller's check-ins). Users follow
// a public account at once, with no request to accept; the follow is one
// row, the follower's.

#include "PublicAccounts.h"

#include "ApiCall.h"
#include "Database.h"
#include "FileSystem.h"
#include "Model.h"
#include "Service.h"

#include <nlohmann/json.hpp>

#include <stdexcept>
#include <string_view>
#include <utility>

namespace devserver {

namespace {

constexpr const char* kPublicAccountsSchema = R"sql(
CREATE TABLE IF NOT EXISTS public_checkins (
  userId INTEGER NOT NULL,
  publicId INTEGER NOT NULL,
  createTime INTEGER NOT NULL
);
)sql";

// The pages its menu opens, by file name.
const std::pair<const char*, const char*> kPublicAccountPages[] = {
    {"welcome.txt", "Welcome to zpchat Service, the local stack's public account.\n\n"
                    "Its menu below the chat opens pages like this one and calls the stack for you.\n"},
    {"about.txt", "About zpchat Service\n\nA public account of the development server: "
                  "menus, pages and a check-in, all served by this machine.\n"},
};

std::string publicAccountPage(const ApiCall& call, const char* file) {
    return call.service.baseUrl() + "files/public/" + std::to_string(kPublicAccountId) + "/" + file;
}

nlohmann::json publicMenuList(ApiCall& call) {
    const int64_t account = call.id("userId");
    if (!isPublicAccount(call.db(), account) || account != kPublicAccountId) return nlohmann::json::array();
    return nlohmann::json::array(
        {{{"name", "Welcome"}, {"url", publicAccountPage(call, "welcome.txt")}},
         {{"name", "Services"},
          {"menuList",
           {{{"name", "About us"}, {"url", publicAccountPage(call, "about.txt")}, {"menuId", ""}},
            {{"name", "Check in"}, {"url", ""}, {"menuId", kPublicCheckInPath}}}}}});
}

nlohmann::json publicCheckIn(ApiCall& call) {
    model::exec(call.db(), "INSERT INTO public_checkins (userId, publicId, createTime) VALUES (?, ?, ?)",
                call.userId, kPublicAccountId, call.nowSeconds());
    auto rs = model::query(call.db(), "SELECT COUNT(*) FROM public_checkins WHERE userId = ?", call.userId);
    const int64_t count = rs.next() ? rs.int64ForColumn(0) : 0;
    rs.close();
    return {{"checkIns", count}};
}

} // namespace

void openPublicAccounts(platform::Database& db, const std::string& uploadFolder) {
    if (!db.executeStatements(kPublicAccountsSchema))
        throw std::runtime_error("cannot create the public account tables: " + db.lastErrorMessage());
    // No password check matches this one: nobody signs in as the account.
    const bool ok = db.executeUpdate(
        "INSERT OR IGNORE INTO users (userId, registerType, telephone, passwordCheck, salt, nickname, "
        "description, userType, createTime, modifyTime) VALUES (?, 1, '', '!', '', ?, ?, 2, 0, 0)",
        kPublicAccountId, std::string(kPublicAccountName), std::string("The local stack's public account"));
    if (!ok) throw std::runtime_error("cannot store the public account: " + db.lastErrorMessage());
    const std::string folder = uploadFolder + "/files/public/" + std::to_string(kPublicAccountId);
    if (!platform::FileSystem::createDirectories(folder))
        throw std::runtime_error("cannot create the public account's folder " + folder);
    for (const auto& [name, text] : kPublicAccountPages) {
        const std::string path = folder + "/" + name;
        if (!platform::FileSystem::exists(path) && !platform::FileSystem::writeAtomically(path, text))
            throw std::runtime_error("cannot write the page " + path);
    }
}

bool isPublicAccount(platform::Database& db, int64_t userId) {
    auto rs = model::query(db, "SELECT userType FROM users WHERE userId = ?", userId);
    const bool isPublic = rs.next() && rs.int64ForColumn(0) == 2;
    rs.close();
    return isPublic;
}

int followPublicAccount(ApiCall& call, int64_t account, int64_t fromAddType) {
    model::exec(call.db(),
                "INSERT INTO friends (userId, toUserId, status, fromAddType, createTime, modifyTime) "
                "VALUES (?, ?, 2, ?, ?, ?) ON CONFLICT (userId, toUserId) DO UPDATE SET "
                "status = 2, modifyTime = excluded.modifyTime",
                call.userId, account, fromAddType, call.nowSeconds(), call.nowSeconds());
    return 2;
}

void addPublicAccountEndpoints(EndpointTable& table) {
    table["public/menu/list"] = {Access::Token, publicMenuList};
    table[kPublicCheckInPath] = {Access::Token, publicCheckIn};
}

} // namespace devserver
