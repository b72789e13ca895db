#pragma once

// What the benchmarks of a group's members share on the store side: the
// signed-in owner's store in the app home with his friend rows (some with
// a remark), the bare reference's friend-table query of one remark, and
// the name the owner sees for a member.

#include "Database.h"
#include "QV_ZPUserObject.h"
#include "ZPServer.h"
#include "ZPXMPP.h"
#include "memberData.h"

#include <sqlite3.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace bench {

// Signs `me` in (ZPServer's myself) and opens his store; null when it does
// not open.
inline std::shared_ptr<platform::Database> openOwnerStore(const std::string& me) {
    auto& server = ZPServer::sharedServer();
    server.myself = QV_ZPUserObject::sharedUserInstance();
    server.myself->userId = me;
    return ZPXMPP::sharedInstance().openUserDb(me);
}

// In one transaction: a friend row for every third of `members` member
// ids (memberId(i)) with the remark `remarkPrefix` + i, and `others` more
// friends without a remark from the id `othersFirst` on. False when a row
// was not stored.
inline bool storeMemberFriends(platform::Database& db, const std::function<int64_t(int)>& memberId, int members,
                               const std::string& remarkPrefix, int others, int64_t othersFirst) {
    auto tx = db.beginTransaction();
    auto friendRow = [](const std::string& id, std::optional<std::string> remark) {
        auto row = std::make_shared<QV_ZPUserObject>();
        row->userId = id;
        row->userNickname = "Friend " + id;
        row->remarkName = std::move(remark);
        row->status = 2;
        return row->insert();
    };
    for (int i = 0; i < members; i += 3)
        if (!friendRow(std::to_string(memberId(i)), remarkPrefix + std::to_string(i))) return false;
    for (int i = 0; i < others; ++i)
        if (!friendRow(std::to_string(othersFirst + i), std::nullopt)) return false;
    return tx.commit();
}

// The friend remark of one user, one query on a plain sqlite3 connection:
// empty without a row or remark. The statement is the connection's owner's
// to keep; prepare() makes it.
struct RemarkQuery {
    sqlite3_stmt* statement = nullptr;

    bool prepare(sqlite3* db) {
        return sqlite3_prepare_v3(db, "SELECT remarkName FROM friend WHERE userId=?", -1, SQLITE_PREPARE_PERSISTENT,
                                  &statement, nullptr) == SQLITE_OK;
    }
    std::string remarkOf(int64_t userId) const {
        const std::string id = std::to_string(userId);
        sqlite3_bind_text(statement, 1, id.data(), static_cast<int>(id.size()), SQLITE_STATIC);
        std::string remark;
        if (sqlite3_step(statement) == SQLITE_ROW)
            if (const auto* text = sqlite3_column_text(statement, 0))
                remark.assign(reinterpret_cast<const char*>(text), static_cast<size_t>(sqlite3_column_bytes(statement, 0)));
        sqlite3_reset(statement);
        return remark;
    }
};

// The owner's name for a member: his own remark, the friend remark, the
// nickname.
inline std::string ownersName(const memberData& m, const std::string& remark) {
    if (m.lordRemarkName && !m.lordRemarkName->empty()) return *m.lordRemarkName;
    if (!remark.empty()) return remark;
    return m.userNickName.value_or(std::string());
}

} // namespace bench
