// Reading the message tables: chat pages and counts under a clear time, the
// latest message, the searches, the read-and-burn purge on the manual clock
// and what a burnt text leaves (nothing but my seen notice),
// the bubble heights, the recent conversations with the expiry sweep, and
// the new-message notices of a burst.

#include "StoreTestSupport.h"

#include "AppPaths.h"
#include "Database.h"
#include "Font.h"
#include "NotificationCenter.h"
#include "QV_ZPConstant.h"
#include "QV_ZPMessageObject.h"
#include "QV_ZPMsgAndUserObject.h"
#include "QV_ZPUserObject.h"
#include "Screen.h"
#include "TextLayout.h"
#include "ZPChatCellHeights.h"
#include "ZPSharedDatabaseCopy.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr const char* kQueryRoom = "5f2b9c0e7d3a4e1f8a6b0c9d2e4f6a8b";

using Msg = QV_ZPMessageObject;
using MsgRef = std::shared_ptr<Msg>;

class MessageQueryTest : public StoreTest {
protected:
    MessageQueryTest() : StoreTest(kMe) {}

    void SetUp() override {
        StoreTest::SetUp();
        // The API client reads the signed-in id from the defaults when it
        // starts.
        platform::UserDefaults::standard().set("myUserId", kMe);
        ASSERT_EQ(Msg::myUserId(), kMe);
    }
    void TearDown() override {
        ZPChatCellHeights::resetForTesting();
        StoreTest::TearDown();
    }

    static std::shared_ptr<Msg> store() { return Msg::sharedInstance(); }

    // A message stored in the conversation with `peer`, sent at `at`.
    static MsgRef put(const std::string& peer, const std::string& id, double at, int type = Msg::kTypeText,
                      bool mineMsg = false, const std::string& text = "hello") {
        auto m = std::make_shared<Msg>();
        m->fromUserId = mineMsg ? kMe : peer;
        m->toUserId = mineMsg ? peer : kMe;
        m->messageId = id;
        m->type = type;
        m->content = text;
        m->timeSend = at;
        m->isTimeSendCorrected = true;
        EXPECT_TRUE(m->insert()) << id;
        return m;
    }
    static std::vector<std::string> ids(const Msg::MessageList& list) {
        std::vector<std::string> out;
        if (list)
            for (const auto& m : *list) out.push_back(m->messageId.value_or("?"));
        return out;
    }
    static std::shared_ptr<QV_ZPUserObject> contact(const std::string& id) {
        auto row = std::make_shared<QV_ZPUserObject>();
        row->userId = id;
        row->userNickname = "Ann";
        row->status = 2;
        EXPECT_TRUE(row->insert());
        return row;
    }
    std::int64_t rowCount(const std::string& peer) {
        auto rs = db()->executeQuery("SELECT count(*) FROM " + platform::Database::quoteIdentifier("msg_" + peer));
        return rs.next() ? rs.int64ForColumn(0) : -1;
    }
};

// ---- pages, counts and the clear time -------------------------------------------------------

