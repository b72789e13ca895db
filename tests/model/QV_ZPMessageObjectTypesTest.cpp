// The rules of the message record that depend only on the record: which
// types are shown, the type families and the type table they read, sent by
// me, new ids, the file-name setter, the mention test, the room events of
// control messages and the list of live rooms.

#include "QV_ZPMessageObject.h"

#include "StoreTestSupport.h"
#include "NotificationCenter.h"
#include "QV_ZPLiveJid_QVManager.h"
#include "QV_ZPRoomRemind.h"
#include "TestPaths.h"
#include "UserDefaults.h"
#include "ZPChatCellHeights.h"
#include "ZPMessageTypes.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

using Msg = QV_ZPMessageObject;

// Fixture for the tests that need a signed-in user. It adds a fixed own id, a builder for records
// that carry just a type, and a real file on disk for the size rules. The table test further down
// uses no fixture, since it reads only static data.
class MessageTypeRulesTest : public StoreTest {
protected:
    // Short and purely numeric on purpose: the cases below build near misses around it, such as
    // "1234", "0123", " 123" and "51234", which a substring or numeric comparison would wrongly
    // accept.
    static constexpr const char* kMe = "123";

    MessageTypeRulesTest() : StoreTest(kMe) {}

    void SetUp() override {
        StoreTest::SetUp();
        // The API client loads the stored sign-in values into the shared
        // user when it is first used; store my id as a signed-in app has it.
        platform::UserDefaults::standard().set("myUserId", kMe);
        // Sender, mention and file-size rules all compare against this id. A fatal assertion here
        // stops the test at its cause instead of letting every later case fail.
        ASSERT_EQ(QV_ZPMessageObject::myUserId(), kMe);
    }

    // Takes an optional so that a record with no type at all can be tested beside one whose type
    // is 0.
    static Msg ofType(std::optional<int> type) {
        Msg m;
        m.type = type;
        return m;
    }

    // A file of `size` bytes in the app home.
    std::string fileOfSize(std::size_t size) const {
        // Each call writes to the same path, so a second call in one test replaces the file of the
        // first.
        const std::string path = home() + "/attachment.bin";
        // The stream is a temporary, destroyed at the end of this statement. That flushes and
        // closes the file, so all bytes are on disk before the path is returned.
        std::ofstream(path, std::ios::binary) << std::string(size, 'x');
        return path;
    }
};

