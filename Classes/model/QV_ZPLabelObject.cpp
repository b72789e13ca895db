/*
 * Builds label records from the server's dictionaries and keeps them in the SQLite table "label",
 * one row per groupId. Each store operation goes through openDb(), which opens the signed-in
 * user's database and ensures the table, so callers need no setup call. The members of a label
 * share one comma-joined text column: joinedMemberIds() keeps commas out of the single ids, and
 * fetchLabelsWithUserId() relies on that to match whole members.
 */
#include "QV_ZPLabelObject.h"

#include "Database.h"
#include "Log.h"
#include "QV_ZPUserObject.h"
#include "TableSchema.h"
#include "ZPJsonRead.h"
#include "ZPXMPP.h"
#include "SharedSlot.h"

#include <nlohmann/json.hpp>

namespace {

// Order and duplicates are kept, and skipped members leave no empty place: [7, "", "a,b", "12"]
// gives "7,12". A "userIdList" that is absent or no array gives an empty text.
std::string joinedMemberIds(const nlohmann::json& dict) {
    auto it = dict.find("userIdList");
    if (it == dict.end() || !it->is_array()) return {};
    std::string joined;
    for (const auto& member : *it) {
        if (ZPIsMissing(member)) continue;
        const std::string id = ZPIdText(&member).value_or(std::string());
        // A member that cannot stand as one element of the list is dropped.
        if (id.empty() || id.find(',') != std::string::npos) continue;
        if (!joined.empty()) joined += ',';
        joined += id;
    }
    return joined;
}

// insert() binds its values in this column order, so a change here must be made there too. The
// unique groupId is what makes a second insert of the same label fail and fall back to the update.
constexpr platform::TableColumn kLabelColumns[] = {
    {"groupId", "VARCHAR PRIMARY KEY NOT NULL UNIQUE"},
    {"userId", "VARCHAR"},
    {"groupName", "VARCHAR"},
    {"userIdList", "VARCHAR"},
};
constexpr platform::TableSchema kLabelTable{"label", kLabelColumns};

} // namespace

std::shared_ptr<QV_ZPLabelObject> QV_ZPLabelObject::sharedInstance() {
    auto& slot = platform::sharedSlot<QV_ZPLabelObject>();
    if (!slot) slot = std::make_shared<QV_ZPLabelObject>();
    return slot;
}

// Empties the slot, so the next sharedInstance() makes a new record; a caller still holding the
// old one keeps it alive.
void QV_ZPLabelObject::resetForTesting() { platform::sharedSlot<QV_ZPLabelObject>().reset(); }

std::shared_ptr<QV_ZPLabelObject> QV_ZPLabelObject::labelFromServerDictionary(const nlohmann::json& dict) {
    if (!dict.is_object()) {
        ZPLOG_WARN("label entry of the server is not an object; skipped");
        return nullptr;
    }
    auto label = std::make_shared<QV_ZPLabelObject>();
    label->groupId = ZPIdText(ZPEntry(dict, "groupId")).value_or(std::string());
    if (label->groupId.empty()) {
        ZPLOG_WARN("label entry of the server has no groupId; skipped");
        return nullptr;
    }
    // Only the key is required; a missing name or owner becomes an empty text and the label is
    // still built.
    label->groupName = ZPIdText(ZPEntry(dict, "groupName")).value_or(std::string());
    label->userId = ZPIdText(ZPEntry(dict, "userId")).value_or(std::string());
    label->userIdList = joinedMemberIds(dict);
    return label;
}

bool QV_ZPLabelObject::checkTableCreatedInDb(const std::shared_ptr<platform::Database>& db) {
    if (!db) return false;
    return db->executeUpdate(kLabelTable.createSql());
}

