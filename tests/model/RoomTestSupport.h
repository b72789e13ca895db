/*
 * Gives the room tests a signed-in user with a nickname, a builder of member records, and readers
 * that see what a member table really holds. member() only fills an object in memory; nothing
 * reaches a table until a test hands it to the store. The readers run plain SQL through db(),
 * which follows me()->userId, so they read the file of whoever is signed in at that moment.
 */
#pragma once

// Fixture of the room and member store tests: a temporary app home, a
// signed-in test user, fresh shared objects, and readers of the stored
// member rows that go around the record class.

#include "StoreTestSupport.h"
#include "Database.h"
#include "QV_ZPConstant.h"
#include "QV_ZPUserObject.h"
#include "ZPXMPP.h"
#include "memberData.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class RoomStoreTest : public StoreTest {
protected:
    // Hides the kMe of the base header ("10050"): inside these tests an unqualified kMe is this
    // id.
    static constexpr const char* kMe = "100200";
    RoomStoreTest() : StoreTest(kMe) {}

    void SetUp() override {
        // The base step resets the shared user object, so the nickname can only be set after it.
        StoreTest::SetUp();
        me()->userNickname = "Me myself";
    }

    static std::string table(const std::string& roomId) { return *memberData::tableNameForRoom(roomId); }

    // Builds the name by hand, without tableNameForRoom(), so it can also be asked about an id
    // that has no table name.
    static bool tableExists(const std::string& roomId) { return db()->tableExists("member_" + roomId); }

    // The number of member tables in the database.
    static int memberTableCount() {
        auto rs = db()->executeQuery("SELECT count(*) FROM sqlite_master WHERE type='table' AND name LIKE 'member_%'");
        return rs.next() ? rs.intForColumn(0) : -1;
    }

    static int rowCount(const std::string& roomId) {
        auto rs = db()->executeQuery("SELECT count(*) FROM " + table(roomId));
        return rs.next() ? rs.intForColumn(0) : -1;
    }

    // One stored row as the table holds it.
    struct Row {
        std::string roomId, userName, cardName, remarkName;
        int64_t role = 0;
        std::string createTime;
        bool operator==(const Row&) const = default;
    };
    static std::optional<Row> row(const std::string& roomId, int64_t userId) {
        auto rs = db()->executeQuery(
            "SELECT roomId, userName, cardName, remarkName, role, createTime FROM " + table(roomId) + " WHERE userId=?",
            userId);
        // No value means the user has no row in this room.
        if (!rs.next()) return std::nullopt;
        return Row{rs.stringForColumn(0), rs.stringForColumn(1), rs.stringForColumn(2),
                   rs.stringForColumn(3), rs.int64ForColumn(4), rs.stringForColumn(5)};
    }

    static std::shared_ptr<memberData> member(const std::string& roomId, int64_t userId, const std::string& nickname,
                                              int role = 3, double createTime = 1700000000) {
        auto m = std::make_shared<memberData>();
        m->roomId = roomId;
        m->userId = userId;
        m->userNickName = nickname;
        m->role = role;
        m->createTime = createTime;
        return m;
    }

    static std::vector<int64_t> ids(const std::optional<memberData::MemberList>& list) {
        std::vector<int64_t> out;
        if (list)
            for (const auto& m : *list) out.push_back(m->userId);
        return out;
    }
    static std::vector<int64_t> ids(const std::vector<std::shared_ptr<memberData>>& list) {
        // The explicit optional selects the other overload; passing the plain vector would call
        // this one again without end.
        return ids(std::optional<memberData::MemberList>(list));
    }
};
