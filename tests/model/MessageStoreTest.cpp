// The message tables on a real file: their layout, the migration of older
// tables, the rules of insert(), the server clock offset, the expiry of my
// messages, the room gate, the conversation summary, hostile ids and rows,
// and the operations of the friend rows that reach the message store.

#include "StoreTestSupport.h"

#include "AppPaths.h"
#include "Database.h"
#include "FileSystem.h"
#include "NotificationCenter.h"
#include "QV_ZPMessageObject.h"
#include "QV_ZPUserObject.h"
#include "ZPOpenChat.h"
#include "ZPServer.h"
#include "ZPSharedDatabaseCopy.h"
#include "ZPXMPP.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

using platform::SqlValue;

namespace {

constexpr const char* kStoreRoom = "5f2b9c0e7d3a4e1f8a6b0c9d2e4f6a8b";

using Msg = QV_ZPMessageObject;
using MsgRef = std::shared_ptr<Msg>;

class MessageStoreTest : public StoreTest {
protected:
    MessageStoreTest() : StoreTest(kMe) {}

    void SetUp() override {
        StoreTest::SetUp();
        // The API client reads the signed-in id from the defaults when it
        // starts.
        platform::UserDefaults::standard().set("myUserId", kMe);
        ASSERT_EQ(Msg::myUserId(), kMe);
        me()->userNickname = "Me";
    }
    void TearDown() override {
        ZPOpenChat::resetForTesting();
        StoreTest::TearDown();
    }

    static double now() { return platform::wallNow(); }
    // Copies asked for so far are forgotten.
    static void forgetEarlierCopies() { ZPSharedDatabaseCopy::resetForTesting(); }

    static MsgRef received(const std::string& from, const std::string& id, const std::string& text = "hello",
                           int type = Msg::kTypeText) {
        auto m = std::make_shared<Msg>();
        m->fromUserId = from;
        m->fromUserName = "Ann";
        m->toUserId = kMe;
        m->messageId = id;
        m->type = type;
        m->content = text;
        m->timeSend = now();
        return m;
    }
    static MsgRef mine(const std::string& to, const std::string& id, const std::string& text = "hi") {
        auto m = std::make_shared<Msg>();
        m->fromUserId = kMe;
        m->toUserId = to;
        m->messageId = id;
        m->type = Msg::kTypeText;
        m->content = text;
        m->setTimeSend(now());
        return m;
    }
    static MsgRef inRoom(const std::string& from, const std::string& id, int type, const std::string& text) {
        auto m = received(from, id, text, type);
        m->toUserId = kStoreRoom;
        m->isGroup = true;
        return m;
    }

    // The rows of a peer's table, in storage order.
    std::vector<MsgRef> rows(const std::string& peer) {
        std::vector<MsgRef> out;
        if (!db()->tableExists("msg_" + peer)) return out;
        auto rs = db()->executeQuery("SELECT * FROM " + platform::Database::quoteIdentifier("msg_" + peer) +
                                     " ORDER BY messageNo");
        while (rs.next()) {
            auto m = std::make_shared<Msg>();
            m->fromRs(rs);
            out.push_back(m);
        }
        return out;
    }
    SqlValue friendColumn(const std::string& id, const std::string& column) {
        auto rs = db()->executeQuery("SELECT " + platform::Database::quoteIdentifier(column) +
                                         " FROM friend WHERE userId=?",
                                     id);
        return rs.next() ? rs.valueForColumn(0) : SqlValue("<no row>");
    }
    static std::shared_ptr<QV_ZPUserObject> storeContact(const std::string& id, std::optional<std::string> timeOut = {}) {
        auto row = std::make_shared<QV_ZPUserObject>();
        row->userId = id;
        row->userNickname = "Ann";
        row->status = 2;
        row->chatRecordTimeOut = std::move(timeOut);
        EXPECT_TRUE(row->insert());
        return row;
    }
    static void storeRoom(std::optional<std::string> timeOut = {}) {
        auto row = std::make_shared<QV_ZPUserObject>();
        row->userId = kStoreRoom;
        row->userNickname = "Team";
        row->chatRecordTimeOut = std::move(timeOut);
        EXPECT_TRUE(row->insertRoom());
    }
};

// ---- layout and migration -----------------------------------------------------------------

TEST_F(MessageStoreTest, ANewTableHasItsColumnsInOrderAndTheIndexesOfTheLookups) {
    ASSERT_TRUE(received(kAnn, "m1")->insert());
    std::vector<std::pair<std::string, std::string>> columns;
    auto rs = db()->executeQuery("PRAGMA table_info(\"msg_20001\")");
    while (rs.next()) columns.emplace_back(rs.stringForColumn("name"), rs.stringForColumn("type"));
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"messageNo", "INTEGER"},    {"fromUserId", "VARCHAR"}, {"toUserId", "VARCHAR"},   {"content", "VARCHAR"},
        {"timeSend", "DATETIME"},    {"timeReceive", "DATETIME"}, {"type", "INTEGER"},     {"messageId", "VARCHAR"},
        {"fileData", "VARCHAR"},     {"fileName", "VARCHAR"},   {"fileSize", "INTEGER"},   {"location_x", "INTEGER"},
        {"location_y", "INTEGER"},   {"timeLen", "INTEGER"},    {"isRead", "INTEGER"},     {"isSend", "INTEGER"},
        {"objectId", "VARCHAR"},     {"isReceive", "INTEGER"},  {"isUpload", "INTEGER"},   {"fromUserName", "VARCHAR"},
        {"toUserName", "VARCHAR"},   {"isReadDel", "INTEGER"},  {"fromId", "VARCHAR"},     {"toId", "VARCHAR"},
        {"readPersons", "INTEGER"},  {"readTime", "DATETIME"},  {"deleteTime", "DATETIME"}, {"chatMsgHeight", "VARCHAR"},
        {"isShowTime", "INTEGER"},   {"callerId", "VARCHAR"},
    };
    EXPECT_EQ(columns, expected);
    std::set<std::string> indexes;
    auto ix = db()->executeQuery("SELECT name FROM sqlite_master WHERE type='index' AND tbl_name='msg_20001'");
    while (ix.next()) indexes.insert(ix.stringForColumn(0));
    for (const char* suffix : {"messageId", "receipt", "timeSend", "deleteTime", "redPacket"})
        EXPECT_TRUE(indexes.count(std::string("idx_msg_20001_") + suffix)) << suffix;
}

