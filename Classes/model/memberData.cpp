/*
 * Keeps the members of a group room in an SQLite table of their own and converts between server
 * JSON, records and rows. Nearly all work passes through openTable, which turns a room id into a
 * quoted table name, opens the signed-in user's database and creates the table, so no caller has
 * to prepare anything. Writes of one row add their SQL around that name in writeRow, and a whole
 * room is stored by storeRoomMembers inside a savepoint. Fetches build their SQL in fetchFromRoom
 * and run it in doFetch, which turns each row into a record with fromRow.
 */
#include "memberData.h"

#include "Database.h"
#include "Log.h"
#include "QV_ZPUserObject.h"
#include "TableSchema.h"
#include "ZPJsonRead.h"
#include "ZPMemberRole.h"
#include "ZPXMPP.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>

namespace {

// The columns of a member table, in the order they are created. One table
// per room, so each statement names its table.
constexpr platform::TableColumn kMemberColumns[] = {
    {"userId", "INTEGER PRIMARY KEY NOT NULL UNIQUE"},
    {"roomId", "VARCHAR"},
    {"userName", "VARCHAR"},
    {"cardName", "VARCHAR"},
    {"role", "INTEGER"},
    {"createTime", "VARCHAR"},
    {"remarkName", "VARCHAR"},
    {"vip", "INTEGER"},
    {"active", "INTEGER"},
    {"offlineTime", "INTEGER"},
    {"onLineState", "INTEGER"},
    {"isAddFirend", "INTEGER"},
};
// The name is empty because createSql and insertSql receive the room's quoted table name on each
// call.
constexpr platform::TableSchema kMemberTable{"", kMemberColumns};
// A room fill refreshes what the server's member object carries and keeps
// the card name, which only room-control messages set.
constexpr std::string_view kRefreshOnConflict =
    " ON CONFLICT(userId) DO UPDATE SET role=excluded.role, userName=excluded.userName, "
    "remarkName=excluded.remarkName";
// The three statements must use the same savepoint name. A savepoint, unlike BEGIN, may be opened
// while a transaction is already running.
constexpr std::string_view kSavepoint = "SAVEPOINT member_fill";
constexpr std::string_view kRelease = "RELEASE member_fill";
constexpr std::string_view kRollbackTo = "ROLLBACK TO member_fill";

// Seconds held as a double, written as a whole number.
int64_t wholeNumber(double value) {
    // NaN and the infinities have no integer counterpart, and casting them is undefined behaviour,
    // so they become 0.
    if (!std::isfinite(value)) return 0;
    // The limits lie just inside the int64_t range of about 9.22e18, so the cast below cannot
    // overflow: 1e19 gives the largest int64_t, -1e19 the smallest.
    if (value >= 9.2e18) return std::numeric_limits<int64_t>::max();
    if (value <= -9.2e18) return std::numeric_limits<int64_t>::min();
    // Fractions are cut towards zero: 12.9 gives 12 and -12.9 gives -12.
    return static_cast<int64_t>(std::trunc(value));
}

// Keeps a NULL column apart from one that holds an empty text.
std::optional<std::string> optionalText(const platform::ResultSet& rs, std::string_view column) {
    if (rs.columnIsNull(column)) return std::nullopt;
    return rs.stringForColumn(column);
}

// The signed-in user's id as the member tables hold it: the number, or,
// for an id that is not one, the text (which equals no stored id).
platform::SqlValue signedInUserValue() {
    // When the id stays text, a condition such as "userId != ?" holds for every row, so a list
    // that leaves out the signed-in user then leaves out nobody.
    const std::string& id = QV_ZPUserObject::sharedUserInstance()->userId;
    if (auto number = memberData::userIdFromText(id)) return *number;
    return id;
}

// The condition is glued to the table name, so it must be empty or start with a space. The values
// bind to its question marks from left to right.
std::optional<memberData::MemberList> fetchFromRoom(const std::string& roomId, std::string_view condition,
                                                     const std::vector<platform::SqlValue>& values = {}) {
    const auto table = memberData::tableNameForRoom(roomId);
    if (!table) {
        ZPLOG_WARN("member fetch refused: the room id cannot name a table");
        return std::nullopt;
    }
    std::string sql = "SELECT * FROM " + *table;
    sql += condition;
    // doFetch is a member function but reads nothing from the record, so a blank one serves to
    // call it.
    return memberData().doFetch(sql, roomId, values);
}

} // namespace

