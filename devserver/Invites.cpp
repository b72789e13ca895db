// Invitations: a user's own invitation code, the pass cards (one-use
// invitation codes the stack command make-pass-cards gives a user), the
// users who signed up with either, and the user levels of set-level.
//
// Paging rule of "invite/findUserPassCard", "invite/findUserInviteMember"
// and the pass-card page of "invite/getUserInvite": "page" counts from 0,
// "limit" is 1 to 50 (10 when absent); the reply is {"pageIndex" (the page
// asked for), "pageSize" (the limit), "pageCount" (the number of pages,
// ceil(total / limit)), "total", "pageData" (that page's entries, empty
// past the last page)}. Pass cards come oldest first, the valid before the
// used; invited users by the time they signed up, then by id.

#include "ApiCall.h"
#include "Model.h"
#include "Verification.h"
#include "Wallet.h"

#include <nlohmann/json.hpp>

#include <cctype>
#include <string>

namespace devserver {

namespace {
namespace invites {

constexpr int64_t kDefaultLimit = 10;
constexpr int64_t kMaxLimit = 50;
constexpr int64_t kMaxPage = 1000000;
constexpr int64_t kMaxCardsAtOnce = 100;
constexpr int64_t kMaxLevel = 10;

struct Page {
    int64_t index = 0;
    int64_t limit = kDefaultLimit;
};

Page pageOf(const ApiCall& call) {
    Page p;
    p.index = call.optionalInteger("page", 0, kMaxPage).value_or(0);
    p.limit = call.optionalInteger("limit", 1, kMaxLimit).value_or(kDefaultLimit);
    return p;
}

nlohmann::json pageReply(const Page& p, int64_t total, nlohmann::json data) {
    return {{"pageIndex", p.index},
            {"pageSize", p.limit},
            {"pageCount", (total + p.limit - 1) / p.limit},
            {"total", total},
            {"pageData", std::move(data)}};
}

void requireSelf(ApiCall& call) {
    if (call.id("userId") != call.userId) fail(code::kNotPermitted, "Only the own invitations can be read");
}

int64_t countOf(ApiCall& call, const char* sql, int64_t userId) {
    auto rs = model::query(call.db(), sql, userId);
    return rs.next() ? rs.int64ForColumn(0) : 0;
}

nlohmann::json passCardPage(ApiCall& call, const Page& p) {
    nlohmann::json data = nlohmann::json::array();
    auto rs = model::query(call.db(),
                           "SELECT code, status FROM pass_cards WHERE userId = ? ORDER BY status, id LIMIT ? OFFSET ?",
                           call.userId, p.limit, p.index * p.limit);
    while (rs.next()) data.push_back({{"code", rs.stringForColumn(0)}, {"status", rs.int64ForColumn(1)}});
    rs.close();
    return pageReply(p, countOf(call, "SELECT COUNT(*) FROM pass_cards WHERE userId = ?", call.userId), data);
}

nlohmann::json getUserInvite(ApiCall& call) {
    requireSelf(call);
    const std::string own = verification::ownInviteCode(call.userId);
    auto rs = model::query(call.db(), "SELECT COUNT(*) FROM user_invites WHERE inviteCode = ?", own);
    const int64_t invited = rs.next() ? rs.int64ForColumn(0) : 0;
    rs.close();
    return {{"inviteCode", {{"inviteCode", own}, {"inviteCount", invited}}},
            {"userInvitePassCardList", passCardPage(call, Page{0, pageOf(call).limit})}};
}

nlohmann::json findUserPassCard(ApiCall& call) {
    requireSelf(call);
    return passCardPage(call, pageOf(call));
}

nlohmann::json delUserPassCard(ApiCall& call) {
    requireSelf(call);
    model::exec(call.db(), "DELETE FROM pass_cards WHERE userId = ? AND status = 2", call.userId);
    return nullptr;
}

nlohmann::json findUserInviteMember(ApiCall& call) {
    requireSelf(call);
    const Page p = pageOf(call);
    const std::string own = verification::ownInviteCode(call.userId);
    nlohmann::json data = nlohmann::json::array();
    auto rs = model::query(call.db(),
                           "SELECT i.userId, u.nickname, i.createTime FROM user_invites i JOIN users u ON u.userId = i.userId "
                           "WHERE i.inviteCode = ? ORDER BY i.createTime, i.userId LIMIT ? OFFSET ?",
                           own, p.limit, p.index * p.limit);
    while (rs.next())
        data.push_back({{"inviteUserId", rs.int64ForColumn(0)},
                        {"nickName", rs.stringForColumn(1)},
                        {"inviteCreateTime", rs.int64ForColumn(2)}});
    rs.close();
    auto total = model::query(call.db(), "SELECT COUNT(*) FROM user_invites WHERE inviteCode = ?", own);
    const int64_t n = total.next() ? total.int64ForColumn(0) : 0;
    return pageReply(p, n, data);
}

// "set-level": {"user", "vip"}.
nlohmann::json setLevelCommand(ApiCall& call) {
    const int64_t userId = wallet::namedUser(call.db(), call.text("user", 64));
    const int64_t level = call.integer("vip", 0, kMaxLevel);
    model::exec(call.db(),
                "INSERT INTO user_levels (userId, vip) VALUES (?, ?) ON CONFLICT (userId) DO UPDATE SET vip = excluded.vip",
                userId, level);
    return {{"userId", userId}, {"vip", level}};
}

// "make-pass-cards": {"user", "count"}: that many new valid pass cards.
nlohmann::json makePassCardsCommand(ApiCall& call) {
    const int64_t userId = wallet::namedUser(call.db(), call.text("user", 64));
    const int64_t count = call.integer("count", 1, kMaxCardsAtOnce);
    nlohmann::json codes = nlohmann::json::array();
    for (int64_t i = 0; i < count; ++i) {
        std::string code = "PC" + model::randomHex(5);
        for (auto& c : code) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        model::exec(call.db(), "INSERT INTO pass_cards (userId, code, status, createTime) VALUES (?, ?, 1, ?)", userId,
                    code, call.nowSeconds());
        codes.push_back(code);
    }
    return {{"userId", userId}, {"codes", codes}};
}

} // namespace invites
} // namespace

void addInviteEndpoints(EndpointTable& table) {
    table["invite/getUserInvite"] = {Access::Token, invites::getUserInvite};
    table["invite/findUserPassCard"] = {Access::Token, invites::findUserPassCard};
    table["invite/delUserPassCard"] = {Access::Token, invites::delUserPassCard};
    table["invite/findUserInviteMember"] = {Access::Token, invites::findUserInviteMember};
}

void addInviteCommands(EndpointTable& table) {
    table["set-level"] = {Access::Open, invites::setLevelCommand};
    table["make-pass-cards"] = {Access::Open, invites::makePassCardsCommand};
}

} // namespace devserver