TEST_F(MessageStoreTest, AnOlderTableGainsColumnsAndIndexesKeepsItsRowsAndItsIntegerObjectId) {
    ASSERT_TRUE(db()->executeUpdate(
        "CREATE TABLE \"msg_20001\" (messageNo INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL UNIQUE, fromUserId "
        "VARCHAR, toUserId VARCHAR, content VARCHAR, timeSend DATETIME, type INTEGER, messageId VARCHAR, objectId "
        "INTEGER)"));
    ASSERT_TRUE(db()->executeUpdate(
        "INSERT INTO \"msg_20001\" (fromUserId, toUserId, content, timeSend, type, messageId) VALUES (?,?,?,?,?,?)",
        kAnn, kMe, "old", now() - 10, 1, "old1"));

    auto m = received(kAnn, "new1");
    m->objectId = "007";
    m->isShowTime = true;
    ASSERT_TRUE(m->insert());

    const auto stored = rows(kAnn);
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0]->content, "old");
    EXPECT_TRUE(stored[1]->isShowTime);
    // The old column keeps its integer affinity: the table is not rebuilt.
    EXPECT_EQ(stored[1]->objectId, "7");
    EXPECT_TRUE(db()->columnExists("msg_20001", "chatMsgHeight"));
    auto ix = db()->executeQuery("SELECT count(*) FROM sqlite_master WHERE type='index' AND tbl_name='msg_20001'");
    ASSERT_TRUE(ix.next());
    EXPECT_EQ(ix.intForColumn(0), 5 + 1); // ours and that of the messageNo key
}

TEST_F(MessageStoreTest, AFileOfAnEarlierVersionGainsTheRedPacketIndexWhenAConnectionFirstReadsTheTable) {
    ASSERT_TRUE(received(kAnn, "m1")->insert());
    // The table as an earlier version left it: the four indexes it made.
    ASSERT_TRUE(db()->executeUpdate("DROP INDEX \"idx_msg_20001_redPacket\""));
    const auto indexed = [] {
        auto rs = db()->executeQuery("SELECT 1 FROM sqlite_master WHERE type='index' AND name=?",
                                     "idx_msg_20001_redPacket");
        return rs.next();
    };
    db()->close();
    ASSERT_FALSE(indexed());
    // The chat's first read on the new connection sets the table up.
    EXPECT_TRUE(Msg::fetchPasswordRedPackets(kAnn).empty());
    EXPECT_TRUE(indexed());
}

// ---- insert ----------------------------------------------------------------------------------------

struct InsertCase {
    const char* name;
    std::function<MsgRef()> make;
    std::optional<std::string> room;
    bool stored;
    std::string table; // peer id of the table it lands in
    std::function<void(const Msg& row, const Msg& record)> check;
};

