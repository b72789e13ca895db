// The merge of the server's last-chat list into the conversation rows.

#include "StoreTestSupport.h"

#include "NotificationCenter.h"
#include "QV_DESUtil.h"
#include "ZPOpenChat.h"

#include <nlohmann/json.hpp>

#include <map>

using platform::SqlValue;
using Msg = QV_ZPMessageObject;
using nlohmann::json;

namespace {
// Feeds hand-built last-chat items to the merge and checks what becomes of the partner rows, the
// message tables and three notifications. The fixture signs in a user, stores one friend and one
// room, and tallies notifications through observers, so a test builds an item, merges it, then
// reads the row and the tally. Work that the merge puts off runs on the manual clock, so a test
// must advance it before judging the message tables.
constexpr const char* kFriend = "20001";
const std::string kChatRoom = "0123456789abcdef0123456789abcdef";
// The .75 tells truncation from rounding: cut to whole seconds this is 1699999000, rounded it
// would be 1699999001.
constexpr double kSent = 1699999000.75; // with a fraction
} // namespace

class LastChatTest : public StoreTest {
protected:
    LastChatTest() : StoreTest(kMe) {}

    // The user id has to be in the defaults before any row is stored, and the open chat is
    // process-wide state, so it is cleared here and again in TearDown. The observers are
    // registered before the friend and the room are stored, so a notification posted by that
    // storing would be tallied too.
    void SetUp() override {
        StoreTest::SetUp();
        platform::UserDefaults::standard().set("myUserId", kMe);
        ASSERT_EQ(Msg::myUserId(), kMe);
        ZPOpenChat::resetForTesting();
        auto& sync = QV_ZPUserObject::kChatVCMessageSyncNotification;
        // Reads the friend's row while the notification is being delivered, which lets a test see
        // whether the merge posted before or after rewriting it. The row must exist by then, as
        // its pointer is not checked.
        tokens_.push_back(platform::observe(sync, [this](std::int64_t seconds) {
            ++posted[QV_ZPUserObject::kChatVCMessageSyncNotification];
            syncedFrom = seconds;
            contentAtSync = row(kFriend)->content;
        }));
        // Takes names with differing payloads, hence the generic parameters. The text is copied
        // into the observer because the observer outlives this call.
        auto count = [this](const auto& name) {
            tokens_.push_back(
                platform::observe(name, [this, text = std::string(name.text)](const auto&...) { ++posted[text]; }));
        };
        count(QV_ZPUserObject::kFriendListRefreshNotification);
        count(Msg::kNewMsgNotification);
        auto contact = std::make_shared<QV_ZPUserObject>();
        contact->userId = kFriend;
        contact->userNickname = "Ann";
        contact->status = 2;
        contact->content = "old preview";
        ASSERT_TRUE(contact->insert());
        // Bob (20003) is one of its administrators.
        storeRoomWithMember(kChatRoom, "r-1", 20003, 2);
    }
    // The observers capture this fixture and query the store, so they are dropped before the store
    // is taken down.
    void TearDown() override {
        tokens_.clear();
        ZPOpenChat::resetForTesting();
        StoreTest::TearDown();
    }

    // A complete, unencrypted item from which tests spoil or replace single fields. The id matters
    // for enciphered content, because the key is derived from it.
    static json item(const std::string& jid, int type, const std::string& content, const std::string& from,
                     const std::string& to, const std::string& id = "last01") {
        return {{"jid", jid},   {"type", type},         {"content", content}, {"messageId", id},
                {"timeSend", kSent}, {"isEncrypt", false}, {"from", from},      {"fromUserName", "Ann"},
                {"to", to},     {"toUserName", "Me"},   {"userId", to}};
    }
    static std::shared_ptr<QV_ZPUserObject> row(const std::string& id) {
        return QV_ZPUserObject::sharedUserInstance()->getUserById(id);
    }
    // A partner whose table check fails counts as 0, so a test can ask before anything was stored;
    // -1 means the query gave no row.
    std::int64_t count(const std::string& peer) {
        if (!Msg::checkMsgTableCreated(peer, false)) return 0;
        auto rs = db()->executeQuery("SELECT count(*) FROM " + Msg::quotedMsgTableName(peer));
        return rs.next() ? rs.int64ForColumn(0) : -1;
    }
    bool merge(const json& list) { return QV_ZPUserObject::sharedUserInstance()->QV_updateUserLastChatList(list); }