// ---- names ------------------------------------------------------------------------------

std::optional<std::string> memberData::tableNameForRoom(std::string_view roomId) {
    // SQLite's C interface treats a NUL as the end of the statement text, so such an id would cut
    // the SQL short.
    if (roomId.empty() || roomId.find('\0') != std::string_view::npos) return std::nullopt;
    // Room id 7f3 gives member_7f3 before quoting. Identifiers cannot be bound as parameters, so
    // the quoted name is what the callers splice into their SQL.
    std::string name = "member_";
    name += roomId;
    return platform::Database::quoteIdentifier(name);
}

std::optional<int64_t> memberData::userIdFromText(std::string_view text) { return ZPWholeNumberOfText(text); }

// ---- from the server ------------------------------------------------------------------

void memberData::QV_getDataFromDict(const nlohmann::json& dict) {
    // There is no return here: the reads below still run, so a reused record does not keep values
    // of an earlier fill.
    if (!dict.is_object()) ZPLOG_WARN("member object is not a dictionary; the member is left empty");
    auto value = [&dict](std::string_view key) -> const nlohmann::json& { return ZPValueIn(dict, key); };
    userId = ZPWholeNumber(value("userId")).value_or(0);
    userNickName = ZPText(ZPEntry(dict, "nickname"));
    lordRemarkName = ZPText(ZPEntry(dict, "remarkName"));
    sub = ZPInteger32(value("sub"));
    role = ZPInteger32(value("role"));
    talkTime = static_cast<double>(ZPInteger(value("talkTime")));
    active = static_cast<double>(ZPInteger(value("active")));
    offlineTime = ZPInteger(value("offlineTime"));
    createTime = static_cast<double>(ZPInteger(value("createTime")));
    updateTime = static_cast<double>(ZPInteger(value("updateTime")));
    offlineNoPushMsg = ZPInteger32(value("offlineNoPushMsg"));
    vip = ZPInteger(value("vip"));
    onLineState = ZPInteger(value("onLineState"));
    isAddFirend = ZPInteger(value("isAddFirend"));
}

// ---- the table ----------------------------------------------------------------------------

std::optional<memberData::Table> memberData::openTable(std::string_view roomId) {
    auto name = tableNameForRoom(roomId);
    if (!name) {
        ZPLOG_WARN("member table refused: the room id cannot name a table");
        return std::nullopt;
    }
    // The database is looked up by the current user id on each call, so after a change of account
    // the next operation uses the new user's database.
    auto db = ZPXMPP::sharedInstance().openUserDb(QV_ZPUserObject::sharedUserInstance()->userId);
    if (!db) return std::nullopt;
    // This runs before every read and write, so the statement has to succeed on a table that
    // already exists.
    if (!db->executeUpdate(kMemberTable.createSql(*name))) return std::nullopt;
    // The caller holds the connection through this struct, which keeps it alive while the name is
    // in use.
    return Table{std::move(db), std::move(*name)};
}

// Opens the table for its side effect alone and drops the connection again.
bool memberData::checkTableCreatedInDb(const std::string& roomId) { return openTable(roomId).has_value(); }

// Changing the record along with the row keeps the two equal, which is why the writing methods
// cannot be const. Roles other than 0 pass through unchanged.
int memberData::storedRole() {
    if (role == zpmember::kNoRole) role = zpmember::kMember;
    return role;
}

// The head must end with a space and the tail begin with one, as in "UPDATE " + name + " SET
// role=? WHERE userId=?". SQLite counts an UPDATE or DELETE that matches no row as a success and
// changes() is not asked here, so true does not prove that a row was touched.
bool memberData::writeRow(std::string_view head, std::string_view tail,
                          const std::vector<platform::SqlValue>& values) {
    if (userId == 0) return false;
    // A record without a room id passes an empty string, which openTable refuses, so the write
    // returns false.
    auto table = openTable(roomId.value_or(std::string()));
    if (!table) return false;
    std::string sql(head);
    sql += table->name;
    sql += tail;
    return table->db->executeUpdate(sql, values);
}