TEST_F(MessageQueryTest, PagesAreTakenNewestFirstAndReturnedOldestFirstAfterTheClearTime) {
    const double t0 = 1700000000;
    // Two messages at or before the clear time, then m0...m9 one second
    // apart (m4 and m5 share a time: the later row comes first), receipts
    // in between.
    put(kAnn, "old1", t0 - 10);
    put(kAnn, "old2", t0);
    for (int i = 0; i < 10; ++i) {
        put(kAnn, "m" + std::to_string(i), t0 + 1 + (i == 5 ? 4 : i), Msg::kTypeText, i % 2 == 1);
        if (i % 3 == 0) put(kAnn, "r" + std::to_string(i), t0 + 1 + i, Msg::kTypeReadReceipt, false, "m0");
    }
    contact(kAnn);
    ASSERT_TRUE(db()->executeUpdate("UPDATE friend SET clearChatTime=? WHERE userId=?", t0, kAnn));

    struct Case {
        std::int64_t offset, count;
        double start;
        std::vector<std::string> page;
    };
    const Case cases[] = {
        {0, 3, 0, {"m7", "m8", "m9"}},
        {3, 3, 0, {"m4", "m5", "m6"}},
        {8, 5, 0, {"m0", "m1"}},
        {10, 5, 0, {}},
        {0, 20, t0 + 8, {"m7", "m8", "m9"}},
        {-4, 2, 0, {"m8", "m9"}},
        {0, 0, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.offset << "/" << c.count << "/" << c.start);
        const auto page = store()->fetchMessageListWithUser(kAnn, c.offset, c.count, c.start);
        EXPECT_EQ(ids(page), c.page);
        EXPECT_EQ(page.has_value(), !c.page.empty());
    }
    EXPECT_EQ(ids(store()->fetchAllMessageListWithUser(kAnn)),
              (std::vector<std::string>{"m0", "m1", "m2", "m3", "m4", "m5", "m6", "m7", "m8", "m9"}));

    // Positions count from the clear time, receipts aside.
    struct Line {
        double at;
        std::int64_t line;
    };
    for (const auto& [at, line] : {Line{t0 + 1, 1}, Line{t0 + 5, 6}, Line{t0 + 100, 10}, Line{t0, 0}}) {
        Msg m;
        m.timeSend = at;
        EXPECT_EQ(m.getLineNumWithUserId(kAnn), line) << at;
    }
}

TEST_F(MessageQueryTest, PagesTakenByKeyAreTheOffsetPagesAcrossRunsOfEqualSendTimes) {
    // 60 messages over 13 send times, stored out of time order (so row
    // numbers do not follow the times), of both sides, receipts between.
    const double t0 = 1700000000;
    for (int i = 0; i < 60; ++i) {
        put(kAnn, "m" + std::to_string(i), t0 + (i * 7) % 13, Msg::kTypeText, i % 4 == 0);
        if (i % 9 == 0) put(kAnn, "r" + std::to_string(i), t0 + 5, Msg::kTypeReadReceipt, false, "m0");
    }
    std::vector<std::string> expected;
    {
        auto rs = db()->executeQuery("SELECT messageId FROM \"msg_20001\" WHERE type<>? ORDER BY timeSend DESC, "
                                     "messageNo DESC",
                                     Msg::kTypeReadReceipt);
        while (rs.next()) expected.push_back(rs.stringForColumn(0));
    }
    ASSERT_EQ(expected.size(), 60u);

    for (const std::int64_t size : {1, 7, 20, 60}) {
        SCOPED_TRACE(size);
        std::vector<std::string> walked;
        std::optional<Msg::PageKey> key;
        for (int pages = 0; pages <= 60; ++pages) {
            const auto page = store()->fetchMessagePageWithUser(kAnn, key, size, 0);
            EXPECT_EQ(ids(page), ids(store()->fetchMessageListWithUser(kAnn, walked.size(), size, 0)));
            if (!page) break;
            // Returned oldest first: the key is the page's first row.
            key = Msg::PageKey::of(*page->front());
            ASSERT_TRUE(key);
            const auto got = ids(page);
            walked.insert(walked.end(), got.rbegin(), got.rend());
        }
        EXPECT_EQ(walked, expected);
    }
}

TEST_F(MessageQueryTest, EachPageRecordCarriesItsBubbleHeightFromTheCellRegistry) {
    ZPChatCellHeights::shared().registerHeight(Msg::kTypeText, [](Msg& m) {
        return 40.25 + static_cast<double>(m.content.value_or("").size());
    });
    put(kAnn, "h1", 1700000000, Msg::kTypeText, false, "12345");
    put(kAnn, "h2", 1700000001, Msg::kTypeImage, false, "/tmp/a.jpg");
    const auto page = store()->fetchMessageListWithUser(kAnn, 0, 10, 0);
    ASSERT_TRUE(page);
    ASSERT_EQ(page->size(), 2u);
    EXPECT_EQ((*page)[0]->chatMsgHeight, "45.250000");
    // The image keeps the default of its kind, a positive measure.
    EXPECT_GT(std::stod((*page)[1]->chatMsgHeight.value_or("0")), 0);
    // The default text measure grows with the text.
    Msg shortText, longText;
    shortText.type = longText.type = Msg::kTypeText;
    shortText.content = "hi";
    for (int i = 0; i < 80; ++i) longText.content = longText.content.value_or("") + "word ";
    ZPChatCellHeights::resetForTesting();
    EXPECT_GT(store()->getMsgChatHeight(longText), store()->getMsgChatHeight(shortText));
    // A cell that answers no height counts as 0.
    ZPChatCellHeights::shared().registerHeight(Msg::kTypeText, [](Msg&) { return std::nan(""); });
    EXPECT_EQ(store()->getMsgChatHeight(shortText), 0);
}

