// Group sign-ins and their prizes, and the users' own daily sign-ins.
//
// A sign-in belongs to the local day, in the zone of
// Options::signInTimeZone, on which it was made; a member signs in to a
// room at most once a day (the first sign-in of the day stands). The
// consecutive days are counted here from those rows, never taken from the
// client: the run of signed days that ends today, or yesterday when today
// is not signed yet, not reaching back past the day through which the
// member's last prize exchange cleared the count.
//
// The prize exchange is the managers' (the owner or an administrator of the
// room): of its "requestData" only the room and the members' ids are read;
// every member with days to redeem gets a prize entry with the count the
// server holds, and the count starts again from nothing.
//
// The users' own daily sign-in ("extend/signIn") takes a user level
// ("vip", the stack command set-level; 0 for new users) of 1 or more and
// books once a local day (with the "device" it was made with): a second
// sign-in that day is refused and changes nothing. Each sign-in credits kDailyAward to the wallet's journal
// (ledger::Kind::SignInAward). "signAward" lists the awards of the current
// run, the newest first, "day:yuan" joined by ",".
//
// A member's prizes come with the sign-in details as "roomSignInGift", the
// newest first: {"id", "roomId", "userId", "exchangeTime" (milliseconds),
// "serialCount" (the days redeemed), "status" (1 exchanged)}.

#include "ApiCall.h"
#include "DateFormatter.h"
#include "Ledger.h"
#include "Model.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace devserver {