    // Tally by notification name. A name gets an entry when it is first posted, but reading with
    // [] also creates one, so a test that relies on empty() must not index the map beforehand.
    std::map<std::string, int> posted;
    std::optional<std::int64_t> syncedFrom;
    std::optional<std::string> contentAtSync;

private:
    std::vector<platform::ObserverToken> tokens_;
};

TEST_F(LastChatTest, ItemsThatChangeNothing) {
    ZPXMPP::sharedInstance().blackList = {"20002"};
    auto blocked = std::make_shared<QV_ZPUserObject>();
    blocked->userId = "20002";
    blocked->status = -1;
    blocked->content = "kept";
    ASSERT_TRUE(blocked->insert());
    // Each of the three copies spoils one field of an otherwise valid item, so a skipped item can
    // be put down to that field: a type that is no number, a missing time, a jid that is an
    // object.
    json noType = item(kFriend, 1, "x", kFriend, kMe);
    noType["type"] = "abc";
    json noTime = item(kFriend, 1, "x", kFriend, kMe);
    noTime.erase("timeSend");
    json noJid = item(kFriend, 1, "x", kFriend, kMe);
    noJid["jid"] = json::object();
    struct Case {
        const char* name;
        json list;
    };
    // The cases run one after another on the same rows with no reset between them, so an unwanted
    // change would show in the later cases as well. 20077 has no row here, which shows that a
    // recall does not announce a new partner either.
    const Case cases[] = {
        {"recalls only", json::array({item(kFriend, Msg::kTypeRecall, "gone", kFriend, kMe),
                                      item("20077", Msg::kTypeRecall, "gone", "20077", kMe)})},
        {"a black-listed partner", json::array({item("20002", 1, "hi", "20002", kMe)})},
        {"a friend's own receipt of a transfer",
         json::array({item(kFriend, Msg::kTypeTransferReceived, R"({"id":"t1","status":2})", kFriend, kMe)})},
        {"an empty preview", json::array({item(kFriend, 1, "", kFriend, kMe)})},
        {"malformed items", json::array({"text", 7, noType, noTime, noJid})},
        {"no list", json::object()},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(merge(c.list)) << c.name;
        // Longer than the two seconds after which an opening line is stored, so a late
        // notification would still be caught by the check below.
        clock->advance(3);
        EXPECT_EQ(row(kFriend)->content, "old preview") << c.name;
        EXPECT_EQ(row("20002")->content, "kept") << c.name;
        EXPECT_TRUE(posted.empty()) << c.name;
    }
}

TEST_F(LastChatTest, AnEncipheredItemOfTheOpenChatSyncsAndTakesThePlainTextAtWholeSeconds) {
    ZPOpenChat::setOpenChatUserId(kFriend);
    // The key comes from the whole second and the message id, although the item itself carries
    // 1699999000.75. A merge that derived the key from the unshortened time would not arrive at
    // the same input.
    const auto key = Msg::contentKeyFor(1699999000.0, std::string("last01"));
    json enciphered = item(kFriend, 1, QV_DESUtil::encryptDESStr(std::string("see you at 8"), key), kFriend, kMe);
    enciphered["isEncrypt"] = true;
    ASSERT_TRUE(merge(json::array({enciphered})));

    EXPECT_EQ(posted[QV_ZPUserObject::kChatVCMessageSyncNotification], 1);
    EXPECT_EQ(syncedFrom, 1699999000);
    EXPECT_EQ(contentAtSync, "old preview"); // posted before the row was rewritten
    const auto r = row(kFriend);
    EXPECT_EQ(r->content, "see you at 8");
    EXPECT_EQ(r->timeSend, 1699999000.0);
    EXPECT_EQ(r->type, 1);
    EXPECT_EQ(r->userNickname, "Ann");
}

// The notice text sits inside a JSON object, so the content has to be deciphered before the text
// can be taken out and put behind the sender's name. The flag is the number 1 here and a boolean
// in the friend's item; both must count as enciphered.
TEST_F(LastChatTest, AnEncipheredNoticeIsDecipheredBeforeItsPreviewIsComposed) {
    const auto key = Msg::contentKeyFor(1699999000.0, std::string("n1"));
    const std::string notice = json({{"text", "Meeting at five"}}).dump();
    json enciphered = item(kChatRoom, Msg::kTypeRoomNotice, QV_DESUtil::encryptDESStr(notice, key), "20003", kChatRoom, "n1");
    enciphered["isEncrypt"] = 1;
    enciphered["fromUserName"] = "Bob";
    ASSERT_TRUE(merge(json::array({enciphered})));
    const auto preview = row(kChatRoom)->content.value_or("");
    EXPECT_EQ(preview.rfind("Bob", 0), 0u);
    EXPECT_NE(preview.find("Meeting at five"), std::string::npos);
}