TEST_F(MessageStoreTest, InsertAppliesTheTypeRulesAndPicksTheTable) {
    const std::string ann = kAnn;
    const std::vector<InsertCase> cases = {
        {"received text", [] { return received(kAnn, "c1"); }, {}, true, ann,
         [](const Msg& row, const Msg&) { EXPECT_EQ(row.content, "hello"); }},
        {"my text", [] { return mine(kAnn, "c2"); }, {}, true, ann,
         [](const Msg& row, const Msg&) { EXPECT_EQ(row.fromUserId, kMe); }},
        {"typing", [] { return received(kAnn, "c3", "", Msg::kTypeTyping); }, {}, false, ann, nullptr},
        {"read-and-burn setting notice", [] { return received(kAnn, "c4", "", Msg::kTypeReadDelSetting); }, {}, false,
         ann, nullptr},
        {"call invitation", [] { return received(kAnn, "c5", "", Msg::kTypeAudioCallInvite); }, {}, false, ann,
         nullptr},
        {"friend request", [] { return received(kAnn, "c6", "hi, add me", Msg::kTypeFriendRequest); }, {}, true,
         "10001", [](const Msg& row, const Msg&) { EXPECT_EQ(row.type, 500); }},
        {"one-to-one read receipt", [] { return received(kAnn, "c7", "c1", Msg::kTypeReadReceipt); }, {}, true, ann,
         nullptr},
        {"transfer received", [] { return received(kAnn, "c8", "", Msg::kTypeTransferReceived); }, {}, true, ann,
         [](const Msg& row, const Msg& record) {
             EXPECT_EQ(row.type, 10);
             EXPECT_EQ(row.content, "Ann has received your transfer");
             EXPECT_TRUE(record.isShowRemind);
         }},
        {"red packet taken in a room, 90 s after it was sent",
         [] {
             auto m = received(kAnn, "c9", "packet-7", Msg::kTypeRedPacketTaken);
             m->objectId = kStoreRoom;
             m->fileSize = 1;
             m->setFileName(std::to_string(static_cast<long long>(now()) - 90));
             m->fileSize = 1;
             return m;
         },
         {}, true, kStoreRoom,
         [](const Msg& row, const Msg& record) {
             EXPECT_EQ(row.type, 10);
             EXPECT_EQ(row.toUserId, kStoreRoom);
             EXPECT_EQ(row.objectId, "packet-7");
             EXPECT_EQ(row.content, "Ann took your red packet, your red packet was all taken within 1min");
             EXPECT_TRUE(record.getIsGroup());
         }},
        {"red packet taken one-to-one",
         [] { return received(kAnn, "c10", "packet-8", Msg::kTypeRedPacketTaken); }, {}, true, ann,
         [](const Msg& row, const Msg&) {
             EXPECT_EQ(row.content, "Ann took your red packet");
             EXPECT_EQ(row.objectId, "packet-8");
         }},
        {"red packet expired", [] { return received(kAnn, "c11", "packet-9", Msg::kTypeRedPacketExpired); }, {}, true,
         ann,
         [](const Msg& row, const Msg&) {
             EXPECT_EQ(row.type, 10);
             EXPECT_EQ(row.content, "The red packet has expired");
         }},
        {"screenshot", [] { return received(kAnn, "c12", "took a screenshot", Msg::kTypeScreenshot); }, {}, true, ann,
         [](const Msg& row, const Msg& record) {
             EXPECT_EQ(row.type, 10);
             EXPECT_TRUE(record.isShowRemind);
         }},
        {"ended call: its text rewritten",
         [] {
             auto m = received(kAnn, "c13", "raw", Msg::kTypeAudioCallEnded);
             m->timeLen = 65;
             return m;
         },
         {}, true, ann,
         [](const Msg& row, const Msg&) {
             EXPECT_EQ(row.type, 104);
             EXPECT_NE(row.content, "raw");
         }},
        {"objectId kept as text", [] {
             auto m = received(kAnn, "c14");
             m->objectId = "007";
             return m;
         },
         {}, true, ann, [](const Msg& row, const Msg&) { EXPECT_EQ(row.objectId, "007"); }},
        {"room argument", [] { return received(kAnn, "c15"); }, std::optional<std::string>(kStoreRoom), true, kStoreRoom,
         [](const Msg&, const Msg& record) { EXPECT_TRUE(record.getIsGroup()); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto before = rows(c.table).size();
        auto m = c.make();
        EXPECT_EQ(m->insert(c.room), c.stored);
        const auto after = rows(c.table);
        ASSERT_EQ(after.size(), before + (c.stored ? 1 : 0));
        if (c.stored && c.check) c.check(*after.back(), *m);
    }
}

TEST_F(MessageStoreTest, ARepeatAndASecondGroupReceiptOfOneMemberAreRefused) {
    ASSERT_TRUE(received(kAnn, "dup")->insert());
    auto again = received(kAnn, "dup", "changed");
    EXPECT_FALSE(again->insert());
    ASSERT_EQ(rows(kAnn).size(), 1u);
    EXPECT_EQ(rows(kAnn)[0]->content, "hello");
    // Without an id nothing is a repeat.
    for (int i = 0; i < 2; ++i) {
        auto bare = received(kAnn, "none");
        bare->messageId.reset();
        EXPECT_TRUE(bare->insert()) << i;
    }
    EXPECT_EQ(rows(kAnn).size(), 3u);

    // Receipts in the room: (who read, receipt id, message read, stored).
    const std::vector<std::tuple<std::string, std::string, std::string, bool>> receipts = {
        {"201", "r1", "msgX", true},
        {"201", "r2", "msgX", false}, // the same member again, another receipt id
        {"202", "r3", "msgX", true},
        {"201", "r4", "msgY", true},
        {"202", "r3", "msgY", false}, // a repeated receipt id
    };
    for (const auto& [reader, id, read, stored] : receipts) {
        EXPECT_EQ(inRoom(reader, id, Msg::kTypeReadReceipt, read)->insert(), stored) << reader << " " << id;
    }
    EXPECT_EQ(rows(kStoreRoom).size(), 3u);
}

TEST_F(MessageStoreTest, RefusedHiddenMessagesAskForCopiesThatTheSharedCopyCoalesces) {
    forgetEarlierCopies();
    for (const char* id : {"t1", "t2", "t3"}) EXPECT_FALSE(received(kAnn, id, "", Msg::kTypeTyping)->insert());
    EXPECT_TRUE(rows(kAnn).empty());
    auto& copies = ZPSharedDatabaseCopy::shared();
    EXPECT_TRUE(copies.hasPendingCopies());
    clock->advance(ZPSharedDatabaseCopy::kDelay + 0.1);
    EXPECT_FALSE(copies.hasPendingCopies());
    EXPECT_EQ(copies.copiesMade(), 1u);
}

TEST_F(MessageStoreTest, TheServerClockOffsetIsAddedOnceAndOnlyWhenTheRowIsWritten) {
    ZPServer::sharedServer().timeDifference = 1500;
    const double t = now();

    auto m = mine(kAnn, "o1");
    ASSERT_TRUE(m->insert());
    EXPECT_DOUBLE_EQ(*m->timeSend, t + 1.5);
    EXPECT_FALSE(m->insert()); // a repeat
    EXPECT_DOUBLE_EQ(*m->timeSend, t + 1.5);
    // A copy keeps the corrected time; stored under a new id it is not
    // corrected again.
    auto c = m->copy();
    c->messageId = "o2";
    ASSERT_TRUE(c->insert());
    EXPECT_DOUBLE_EQ(*rows(kAnn).back()->timeSend, t + 1.5);

    // Refused: no offset taken on.
    auto repeat = mine(kAnn, "o1");
    EXPECT_FALSE(repeat->insert());
    EXPECT_DOUBLE_EQ(*repeat->timeSend, t);
    EXPECT_FALSE(repeat->isTimeSendCorrected);
    auto typing = mine(kAnn, "o3");
    typing->type = Msg::kTypeTyping;
    EXPECT_FALSE(typing->insert());
    EXPECT_DOUBLE_EQ(*typing->timeSend, t);

    // Received messages carry the sender's corrected time.
    auto r = received(kAnn, "o4");
    ASSERT_TRUE(r->insert());
    EXPECT_DOUBLE_EQ(*rows(kAnn).back()->timeSend, t);
    EXPECT_DOUBLE_EQ(*rows(kAnn)[0]->timeSend, t + 1.5);
}

TEST_F(MessageStoreTest, MyMessagesExpireAfterTheirConversationsRecordTimeOut) {
    storeContact(kAnn, "7");
    storeContact("20002", "0");
    storeContact("20003", "abc");
    storeRoom("0.04");
    struct Case {
        const char* peer;
        bool group;
        std::optional<double> after; // seconds after now
    };
    const Case cases[] = {
        {kStoreRoom, true, 3456.0}, {kAnn, false, 7 * 86400.0}, {"20002", false, {}}, {"20003", false, {}},
        {"20009", false, {}}, // no row
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.peer);
        auto m = mine(c.peer, "e" + std::to_string(n++));
        m->isGroup = c.group;
        m->deleteTime = 1; // whatever it held before
        ASSERT_TRUE(m->insert());
        if (c.after) {
            ASSERT_TRUE(m->deleteTime);
            EXPECT_NEAR(*m->deleteTime - now(), *c.after, 1e-6);
            EXPECT_NEAR(*rows(c.peer).back()->deleteTime - now(), *c.after, 1e-6);
        } else {
            EXPECT_FALSE(m->deleteTime);
            EXPECT_FALSE(rows(c.peer).back()->deleteTime);
        }
    }
}

TEST_F(MessageStoreTest, AMessageOfMineWithoutIdGetsOneAndMyName) {
    auto m = mine(kAnn, "");
    m->messageId.reset();
    ASSERT_TRUE(m->insert());
    ASSERT_TRUE(m->messageId);
    EXPECT_EQ(m->messageId->size(), 32u);
    EXPECT_EQ(m->fromUserName, "Me");
    EXPECT_EQ(rows(kAnn).back()->messageId, m->messageId);
}

TEST_F(MessageStoreTest, RoomNoticesBecomeTipsOnceAndNoticesWithoutTextAreNotStored) {
    storeRoom();
    auto joined = inRoom("201", "n1", Msg::kTypeRoomMemberJoined, "");
    joined->objectId = kStoreRoom;
    joined->toUserId = "201";
    joined->toUserName = "Ann";
    ASSERT_TRUE(joined->insert());
    ASSERT_EQ(rows(kStoreRoom).size(), 1u);
    EXPECT_EQ(rows(kStoreRoom)[0]->type, 10);
    EXPECT_FALSE(rows(kStoreRoom)[0]->content.value_or("").empty());

    auto again = inRoom("201", "n1", Msg::kTypeRoomMemberJoined, "");
    again->objectId = kStoreRoom;
    EXPECT_FALSE(again->insert());

    // No text for these: nothing stored, the summary is not touched.
    ASSERT_TRUE(db()->executeUpdate("UPDATE friend SET content='earlier' WHERE userId=?", kStoreRoom));
    for (int type : {Msg::kTypeRoomHistoryCleared, Msg::kTypeLiveClosed}) {
        auto silent = inRoom("201", "s" + std::to_string(type), type, "");
        silent->objectId = kStoreRoom;
        EXPECT_FALSE(silent->insert()) << type;
        silent->updateLastSend(1);
    }
    // A tip that has no text leaves the preview and the count alone.
    inRoom("201", "s-tip", Msg::kTypeTip, "")->updateLastSend(1);
    EXPECT_EQ(rows(kStoreRoom).size(), 1u);
    EXPECT_EQ(friendColumn(kStoreRoom, "content"), SqlValue("earlier"));
    EXPECT_EQ(friendColumn(kStoreRoom, "newMsgs"), SqlValue(0));
}

// ---- the conversation summary --------------------------------------------------------------------

TEST_F(MessageStoreTest, UpdateLastSendWritesTheSummaryAndKeepsTheUnreadCountAtZeroOrAbove) {
    struct Case {
        const char* name;
        SqlValue countBefore;
        int n;
        bool mineMsg;
        bool open;
        SqlValue countAfter;
    };
    const Case cases[] = {
        {"null + 1", nullptr, 1, false, false, 1},
        {"2 + 1", 2, 1, false, false, 3},
        {"null - 1", nullptr, -1, false, false, 0},
        {"0 - 1 stays 0", 0, -1, false, false, 0},
        {"3 - 1", 3, -1, false, false, 2},
        {"a negative count heals", -3, 1, false, false, 1},
        {"open chat", 2, 1, false, true, 2},
        {"mine", 2, 1, true, false, 2},
        {"keep", 4, 0, false, false, 4},
    };
    storeContact(kAnn);
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(db()->executeUpdate("UPDATE friend SET newMsgs=? WHERE userId=?", c.countBefore, kAnn));
        ZPOpenChat::setOpenChatUserId(c.open ? kAnn : "");
        auto m = c.mineMsg ? mine(kAnn, "u" + std::to_string(n)) : received(kAnn, "u" + std::to_string(n));
        m->content = "text " + std::to_string(n++);
        m->updateLastSend(c.n);
        EXPECT_EQ(friendColumn(kAnn, "newMsgs"), c.countAfter);
        EXPECT_EQ(friendColumn(kAnn, "content"), SqlValue(*m->content));
        EXPECT_EQ(friendColumn(kAnn, "type"), SqlValue(1));
        EXPECT_EQ(friendColumn(kAnn, "downloadTime"), friendColumn(kAnn, "timeSend"));
    }
    // Hidden messages, a record that must not summarise and a missing row.
    auto typing = received(kAnn, "h1", "typing", Msg::kTypeTyping);
    typing->updateLastSend(1);
    auto quiet = received(kAnn, "h2", "quiet");
    quiet->updateLastContent = false;
    quiet->updateLastSend(1);
    EXPECT_NE(friendColumn(kAnn, "content"), SqlValue("typing"));
    EXPECT_NE(friendColumn(kAnn, "content"), SqlValue("quiet"));
    received("20077", "h3")->updateLastSend(1);
    EXPECT_EQ(friendColumn("20077", "userId"), SqlValue("<no row>"));
    // A friend request summarises the new-friends entry.
    auto request = std::make_shared<QV_ZPUserObject>();
    request->userId = "10001";
    ASSERT_TRUE(request->insert());
    received(kAnn, "h4", "add me", Msg::kTypeFriendRequest)->updateLastSend(1);
    EXPECT_EQ(friendColumn("10001", "newMsgs"), SqlValue(1));
}

