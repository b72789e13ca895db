// The friend table's side of storing the server's friend list
// (ZPFriendListStore): the batch's unit of work, the rows a complete list
// covers and their removal.

#include "QV_ZPUserObject.h"

#include "Database.h"
#include "Log.h"
#include "Transaction.h"
#include "ZPFriendRelation.h"

bool QV_ZPUserObject::storeFriendListBatch(const std::shared_ptr<platform::Database>& db,
                                           const std::function<void()>& batch) {
    // Started inside a caller's unit of work (the first batch, at once), the
    // batch joins that one, which commits it.
    platform::Transaction unit;
    if (db && !db->inTransaction()) {
        unit = db->beginTransaction();
        if (!unit) ZPLOG_WARN("friend list: could not begin a store transaction; each row commits alone");
    }
    batch();
    if (unit && !unit.commit()) {
        unit.rollback();
        return false;
    }
    return true;
}

std::vector<std::string> QV_ZPUserObject::friendListRowIds(const std::shared_ptr<platform::Database>& db,
                                                           std::size_t minIdLength) {
    std::vector<std::string> ids;
    if (!db) return ids;
    auto rs = db->executeQuery("SELECT userId FROM friend WHERE status=? AND roomFlag=0 AND companyId=0 "
                               "AND isDevice=0 AND (userType IS NULL OR userType<>?) AND length(userId)>=? "
                               "AND userId<>?",
                               {zpfriend::kFriend, zpfriend::kPublicAccountType,
                                static_cast<int64_t>(minIdLength), QV_ZPUserBaseObj::myUserId()});
    while (rs.next()) ids.push_back(rs.stringForColumn(0));
    return ids;
}

bool QV_ZPUserObject::deleteFriendListRow(const std::shared_ptr<platform::Database>& db, const std::string& userId) {
    return db && db->executeUpdate("DELETE FROM friend WHERE userId=? AND status=? AND roomFlag=0",
                                   {userId, zpfriend::kFriend});
}
