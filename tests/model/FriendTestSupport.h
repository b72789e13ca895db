#pragma once

// Fixture of the friend-table tests: a temporary app home, the manual clock,
// the interface texts in English, a signed-in user and fresh shared objects
// of the store, the session and the app shell.

#include "StoreTestSupport.h"
#include "Database.h"
#include "QV_ZPUserObject.h"
#include "ZPDevice.h"
#include "ZPServer.h"
#include "ZPXMPP.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

class FriendStoreTest : public StoreTest {
protected:
    static constexpr const char* kMe = "10050";
    FriendStoreTest() : StoreTest(kMe) {}

    // A contact record that is not stored yet.
    static std::shared_ptr<QV_ZPUserObject> contact(const std::string& id, const std::string& nickname = "Ann",
                                                    int status = 2) {
        auto user = std::make_shared<QV_ZPUserObject>();
        user->userId = id;
        user->userNickname = nickname;
        user->status = status;
        return user;
    }

    // One column of a row, read straight from the table.
    platform::SqlValue column(const std::string& id, const std::string& name, const std::string& table = "friend") {
        auto rs = db()->executeQuery("SELECT " + platform::Database::quoteIdentifier(name) + " FROM " +
                                         platform::Database::quoteIdentifier(table) + " WHERE userId=?",
                                     id);
        return rs.next() ? rs.valueForColumn(0) : platform::SqlValue("<no row>");
    }
    // Equal values, an integer and a real of the same number included (a
    // date column stores 1700000000.0 as an integer).
    static bool sameStored(const platform::SqlValue& a, const platform::SqlValue& b) {
        auto number = [](const platform::SqlValue& v) -> std::optional<double> {
            if (v.isInteger()) return static_cast<double>(std::get<std::int64_t>(v));
            if (v.isReal()) return std::get<double>(v);
            return std::nullopt;
        };
        if (number(a) && number(b)) return *number(a) == *number(b);
        return a == b;
    }
    std::int64_t rowCount(const std::string& table = "friend") {
        auto rs = db()->executeQuery("SELECT count(*) FROM " + platform::Database::quoteIdentifier(table));
        return rs.next() ? rs.int64ForColumn(0) : -1;
    }
    static std::vector<std::string> idsOf(const QV_ZPUserObject::UserList& list) {
        std::vector<std::string> ids;
        if (list)
            for (const auto& u : *list) ids.push_back(u->userId);
        return ids;
    }

};
