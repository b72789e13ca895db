// The tables of the user's database as the records create them: the
// statement each table was created with is kept in the file, and must stay
// what files made by earlier versions hold, column for column; a column is
// only ever added at the end (the message tables' callerId), as the add-
// missing-columns step adds it to an older file's tables.

#include "StoreTestSupport.h"

#include "Database.h"
#include "QV_ZPLabelObject.h"
#include "QV_ZPMediaObject.h"
#include "QV_ZPMessageObject.h"
#include "QV_ZPUserBaseObj.h"
#include "memberData.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using StoreTablesTest = StoreTest;

// One case of the test below: create makes the table through its record class, and sql is the text
// then expected in sqlite_master.
struct CreatedTable {
    const char* name;
    std::function<bool()> create;
    std::string sql; // as the file keeps it
};

// The comparison is of text, not of meaning. SQLite keeps a statement from the table name on as it
// was written, so spacing, quotes, defaults and the order of columns all count: "friend" is
// expected in quotes, label without them. A change that leaves the columns equal but words the
// statement differently still fails here.
TEST_F(StoreTablesTest, EachTableIsCreatedWithTheStatementOlderFilesHold) {
    // The columns of "friend" and "newFriend".
    const std::string friendColumns =
        "(userId VARCHAR PRIMARY KEY NOT NULL UNIQUE, userNickname VARCHAR, remarkName VARCHAR, "
        "describe VARCHAR, role VARCHAR, createUserId VARCHAR, userDescription VARCHAR, "
        "userHead VARCHAR, roomFlag INTEGER DEFAULT 0, category INTEGER DEFAULT 0, content VARCHAR, "
        "type INTEGER, timeSend DATETIME, downloadTime DATETIME, timeCreate DATETIME, newMsgs INTEGER, "
        "status INTEGER DEFAULT 1, userType INTEGER DEFAULT 0, companyId INTEGER, isMySend INTEGER, "
        "roomId VARCHAR, showRead INTEGER, showMember INTEGER, allowSendCard INTEGER, "
        "allowInviteFriend INTEGER, allowUploadFile INTEGER, allowConference INTEGER, "
        "allowSpeakCourse INTEGER, lastInput VARCHAR, topTime DATETIME, groupStatus INTEGER DEFAULT 0, "
        "isOnLine INTEGER, isOpenReadDel INTEGER, isGroupSignIn INTEGER, isSendRecipt INTEGER, "
        "isDevice INTEGER, chatRecordTimeOut VARCHAR, offlineNoPushMsg INTEGER, isAtMe INTEGER, "
        "talkTime VARCHAR, joinTime DATETIME, clearChatTime DATETIME)";
    // One record class serves both tables, and its tableName decides which of them is created. It
    // therefore has to be set before the call.
    auto friendTable = [](const char* name) {
        QV_ZPUserBaseObj record;
        record.tableName = name;
        return record.checkTableCreatedInDb(db());
    };
    // The message and member tables are named after an id: creating the one for user 20001 gives
    // msg_20001, and the one for room 5f1e2d3c4b5a gives member_5f1e2d3c4b5a. The name column must
    // match what the create step makes, since the lookup below goes by that name. The two friend
    // cases copy the helper and the shared column text into their entries.
    const CreatedTable tables[] = {
        {"friend", [=] { return friendTable("friend"); }, "CREATE TABLE \"friend\" " + friendColumns},
        {"newFriend", [=] { return friendTable("newFriend"); }, "CREATE TABLE \"newFriend\" " + friendColumns},
        {"msg_20001", [] { return QV_ZPMessageObject::checkMsgTableCreated(kAnn, true); },
         "CREATE TABLE \"msg_20001\" (messageNo INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL UNIQUE, "
         "fromUserId VARCHAR, toUserId VARCHAR, content VARCHAR, timeSend DATETIME, timeReceive DATETIME, "
         "type INTEGER, messageId VARCHAR, fileData VARCHAR, fileName VARCHAR, fileSize INTEGER, "
         "location_x INTEGER, location_y INTEGER, timeLen INTEGER, isRead INTEGER, isSend INTEGER, "
         "objectId VARCHAR, isReceive INTEGER, isUpload INTEGER, fromUserName VARCHAR, "
         "toUserName VARCHAR, isReadDel INTEGER, fromId VARCHAR, toId VARCHAR, readPersons INTEGER, "
         "readTime DATETIME, deleteTime DATETIME, chatMsgHeight VARCHAR, isShowTime INTEGER, callerId VARCHAR)"},
        {"member_5f1e2d3c4b5a", [] { return memberData().checkTableCreatedInDb("5f1e2d3c4b5a"); },
         "CREATE TABLE \"member_5f1e2d3c4b5a\" (userId INTEGER PRIMARY KEY NOT NULL UNIQUE, roomId VARCHAR, "
         "userName VARCHAR, cardName VARCHAR, role INTEGER, createTime VARCHAR, remarkName VARCHAR, "
         "vip INTEGER, active INTEGER, offlineTime INTEGER, onLineState INTEGER, isAddFirend INTEGER)"},
        {"label", [] { return QV_ZPLabelObject().checkTableCreatedInDb(db()); },
         "CREATE TABLE label (groupId VARCHAR PRIMARY KEY NOT NULL UNIQUE, userId VARCHAR, "
         "groupName VARCHAR, userIdList VARCHAR)"},
        {"media", [] { return QV_ZPMediaObject().checkTableCreatedInDb(db()); },
         "CREATE TABLE media (mediaId INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL UNIQUE, userId VARCHAR, "
         "createTime DATETIME, name VARCHAR, remark VARCHAR, fileName VARCHAR, url VARCHAR, "
         "isVideo INTEGER, timeLen INTEGER, photoPath TEXT, isDelete INTEGER)"},
    };
    for (const auto& table : tables) {
        // Creation comes first, because the fresh database has no such table to look up before it.
        // A failure here ends the whole test, so the tables after it go unchecked.
        ASSERT_TRUE(table.create()) << table.name;
        auto rs = db()->executeQuery("SELECT sql FROM sqlite_master WHERE type='table' AND name=?", table.name);
        // Without a row there is no column to read, hence the hard stop; a mere difference in the
        // text, below, lets the remaining tables be compared too.
        ASSERT_TRUE(rs.next()) << table.name;
        EXPECT_EQ(rs.stringForColumn(0), table.sql) << table.name;
    }
}

} // namespace