// ---- updates, deletes, clearing --------------------------------------------------------------------

TEST_F(MessageStoreTest, EachUpdateWritesItsColumnsOfTheMessagesRow) {
    struct Case {
        const char* name;
        std::function<bool(Msg&)> run;
        std::function<void(const Msg& row)> check;
    };
    const Case cases[] = {
        {"isSend", [](Msg& m) { return m.updateIsSend(-2); },
         [](const Msg& r) {
             EXPECT_EQ(r.isSend, -2);
             EXPECT_DOUBLE_EQ(r.timeReceive.value_or(0), platform::wallNow());
         }},
        {"isReceive", [](Msg& m) { m.setFileName("/tmp/f.jpg"); return m.updateIsReceive(-2); },
         [](const Msg& r) {
             EXPECT_EQ(r.isReceive, -2);
             EXPECT_EQ(r.fileName(), "/tmp/f.jpg");
         }},
        {"isUpload", [](Msg& m) { m.content = "https://files/1"; return m.updateIsUpload(false); },
         [](const Msg& r) {
             EXPECT_EQ(r.isUpload, 0);
             EXPECT_EQ(r.content, "https://files/1");
         }},
        {"update", [](Msg& m) { m.content = "edited"; m.type = 10; return m.update(); },
         [](const Msg& r) {
             EXPECT_EQ(r.content, "edited");
             EXPECT_EQ(r.type, 10);
         }},
        {"fileName", [](Msg& m) { m.setFileName("1700000000.000000"); return m.updateFileName(); },
         [](const Msg& r) { EXPECT_EQ(r.fileName(), "1700000000.000000"); }},
        {"chatMsgHeight", [](Msg& m) { m.chatMsgHeight = "64.5"; return m.updateChatMsgHeight(); },
         [](const Msg& r) { EXPECT_EQ(r.chatMsgHeight, "64.5"); }},
        {"isShowTime", [](Msg& m) { m.isShowTime = true; return m.updateIsShowTime(); },
         [](const Msg& r) { EXPECT_TRUE(r.isShowTime); }},
        {"read", [](Msg& m) { return m.updateIsRead(1700000100.0, *m.messageId); },
         [](const Msg& r) {
             EXPECT_EQ(r.isRead, 1);
             EXPECT_EQ(r.readTime, 1700000100.0);
         }},
        {"transfer state", [](Msg& m) { m.fileSize = 2; return m.updateReceivedYourTransferState(*m.messageId); },
         [](const Msg& r) {
             EXPECT_EQ(r.fileSize, 2);
             EXPECT_EQ(r.isRead, 1);
         }},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto m = received(kAnn, "up" + std::to_string(n++));
        m->isRead = 0;
        ASSERT_TRUE(m->insert());
        EXPECT_TRUE(c.run(*m));
        c.check(*m->getMsgWithMsgId(*m->messageId));
    }

    auto noSend = received(kAnn, "up-x");
    ASSERT_TRUE(noSend->insert());
    noSend->isSend.reset();
    noSend->content = "changed";
    EXPECT_FALSE(noSend->updateIsUpload(true));
    EXPECT_EQ(noSend->getMsgWithMsgId("up-x")->content, "hello");

    // The height matches on the type too.
    auto other = received(kAnn, "up-y");
    ASSERT_TRUE(other->insert());
    other->type = 2;
    other->chatMsgHeight = "99";
    EXPECT_TRUE(other->updateChatMsgHeight());
    EXPECT_FALSE(other->getMsgWithMsgId("up-y")->chatMsgHeight);
}