TEST_F(MessageQueryTest, TheOtherListsOfAConversation) {
    const double t = 1700000000;
    put(kAnn, "r1", t + 1, Msg::kTypeReadReceipt, false, "x");
    // Only receipts: no page, no latest message.
    EXPECT_FALSE(store()->fetchMessageListWithUser(kAnn, 0, 20, 0));
    EXPECT_FALSE(store()->fetchLatestMessageWithUser(kAnn));

    put(kAnn, "t1", t + 2, Msg::kTypeText, false, "Don't forget the 50% share");
    put(kAnn, "i1", t + 3, Msg::kTypeImage, false, "/img/1.jpg");
    put(kAnn, "t2", t + 4, Msg::kTypeText, true, "dont worry");
    put(kAnn, "i2", t + 5, Msg::kTypeImage, true, "/img/2.jpg");
    put(kAnn, "tip", t + 6, Msg::kTypeTip, false, "Ann took a screenshot");
    auto burn = put(kAnn, "b1", t + 7, Msg::kTypeText, false, "secret");
    burn->isReadDel = 1;
    ASSERT_TRUE(db()->executeUpdate("UPDATE \"msg_20001\" SET isReadDel=1 WHERE messageId IN ('b1','t2')"));
    put(kAnn, "tip2", t + 8, Msg::kTypeTip, false, "later tip");

    EXPECT_EQ(ids(store()->fetchLatestMessageWithUser(kAnn)), (std::vector<std::string>{"b1"}));
    EXPECT_EQ(ids(store()->fetchAllMessageListWithUserWithTypes(kAnn, {2, 10})),
              (std::vector<std::string>{"tip2", "tip", "i2", "i1"}));
    EXPECT_TRUE(store()->fetchAllMessageListWithUserWithTypes(kAnn, {})->empty());
    EXPECT_EQ(ids(store()->fetchImageMessageListWithUser(kAnn)), (std::vector<std::string>{"i1", "i2"}));
    EXPECT_EQ(ids(store()->fetchDelMessageWithUserId(kAnn)), (std::vector<std::string>{"b1"}));

    struct Search {
        const char* text;
        std::vector<std::string> found;
    };
    const Search searches[] = {
        {"don't", {"t1"}},          // an apostrophe, ASCII letters in either case
        {"DON", {"t2", "t1"}},
        {"50%", {"t1"}},
        {"d_nt", {"t2"}},           // "_" is a wildcard
        {"'; DROP TABLE friend; --", {}},
        {"secret", {"b1"}},
    };
    for (const auto& s : searches) {
        const auto found = store()->fetchSearchMessageWithUserId(kAnn, s.text);
        ASSERT_TRUE(found) << s.text;
        EXPECT_EQ(ids(found), s.found) << s.text;
    }
    // A conversation without a table.
    EXPECT_FALSE(store()->fetchImageMessageListWithUser("20404"));
    EXPECT_TRUE(store()->fetchSearchMessageWithUserId("20404", "x")->empty());
    EXPECT_TRUE(store()->fetchDelMessageWithUserId("20404")->empty());
}

// ---- read and burn ---------------------------------------------------------------------------------