// The values must follow the order of kMemberColumns. The nickname appears twice, for userName and
// then cardName.
bool memberData::insert() {
    if (userId == 0) return false;
    auto table = openTable(roomId.value_or(std::string()));
    if (!table) return false;
    // OR IGNORE: a row of the same user stays as it is, and the insert
    // reports false without an error in the log.
    const bool ok = table->db->executeUpdate(kMemberTable.insertSql(table->name, platform::OnConflict::Ignore),
                                             {userId, roomId, userNickName, userNickName, storedRole(),
                                              wholeNumber(createTime), lordRemarkName, vip, wholeNumber(active),
                                              offlineTime, onLineState, isAddFirend});
    // changes() reports on the latest statement, so it has to be read before anything else runs on
    // this connection: 1 for a new row, 0 for an ignored one.
    return ok && table->db->changes() == 1;
}

// The values follow the SET list, with userId last for the WHERE. Unlike insert, this stores the
// record's own cardName, so a record without one overwrites the stored name card.
bool memberData::update() {
    return writeRow("UPDATE ",
                    " SET roomId=?, userName=?, cardName=?, role=?, createTime=?, remarkName=?, vip=?, active=?, "
                    "offlineTime=?, onLineState=?, isAddFirend=? WHERE userId=?",
                    {roomId, userNickName, cardName, storedRole(), wholeNumber(createTime), lordRemarkName, vip,
                     wholeNumber(active), offlineTime, onLineState, isAddFirend, userId});
}

bool memberData::remove() { return writeRow("DELETE FROM ", " WHERE userId=?", {userId}); }

// Bypasses writeRow and its userId check, so a record with just its roomId set is enough.
bool memberData::deleteRoomMemeber() {
    auto table = openTable(roomId.value_or(std::string()));
    return table && table->db->executeUpdate("DELETE FROM " + table->name);
}

bool memberData::updateRole() {
    return writeRow("UPDATE ", " SET role=? WHERE userId=?", {storedRole(), userId});
}

bool memberData::updateCardName() {
    return writeRow("UPDATE ", " SET cardName=? WHERE userId=?", {cardName, userId});
}

bool memberData::QV_updateUserNickname() {
    return writeRow("UPDATE ", " SET userName=? WHERE userId=?", {userNickName, userId});
}

bool memberData::storeRoomMembers(const std::string& roomId, const MemberList& members) {
    // An empty list succeeds without opening the database, so it does not create the room's table
    // either.
    if (members.empty()) return true;
    auto table = openTable(roomId);
    if (!table) return false;
    auto& db = *table->db;
    if (!db.executeUpdate(kSavepoint)) return false;
    // The statement is the same for each member, so it is built once. On a conflict the columns
    // missing from the refresh list, such as cardName, vip and active, keep their stored values.
    const std::string sql = kMemberTable.insertSql(table->name) + std::string(kRefreshOnConflict);
    bool ok = true;
    for (const auto& m : members) {
        // Null entries are skipped too, and a skipped entry does not fail the fill.
        if (!m || m->userId == 0) continue;
        if (!db.executeUpdate(sql, {m->userId, m->roomId, m->userNickName, m->userNickName, m->storedRole(),
                                    wholeNumber(m->createTime), m->lordRemarkName, m->vip, wholeNumber(m->active),
                                    m->offlineTime, m->onLineState, m->isAddFirend})) {
            ok = false;
            break;
        }
    }
    if (!ok) {
        // Logged before the rollback, because the next statement on the connection can replace the
        // last error.
        ZPLOG_ERROR("room members not stored: {}", db.lastErrorMessage());
        // After some errors SQLite has already rolled the whole transaction
        // back and the savepoint is gone; then these fail harmlessly.
        db.executeUpdate(kRollbackTo);
        // ROLLBACK TO undoes the writes but leaves the savepoint open; RELEASE removes it.
        db.executeUpdate(kRelease);
        return false;
    }
    // Outside a caller's transaction this release is the commit, so it can still fail after every
    // insert succeeded.
    if (!db.executeUpdate(kRelease)) {
        db.executeUpdate(kRollbackTo);
        db.executeUpdate(kRelease);
        return false;
    }
    return true;
}