TEST_F(MessageStoreTest, ReceiptsMarkTheReadMessageAndNamesFollowAMemberInTheRoom) {
    auto read = mine(kAnn, "mine1");
    read->isRead = 0;
    ASSERT_TRUE(read->insert());
    auto receipt = received(kAnn, "rc1", "mine1", Msg::kTypeReadReceipt);
    receipt->timeSend = 1700000050.0;
    EXPECT_TRUE(receipt->updateIsReadWithContent());
    auto row = read->getMsgWithMsgId("mine1");
    EXPECT_EQ(row->isRead, 1);
    EXPECT_EQ(row->readTime, 1700000050.0);
    EXPECT_TRUE(read->queryIsRead());
    EXPECT_FALSE(received(kAnn, "t", "mine1")->updateIsReadWithContent()); // not a receipt

    // In a room the receipt counts a reader of my message.
    auto roomMsg = mine(kStoreRoom, "gm");
    roomMsg->isGroup = true;
    ASSERT_TRUE(roomMsg->insert());
    EXPECT_TRUE(inRoom("201", "gr", Msg::kTypeReadReceipt, "gm")->updateIsReadWithContent());
    EXPECT_EQ(roomMsg->getMsgWithMsgId("gm")->readPersons, 1);

    for (const char* id : {"g1", "g2"}) ASSERT_TRUE(inRoom("201", id, 1, "hi")->insert());
    ASSERT_TRUE(inRoom("202", "g3", 1, "hi")->insert());
    auto rename = inRoom("201", "g4", Msg::kTypeRoomNickname, "Annie");
    rename->objectId = kStoreRoom;
    EXPECT_TRUE(rename->updateFromUserName());
    std::vector<std::string> names;
    for (const auto& r : rows(kStoreRoom)) names.push_back(r->fromUserName.value_or(""));
    EXPECT_EQ(names, (std::vector<std::string>{"", "Annie", "Annie", "Ann"}));

    // A join request's file name lives in the room named in its objectId.
    auto request = inRoom("201", "g5", Msg::kTypeRoomJoinVerify, "");
    request->type = 1;
    ASSERT_TRUE(request->insert());
    request->objectId = R"({"roomJid":")" + std::string(kStoreRoom) + R"(","userIds":"201"})";
    request->setFileName("1");
    EXPECT_TRUE(request->updateNeedVerifyFileName());
    EXPECT_EQ(request->getMsgWithMsgIdToUserId("g5", kStoreRoom)->fileName(), "1");
    request->objectId = "not json";
    EXPECT_FALSE(request->updateNeedVerifyFileName());
}

