// Phone address books: the numbers each user's phone book uploaded
// ("addressBook/upload"), and which of them belong to users of the stack
// ("addressBook/getAll", and the upload's own reply).
//
// A number belongs to a user who registered with it: area code and number
// as the client normalises a phone-book entry ("86" + "13900000001").

#include "AddressBook.h"

#include "ApiCall.h"
#include "Database.h"
#include "Model.h"
#include "TextUtf8.h"

#include <nlohmann/json.hpp>

#include <stdexcept>

namespace devserver {

namespace {

// Checks a user's uploaded phone book as a whole, stores one row per user and number, and finds
// the registered users among those rows with a join at query time, so someone who registers later
// turns up without a new upload. Both endpoints share that query: the upload narrows it to the
// numbers just sent and adds remark names and friend status, while the full listing leaves these
// out. The table has to exist before either endpoint runs, which is what openAddressBooks() is
// for.
constexpr const char* kAddressBookSchema = R"sql(
CREATE TABLE IF NOT EXISTS address_books (
  userId INTEGER NOT NULL,
  toTelephone TEXT NOT NULL,
  toRemarkName TEXT NOT NULL DEFAULT '',
  createTime INTEGER NOT NULL,
  PRIMARY KEY (userId, toTelephone)
);
)sql";

// Applied to the raw field before it is parsed. 524288 bytes over 5000 entries is about 104 bytes
// each, so a list with long names can reach this limit before kMaxEntries.
constexpr std::size_t kMaxUploadBytes = 512 * 1024;
constexpr std::size_t kMaxEntries = 5000;
constexpr std::size_t kMinNumberLength = 3;
constexpr std::size_t kMaxNumberLength = 24;
// Counted in bytes of UTF-8, not characters: 128 bytes hold 42 characters of three bytes each.
constexpr std::size_t kMaxNameLength = 128;

// Refuses the empty text too, and a leading "+": "+8613900000001" is no number here.
bool allDigits(const std::string& text) {
    for (const char c : text)
        if (c < '0' || c > '9') return false;
    return !text.empty();
}

struct Entry {
    std::string number;
    std::string name;
};

// Throws at the first bad entry, before the caller has written anything, so one bad number refuses
// the whole list. An empty list is accepted.
std::vector<Entry> uploadedEntries(const ApiCall& call) {
    const auto parsed = call.jsonField("uploadJsonStr", kMaxUploadBytes);
    // Also catches text that is no JSON, since a discarded value is not an array.
    if (!parsed.is_array()) failBadField("uploadJsonStr", "must be a JSON list of phone-book entries");
    if (parsed.size() > kMaxEntries) failBadField("uploadJsonStr", "holds too many entries");
    std::vector<Entry> entries;
    for (const auto& item : parsed) {
        if (!item.is_object()) failBadField("uploadJsonStr", "must be a JSON list of phone-book entries");
        Entry e{model::textIn(item, "toTelephone"), model::textIn(item, "toRemarkName")};
        if (e.number.size() < kMinNumberLength || e.number.size() > kMaxNumberLength || !allDigits(e.number))
            failBadField("uploadJsonStr", "has an entry whose toTelephone is no phone number");
        if (e.name.size() > kMaxNameLength || !platform::isValidUtf8(e.name))
            failBadField("uploadJsonStr", "has an entry whose toRemarkName is too long or no text");
        entries.push_back(std::move(e));
    }
    return entries;
}

// Counts the rows of status 2 in either direction and wants exactly two; a row from a to b alone
// counts 1 and gives false.
bool friendsBothWays(platform::Database& db, int64_t a, int64_t b) {
    auto rs = model::query(db,
                           "SELECT COUNT(*) FROM friends WHERE status = 2 AND "
                           "((userId = ? AND toUserId = ?) OR (userId = ? AND toUserId = ?))",
                           a, b, b, a);
    return rs.next() && rs.int64ForColumn(0) == 2;
}

// The registered contacts among the caller's uploaded numbers: all of them,
// or those of `only`.
nlohmann::json registeredContacts(ApiCall& call, const std::vector<Entry>* only) {
    auto& db = call.db();
    // An empty phone must be left out: with area code "852" it would otherwise match an uploaded
    // "852", which is long enough to be stored. The last condition keeps the caller's own account
    // out of the list.
    std::string sql =
        "SELECT u.userId, u.nickname, a.toTelephone, u.phone, u.createTime, a.toRemarkName "
        "FROM address_books a JOIN users u ON u.registerType = 0 AND u.phone <> '' "
        "AND u.areaCode || u.phone = a.toTelephone WHERE a.userId = ? AND u.userId <> ?";
    std::vector<platform::SqlValue> values{call.userId, call.userId};
    if (only) {
        std::string in;
        // Placeholders and values grow together, after the two user ids already bound; two entries
        // give "?, ?". A number listed twice still yields its row once, as IN only tests
        // membership.
        for (const auto& e : *only) {
            in += in.empty() ? "?" : ", ?";
            values.emplace_back(e.number);
        }
        if (in.empty()) return nlohmann::json::array();
        sql += " AND a.toTelephone IN (" + in + ")";
    }
    // The rows first stored by one upload share their createTime, so the number settles their
    // order.
    sql += " ORDER BY a.createTime, a.toTelephone";
    auto rs = db.executeQuery(sql, values);
    nlohmann::json list = nlohmann::json::array();
    while (rs.next()) {
        nlohmann::json item = {{"toUserId", rs.int64ForColumn(0)},
                               {"toUserName", rs.stringForColumn(1)},
                               {"toTelephone", rs.stringForColumn(2)},
                               {"telephone", rs.stringForColumn(3)},
                               {"registerEd", 1},
                               {"registerTime", rs.int64ForColumn(4)}};
        if (only) item["toRemarkName"] = rs.stringForColumn(5);
        list.push_back(std::move(item));
    }
    rs.close();
    // Friend status is looked up only after the result set is closed, so these queries never run
    // in the middle of stepping through it.
    if (only)
        for (auto& item : list)
            item["status"] = friendsBothWays(db, call.userId, item["toUserId"].get<int64_t>()) ? 1 : 0;
    return list;
}

nlohmann::json addressBookUpload(ApiCall& call) {
    const auto entries = uploadedEntries(call);
    // A number sent again, or twice in one list, takes the latest name but keeps its first
    // createTime, and with it its place in the replies.
    for (const auto& e : entries)
        model::exec(call.db(),
                    "INSERT INTO address_books (userId, toTelephone, toRemarkName, createTime) VALUES (?, ?, ?, ?) "
                    "ON CONFLICT (userId, toTelephone) DO UPDATE SET toRemarkName = excluded.toRemarkName",
                    call.userId, e.number, e.name, call.nowSeconds());
    return registeredContacts(call, &entries);
}

nlohmann::json addressBookGetAll(ApiCall& call) { return registeredContacts(call, nullptr); }

} // namespace

void openAddressBooks(platform::Database& db) {
    if (!db.executeStatements(kAddressBookSchema))
        throw std::runtime_error("cannot create the address book table: " + db.lastErrorMessage());
}

// Both handlers rely on Access::Token, because every query and row here is keyed by the call's
// userId.
void addAddressBookEndpoints(EndpointTable& table) {
    table["addressBook/upload"] = {Access::Token, addressBookUpload};
    table["addressBook/getAll"] = {Access::Token, addressBookGetAll};
}

} // namespace devserver