class MessageBurnTest : public MessageQueryTest {
protected:
    // A text laid out in `lines` lines in the text bubble at the chat font
    // size, found by growing it (spaces and line breaks do not count).
    static std::string textOfLines(int lines) {
        platform::TextLayout::Options options;
        options.maxWidth = platform::Screen::width() - 141;
        options.font = platform::Font::systemFont(QV_ZPConstant::sharedConstant().chatFont());
        std::string text;
        for (int i = 0; i < 400; ++i) {
            text += "word";
            if (platform::TextLayout(text, options).lineCount() == lines) return text + " \n";
        }
        ADD_FAILURE() << "no text of " << lines << " lines";
        return text;
    }
    // A received burn text opened at the current whole second.
    MsgRef openedBurnText(const std::string& id, const std::string& text, bool mineMsg = false,
                          std::optional<std::string> start = std::nullopt) {
        auto m = put(kAnn, id, platform::wallNow() - 100, Msg::kTypeText, mineMsg, text);
        m->isReadDel = 1;
        m->setFileName(start ? *start : std::to_string(static_cast<long long>(std::floor(platform::wallNow()))));
        EXPECT_TRUE(db()->executeUpdate("UPDATE \"msg_20001\" SET isReadDel=1 WHERE messageId=?", id));
        EXPECT_TRUE(m->updateFileName());
        return m;
    }
    bool listed(const std::string& id) {
        for (const auto& m : store()->fetchAllMessageListWithUser(kAnn).value_or(Msg::MessageList::value_type()))
            if (m->messageId == id) return true;
        return false;
    }
    bool stored(const std::string& id) { return store()->getMsgWithMsgIdToUserId(id, kAnn) != nullptr; }

    // The conversation list's preview of a conversation, as it reads it.
    static std::string preview(const std::string& peer) {
        const auto rows = store()->fetchRecentChat();
        if (rows)
            for (const auto& row : *rows)
                if (row->user->userId == peer) return row->message->content.value_or("<none>");
        return "<no row>";
    }
    // A new process: the shared objects are made again and open the file.
    static void restart() {
        resetStoreObjects();
        platform::UserDefaults::standard().set("myUserId", kMe);
        me()->userId = kMe;
    }
    // The copy of my database in the container shared with the extensions.
    static std::string sharedCopyBytes() {
        std::ifstream in(platform::AppPaths::sharedContainer() + "/" + std::string(kMe) + ".db", std::ios::binary);
        EXPECT_TRUE(in) << "no shared copy";
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
};

TEST_F(MessageBurnTest, ATextOfThreeLinesLivesThirtySecondsAfterItWasOpened) {
    const std::string text = textOfLines(3);
    struct Case {
        double after;
        bool kept;
    };
    const Case cases[] = {{25, true}, {29.5, false}, {31, false}};
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.after);
        const std::string id = "burn" + std::to_string(n++);
        clock->advance(std::ceil(platform::wallNow()) - platform::wallNow());
        const double opened = platform::wallNow();
        openedBurnText(id, text);
        clock->advance(opened + c.after - platform::wallNow());
        ZPSharedDatabaseCopy::resetForTesting();
        EXPECT_EQ(listed(id), c.kept);
        EXPECT_EQ(stored(id), c.kept);
        EXPECT_EQ(ZPSharedDatabaseCopy::shared().hasPendingCopies(), !c.kept);
        EXPECT_EQ(listed(id), c.kept); // and a later query agrees
    }
}

TEST_F(MessageBurnTest, OnlyOpenedReceivedBurnTextsWithACountdownArePurged) {
    const std::string text = textOfLines(1);
    openedBurnText("never-opened", text, false, std::string());
    openedBurnText("mine", text, true);
    openedBurnText("negative", text, false, std::string("-1"));
    openedBurnText("opened", text, false);
    // An ordinary text that carries a file name is no burn text.
    auto plain = put(kAnn, "plain", platform::wallNow() - 50, Msg::kTypeText, false, text);
    plain->setFileName("1600000000");
    ASSERT_TRUE(plain->updateFileName());
    clock->advance(3600 * 24 * 30);
    EXPECT_TRUE(listed("never-opened"));
    EXPECT_TRUE(listed("mine"));
    EXPECT_TRUE(listed("negative"));
    EXPECT_TRUE(listed("plain"));
    EXPECT_FALSE(listed("opened"));
    EXPECT_FALSE(stored("opened"));
    // The search purges too: a burnt text is not found.
    openedBurnText("searched", "searchable burn", false, std::string("1600000000"));
    EXPECT_TRUE(ids(store()->fetchSearchMessageWithUserId(kAnn, "searchable")).empty());
    EXPECT_FALSE(stored("searched"));
    // The latest message is read with the purge: a burnt one leaves none.
    openedBurnText("latest", "the latest burn", false, std::string("1600000000"));
    EXPECT_FALSE(store()->fetchLatestMessageWithUser(kAnn));
    EXPECT_FALSE(stored("latest"));
}