TEST_F(MessageStoreTest, DeletingClearingAndTheExpirySweep) {
    for (const char* id : {"d1", "d2", "d3"}) ASSERT_TRUE(received(kAnn, id)->insert());
    auto d2 = received(kAnn, "d2");
    EXPECT_TRUE(d2->haveTheMessage());
    forgetEarlierCopies();
    EXPECT_TRUE(d2->deleteRow());
    EXPECT_FALSE(d2->haveTheMessage());
    EXPECT_TRUE(ZPSharedDatabaseCopy::shared().hasPendingCopies());
    EXPECT_EQ(rows(kAnn).size(), 2u);

    // Expiry: rows with a deleteTime in the past go; null and 0 stay.
    const std::vector<std::pair<std::string, SqlValue>> expiry = {
        {"x-past", now() - 1}, {"x-future", now() + 60}, {"x-zero", 0}, {"x-null", nullptr}};
    for (const auto& [id, at] : expiry) {
        ASSERT_TRUE(received("20002", id)->insert());
        ASSERT_TRUE(db()->executeUpdate("UPDATE \"msg_20002\" SET deleteTime=? WHERE messageId=?", at, id));
    }
    EXPECT_TRUE(Msg::sharedInstance()->deleteTimeOutMsg("20002", std::string("1")));
    std::vector<std::string> left;
    for (const auto& r : rows("20002")) left.push_back(*r->messageId);
    EXPECT_EQ(left, (std::vector<std::string>{"x-future", "x-zero", "x-null"}));
    EXPECT_TRUE(Msg::sharedInstance()->deleteTimeOutMsg("20099", std::nullopt)); // no table

    // Clearing: the messages go, the preview empties, the time is in seconds.
    storeContact(kAnn);
    EXPECT_DOUBLE_EQ(Msg::sharedInstance()->clearChatDateWithUserId(kAnn), 0);
    EXPECT_TRUE(Msg::sharedInstance()->clearMessageWithUser(kAnn, 1700000000.0 * 1000));
    EXPECT_TRUE(rows(kAnn).empty());
    EXPECT_EQ(friendColumn(kAnn, "content"), SqlValue(""));
    EXPECT_DOUBLE_EQ(Msg::sharedInstance()->clearChatDateWithUserId(kAnn), 1700000000.0);
    EXPECT_DOUBLE_EQ(Msg::sharedInstance()->clearChatDateWithUserId("nobody"), 0);

    received("20002", "x-more")->deleteAll();
    EXPECT_TRUE(rows("20002").empty());
    EXPECT_TRUE(db()->tableExists("msg_20002")); // emptied, never dropped
}