TEST_F(MessageTypeRulesTest, VisibilityAndFamiliesByType) {
    struct Case {
        std::optional<int> type;
        bool shown, roomControl, friendRequest, drawnAsTip;
    };
    // Rows sit on both sides of each family border: 499/500 and 599/600 for friend requests,
    // 899/900 and 999/1000 for room control. From 100 up, the shown types are single exceptions
    // (103, 104, 113, 114, 202, 203), so a neighbour such as 102 or 204 is listed to prove that no
    // range is meant.
    const std::vector<Case> cases = {
        {std::nullopt, false, false, false, false},
        {-5, true, false, false, false}, // below 100 and not 0 or 26: shown
        {0, false, false, false, false},
        {1, true, false, false, false},
        {2, true, false, false, false},
        {9, true, false, false, false},
        {10, true, false, false, false},
        {11, true, false, false, true},
        {12, true, false, false, true},
        {13, true, false, false, true},
        {14, true, false, false, true},
        {15, true, false, false, false},
        {16, true, false, false, true},
        {17, true, false, false, true},
        {18, true, false, false, false},
        {19, true, false, false, true},
        {20, true, false, false, true},
        {21, true, false, false, true},
        {22, true, false, false, false},
        {26, false, false, false, false}, // read receipt
        {28, true, false, false, false},
        {30, true, false, false, false},
        {31, true, false, false, true},
        {32, true, false, false, false},
        {77, true, false, false, false}, // not in the table, yet shown
        {94, true, false, false, false},
        {99, true, false, false, false},
        {100, false, false, false, false},
        {101, false, false, false, false},
        {102, false, false, false, false},
        {103, true, false, false, false},
        {104, true, false, false, false},
        {105, false, false, false, false},
        {109, false, false, false, false},
        {110, false, false, false, false},
        {111, false, false, false, false},
        {112, false, false, false, false},
        {113, true, false, false, false},
        {114, true, false, false, false},
        {115, false, false, false, false},
        {116, false, false, false, false},
        {119, false, false, false, false},
        {120, false, false, false, false},
        {121, false, false, false, false},
        {123, false, false, false, false},
        {150, false, false, false, false},
        {200, false, false, false, false},
        {201, false, false, false, false},
        {202, true, true, false, false}, // recall: shown and handled as room control
        {203, true, false, false, false},
        {204, false, false, false, false},
        {301, false, false, false, false},
        {365, false, false, false, false},
        {401, false, false, false, false},
        {499, false, false, false, false},
        {500, false, false, true, false},
        {508, false, false, true, false},
        {516, false, false, true, false},
        {599, false, false, true, false},
        {600, false, false, false, false},
        {899, false, false, false, false},
        {900, false, true, false, false},
        {906, false, true, false, false},
        {935, false, true, false, false},
        {999, false, true, false, false},
        {1000, false, false, false, false},
        {2000, false, false, false, false},
    };
    for (const auto& c : cases) {
        const Msg m = ofType(c.type);
        // Used only as the label of a failure; -1000 marks the row without a type, as no row has
        // that number.
        const int t = c.type.value_or(-1000);
        EXPECT_EQ(m.isVisible(), c.shown) << t;
        EXPECT_EQ(m.isRoomControlMsg(), c.roomControl) << t;
        EXPECT_EQ(m.isAddFriendMsg(), c.friendRequest) << t;
        EXPECT_EQ(m.isPinbaMsg(), c.drawnAsTip) << t;
    }
}

TEST_F(MessageTypeRulesTest, GroupFlagAndReceiptWait) {
    Msg m;
    EXPECT_FALSE(m.getIsGroup());
    m.isGroup = true;
    EXPECT_TRUE(m.getIsGroup());
    // Asked of a record on which only the group flag was set, so the answer must not depend on a
    // type or a sender.
    EXPECT_EQ(m.getMaxWaitTime(), 20);
}

TEST_F(MessageTypeRulesTest, SentByMe) {
    // changeMySend overrides the comparison of ids: 0 compares fromUserId with my id, 1 makes the
    // message received even from "123", and 2 makes it mine even from "456" or with no sender.
    struct Case {
        int changeMySend;
        std::optional<std::string> fromUserId;
        bool mine;
    };
    const std::vector<Case> cases = {
        {0, "123", true},        {0, "1234", false}, {0, "0123", false}, {0, " 123", false},
        {0, std::nullopt, false}, {0, "", false},    {1, "123", false},  {2, "456", true},
        {2, std::nullopt, true},
    };
    for (const auto& c : cases) {
        Msg m;
        m.changeMySend = c.changeMySend;
        m.fromUserId = c.fromUserId;
        EXPECT_EQ(m.getIsMySend(), c.mine) << c.changeMySend << " " << c.fromUserId.value_or("(none)");
    }
}

TEST_F(MessageTypeRulesTest, NewIdsAre32LowerCaseHexDigitsOfARandomUuid) {
    // A version 4 UUID without its hyphens: 12 digits, the version digit 4, 3 digits, a variant
    // digit from 8 to b, then 15 digits, which gives 12 + 1 + 3 + 1 + 15 = 32.
    const std::regex uuidV4("[0-9a-f]{12}4[0-9a-f]{3}[89ab][0-9a-f]{15}");
    std::set<std::string> ids;
    for (int i = 0; i < 50; ++i) {
        Msg m;
        m.setMsgId();
        // Must be fatal, because the next lines dereference the optional.
        ASSERT_TRUE(m.messageId);
        EXPECT_TRUE(std::regex_match(*m.messageId, uuidV4)) << *m.messageId;
        ids.insert(*m.messageId);
    }
    // The set drops repeats, so a size below 50 means that two records were given the same id.
    EXPECT_EQ(ids.size(), 50u);

    // A new id replaces the one held.
    Msg m;
    m.messageId = "old";
    m.setMsgId();
    EXPECT_NE(m.messageId, "old");
}