// A read-once text that burnt, by its chat cell's countdown or found out of
// time by a query, leaves nothing to read: the conversation list's preview
// (stored apart from the message, and read again after a restart), the
// search, the copy of the database for the extensions, and the server's
// list of last chats that the list merges after login.
TEST_F(MessageBurnTest, ABurntTextLeavesNoPreviewSearchResultOrCopyAfterARestart) {
    enum class Road { CellCountdown, Query };
    struct Case {
        const char* name;
        const char* peer;
        Road road;
    };
    const Case cases[] = {
        {"the cell's countdown ended", "20001", Road::CellCountdown},
        {"a query found its time up", "20002", Road::Query},
    };
    const double t = std::floor(platform::wallNow());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string secret = std::string("burnt words of ") + c.peer;
        contact(c.peer);
        put(c.peer, "before", t - 200, Msg::kTypeText, false, "an earlier line")->updateLastSend(0);
        auto burn = put(c.peer, "burn", t - 100, Msg::kTypeText, false, secret);
        burn->isReadDel = 1;
        burn->setFileName(std::to_string(static_cast<long long>(t)));
        ASSERT_TRUE(db()->executeUpdate("UPDATE " + Msg::quotedMsgTableName(c.peer) +
                                            " SET isReadDel=1 WHERE messageId='burn'"));
        ASSERT_TRUE(burn->updateFileName());
        burn->updateLastSend(1);
        ASSERT_EQ(preview(c.peer), burn->getLastContent());
        // As an SQLite built without secure deletion has it (this one has it).
        ASSERT_TRUE(db()->executeStatements("PRAGMA secure_delete=OFF"));

        if (c.road == Road::CellCountdown) {
            ZPXMPP::sharedInstance().readDelete(burn);
        } else {
            clock->advance(3600);
            store()->fetchAllMessageListWithUser(c.peer);
        }
        ZPSharedDatabaseCopy::shared().flush();
        restart();

        EXPECT_FALSE(store()->getMsgWithMsgIdToUserId("burn", c.peer));
        EXPECT_EQ(preview(c.peer), "an earlier line");
        EXPECT_TRUE(store()->fetchSearchMessageWithUserId(c.peer, "burnt words")->empty());
        EXPECT_EQ(sharedCopyBytes().find(secret), std::string::npos);

        // The server still lists it as the conversation's last chat.
        QV_ZPUserObject::sharedUserInstance()->QV_updateUserLastChatList(nlohmann::json::array(
            {{{"jid", c.peer}, {"type", 1}, {"content", secret}, {"messageId", "burn"}, {"timeSend", t - 100},
              {"isEncrypt", false}, {"from", c.peer}, {"to", kMe}, {"userId", kMe}}}));
        EXPECT_EQ(preview(c.peer), "an earlier line");
    }
}