// ---- fetches ------------------------------------------------------------------------------

std::shared_ptr<memberData> memberData::fromRow(const platform::ResultSet& rs) {
    auto m = std::make_shared<memberData>();
    m->userId = rs.int64ForColumn("userId");
    m->roomId = optionalText(rs, "roomId");
    // The userName column is loaded into userNickName, mirroring the writes; the record's userName
    // field is not filled. Fields without a column, such as talkTime and sub, keep their defaults.
    m->userNickName = optionalText(rs, "userName");
    m->lordRemarkName = optionalText(rs, "remarkName");
    m->cardName = optionalText(rs, "cardName");
    m->role = rs.intForColumn("role");
    m->createTime = static_cast<double>(rs.int64ForColumn("createTime"));
    m->vip = rs.int64ForColumn("vip");
    m->active = static_cast<double>(rs.int64ForColumn("active"));
    m->offlineTime = rs.int64ForColumn("offlineTime");
    m->onLineState = rs.int64ForColumn("onLineState");
    m->isAddFirend = rs.int64ForColumn("isAddFirend");
    return m;
}

std::optional<memberData::MemberList> memberData::doFetch(std::string_view sql, const std::string& roomId,
                                                          const std::vector<platform::SqlValue>& values) {
    // Opening first creates a missing table, so a query on a room never filled finds no rows
    // instead of failing.
    auto table = openTable(roomId);
    if (!table) return std::nullopt;
    auto rs = table->db->executeQuery(sql, values);
    MemberList list;
    while (rs.next()) list.push_back(fromRow(rs));
    // The loop also ends when a step fails, so ok() tells an error from the last row and a partial
    // list is dropped.
    if (!rs.ok()) return std::nullopt;
    // With this, a returned list has at least one entry, which lets callers use front() unchecked.
    if (list.empty()) return std::nullopt;
    return list;
}

// Returns the whole record, not just the name card. The parameter hides the field of the same
// name, while the room is this record's own.
std::shared_ptr<memberData> memberData::getCardNameById(const std::string& userId) {
    const auto id = userIdFromText(userId);
    if (!id) return nullptr;
    const auto found = fetchFromRoom(roomId.value_or(std::string()), " WHERE userId=?", {*id});
    return found ? found->front() : nullptr;
}

std::optional<memberData::MemberList> memberData::fetchAllMembers(const std::string& roomId) {
    return fetchFromRoom(roomId, "");
}

std::optional<memberData::MemberList> memberData::fetchAllMembersSortByName(const std::string& roomId,
                                                                           bool sortByName) {
    if (sortByName) return fetchFromRoom(roomId, " WHERE userId != ? ORDER BY cardName", {signedInUserValue()});
    return fetchFromRoom(roomId, " ORDER BY role, createTime");
}

std::optional<memberData::MemberList> memberData::fetchAllMembersAndHideMonitor(const std::string& roomId,
                                                                               bool sortByName) {
    if (sortByName)
        return fetchFromRoom(roomId, " WHERE userId != ? AND role != ? AND role != ? ORDER BY cardName",
                             {signedInUserValue(), zpmember::kInvisible, zpmember::kMonitor});
    // The placeholders run in a different order from the query above: the two roles first, the
    // user id last.
    return fetchFromRoom(roomId, " WHERE (role != ? AND role != ?) OR userId = ? ORDER BY role, createTime",
                         {zpmember::kInvisible, zpmember::kMonitor, signedInUserValue()});
}

std::shared_ptr<memberData> memberData::searchGroupOwner(const std::string& roomId) {
    const auto found = fetchFromRoom(roomId, " WHERE role = ? LIMIT 1", {zpmember::kOwner});
    return found ? found->front() : nullptr;
}
