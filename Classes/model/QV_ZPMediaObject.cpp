/*
 * Keeps the items of the video library in the SQLite table "media" and reads them back as records.
 * Each store operation goes through openDb(), which ensures the table and its index. update() and
 * delete_() find the row by mediaId, so a record must first come from fetch() or have been through
 * insert(). Rows marked deleted are hidden by fetch() but still found by
 * haveTheMediaWithPhotoPath().
 */
#include "QV_ZPMediaObject.h"

#include "Clock.h"
#include "Database.h"
#include "Log.h"
#include "QV_ZPUserObject.h"
#include "TableSchema.h"
#include "ZPXMPP.h"
#include "SharedSlot.h"

namespace {

// photoPath holds the photo-library address, so it is declared as text: a
// numeric affinity would turn an address such as "0012" into 12.
constexpr platform::TableColumn kMediaColumns[] = {
    {"mediaId", "INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL UNIQUE"},
    {"userId", "VARCHAR"},
    {"createTime", "DATETIME"},
    {"name", "VARCHAR"},
    {"remark", "VARCHAR"},
    {"fileName", "VARCHAR"},
    {"url", "VARCHAR"},
    {"isVideo", "INTEGER"},
    {"timeLen", "INTEGER"},
    {"photoPath", "TEXT"},
    {"isDelete", "INTEGER"},
};
// insert() binds ten values for these eleven columns, userId to isDelete in this order; mediaId is
// left to the database. AUTOINCREMENT does not reuse the ids of removed rows, so a higher mediaId
// means a later insert, which the order in fetch() relies on.
constexpr platform::TableSchema kMediaTable{"media", kMediaColumns};

} // namespace

std::shared_ptr<QV_ZPMediaObject> QV_ZPMediaObject::sharedInstance() {
    auto& slot = platform::sharedSlot<QV_ZPMediaObject>();
    if (!slot) slot = std::make_shared<QV_ZPMediaObject>();
    return slot;
}

void QV_ZPMediaObject::resetForTesting() { platform::sharedSlot<QV_ZPMediaObject>().reset(); }

// The index is created only once the table statement has succeeded, since it needs the table.
bool QV_ZPMediaObject::checkTableCreatedInDb(const std::shared_ptr<platform::Database>& db) {
    if (!db) return false;
    // The import asks for every library video whether it is known.
    return db->executeUpdate(kMediaTable.createSql()) &&
           db->executeUpdate("CREATE INDEX IF NOT EXISTS media_photoPath ON media (photoPath)");
}

std::shared_ptr<platform::Database> QV_ZPMediaObject::openDb() {
    auto db = ZPXMPP::sharedInstance().openUserDb(QV_ZPUserObject::sharedUserInstance()->userId);
    if (!db) {
        ZPLOG_WARN("media store: the user database is not available");
        return nullptr;
    }
    if (!checkTableCreatedInDb(db)) return nullptr;
    return db;
}

// Writes just these three columns; changes to other fields of the record stay in memory. A record
// never stored has mediaId 0, which matches no generated id, as those start at 1.
bool QV_ZPMediaObject::runUpdate(platform::Database& db) {
    return db.executeUpdate("UPDATE media SET url = ?, name = ?, remark = ? WHERE mediaId = ?", url, name, remark,
                            mediaId);
}

bool QV_ZPMediaObject::insert() {
    auto db = openDb();
    if (!db) return false;
    // Set before the insert, so the record keeps this time even when the insert fails; the
    // fallback update does not write it.
    if (!createTime) createTime = platform::wallNow();
    if (db->executeUpdate(kMediaTable.insertSql(), userId, *createTime, name, remark, fileName, url, isVideo, timeLen,
                          photoPath, isDelete)) {
        // The list shows the new item at once; a later delete needs its row.
        mediaId = db->lastInsertRowId();
        return true;
    }
    // Only a row that is really there counts as stored.
    return runUpdate(*db) && db->changes() > 0;
}

bool QV_ZPMediaObject::update() {
    auto db = openDb();
    return db && runUpdate(*db);
}

// The choice between marking and removing follows photoPath in this record, not in the row, so the
// record should hold what the row holds.
bool QV_ZPMediaObject::delete_() {
    auto db = openDb();
    if (!db) return false;
    if (!photoPath.empty()) {
        // Kept as a marker so that the next import from the photo library
        // skips this video.
        isDelete = 1;
        return db->executeUpdate("UPDATE media SET isDelete = 1 WHERE mediaId = ?", mediaId);
    }
    return db->executeUpdate("DELETE FROM media WHERE mediaId = ?", mediaId);
}

// The markers go too, so imported videos that were deleted count as unknown again at the next
// import.
bool QV_ZPMediaObject::deleteAll() {
    auto db = openDb();
    return db && db->executeUpdate("DELETE FROM media");
}

std::vector<std::shared_ptr<QV_ZPMediaObject>> QV_ZPMediaObject::fetch() {
    std::vector<std::shared_ptr<QV_ZPMediaObject>> items;
    auto db = openDb();
    if (!db) return items;
    // IS NOT 1 also keeps rows whose isDelete is NULL; with <> 1 the comparison would be NULL and
    // drop them.
    auto rs = db->executeQuery("SELECT * FROM media WHERE isDelete IS NOT 1 ORDER BY mediaId DESC");
    while (rs.next()) {
        auto item = std::make_shared<QV_ZPMediaObject>();
        fromDataset(item, rs);
        items.push_back(std::move(item));
    }
    return items;
}

// False is also the answer when the database cannot be opened, so it does not prove that the video
// is new.
bool QV_ZPMediaObject::haveTheMediaWithPhotoPath(const std::string& path) {
    auto db = openDb();
    if (!db) return false;
    auto rs = db->executeQuery("SELECT 1 FROM media WHERE photoPath = ? LIMIT 1", path);
    return rs.next();
}

void QV_ZPMediaObject::fromDataset(const std::shared_ptr<QV_ZPMediaObject>& record, platform::ResultSet& rs) {
    if (!record) return;
    record->userId = rs.stringForColumn("userId");
    record->fileName = rs.stringForColumn("fileName");
    record->photoPath = rs.stringForColumn("photoPath");
    record->remark = rs.stringForColumn("remark");
    record->name = rs.stringForColumn("name");
    record->url = rs.stringForColumn("url");
    record->timeLen = rs.int64ForColumn("timeLen");
    // A NULL time stays unset instead of becoming a number that reads as a date in 1970.
    if (rs.columnIsNull("createTime"))
        record->createTime.reset();
    else
        record->createTime = rs.doubleForColumn("createTime");
    record->isVideo = rs.intForColumn("isVideo");
    record->isDelete = rs.intForColumn("isDelete");
    record->mediaId = rs.int64ForColumn("mediaId");
}
