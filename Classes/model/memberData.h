#pragma once

#include "SqlValue.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class Database;
class ResultSet;
} // namespace platform

// One member of a group room: built from a member object of the API and
// kept as a row of the room's member table "member_" + room id in the
// signed-in user's database. The record owns the member tables' SQL; every
// operation opens the signed-in user's database and creates the room's
// table when it is missing. The room's table is named by `roomId`; an
// empty room id, or one holding a NUL, names no table and every operation
// on it fails (writes return false, fetches null).
//
// Main thread only, like the database connection it uses.
class memberData {
public:
    // The member lists the fetches return; nullopt stands for "no row".
    using MemberList = std::vector<std::shared_ptr<memberData>>;

    double createTime = 0;
    double updateTime = 0;
    // The server's "active" time, seconds.
    double active = 0;
    // Muted until this time, seconds; 0 not muted. Not stored.
    double talkTime = 0;
    int32_t offlineNoPushMsg = 0;
    int32_t sub = 0;
    // 0 means no member.
    int64_t userId = 0;
    std::optional<std::string> userNickName;
    // The room's server id; names the table.
    std::optional<std::string> roomId;
    std::optional<std::string> userName;
    // The member's name card in the room.
    std::optional<std::string> cardName;
    // The remark name the owner gave the member.
    std::optional<std::string> lordRemarkName;
    // A zpmember::Role (ZPMemberRole.h): kOwner 1 ... kMonitor 5; a 0
    // (kNoRole) is written as kMember.
    int role = 0;
    std::optional<std::string> idStr;
    int64_t vip = 0;
    int64_t onLineState = 0;
    int64_t offlineTime = 0;
    int64_t isAddFirend = 0;

    // Fills the record from a member object of the API. Every field the
    // object may carry is set (absent entries give 0 and null texts);
    // `roomId` is left to the caller. A "userId" that is not a whole
    // number gives 0, which no write accepts.
    void QV_getDataFromDict(const nlohmann::json& dict);

    // Creates the room's table when it is missing.
    bool checkTableCreatedInDb(const std::string& roomId);

    // A new row for this member (cardName is the nickname). False, with
    // nothing stored, for userId 0 and when the table already has a row for
    // this user (that row stays). A role of 0 becomes 3 first.
    bool insert();
    // Rewrites every column of the member's row.
    bool update();
    // Deletes the member's row.
    bool remove();
    // Deletes every row of the room's table; the table stays.
    bool deleteRoomMemeber();
    bool updateRole();
    bool updateCardName();
    // Sets the stored userName from `userNickName`.
    bool QV_updateUserNickname();

    // The member of this record's room whose id is `userId` (a decimal
    // number), or nullptr.
    std::shared_ptr<memberData> getCardNameById(const std::string& userId);

    // Runs a member query on the room's table (its name in the SQL is
    // tableNameForRoom(roomId)) with bound values; the rows as records in
    // the order of the query, or nullopt when there is no row.
    std::optional<MemberList> doFetch(std::string_view sql, const std::string& roomId,
                                      const std::vector<platform::SqlValue>& values = {});

    // Every member, in table order.
    static std::optional<MemberList> fetchAllMembers(const std::string& roomId);
    // sortByName: everyone but the signed-in user, by cardName; otherwise
    // everyone, by role, then createTime.
    static std::optional<MemberList> fetchAllMembersSortByName(const std::string& roomId, bool sortByName);
    // As fetchAllMembersSortByName without invisible members and monitors
    // (roles 4 and 5); unsorted by name the signed-in user is always in.
    static std::optional<MemberList> fetchAllMembersAndHideMonitor(const std::string& roomId, bool sortByName);
    // The first member of role 1, or nullptr.
    static std::shared_ptr<memberData> searchGroupOwner(const std::string& roomId);

    // Stores the members of one room fill in one savepoint: a new row for
    // each member, or, for a member already stored, a refresh of its role,
    // userName and remarkName (its cardName stays). Members with userId 0
    // are skipped. Works inside a caller's transaction; a failed write
    // rolls back to the savepoint, so either every member is stored or
    // none. False when nothing could be stored.
    static bool storeRoomMembers(const std::string& roomId, const MemberList& members);

    // The quoted name of the room's table, or nullopt for an id that cannot
    // name one (empty, or holding a NUL).
    static std::optional<std::string> tableNameForRoom(std::string_view roomId);
    // A user id written as text read as a 64-bit number: ZPWholeNumberOfText
    // (ZPJsonRead.h).
    static std::optional<int64_t> userIdFromText(std::string_view text);

private:
    struct Table {
        std::shared_ptr<platform::Database> db;
        std::string name; // quoted
    };
    // The signed-in user's database with the room's table in place.
    static std::optional<Table> openTable(std::string_view roomId);
    static std::shared_ptr<memberData> fromRow(const platform::ResultSet& rs);
    // The stored role: 0 becomes 3 (in the record too).
    int storedRole();
    // Runs `head` + the quoted table name + `tail` with `values` on this
    // member's room; false for userId 0.
    bool writeRow(std::string_view head, std::string_view tail, const std::vector<platform::SqlValue>& values);
};