// My own read-once text: once the friend has seen it, it stands as the notice
// that says so, and the end of its countdown leaves that notice; unseen, it
// goes.
TEST_F(MessageBurnTest, TheEndOfMyTextsCountdownKeepsTheNoticeThatTheFriendSawIt) {
    struct Case {
        const char* id;
        bool seen;
    };
    const Case cases[] = {{"seen", true}, {"unseen", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        auto mine = put(kAnn, c.id, platform::wallNow() - 100, Msg::kTypeText, true, "my burning words");
        mine->isReadDel = 1;
        ASSERT_TRUE(db()->executeUpdate("UPDATE \"msg_20001\" SET isReadDel=1 WHERE messageId=?", c.id));
        if (c.seen) {
            // What the friend's read receipt puts in its place.
            auto notice = std::make_shared<Msg>();
            notice->messageId = c.id;
            notice->type = Msg::kTypeTip;
            notice->content = text("ZP_OtherLookedYourReadingMsg");
            notice->fromUserId = kAnn;
            notice->toUserId = kMe;
            ASSERT_TRUE(notice->update());
        }
        ZPXMPP::sharedInstance().readDelete(mine);
        const auto left = store()->getMsgWithMsgIdToUserId(c.id, kAnn);
        ASSERT_EQ(static_cast<bool>(left), c.seen);
        if (left) {
            EXPECT_EQ(left->typeValue(), Msg::kTypeTip);
            EXPECT_EQ(left->content, text("ZP_OtherLookedYourReadingMsg"));
        }
    }
}

// ---- the recent conversations and the expiry sweep ---------------------------------------------

TEST_F(MessageQueryTest, RecentConversationsListPinnedOnesFirstAndNeverTheNewFriendsEntry) {
    EXPECT_FALSE(store()->fetchRecentChat());
    QV_ZPUserBaseObj friendTable;
    ASSERT_TRUE(friendTable.checkTableCreatedInDb(db()));
    EXPECT_FALSE(store()->fetchRecentChat());
    const double t = 1700000000;
    struct Row {
        const char* id;
        int status;
        int roomFlag;
        const char* content;
        double sent;
        double topTime;
        double cleared;
    };
    const Row table[] = {
        {"20001", 2, 0, "older, pinned", t + 1, t, 0},
        {"20002", 2, 0, "newest", t + 9, 0, 0},
        {"20003", 0, 0, "stranger", t + 5, 0, 0},
        {"10001", 8, 0, "a request", t + 10, 0, 0},
        {"20004", 2, 0, "", t + 8, 0, 0},             // no preview
        {"20005", 2, 0, "cleared", t + 7, 0, t + 7},  // cleared at its last message
        {"20006", -1, 0, "black-listed", t + 6, 0, 0},
        {kQueryRoom, 2, 1, "room", t + 4, 0, 0},
        {"20007", 1, 0, "one-way", t + 3, 0, 0},
    };
    for (const auto& r : table) {
        ASSERT_TRUE(db()->executeUpdate(
            "INSERT INTO friend (userId, status, roomFlag, content, type, timeSend, topTime, clearChatTime) "
            "VALUES (?,?,?,?,?,?,?,?)",
            {r.id, r.status, r.roomFlag, r.content, 1, r.sent, r.topTime, r.cleared}))
            << r.id;
    }
    const auto recent = store()->fetchRecentChat();
    ASSERT_TRUE(recent);
    std::vector<std::string> order;
    for (const auto& item : *recent) {
        order.push_back(item->user->userId);
        EXPECT_EQ(item->message->fromUserId, item->user->userId);
        EXPECT_EQ(item->message->toUserId, kMe);
        EXPECT_EQ(item->message->content, item->user->content);
        EXPECT_EQ(item->message->type, 1);
    }
    EXPECT_EQ(order, (std::vector<std::string>{"20001", "20002", "20003", kQueryRoom}));

    // A row holding values of the wrong kind is listed without them.
    ASSERT_TRUE(db()->executeUpdate(
        "INSERT INTO friend (userId, status, content, type, timeSend) VALUES ('20009', 2, 'odd', 'x', 'soon')"));
    const auto again = store()->fetchRecentChat();
    ASSERT_TRUE(again);
    ASSERT_EQ(again->size(), 5u);
    const auto odd = std::find_if(again->begin(), again->end(), [](const auto& i) { return i->user->userId == "20009"; });
    ASSERT_NE(odd, again->end());
    EXPECT_FALSE((*odd)->message->type);
    EXPECT_FALSE((*odd)->message->timeSend);
}

TEST_F(MessageQueryTest, TheExpirySweepRunsOverEveryRecentConversation) {
    const double now = platform::wallNow();
    for (const char* peer : {kAnn, "20002", kQueryRoom}) {
        auto row = contact(peer);
        row->content = "last";
        row->chatRecordTimeOut = "1";
        ASSERT_TRUE(row->update());
        for (const auto& [id, expiry] : {std::pair<std::string, double>{"past", now - 5},
                                         std::pair<std::string, double>{"later", now + 5},
                                         std::pair<std::string, double>{"never", 0}}) {
            put(peer, std::string(peer) + id, now - 100);
            ASSERT_TRUE(db()->executeUpdate("UPDATE " + platform::Database::quoteIdentifier(std::string("msg_") + peer) +
                                                " SET deleteTime=? WHERE messageId=?",
                                            expiry, std::string(peer) + id));
        }
    }
    EXPECT_TRUE(QV_ZPUserObject::sharedUserInstance()->QV_deleteUserChatRecordTimeOutMsg());
    for (const char* peer : {kAnn, "20002", kQueryRoom}) EXPECT_EQ(rowCount(peer), 2) << peer;
    clock->advance(10);
    EXPECT_TRUE(QV_ZPUserObject::sharedUserInstance()->QV_deleteUserChatRecordTimeOutMsg());
    for (const char* peer : {kAnn, "20002", kQueryRoom}) EXPECT_EQ(rowCount(peer), 1) << peer;
}

TEST_F(MessageQueryTest, TheUnreadCountOfAConversationGoesBackToZero) {
    contact(kAnn);
    ASSERT_TRUE(db()->executeUpdate("UPDATE friend SET newMsgs=7"));
    auto m = put(kAnn, "u1", 1700000000);
    EXPECT_TRUE(m->QV_updateNewMsgsTo0());
    auto rs = db()->executeQuery("SELECT newMsgs FROM friend WHERE userId=?", kAnn);
    ASSERT_TRUE(rs.next());
    EXPECT_EQ(rs.int64ForColumn(0), 0);
}

// ---- the new-message notices ---------------------------------------------------------------------

TEST_F(MessageQueryTest, ABurstOfMessagesIsAnnouncedSinglyAndOnceForTheList) {
    std::vector<MsgRef> single;
    std::vector<double> listWide;
    auto t1 = platform::observe(Msg::kNewMsgNotification, [&](const MsgRef& m) { single.push_back(m); });
    auto t2 = platform::observe(Msg::kAllMsgNotification,
                                 [&](const auto&) { listWide.push_back(platform::wallNow()); });
    const double start = platform::wallNow();
    for (int i = 0; i < 10; ++i) {
        if (i > 0) clock->advance(0.1);
        auto m = std::make_shared<Msg>();
        m->type = Msg::kTypeText;
        m->messageId = "n" + std::to_string(i);
        m->notifyNewMsg();
        EXPECT_EQ(single.size(), static_cast<std::size_t>(i + 1));
        EXPECT_EQ(single.back(), m);
    }
    clock->advance(0.69);
    EXPECT_TRUE(listWide.empty());
    clock->advance(0.02);
    ASSERT_EQ(listWide.size(), 1u);
    EXPECT_NEAR(listWide[0] - start, 0.9 + 0.7, 1e-4);
    clock->advance(5);
    EXPECT_EQ(listWide.size(), 1u);
    EXPECT_EQ(single.size(), 10u);

    // Type 0 posts nothing; a later single message gets its own list notice.
    Msg none;
    none.type = 0;
    none.notifyNewMsg();
    clock->advance(1);
    EXPECT_EQ(single.size(), 10u);
    EXPECT_EQ(listWide.size(), 1u);
    auto late = std::make_shared<Msg>();
    late->type = Msg::kTypeTip;
    late->notifyNewMsg();
    clock->advance(0.8);
    EXPECT_EQ(single.size(), 11u);
    EXPECT_EQ(listWide.size(), 2u);
}

TEST_F(MessageQueryTest, TheOtherNoticesCarryTheRecord) {
    std::vector<std::string> seen;
    std::vector<platform::ObserverToken> tokens;
    for (const auto& name : {Msg::kReceiptNotification, Msg::kSendTimeOutNotification, Msg::kMyLastSendNotification}) {
        tokens.push_back(platform::observe(name, [&seen, text = std::string(name.text)](const MsgRef& m) {
            seen.push_back(text + ":" + m->messageId.value_or(""));
        }));
    }
    auto m = std::make_shared<Msg>();
    m->messageId = "k1";
    m->notifyReceipt();
    m->notifyTimeout();
    m->notifyMyLastSend();
    EXPECT_EQ(seen, (std::vector<std::string>{std::string(Msg::kReceiptNotification) + ":k1",
                                              std::string(Msg::kSendTimeOutNotification) + ":k1",
                                              std::string(Msg::kMyLastSendNotification) + ":k1"}));
}

} // namespace