TEST_F(MessageStoreTest, UpdateAllChatMsgHeightResetsEveryMessageTable) {
    for (const char* peer : {kAnn, "20002"}) {
        auto m = received(peer, std::string("h-") + peer);
        m->chatMsgHeight = "80";
        ASSERT_TRUE(m->insert());
    }
    EXPECT_TRUE(Msg::sharedInstance()->updateAllChatMsgHeight());
    for (const char* peer : {kAnn, "20002"}) EXPECT_EQ(rows(peer)[0]->chatMsgHeight, "0") << peer;
}

// ---- hostile input -----------------------------------------------------------------------------------

TEST_F(MessageStoreTest, PeerIdsAndTextsCannotChangeAStatement) {
    const std::string quoted = "20\"; DROP TABLE friend; --";
    storeContact(kAnn);
    auto m = received(quoted, "q1", "it's \"quoted\"; DELETE FROM friend");
    ASSERT_TRUE(m->insert());
    EXPECT_EQ(rows(quoted).size(), 1u);
    EXPECT_EQ(rows(quoted)[0]->content, "it's \"quoted\"; DELETE FROM friend");
    EXPECT_TRUE(db()->tableExists("friend"));
    EXPECT_EQ(friendColumn(kAnn, "userId"), SqlValue(kAnn));

    for (const std::string& bad : {std::string(), std::string("20\0" "01", 5)}) {
        auto b = received(bad, "q2");
        b->fromId.reset();
        EXPECT_FALSE(b->insert());
        EXPECT_FALSE(b->haveTheMessage());
        EXPECT_FALSE(b->updateFileName());
        EXPECT_FALSE(b->deleteAll());
        EXPECT_FALSE(Msg::sharedInstance()->getMsgWithMsgIdToUserId("q2", bad));
        EXPECT_TRUE(Msg::quotedMsgTableName(bad).empty());
    }
}

TEST_F(MessageStoreTest, RowsOfTheWrongKindReadBackWithoutACrash) {
    ASSERT_TRUE(received(kAnn, "good")->insert());
    ASSERT_TRUE(db()->executeUpdate(
        "INSERT INTO \"msg_20001\" (fromUserId, toUserId, content, timeSend, type, messageId, fileData, fileSize, "
        "isShowTime, objectId, isReadDel, readPersons, location_x, timeLen, isRead) "
        "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
        {12345, kAnn, platform::Blob{0xff, 0x00}, "yesterday", "text", 42, "not base64!", -5, "x", platform::Blob{1},
         "yes", 1e300, "north", -3, 9.5}));
    auto bad = Msg::sharedInstance()->getMsgWithMsgIdToUserId("42", kAnn);
    ASSERT_TRUE(bad);
    EXPECT_FALSE(bad->type);
    EXPECT_FALSE(bad->timeSend);
    EXPECT_FALSE(bad->fileData);
    EXPECT_FALSE(bad->fileSize);
    EXPECT_FALSE(bad->location_x);
    EXPECT_FALSE(bad->timeLen);
    EXPECT_EQ(bad->fromUserId, "12345");
    EXPECT_EQ(rows(kAnn).size(), 2u);
    // And the queries over such a table still answer.
    EXPECT_TRUE(Msg::sharedInstance()->fetchAllMessageListWithUser(kAnn));
    EXPECT_TRUE(Msg::sharedInstance()->fetchMessageListWithUser(kAnn, 0, 20, 0));
    EXPECT_GE(Msg::sharedInstance()->fetchAllMessageListWithUserWithTypes(kAnn, {1})->size(), 1u);
}

// ---- group files, the friend rows --------------------------------------------------------------------

TEST_F(MessageStoreTest, AGroupFileMessageBecomesAStoredTipAndIsAnnouncedEvenWhenRepeated) {
    storeRoom();
    std::vector<MsgRef> announced;
    auto token = platform::observe(
        Msg::kNewMsgNotification, [&](const MsgRef& m) { announced.push_back(m); });
    const auto make = [] {
        auto m = received("201", "gf1", "", Msg::kTypeGroupFileUpload);
        m->objectId = kStoreRoom;
        m->setFileName("plan.pdf");
        m->fromId = "201";
        m->toId = kMe;
        return m;
    };
    auto first = make();
    first->doGroupFileMsg();
    ASSERT_EQ(rows(kStoreRoom).size(), 1u);
    const auto row = rows(kStoreRoom)[0];
    EXPECT_EQ(row->type, 10);
    EXPECT_EQ(row->toUserId, kStoreRoom);
    EXPECT_FALSE(row->fromId);
    EXPECT_NE(row->content.value_or("").find("plan.pdf"), std::string::npos);
    EXPECT_EQ(friendColumn(kStoreRoom, "newMsgs"), SqlValue(1));
    EXPECT_FALSE(first->isRepeat);

    auto second = make();
    second->doGroupFileMsg();
    EXPECT_TRUE(second->isRepeat);
    EXPECT_EQ(rows(kStoreRoom).size(), 1u);
    EXPECT_EQ(friendColumn(kStoreRoom, "newMsgs"), SqlValue(1));
    ASSERT_EQ(announced.size(), 2u);
    EXPECT_EQ(announced[1], second);
}

