#pragma once

#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <string>
#include <vector>

namespace platform {
class Database;
class ResultSet;
} // namespace platform

// One contact label (the server's "friend group") of the signed-in user,
// kept in the per-user table "label". The record owns the table's SQL;
// every operation runs on the signed-in user's database and creates the
// table when it is missing.
class QV_ZPLabelObject {
public:
    // The instance that serves the list queries.
    static std::shared_ptr<QV_ZPLabelObject> sharedInstance();
    static void resetForTesting();

    // A label built from one entry of the server's label list: "groupId",
    // "groupName" and "userId" as text (integers written in decimal), and
    // "userIdList" (an array of member ids) joined with ",". Members that are
    // missing, empty or hold a "," are left out. nullptr when the entry is
    // not an object or has no usable "groupId".
    static std::shared_ptr<QV_ZPLabelObject> labelFromServerDictionary(const nlohmann::json& dict);

    std::string tableName = "label";
    // The owner of the label.
    std::string userId;
    // The server's id of the label; the row's key.
    std::string groupId;
    std::string groupName;
    // The member ids joined with "," and no spaces.
    std::string userIdList;

    // Creates the table when it is missing.
    bool checkTableCreatedInDb(const std::shared_ptr<platform::Database>& db);

    // Stores the label as a new row; when that fails (a row with this
    // groupId exists) updates that row instead. False when neither stored
    // nor changed a row, and for a label without a groupId.
    bool insert();
    // Sets userId, groupName and userIdList of the row with this groupId.
    bool update();
    // Removes the row with this groupId ("delete" is a C++ keyword).
    bool delete_();

    // Every stored label, in table order; empty when there is none.
    std::vector<std::shared_ptr<QV_ZPLabelObject>> fetchAllLabelsFromLocal();
    // The labels that hold `userId` as one whole member of their list;
    // empty when none.
    std::vector<std::shared_ptr<QV_ZPLabelObject>> fetchLabelsWithUserId(const std::string& userId);

    // Fills `record` from a row of the table.
    void labelFromDataset(const std::shared_ptr<QV_ZPLabelObject>& record, platform::ResultSet& rs);

private:
    // The signed-in user's database with the table in place, or nullptr.
    std::shared_ptr<platform::Database> openDb();
    bool runUpdate(platform::Database& db);
    std::vector<std::shared_ptr<QV_ZPLabelObject>> labelsFrom(platform::ResultSet& rs);
};