// The user id is read on each call and no handle is kept in the record, so after a change of user
// the next operation asks for the new user's database.
std::shared_ptr<platform::Database> QV_ZPLabelObject::openDb() {
    auto db = ZPXMPP::sharedInstance().openUserDb(QV_ZPUserObject::sharedUserInstance()->userId);
    if (!db) {
        ZPLOG_WARN("label store: the user database is not available");
        return nullptr;
    }
    if (!checkTableCreatedInDb(db)) return nullptr;
    return db;
}

// An UPDATE that matches no row still succeeds in SQLite, so true means only that the statement
// ran. insert() therefore also asks changes(), directly afterwards, before another statement can
// replace that count.
bool QV_ZPLabelObject::runUpdate(platform::Database& db) {
    return db.executeUpdate("UPDATE label SET userId = ?, groupName = ?, userIdList = ? WHERE groupId = ?",
                            userId, groupName, userIdList, groupId);
}

bool QV_ZPLabelObject::insert() {
    if (groupId.empty()) {
        ZPLOG_WARN("label without a groupId not stored");
        return false;
    }
    auto db = openDb();
    if (!db) return false;
    if (db->executeUpdate(kLabelTable.insertSql(), groupId, userId, groupName, userIdList))
        return true;
    // Most often the label is stored already; anything else leaves no row
    // for the update to change, and the call fails.
    return runUpdate(*db) && db->changes() > 0;
}

// Does not look at changes(), so the result is also true when no row has this groupId.
bool QV_ZPLabelObject::update() {
    if (groupId.empty()) return false;
    auto db = openDb();
    return db && runUpdate(*db);
}

bool QV_ZPLabelObject::delete_() {
    if (groupId.empty()) return false;
    auto db = openDb();
    return db && db->executeUpdate("DELETE FROM label WHERE groupId = ?", groupId);
}

std::vector<std::shared_ptr<QV_ZPLabelObject>> QV_ZPLabelObject::labelsFrom(platform::ResultSet& rs) {
    std::vector<std::shared_ptr<QV_ZPLabelObject>> labels;
    while (rs.next()) {
        auto label = std::make_shared<QV_ZPLabelObject>();
        labelFromDataset(label, rs);
        labels.push_back(std::move(label));
    }
    return labels;
}

std::vector<std::shared_ptr<QV_ZPLabelObject>> QV_ZPLabelObject::fetchAllLabelsFromLocal() {
    auto db = openDb();
    if (!db) return {};
    // An UPDATE leaves the rowid as it is, so a label edited later keeps its place in the list.
    auto rs = db->executeQuery("SELECT * FROM label ORDER BY rowid");
    return labelsFrom(rs);
}

// A row with an empty userIdList is searched as ",,", which holds no non-empty id, and a NULL list
// makes the condition NULL; neither row is returned.
std::vector<std::shared_ptr<QV_ZPLabelObject>> QV_ZPLabelObject::fetchLabelsWithUserId(const std::string& memberId) {
    // An empty id, or one holding the separator, is never a whole member.
    if (memberId.empty() || memberId.find(',') != std::string::npos) return {};
    auto db = openDb();
    if (!db) return {};
    // Whole members only: ",12," is looked for in ",7,12,45,", so 12 does not
    // find 123. instr() has no wildcards, so "%" and "_" in an id match
    // themselves.
    auto rs = db->executeQuery(
        "SELECT * FROM label WHERE instr(',' || userIdList || ',', ',' || ? || ',') > 0 ORDER BY rowid", memberId);
    return labelsFrom(rs);
}

// The caller must have moved `rs` onto a row with next() first, as labelsFrom() does. Columns are
// read by name, so their order in the SELECT does not matter.
void QV_ZPLabelObject::labelFromDataset(const std::shared_ptr<QV_ZPLabelObject>& record, platform::ResultSet& rs) {
    if (!record) return;
    record->groupId = rs.stringForColumn("groupId");
    record->userId = rs.stringForColumn("userId");
    record->groupName = rs.stringForColumn("groupName");
    record->userIdList = rs.stringForColumn("userIdList");
}