TEST_F(MessageTypeRulesTest, FileNameSetterAndFileSize) {
    const std::string file = fileOfSize(5);
    const std::string missing = home() + "/no-such-file";
    // heldName and heldSize are the state before the call under test, newName is its argument, and
    // size is what fileSize must be afterwards.
    struct Case {
        const char* what;
        int type;
        std::optional<std::string> fromUserId;
        int changeMySend;
        std::optional<std::string> heldName;
        std::optional<std::int64_t> heldSize;
        std::optional<std::string> newName;
        std::optional<std::int64_t> size;
    };
    // For types 27 and 28 the name acts as a state: going from "1" to "3" turns size 2 into 1,
    // while "3" to "3" leaves 2. The type 27 row is from me and still gives 1, so the packet rule
    // comes before the rule that measures my files. For the other types, only messages counted as
    // mine are measured, and changeMySend decides that as it does for getIsMySend.
    const std::vector<Case> cases = {
        {"a taken red packet gets state 1 again", 28, "456", 0, "1", 2, "3", 1},
        {"an exclusive red packet likewise", 27, "123", 0, std::nullopt, std::nullopt, "2", 1},
        {"the same name again changes nothing", 28, "456", 0, "3", 2, "3", 2},
        {"a received file keeps its size", 9, "456", 0, std::nullopt, 20480, file, 20480},
        {"my file: the size of the file", 9, "123", 0, std::nullopt, 20480, file, 5},
        {"my file that is not there: 0", 9, "123", 0, std::nullopt, 20480, missing, 0},
        {"my file, named nothing: 0", 9, "123", 0, "a.pdf", 20480, std::nullopt, 0},
        {"counted as mine", 6, "456", 2, std::nullopt, std::nullopt, file, 5},
        {"counted as received", 9, "123", 1, std::nullopt, 7, file, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Msg m;
        m.type = c.type;
        m.fromUserId = c.fromUserId;
        m.changeMySend = c.changeMySend;
        // The held name goes in before the held size, because this setter may itself write
        // fileSize. In the other order the starting size of a case could be lost before the call
        // under test.
        m.setFileName(c.heldName);
        m.fileSize = c.heldSize;
        m.setFileName(c.newName);
        EXPECT_EQ(m.fileName(), c.newName);
        EXPECT_EQ(m.fileSize, c.size);
    }
}

TEST_F(MessageTypeRulesTest, MentionsOfMe) {
    // Holds no "123", so a match in the cases with this room cannot come from my id being part of
    // the JID.
    const std::string room = "roomabc@muc.im.example";
    struct Case {
        const char* what;
        bool group;
        int type;
        std::optional<std::string> toUserId;
        std::optional<std::string> objectId;
        bool atMe;
    };
    // The list is separated by spaces and matched by whole ids, so "456 123 789" names me and
    // "51234 77" does not. A mention of everyone is an objectId equal to toUserId, and it counts
    // for a text (type 1) only. The room123 rows guard against finding my id inside a JID.
    const std::vector<Case> cases = {
        {"a one-to-one message never", false, 1, "123", "123", false},
        {"a one-to-one message to everyone never", false, 1, room, room, false},
        {"no mention list", true, 1, room, std::nullopt, false},
        {"an empty mention list", true, 1, room, "", false},
        {"my id alone", true, 1, room, "123", true},
        {"my id among others", true, 1, room, "456 123 789", true},
        {"my id last", true, 2, room, "456 123", true},
        {"only inside another id", true, 1, room, "51234 77", false},
        {"a longer id", true, 1, room, "1234", false},
        {"leading zeros", true, 1, room, "0123", false},
        {"others only", true, 1, room, "456 789", false},
        {"a text to everyone", true, 1, room, room, true},
        {"an image to everyone is not a mention", true, 2, room, room, false},
        {"an image whose room JID holds my id", true, 2, "room123@muc.im.example", "room123@muc.im.example", false},
        {"a room JID that is not this room's", true, 1, room, "room123@muc.im.example", false},
    };
    for (const auto& c : cases) {
        Msg m;
        m.isGroup = c.group;
        m.type = c.type;
        m.toUserId = c.toUserId;
        m.objectId = c.objectId;
        EXPECT_EQ(m.isAtMe(), c.atMe) << c.what;
        // The test must leave the list as it was, including the difference between no list and an
        // empty one.
        EXPECT_EQ(m.objectId, c.objectId) << c.what;
    }
}

TEST_F(MessageTypeRulesTest, RoomControlMessagesPostRoomEvents) {
    // Declared before the observer that captures it by reference, so it is destroyed after the
    // token.
    std::vector<std::shared_ptr<QV_ZPRoomRemind>> events;
    auto token = platform::observe(
        QV_ZPRoomRemind::kRoomNotification,
        [&](const std::shared_ptr<QV_ZPRoomRemind>& e, const platform::Notification& n) {
            // A fatal assertion leaves only this callback, not the test, so the size checks after
            // each post are what notice a dropped event.
            ASSERT_NE(e, nullptr);
            EXPECT_TRUE(n.userInfo().is_null());
            events.push_back(e);
        });

    Msg m;
    m.type = 906;
    m.fromUserId = "456";
    m.fromUserName = "Ann";
    m.toUserId = "789";
    m.toUserName = "Cid";
    m.objectId = "room1@muc.example";
    m.content = "1700003600";
    m.timeSend = 1700000000.5;
    // The event has no file name of its own: for a room message this value comes out as roomId. It
    // is set before fileSize because the setter may change the size.
    m.setFileName(std::string("64f0c2a9e4b0"));
    m.fileSize = 3;
    m.other = "extra";
    m.doReceiveRoomRemind();

    // Checked straight after the call with no waiting, so the event has to be delivered before
    // doReceiveRoomRemind returns. Fatal, as events[0] is read next.
    ASSERT_EQ(events.size(), 1u);
    const auto& e = *events[0];
    EXPECT_EQ(e.type, 906);
    EXPECT_EQ(e.userId, "456");
    EXPECT_EQ(e.fromUserId, "456");
    EXPECT_EQ(e.fromUserName, "Ann");
    EXPECT_EQ(e.toUserId, "789");
    EXPECT_EQ(e.toUserName, "Cid");
    EXPECT_EQ(e.objectId, "room1@muc.example");
    EXPECT_EQ(e.content, "1700003600");
    EXPECT_EQ(e.time, 1700000000.5);
    EXPECT_EQ(e.roomId, "64f0c2a9e4b0");
    EXPECT_EQ(e.fileSize, 3);
    EXPECT_EQ(e.other, "extra");

    // Which types post an event.
    events.clear();
    // 202 is the one type outside 900 to 999 that posts, so its neighbours 201 and 203 are tried
    // as well as the borders 899 and 1000.
    for (const int type : {1, 10, 201, 202, 203, 500, 899, 900, 916, 935, 999, 1000})
        ofType(type).doReceiveRoomRemind();
    std::vector<int> posted;
    for (const auto& event : events) posted.push_back(event->type.value_or(-1));
    // Comparing whole vectors also checks that the events arrive in posting order and once each.
    EXPECT_EQ(posted, (std::vector<int>{202, 900, 916, 935, 999}));

    // An event not held by a shared pointer travels as a copy.
    events.clear();
    // Lives on the stack, so an observer that keeps the event needs a copy that can outlive it.
    QV_ZPRoomRemind plain;
    plain.content = "x";
    plain.notify();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]->content, "x");
    EXPECT_NE(events[0].get(), &plain);

    // A shared event travels as itself.
    events.clear();
    auto shared = std::make_shared<QV_ZPRoomRemind>();
    shared->notify();
    ASSERT_EQ(events.size(), 1u);
    // Shared pointers compare by address, so this proves it is the same object and not an equal
    // copy.
    EXPECT_EQ(events[0], shared);
}