TEST_F(LastChatTest, ARoomNoticeUpdatesTheRoomRowAndIsStoredOnceInTheRoom) {
    json notice = item(kChatRoom, Msg::kTypeRoomNotice, json({{"text", "Meeting at five"}}).dump(), "20003", kChatRoom, "n2");
    notice["fromUserName"] = "Bob";
    ASSERT_TRUE(merge(json::array({notice})));
    // The same message id arrives a second time, as it does when a sync repeats, and must not add
    // a second line to the room's table.
    ASSERT_TRUE(merge(json::array({notice})));

    const auto r = row(kChatRoom);
    EXPECT_EQ(r->type, Msg::kTypeRoomNotice);
    EXPECT_NE(r->content.value_or("").find("Meeting at five"), std::string::npos);
    ASSERT_EQ(count(kChatRoom), 1);
    const auto stored = Msg::sharedInstance()->getMsgWithMsgIdToUserId("n2", kChatRoom);
    ASSERT_NE(stored, nullptr);
    // The store keeps a room notice as the room's tip with the notice text.
    EXPECT_EQ(stored->typeValue(), Msg::kTypeTip);
    EXPECT_NE(stored->content.value_or("").find("Meeting at five"), std::string::npos);
    // The stored message keeps the fraction, whereas the friend's row in the enciphered case holds
    // the whole second.
    EXPECT_EQ(stored->timeSend, kSent);
}

// The list refresh is posted during the merge, but the opening line waits two seconds: nothing is
// stored at 1.9, one line at 1.9 + 0.1. The line is a text even though the item is an image, since
// it is a fixed phrase and not a copy of the item.
TEST_F(LastChatTest, APartnerWithoutARowGetsOneDelayedOpeningTextLine) {
    const std::string stranger = "20009";
    const json list = json::array({item(stranger, Msg::kTypeImage, "http://files/a.jpg", stranger, kMe, "img1")});
    ASSERT_TRUE(merge(list));
    EXPECT_EQ(posted[QV_ZPUserObject::kFriendListRefreshNotification], 1);
    clock->advance(1.9);
    EXPECT_EQ(count(stranger), 0);
    clock->advance(0.1);
    ASSERT_EQ(count(stranger), 1);
    EXPECT_EQ(posted[Msg::kNewMsgNotification], 1);

    auto rs = db()->executeQuery("SELECT * FROM " + Msg::quotedMsgTableName(stranger));
    ASSERT_TRUE(rs.next());
    Msg line;
    line.fromRs(rs);
    EXPECT_EQ(line.typeValue(), Msg::kTypeText);
    EXPECT_EQ(line.content, text("Quvo_ZPFriendObject_StartChat"));
    EXPECT_EQ(line.fromUserId, stranger);
    EXPECT_EQ(line.toUserId, kMe);
    // Stamped with the clock at the moment of storing, not with the item's own time; the clock has
    // not moved since the line was written.
    EXPECT_EQ(line.timeSend, clock->wallNow());

    // The next sync brings the same item: nothing more.
    ASSERT_TRUE(merge(list));
    // A second opening line would be due by now, so the unchanged count shows that none was
    // scheduled.
    clock->advance(2);
    EXPECT_EQ(count(stranger), 1);
    EXPECT_EQ(posted[Msg::kNewMsgNotification], 1);
}

// The message is stored under the same id as the item, so after the full delay the table still
// holds that one line and no new message is announced.
TEST_F(LastChatTest, NoOpeningLineWhenTheItemsMessageArrivedBefore) {
    const std::string stranger = "20010";
    Msg earlier;
    earlier.messageId = "seen1";
    earlier.type = Msg::kTypeText;
    earlier.content = "hi";
    earlier.fromUserId = stranger;
    earlier.toUserId = kMe;
    ASSERT_TRUE(earlier.insert());
    ASSERT_TRUE(merge(json::array({item(stranger, 1, "hi", stranger, kMe, "seen1")})));
    clock->advance(2);
    EXPECT_EQ(count(stranger), 1);
    EXPECT_EQ(posted[Msg::kNewMsgNotification], 0);
}
