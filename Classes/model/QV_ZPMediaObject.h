#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class Database;
class ResultSet;
} // namespace platform

// One item of the user's local video library (the my-videos screen), kept
// in the per-user table "media": a video recorded in the app, or one
// imported from the photo library. Imported items are only marked deleted,
// so that the next import skips them. The record owns the table's SQL;
// every operation runs on the signed-in user's database and creates the
// table when it is missing.
class QV_ZPMediaObject {
public:
    // The instance that serves the list queries.
    static std::shared_ptr<QV_ZPMediaObject> sharedInstance();
    static void resetForTesting();

    // The owner; empty on a new record.
    std::string userId;
    // The video file's path in the app's storage.
    std::string fileName;
    // The photo-library address of the source video; empty for videos
    // recorded in the app.
    std::string photoPath;
    std::string name;
    std::string remark;
    std::string url;
    // The row id, given by the database on insert.
    std::int64_t mediaId = 0;
    // 1 for videos.
    int isVideo = 0;
    // Duration in whole seconds.
    std::int64_t timeLen = 0;
    // 1 marked deleted, 0 otherwise.
    int isDelete = 0;
    // Seconds since 1970; unset until stored or given.
    std::optional<double> createTime;

    // Creates the table and its photoPath index when they are missing.
    bool checkTableCreatedInDb(const std::shared_ptr<platform::Database>& db);

    // Stores the item as a new row (createTime set to now when unset) and
    // takes the row id the database gave it; when that fails, updates the
    // row with this mediaId instead. False when neither stored nor changed
    // a row.
    bool insert();
    // Sets url, name and remark of the row with this mediaId.
    bool update();
    // An imported item (photoPath not empty) is marked deleted, here and in
    // its row; any other item's row is removed ("delete" is a C++ keyword).
    bool delete_();
    // Removes every row, those marked deleted too.
    bool deleteAll();

    // Every item not marked deleted, newest (highest mediaId) first; empty
    // when none.
    std::vector<std::shared_ptr<QV_ZPMediaObject>> fetch();
    // Whether any row, marked deleted or not, has this photoPath.
    bool haveTheMediaWithPhotoPath(const std::string& photoPath);

    // Fills `record` from a row of the table.
    void fromDataset(const std::shared_ptr<QV_ZPMediaObject>& record, platform::ResultSet& rs);

private:
    // The signed-in user's database with the table in place, or nullptr.
    std::shared_ptr<platform::Database> openDb();
    bool runUpdate(platform::Database& db);
};