TEST_F(MessageStoreTest, DeletingAPartnerRemovesItsRowAndItsMessages) {
    int deletedUsers = 0;
    int deletedRooms = 0;
    auto t1 = platform::observe(
        QV_ZPUserBaseObj::kDeleteUserNotification, [&](const auto&) { ++deletedUsers; });
    auto t2 = platform::observe(
        QV_ZPUserBaseObj::kDeleteRoomNotification, [&](const auto&) { ++deletedRooms; });
    storeContact(kAnn);
    storeContact("20002");
    storeRoom();
    ASSERT_TRUE(received(kAnn, "p1")->insert());
    ASSERT_TRUE(mine(kAnn, "p2")->insert());
    ASSERT_TRUE(received("20002", "p3")->insert());
    ASSERT_TRUE(inRoom("201", "p4", 1, "hi")->insert());
    auto system = std::make_shared<QV_ZPUserObject>();
    system->userId = "10000";
    ASSERT_TRUE(system->insert());
    ASSERT_TRUE(received("10000", "p5")->insert());

    QV_ZPUserObject::deleteUserAndMsg(kAnn);
    EXPECT_EQ(friendColumn(kAnn, "userId"), SqlValue("<no row>"));
    EXPECT_TRUE(rows(kAnn).empty());
    EXPECT_EQ(rows("20002").size(), 1u);

    QV_ZPUserObject::deleteRoom(kStoreRoom);
    EXPECT_EQ(friendColumn(kStoreRoom, "userId"), SqlValue("<no row>"));
    EXPECT_TRUE(rows(kStoreRoom).empty());

    // A fixed row stays (the delete guard); its messages go.
    QV_ZPUserObject::deleteUserAndMsg("10000");
    EXPECT_EQ(friendColumn("10000", "userId"), SqlValue("10000"));
    EXPECT_TRUE(rows("10000").empty());
    EXPECT_EQ(deletedUsers, 2);
    EXPECT_EQ(deletedRooms, 1);
}

TEST_F(MessageStoreTest, SendingFromARowQueuesAMessageOfMineWithANewId) {
    auto row = std::make_shared<QV_ZPUserObject>();
    row->userId = kAnn;
    row->userNickname = "Ann";
    row->userHead = "https://avatars/20001.jpg";
    const std::string id = row->doSendMsg(Msg::kTypeFriendRequest, "hello, add me");
    EXPECT_EQ(id.size(), 32u);
    // The session holds it until its receipt comes.
    const auto& pool = ZPXMPP::sharedInstance().poolSend;
    ASSERT_EQ(pool.size(), 1u);
    ASSERT_EQ(pool.count(id), 1u);
    const auto& m = *pool.at(id);
    EXPECT_FALSE(m.getIsGroup());
    EXPECT_EQ(m.messageId, id);
    EXPECT_EQ(m.fromUserId, kMe);
    EXPECT_EQ(m.fromUserName, "Me");
    EXPECT_EQ(m.toUserId, kAnn);
    EXPECT_EQ(m.toUserName, "Ann");
    EXPECT_EQ(m.content, "hello, add me");
    EXPECT_EQ(m.fileName(), "https://avatars/20001.jpg");
    EXPECT_EQ(m.type, 500);
    EXPECT_EQ(m.isSend, 0);
    EXPECT_DOUBLE_EQ(m.timeSend.value_or(0), now());
    // Sending corrected it by the server clock offset (none here), once.
    EXPECT_TRUE(m.isTimeSendCorrected);
}

// ---- nobody signed in ------------------------------------------------------------------------------------

class MessageStoreSignedOutTest : public StoreTest {
protected:
    MessageStoreSignedOutTest() : StoreTest("") {}
};

TEST_F(MessageStoreSignedOutTest, EveryOperationAnswersNoAndTouchesNoDatabase) {
    auto m = std::make_shared<Msg>();
    m->fromUserId = kAnn;
    m->toUserId = "10050";
    m->messageId = "z1";
    m->type = 1;
    m->content = "hi";
    EXPECT_FALSE(m->insert());
    EXPECT_FALSE(m->doInsertRoomMsg(std::string(kStoreRoom)));
    EXPECT_FALSE(m->updateIsSend(1));
    EXPECT_FALSE(m->deleteRow());
    EXPECT_FALSE(m->haveTheMessage());
    EXPECT_FALSE(m->updateAllChatMsgHeight());
    EXPECT_FALSE(m->clearMessageWithUser(kAnn, 0));
    m->updateLastSend(1);
    EXPECT_FALSE(Msg::sharedInstance()->fetchMessageListWithUser(kAnn, 0, 20, 0));
    EXPECT_FALSE(Msg::sharedInstance()->fetchSearchMessageWithUserId(kAnn, "hi"));
    EXPECT_FALSE(Msg::sharedInstance()->fetchRecentChat());
    EXPECT_EQ(m->getLineNumWithUserId(kAnn), 0);
    EXPECT_FALSE(platform::FileSystem::exists(platform::AppPaths::documents() + "/.db"));
}

} // namespace