// The type table against the enum that keys it: every number the enum
// names (range bounds aside) has its row and every row a name; a type the
// chat shows is kept by the store; a room command needs a room role; a
// cell height is registered for shown types only.
TEST(MessageTypeTable, OneRowPerNamedTypeAgreeingWithStoreRulesAndCells) {
    // The names and numbers of an enum cannot be listed at run time, so the test parses the
    // header's text. It therefore needs the source tree to be present.
    std::ifstream file(zpchat::testing::sourceDir() / "Classes/model/QV_ZPMessageObject.h");
    ASSERT_TRUE(file);
    const std::string header{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    const auto begin = header.find("enum : int {");
    ASSERT_NE(begin, std::string::npos);
    const std::string block = header.substr(begin, header.find("};", begin) - begin);
    std::map<int, std::string> named;
    // Matches only entries with a literal number written as "kTypeX = 5", with single spaces. An
    // entry written differently would not be collected, and its row would then be reported as
    // unnamed.
    const std::regex entry(R"((kType\w+) = (-?\d+))");
    for (std::sregex_iterator it(block.begin(), block.end(), entry), end; it != end; ++it) {
        const std::string name = (*it)[1];
        if (name.ends_with("First") || name.ends_with("Last")) continue;
        // emplace keeps the first entry when a number repeats and returns an iterator to it, so
        // the message can give both names.
        const auto [at, added] = named.emplace(std::stoi((*it)[2]), name);
        EXPECT_TRUE(added) << name << " has the number of " << at->second;
    }
    // Without this, a change in the header's layout that matched nothing would leave the last
    // check on named with nothing to test.
    ASSERT_FALSE(named.empty());

    using namespace zpmsgtype;
    std::set<int> listed;
    for (const TypeRow& row : kTypeRows) {
        listed.insert(row.type);
        // The count comes first because operator[] would insert an empty name for an unknown
        // number, and the loop over named below would then walk that false entry too.
        const std::string name = named.count(row.type) ? named[row.type] : std::to_string(row.type);
        EXPECT_TRUE(named.count(row.type)) << "a row for a number the enum does not name: " << name;
        if (row.chat == Chat::Shown) {
            EXPECT_NE(row.keep, Keep::NotKept) << name << " is shown but never stored";
        }
        if (row.family == Family::Room) {
            EXPECT_TRUE(row.sender != Who::NamedParty && row.sender != Who::OwnRule) << name << " needs a room role";
        }
    }
    // The other direction: the loop above finds rows without a name, this one finds names without
    // a row.
    for (const auto& [number, name] : named) EXPECT_TRUE(listed.count(number)) << name << " has no row";

    for (const int type : ZPChatCellHeights::shared().registeredTypes())
        EXPECT_EQ(rowOf(type).chat, Chat::Shown) << "a cell height for a type the chat never shows: " << type;
}

TEST_F(MessageTypeRulesTest, LiveRoomListStartsEmpty) {
    // Held by reference, so the add below changes the shared list itself, which the static
    // containsJid then reads. The emptiness check has to come before that add.
    auto& list = QV_ZPLiveJid_QVManager::shareArray();
    EXPECT_TRUE(list.liveJidArray.empty());
    EXPECT_FALSE(QV_ZPLiveJid_QVManager::containsJid("live1@muc.example"));
    list.add("live1@muc.example");
    EXPECT_TRUE(QV_ZPLiveJid_QVManager::containsJid("live1@muc.example"));
    EXPECT_FALSE(QV_ZPLiveJid_QVManager::containsJid("room1@muc.example"));
    // The whole JID has to match; the part before the @ is not enough.
    EXPECT_FALSE(QV_ZPLiveJid_QVManager::containsJid("live1"));
    EXPECT_EQ(&QV_ZPLiveJid_QVManager::shareArray(), &list); // one list for the process
}

} // namespace