// Named: the devserver's families share a unity build's anonymous namespace.
namespace {
namespace signins {

constexpr int64_t kOwner = 1;
constexpr int64_t kAdmin = 2;
// The prize entry's state: exchanged.
constexpr int64_t kGiftExchanged = 1;
// The longest run a count walks back (some 27 years).
constexpr int kLongestRun = 10000;

// The award of one daily sign-in, in fen.
constexpr int64_t kDailyAward = 88;

// ---- days of the sign-in zone

// The local day of a time, "yyyy-MM-dd".
std::string dayOf(const ApiCall& call, double seconds) {
    return platform::DateFormatter::formatted(seconds, "yyyy-MM-dd", call.options().signInTimeZone, "en_US_POSIX");
}

std::optional<std::chrono::year_month_day> parseDay(const std::string& day) {
    int y = 0;
    unsigned m = 0;
    unsigned d = 0;
    if (std::sscanf(day.c_str(), "%d-%u-%u", &y, &m, &d) != 3) return std::nullopt;
    const std::chrono::year_month_day date{std::chrono::year{y}, std::chrono::month{m}, std::chrono::day{d}};
    if (!date.ok()) return std::nullopt;
    return date;
}

std::string dayText(std::chrono::year_month_day date) {
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
    return text;
}

// The calendar day before `day`.
std::string dayBefore(const std::string& day) {
    const auto date = parseDay(day);
    if (!date) return {};
    return dayText(std::chrono::year_month_day{std::chrono::sys_days{*date} - std::chrono::days{1}});
}

// "2019-9" (or "2019-09"): the prefix its days' keys share, "2019-09-".
std::string monthPrefix(const ApiCall& call) {
    const std::string text = call.text("monthStr", 16);
    int y = 0;
    unsigned m = 0;
    char rest = 0;
    if (std::sscanf(text.c_str(), "%d-%u%c", &y, &m, &rest) != 2 || y < 1 || y > 9999 || m < 1 || m > 12)
        failBadField("monthStr", "must be a year and a month, as 2019-9");
    char prefix[16];
    std::snprintf(prefix, sizeof prefix, "%04d-%02u-", y, m);
    return prefix;
}

// ---- rooms and members

struct Room {
    std::string id;
    std::string jid;
};

Room requireRoom(ApiCall& call, const std::string& roomId) {
    auto rs = model::query(call.db(), "SELECT id, jid FROM rooms WHERE id = ?", roomId);
    if (!rs.next()) fail(code::kNotFound, "No such room");
    return {rs.stringForColumn(0), rs.stringForColumn(1)};
}

std::optional<int64_t> roleIn(ApiCall& call, const std::string& roomId, int64_t userId) {
    auto rs = model::query(call.db(), "SELECT role FROM room_members WHERE roomId = ? AND userId = ?", roomId, userId);
    if (!rs.next()) return std::nullopt;
    return rs.int64ForColumn(0);
}

void requireMember(ApiCall& call, const std::string& roomId) {
    if (!roleIn(call, roomId, call.userId)) fail(code::kNotPermitted, "Only members of the room may do this");
}

void requireManager(ApiCall& call, const std::string& roomId) {
    const auto role = roleIn(call, roomId, call.userId);
    if (!role || (*role != kOwner && *role != kAdmin))
        fail(code::kNotPermitted, "Only the owner or an administrator may do this");
}

bool signInOn(ApiCall& call, const std::string& roomId) {
    auto rs = model::query(call.db(), "SELECT switches FROM rooms WHERE id = ?", roomId);
    if (!rs.next()) return false;
    const auto switches = nlohmann::json::parse(rs.stringForColumn(0), nullptr, false);
    if (!switches.is_object()) return false;
    const auto on = switches.find("isShowSignIn");
    if (on == switches.end()) return false;
    if (on->is_number()) return on->get<double>() != 0;
    if (on->is_boolean()) return on->get<bool>();
    if (on->is_string()) return on->get<std::string>() == "1" || on->get<std::string>() == "true";
    return false;
}

// ---- counting

// The run of consecutive signed days (local days, "yyyy-MM-dd") that ends
// today, or yesterday when today is not signed yet.
int64_t runEndingToday(const ApiCall& call, const std::set<std::string>& days) {
    std::string day = dayOf(call, call.now);
    if (!days.count(day)) day = dayBefore(day);
    int64_t count = 0;
    while (count < kLongestRun && days.count(day)) {
        ++count;
        day = dayBefore(day);
    }
    return count;
}

// The member's consecutive days in the room as of today.
int64_t serialCount(ApiCall& call, const std::string& roomId, int64_t userId) {
    std::string cleared;
    {
        auto rs = model::query(call.db(), "SELECT day FROM room_sign_in_cleared WHERE roomId = ? AND userId = ?",
                               roomId, userId);
        if (rs.next()) cleared = rs.stringForColumn(0);
    }
    std::set<std::string> days;
    {
        auto rs = model::query(call.db(), "SELECT day FROM room_sign_ins WHERE roomId = ? AND userId = ? AND day > ?",
                               roomId, userId, cleared);
        while (rs.next()) days.insert(rs.stringForColumn(0));
    }
    return runEndingToday(call, days);
}

bool signedToday(ApiCall& call, const std::string& roomId, int64_t userId) {
    auto rs = model::query(call.db(), "SELECT 1 FROM room_sign_ins WHERE roomId = ? AND userId = ? AND day = ?", roomId,
                           userId, dayOf(call, call.now));
    return rs.next();
}

nlohmann::json giftsOf(ApiCall& call, const std::string& roomId, int64_t userId) {
    nlohmann::json gifts = nlohmann::json::array();
    auto rs = model::query(call.db(),
                           "SELECT id, serialCount, time FROM room_sign_in_gifts WHERE roomId = ? AND userId = ? "
                           "ORDER BY time DESC, id DESC",
                           roomId, userId);
    while (rs.next())
        gifts.push_back({{"id", rs.int64ForColumn(0)},
                         {"roomId", roomId},
                         {"userId", userId},
                         {"serialCount", rs.int64ForColumn(1)},
                         {"exchangeTime", rs.int64ForColumn(2) * 1000},
                         {"status", kGiftExchanged}});
    return gifts;
}

// ---- the endpoints

nlohmann::json signInDetails(ApiCall& call) {
    const Room room = requireRoom(call, call.text("roomId", 64));
    requireMember(call, room.id);
    return {{"userId", call.userId},
            {"roomId", room.id},
            {"roomJid", room.jid},
            {"status", signedToday(call, room.id, call.userId) ? 1 : 0},
            {"serialCount", serialCount(call, room.id, call.userId)},
            {"roomSignInGift", giftsOf(call, room.id, call.userId)}};
}

nlohmann::json signInRightNow(ApiCall& call) {
    const Room room = requireRoom(call, call.text("roomId", 64));
    requireMember(call, room.id);
    if (!signInOn(call, room.id)) fail(code::kNotPermitted, "Sign-in is off in this room");
    const std::string nickName = call.optionalText("nickName", 256).value_or(model::nicknameOf(call.db(), call.userId));
    model::exec(call.db(),
                "INSERT OR IGNORE INTO room_sign_ins (roomId, userId, day, time, nickName) VALUES (?, ?, ?, ?, ?)",
                room.id, call.userId, dayOf(call, call.now), call.nowSeconds(), nickName);
    return {{"status", 1}, {"serialCount", serialCount(call, room.id, call.userId)}};
}

nlohmann::json signInDates(ApiCall& call) {
    const Room room = requireRoom(call, call.text("roomId", 64));
    requireMember(call, room.id);
    const std::string prefix = monthPrefix(call);
    nlohmann::json dates = nlohmann::json::array();
    auto rs = model::query(call.db(),
                           "SELECT time, nickName FROM room_sign_ins WHERE roomId = ? AND userId = ? AND "
                           "substr(day, 1, 8) = ? ORDER BY day",
                           room.id, call.userId, prefix);
    while (rs.next())
        dates.push_back({{"userId", call.userId},
                         {"nickName", rs.stringForColumn(1)},
                         {"roomId", room.id},
                         {"signInDate", rs.int64ForColumn(0) * 1000}});
    return dates;
}

// The user's consecutive days signed in as of today (the run that ends
// today, or yesterday when today is not signed yet).
int64_t userSeries(ApiCall& call, int64_t userId) {
    std::set<std::string> days;
    {
        auto rs = model::query(call.db(), "SELECT day FROM user_sign_ins WHERE userId = ?", userId);
        while (rs.next()) days.insert(rs.stringForColumn(0));
    }
    return runEndingToday(call, days);
}

// The week status both sign-in paths reply with.
nlohmann::json userWeekStatus(ApiCall& call) {
    const int64_t series = userSeries(call, call.userId);
    auto today = model::query(call.db(), "SELECT 1 FROM user_sign_ins WHERE userId = ? AND day = ?", call.userId,
                              dayOf(call, call.now));
    const bool signedToday = today.next();
    today.close();
    auto total = model::query(call.db(), "SELECT COUNT(*) FROM user_sign_ins WHERE userId = ?", call.userId);
    const int64_t signCount = total.next() ? total.int64ForColumn(0) : 0;
    total.close();
    std::string awards;
    for (int64_t day = series; day >= 1; --day) {
        if (!awards.empty()) awards += ",";
        awards += std::to_string(day) + ":" + ledger::twoDecimals(kDailyAward);
    }
    return {{"signStatus", signedToday ? 1 : 0},
            {"seriesSignCount", series},
            {"sevenCount", series % 7},
            {"signCount", signCount},
            {"signAward", awards}};
}

nlohmann::json userSignIn(ApiCall& call) {
    if (call.id("userId") != call.userId) fail(code::kNotPermitted, "Only the own sign-in can be made");
    const std::string device = call.text("device", 128);
    if (model::userLevel(call.db(), call.userId) < 1) fail(code::kNotPermitted, "Signing in needs level V1 or above");
    const std::string today = dayOf(call, call.now);
    auto rs = model::query(call.db(), "SELECT 1 FROM user_sign_ins WHERE userId = ? AND day = ?", call.userId, today);
    if (rs.next()) fail(code::kNotPermitted, "Already signed in today");
    rs.close();
    model::exec(call.db(), "INSERT INTO user_sign_ins (userId, day, time) VALUES (?, ?, ?)", call.userId, today,
                call.nowSeconds());
    model::exec(call.db(), "INSERT INTO user_sign_in_devices (userId, day, device) VALUES (?, ?, ?)", call.userId,
                today, device);
    ledger::book(call, {.userId = call.userId, .fen = kDailyAward, .kind = ledger::Kind::SignInAward,
                        .reference = today, .description = "Daily sign-in"}, "the sign-in award");
    nlohmann::json status = userWeekStatus(call);
    status["msg"] = "Signed in: " + ledger::twoDecimals(kDailyAward);
    return status;
}

nlohmann::json userSignWeek(ApiCall& call) {
    if (call.id("userId") != call.userId) fail(code::kNotPermitted, "Only the own sign-ins can be read");
    return userWeekStatus(call);
}

nlohmann::json userSignDates(ApiCall& call) {
    if (call.id("userId") != call.userId) fail(code::kNotPermitted, "Only the own sign-ins can be read");
    const std::string prefix = monthPrefix(call);
    nlohmann::json dates = nlohmann::json::array();
    auto rs = model::query(call.db(),
                           "SELECT time FROM user_sign_ins WHERE userId = ? AND substr(day, 1, 8) = ? ORDER BY day",
                           call.userId, prefix);
    while (rs.next()) dates.push_back({{"userId", call.userId}, {"signDate", rs.int64ForColumn(0) * 1000}});
    return dates;
}

nlohmann::json roomSignInList(ApiCall& call) {
    const Room room = requireRoom(call, call.text("roomId", 64));
    requireManager(call, room.id);
    std::vector<std::pair<int64_t, std::string>> members;
    {
        auto rs = model::query(call.db(),
                               "SELECT userId, nickname FROM room_members WHERE roomId = ? ORDER BY createTime, userId",
                               room.id);
        while (rs.next()) members.emplace_back(rs.int64ForColumn(0), rs.stringForColumn(1));
    }
    nlohmann::json list = nlohmann::json::array();
    for (const auto& [userId, nickname] : members)
        list.push_back({{"userId", userId},
                        {"nickName", nickname.empty() ? model::nicknameOf(call.db(), userId) : nickname},
                        {"serialCount", serialCount(call, room.id, userId)},
                        {"roomId", room.id},
                        {"roomJid", room.jid}});
    return list;
}

int64_t idOf(const nlohmann::json& value) {
    if (value.is_number_integer()) return value.get<int64_t>();
    if (value.is_string()) {
        const std::string text = value.get<std::string>();
        if (text.empty() || text.size() > 19) return 0;
        for (char c : text)
            if (c < '0' || c > '9') return 0;
        return std::stoll(text);
    }
    return 0;
}

nlohmann::json exchangeGift(ApiCall& call) {
    const auto request = call.jsonField("requestData", 256 * 1024);
    if (!request.is_object()) failBadField("requestData", "must be a JSON object");
    const auto roomField = request.find("roomId");
    std::string roomId;
    if (roomField != request.end() && roomField->is_string()) roomId = roomField->get<std::string>();
    else if (roomField != request.end() && roomField->is_number_integer()) roomId = std::to_string(roomField->get<int64_t>());
    if (roomId.empty() || roomId.size() > 64) failBadField("requestData", "names no room (\"roomId\")");
    const Room room = requireRoom(call, roomId);
    requireManager(call, room.id);
    const auto data = request.find("data");
    if (data == request.end() || !data->is_array() || data->empty())
        failBadField("requestData", "names nobody (\"data\")");

    std::vector<int64_t> ids;
    std::set<int64_t> seen;
    for (const auto& entry : *data) {
        const int64_t id = entry.is_object() && entry.contains("userId") ? idOf(entry["userId"]) : 0;
        if (id <= 0) failBadField("requestData", "holds an entry without a user id");
        if (seen.insert(id).second) ids.push_back(id);
    }
    const std::string today = dayOf(call, call.now);
    nlohmann::json exchanged = nlohmann::json::array();
    for (const int64_t id : ids) {
        if (!roleIn(call, room.id, id)) continue;
        const int64_t count = serialCount(call, room.id, id);
        if (count <= 0) continue;
        model::exec(call.db(),
                    "INSERT INTO room_sign_in_gifts (roomId, userId, serialCount, exchangedBy, time) VALUES (?, ?, ?, ?, ?)",
                    room.id, id, count, call.userId, call.nowSeconds());
        model::exec(call.db(),
                    "INSERT INTO room_sign_in_cleared (roomId, userId, day) VALUES (?, ?, ?) "
                    "ON CONFLICT (roomId, userId) DO UPDATE SET day = excluded.day",
                    room.id, id, today);
        exchanged.push_back({{"userId", id}, {"serialCount", count}});
    }
    return {{"roomId", room.id}, {"roomJid", room.jid}, {"exchanged", exchanged}};
}

} // namespace signins
} // namespace

void addSignInEndpoints(EndpointTable& table) {
    table["room/signInDetails"] = {Access::Token, signins::signInDetails};
    table["room/signInRightNow"] = {Access::Token, signins::signInRightNow};
    table["room/getSignInDate"] = {Access::Token, signins::signInDates};
    table["extend/getUserSignDateByMonth"] = {Access::Token, signins::userSignDates};
    table["extend/signIn"] = {Access::Token, signins::userSignIn};
    table["extend/getUserSignDateByWeek"] = {Access::Token, signins::userSignWeek};
    table["room/signInDetailsRoom"] = {Access::Token, signins::roomSignInList};
    table["room/exchangeGift"] = {Access::Token, signins::exchangeGift};
}

} // namespace devserver
