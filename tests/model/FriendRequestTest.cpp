// The friend-request store: the "newFriend" rows, the state machine of the
// friend-request messages, who may send the messages that act on a named
// party, and the preview texts.

#include "FriendTestSupport.h"

#include "NotificationCenter.h"
#include "QV_ZPFriendObject.h"
#include "ZPJsonRead.h"

#include <map>

using platform::SqlValue;
using Msg = QV_ZPMessageObject;
using nlohmann::json;

// Runs friend-request messages through the store and checks what they leave in "friend", in
// "newFriend" and in the partner's chat table. A test builds a message with `received` or
// `sentByMe`, passes it to `handle` and reads the outcome back by partner id, while the observers
// count notifications in `posted`.
class FriendRequestTest : public FriendStoreTest {
protected:
    // The helpers build both directions of a message around `kMe`, so the assertion stops the
    // set-up if `Msg::myUserId()` does not follow the stored default. The nickname set here is the
    // "Me" that the preview of a sent 509 is expected to start with.
    void SetUp() override {
        FriendStoreTest::SetUp();
        platform::UserDefaults::standard().set("myUserId", kMe);
        ASSERT_EQ(Msg::myUserId(), kMe);
        QV_ZPFriendObject::resetForTesting();
        me()->userNickname = "Me";
        // The callback keeps its own copy of the name as the key for `posted`, and takes any
        // payload because only the number of posts matters.
        auto count = [this](const auto& name) {
            tokens_.push_back(
                platform::observe(name, [this, text = std::string(name.text)](const auto&...) { ++posted[text]; }));
        };
        count(QV_ZPFriendObject::kFriendPassNotification);
        count(QV_ZPFriendObject::kNewRequestNotification);
        count(QV_ZPUserBaseObj::kDeleteUserNotification);
        count(QV_ZPUserBaseObj::kNewFriendNotification);
        count(Msg::kNewMsgNotification);
    }
    // The observers go first, since their callbacks write to `posted` through `this`; the base
    // class is torn down last, the reverse of the set-up.
    void TearDown() override {
        tokens_.clear();
        QV_ZPFriendObject::resetForTesting();
        FriendStoreTest::TearDown();
    }

    // A friend-request message; `fromId` is the stanza's sender as the
    // session records it (none for a message made on this device).
    static std::shared_ptr<Msg> message(int type, const std::string& from, const std::string& to,
                                        std::optional<std::string> fromId, const std::string& text = "hi") {
        // The names are derived from the ids, so a test can predict them: partner 20001 is called
        // "Partner 20001", and the user's own id gives "Me".
        auto m = std::make_shared<Msg>();
        m->setMsgId();
        m->type = type;
        m->fromUserId = from;
        m->fromUserName = from == kMe ? "Me" : "Partner " + from;
        m->toUserId = to;
        m->toUserName = to == kMe ? "Me" : "Partner " + to;
        m->content = text;
        m->fromId = std::move(fromId);
        m->setTimeSend(platform::wallNow());
        return m;
    }
    // The sender named in the message and the stanza's sender are the same id here. Tests that
    // need them to differ call `message` directly.
    static std::shared_ptr<Msg> received(int type, const std::string& partner, const std::string& text = "hi") {
        return message(type, partner, kMe, partner, text);
    }
    static std::shared_ptr<Msg> sentByMe(int type, const std::string& partner) {
        return message(type, kMe, partner, std::nullopt);
    }

    // What the session does with a friend-request message.
    std::shared_ptr<QV_ZPFriendObject> handle(const std::shared_ptr<Msg>& m) {
        // The order matters: the record is filled from the message, then written, and only then
        // announced and marked. `doWriteDb` may refuse a message, so the row is looked up again
        // before its new-message count is set to 1. The record is returned so that a test can see
        // whether a partner was found at all.
        auto record = std::make_shared<QV_ZPFriendObject>();
        record->loadFromMessageObj(*m);
        record->doWriteDb();
        if (!m->getIsMySend()) {
            record->notifyNewRequest();
            if (auto row = QV_ZPFriendObject::sharedInstance()->getFriendById(record->userId))
                QV_ZPFriendObject::sharedInstance()->updateNewMsgUserId(row->userId, 1);
        }
        return record;
    }

    // A failed ASSERT leaves only this helper, not the calling test, so a test that goes on after
    // it may run without the seeded row.
    void seedFriend(const std::string& id, int status) { ASSERT_TRUE(contact(id, "Stored " + id, status)->insert()); }
    // The status of the partner's row of "friend"; nullopt without a row.
    std::optional<std::int64_t> friendStatus(const std::string& id) {
        // A missing row gives nullopt, which stays distinct from a stored status of 0; the state
        // machine uses both.
        const auto row = me()->getFriendWithUserId(id);
        if (!row) return std::nullopt;
        return ZPInteger(row->status);
    }
    std::optional<std::int64_t> requestStatus(const std::string& id) {
        const auto row = QV_ZPFriendObject::sharedInstance()->getFriendById(id);
        if (!row) return std::nullopt;
        return ZPInteger(row->status);
    }
    // The table name is spliced in already quoted because SQL cannot bind an identifier as a
    // parameter. A chat without a table counts as 0 lines, so 0 does not tell a dropped table from
    // an empty one; -1 would mean the count query itself gave no row.
    std::int64_t chatLines(const std::string& peer) {
        if (!Msg::checkMsgTableCreated(peer, false)) return 0;
        auto rs = db()->executeQuery("SELECT count(*) FROM " + Msg::quotedMsgTableName(peer) + " WHERE type=1");
        return rs.next() ? rs.int64ForColumn(0) : -1;
    }
    // No order is asked for, so the answer is definite only where the chat holds a single text
    // line, as it does for the fresh partners of the state machine.
    std::optional<std::string> firstLine(const std::string& peer) {
        if (!Msg::checkMsgTableCreated(peer, false)) return std::nullopt;
        auto rs = db()->executeQuery("SELECT content FROM " + Msg::quotedMsgTableName(peer) + " WHERE type=1");
        if (!rs.next()) return std::nullopt;
        return rs.stringForColumn(0);
    }

    // Posts counted by notification name. Reading a name that was not posted inserts it with 0, so
    // the checks need no lookup first.
    std::map<std::string, int> posted;

private:
    std::vector<platform::ObserverToken> tokens_;
};

namespace {
// Typed like the results of `friendStatus` and `requestStatus`, so it can stand in the expected
// columns and be compared with them directly.
constexpr std::optional<std::int64_t> kNoRow = std::nullopt;
} // namespace

// Plays each case on a partner of its own and compares the relation, the request row, the
// notifications and the first chat line with the expected ones.
TEST_F(FriendRequestTest, TheStateMachine) {
    // `status` and `requestRow` belong to different tables and often differ: a request sent to a
    // friend leaves 2 in "friend" but writes 0 to "newFriend".
    struct Case {
        const char* name;
        int type;
        bool mine;
        std::optional<int> current; // the partner's status in "friend"; none: no row
        std::optional<std::int64_t> status; // afterwards; none: no row
        std::int64_t requestRow;            // status of the "newFriend" row
        bool pass;                          // kFriendPassNotification
        const char* firstLine;              // key of the first chat line, or none
        bool deleteNotice;
    };
    // The rows show the meaning of the numbers: following takes 0 to 1, an acceptance takes 1 to
    // 2, my block gives -1 and the partner's block gives -2. A received message does not lift a
    // block: 501 at -1 and 509 at -2 change nothing, while the same 509 at 0 leads to 2. The
    // delete notice goes with my unfollow, delete and block, but when the partner acts only with
    // delete and block; being unfollowed just lowers 2 to 1.
    const Case cases[] = {
        // I acted.
        {"request to a stranger", 500, true, std::nullopt, 1, 1, false, nullptr, false},
        {"request to a friend", 500, true, 2, 2, 0, false, nullptr, false},
        {"follow", 503, true, 0, 1, 1, false, nullptr, false},
        {"accept", 501, true, 1, 2, 2, true, nullptr, false},
        {"accept from contacts", 510, true, std::nullopt, 2, 2, true, nullptr, false},
        {"unfollow", 504, true, 2, kNoRow, 0, false, nullptr, true},
        {"delete", 505, true, 2, kNoRow, 0, false, nullptr, true},
        {"block", 507, true, 2, -1, -1, false, nullptr, true},
        {"add directly", 508, true, std::nullopt, 2, 2, true, "Quvo_ZPFriendObject_AddedFriend", false},
        {"unblock", 509, true, -1, 2, 2, false, nullptr, false},
        {"reply", 502, true, 1, 1, 0, false, nullptr, false},
        {"recommend", 506, true, 2, 2, 0, false, nullptr, false},
        // The partner acted.
        {"request from a stranger", 500, false, std::nullopt, kNoRow, 0, false, nullptr, false},
        {"accepted", 501, false, 1, 2, 2, true, "Quvo_ZPFriendObject_StartChat", false},
        {"accepted from contacts", 510, false, 1, 2, 2, true, "Quvo_ZPFriendObject_StartChat", false},
        {"followed back", 503, false, 1, 2, 2, false, nullptr, false},
        {"followed, no relation", 503, false, 0, 0, 0, false, nullptr, false},
        {"unfollowed by a friend", 504, false, 2, 1, 1, false, nullptr, false},
        {"unfollowed while one-way", 504, false, 1, 1, 0, false, nullptr, false},
        {"deleted", 505, false, 2, kNoRow, 0, false, nullptr, true},
        {"blocked", 507, false, 2, -2, -2, false, nullptr, true},
        {"unblocked while blocked", 509, false, -2, -2, 0, false, nullptr, false},
        {"anything while I block", 501, false, -1, -1, 0, false, nullptr, false},
        {"added directly", 508, false, std::nullopt, 2, 2, false, "Quvo_ZPFriendObject_AddedFriend", false},
        {"unblocked", 509, false, 0, 2, 2, false, nullptr, false},
        {"a phone contact registered", 511, false, 2, 2, 0, false, nullptr, false},
    };
    int n = 0;
    for (const auto& c : cases) {
        // A new id per case (30000, 30001 and so on) keeps the rows and chat lines of earlier
        // cases out of the checks.
        const std::string partner = std::to_string(30000 + n++);
        // This tests whether a status is given, not its value, so a current status of 0 still
        // seeds a row.
        if (c.current) seedFriend(partner, *c.current);
        // Cleared after the seeding, so that only posts made while the message is handled are
        // counted.
        posted.clear();
        const auto m = c.mine ? sentByMe(c.type, partner) : received(c.type, partner);
        handle(m);

        EXPECT_EQ(friendStatus(partner), c.status) << c.name;
        EXPECT_EQ(requestStatus(partner), c.requestRow) << c.name;
        EXPECT_EQ(posted[QV_ZPFriendObject::kFriendPassNotification], c.pass ? 1 : 0) << c.name;
        EXPECT_EQ(posted[QV_ZPUserBaseObj::kDeleteUserNotification], c.deleteNotice ? 1 : 0) << c.name;
        // `handle` posts this one itself for received messages, so exactly 1 also shows that the
        // write does not post it a second time.
        EXPECT_EQ(posted[QV_ZPFriendObject::kNewRequestNotification], c.mine ? 0 : 1) << c.name;
        if (c.firstLine) {
            EXPECT_EQ(firstLine(partner), text(c.firstLine)) << c.name;
            // The line is the conversation's preview, and the new friend
            // stays a friend.
            const auto row = me()->getFriendWithUserId(partner);
            ASSERT_NE(row, nullptr) << c.name;
            EXPECT_EQ(row->content, text(c.firstLine)) << c.name;
            EXPECT_EQ(ZPInteger(row->status), 2) << c.name;
        } else {
            EXPECT_EQ(chatLines(partner), 0) << c.name;
        }
        // The request row exists in each case, even where the friend row was removed or never
        // made, and it records the message's type and direction although the relation may not have
        // changed.
        const auto request = QV_ZPFriendObject::sharedInstance()->getFriendById(partner);
        ASSERT_NE(request, nullptr) << c.name;
        EXPECT_EQ(ZPInteger(request->msgsNew), c.mine ? 0 : 1) << c.name;
        EXPECT_EQ(ZPInteger(request->type), c.type) << c.name;
        EXPECT_EQ(ZPInteger(request->isMySend), c.mine ? 1 : 0) << c.name;
    }
}

// The partner starts at status 2 each time, so a refused message shows as an unchanged 2 with no
// request row.
TEST_F(FriendRequestTest, MessagesActingOnANamedPartyNeedAnAllowedSender) {
    const std::string partner = "40001";
    const std::string mine = std::string(kMe);
    // The JSON that 513, 514 and 515 carry in `objectId`: who acted, and on whom. A 512 carries
    // the bare partner id instead, and a 505 carries nothing.
    const auto parties = [](const std::string& from, const std::string& to) {
        return json({{"fromUserId", from}, {"fromUserName", "F"}, {"toUserId", to}, {"toUserName", "T"}}).dump();
    };
    struct Case {
        const char* name;
        int type;
        std::string fromUserId;
        std::optional<std::string> fromId;
        std::optional<std::string> verifiedSender;
        std::optional<std::string> objectId;
        std::optional<std::int64_t> status; // the partner's friend row afterwards (was 2)
        bool stored;                        // a "newFriend" row was written
    };
    // For 512 the system account, the named partner and the user's own devices are accepted. For
    // 513 to 515 the sender has to be the acting party in the JSON. The stanza's sender decides,
    // not `fromUserId`: the web-client 514 names 50001 in the message but comes from the user's
    // own "_web" id and passes. A verified sender outranks both, so a 505 whose two ids agree is
    // still refused when it was verified as 50001.
    const Case cases[] = {
        {"512 from an unlisted sender", 512, "50001", "50001", std::nullopt, partner, 2, false},
        {"512 from the system account", 512, "10000", "10000", std::nullopt, partner, kNoRow, true},
        {"512 from the partner", 512, partner, partner, std::nullopt, partner, kNoRow, true},
        {"512 from my computer", 512, mine, mine + "_pc", std::nullopt, partner, kNoRow, true},
        {"512 without a verified sender", 512, "50001", std::nullopt, std::nullopt, partner, 2, false},
        {"505 in someone else's name", 505, partner, "50001", std::nullopt, std::nullopt, 2, false},
        {"505 verified otherwise", 505, partner, partner, "50001", std::nullopt, 2, false},
        {"505 from the partner", 505, partner, partner, std::nullopt, std::nullopt, kNoRow, true},
        {"513: a third party blocks the partner", 513, "50001", "50001", std::nullopt, parties("50001", partner), 2,
         false},
        {"513: the partner blocks me", 513, partner, partner, std::nullopt, parties(partner, mine), -2, true},
        {"514: I unblock, from my phone", 514, mine, mine + "_android", std::nullopt, parties(mine, partner), 2,
         true},
        {"515: the partner deletes me", 515, partner, partner, std::nullopt, parties(partner, mine), kNoRow, true},
        {"515 sent by someone else", 515, "50001", "50001", std::nullopt, parties(partner, mine), 2, false},
        {"514 from the web client", 514, "50001", mine + "_web", std::nullopt, parties(mine, partner), 2, true},
    };
    for (const auto& c : cases) {
        // All cases share one partner id, so both rows of the previous case have to go; a leftover
        // request row would make a refused message look stored.
        ASSERT_TRUE(db()->executeUpdate("DELETE FROM friend WHERE userId=?", partner));
        if (QV_ZPFriendObject::sharedInstance()->getFriendById(partner)) {
            ASSERT_TRUE(db()->executeUpdate("DELETE FROM \"newFriend\" WHERE userId=?", partner));
        }
        seedFriend(partner, 2);
        // A 505 names its parties only by sender and receiver, so it has to be addressed to the
        // user. The other types take the affected party from `objectId`.
        auto m = message(c.type, c.fromUserId, c.type == 505 ? mine : partner, c.fromId);
        m->verifiedSender = c.verifiedSender;
        m->objectId = c.objectId;
        handle(m);
        EXPECT_EQ(friendStatus(partner), c.status) << c.name;
        // The status alone cannot tell an accepted 514 from a refused one, as both end at 2; the
        // request row does.
        EXPECT_EQ(QV_ZPFriendObject::sharedInstance()->getFriendById(partner) != nullptr, c.stored) << c.name;
    }
}

// Three messages from two partners must leave two rows, the later message replacing the text of
// the earlier one but not the stored name.
TEST_F(FriendRequestTest, OneRowPerPartnerKeepingTheStoredNickname) {
    // With no requests the result is nullopt, not an empty list.
    EXPECT_EQ(QV_ZPFriendObject::sharedInstance()->QV_fetchAllFriendsFromLocal(), std::nullopt);
    handle(received(500, "20001", "hello"));
    clock->advance(1);
    handle(received(500, "20002", "hey"));
    clock->advance(1);
    auto again = received(500, "20001", "hello again");
    // The new name is expected to be ignored, while the new text and the later time are taken;
    // that moves 20001 ahead of 20002 in the list.
    again->fromUserName = "New name";
    handle(again);

    const auto all = QV_ZPFriendObject::sharedInstance()->QV_fetchAllFriendsFromLocal();
    ASSERT_TRUE(all);
    ASSERT_EQ(all->size(), 2u);
    EXPECT_EQ((*all)[0]->userId, "20001"); // written last
    EXPECT_EQ((*all)[0]->userNickname, "Partner 20001");
    EXPECT_EQ((*all)[0]->content, "hello again");
    EXPECT_EQ((*all)[1]->userId, "20002");
    EXPECT_EQ(rowCount("newFriend"), 2);
    EXPECT_EQ(QV_ZPFriendObject::QV_getUserNameWithUserId(std::string("20001")), "Partner 20001");
    EXPECT_EQ(QV_ZPFriendObject::QV_getUserNameWithUserId(std::nullopt), std::nullopt);
    EXPECT_EQ(QV_ZPFriendObject::QV_getUserNameWithUserId(std::string("29999")), std::nullopt);
    // For an unknown id `selectUser` still gives a record that can be dereferenced; the empty
    // `userId` is what marks it as not found.
    EXPECT_TRUE(QV_ZPFriendObject::sharedInstance()->selectUser("29999")->userId.empty());
    // The friend table is left alone by requests from strangers.
    EXPECT_EQ(friendStatus("20001"), kNoRow);
}

TEST_F(FriendRequestTest, ASentDeleteRemovesTheFriendAndTheChatAndKeepsTheRequestRow) {
    seedFriend("20001", 2);
    // One stored text line gives the delete something to remove; without it the count of 0 below
    // would prove nothing.
    Msg line;
    line.setMsgId();
    line.type = Msg::kTypeText;
    line.content = "bye";
    line.fromUserId = "20001";
    line.toUserId = kMe;
    ASSERT_TRUE(line.insert());
    handle(sentByMe(505, "20001"));
    EXPECT_EQ(friendStatus("20001"), kNoRow);
    EXPECT_EQ(chatLines("20001"), 0);
    EXPECT_EQ(requestStatus("20001"), 0);
}

// The message text is "hi" and the stored preview is "see you", so the check would notice a
// relation change that rewrote the whole row instead of its status.
TEST_F(FriendRequestTest, AnExistingFriendRowKeepsItsConversationWhenTheRelationChanges) {
    auto row = contact("20001", "Ann", 2);
    row->remarkName = "Annie";
    row->content = "see you";
    ASSERT_TRUE(row->insert());
    handle(received(507, "20001"));
    const auto after = me()->getFriendWithUserId("20001");
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(ZPInteger(after->status), -2);
    EXPECT_EQ(after->remarkName, "Annie");
    EXPECT_EQ(after->content, "see you");
}

TEST_F(FriendRequestTest, MessagesWithoutAPartnerStoreNothing) {
    // Two ways to have no partner: a request without a sender id, and a 513 whose parties cannot
    // be read because `objectId` is not JSON. Both must leave the record's `userId` empty.
    auto noPartner = received(500, "");
    noPartner->fromUserId.reset();
    auto notJson = received(513, "20001");
    notJson->objectId = "not json";
    for (const auto& m : {noPartner, notJson}) {
        const auto record = handle(m);
        EXPECT_TRUE(record->userId.empty());
    }
    EXPECT_EQ(QV_ZPFriendObject::sharedInstance()->QV_fetchAllFriendsFromLocal(), std::nullopt);
    EXPECT_EQ(posted[QV_ZPUserBaseObj::kNewFriendNotification], 0);
}

TEST_F(FriendRequestTest, PreviewTexts) {
    struct Case {
        int type;
        bool mine;
        std::string expected;
    };
    const std::string nick = "Bob";
    const Case cases[] = {
        {500, true, text("Quvo_ZPFriendObject_WaitPass")},
        {500, false, "greeting"},
        {501, true, text("Quvo_ZPFriendObject_Passed")},
        {501, false, text("Quvo_ZPFriendObject_PassGo")},
        {502, true, "greeting"},
        {503, true, text("Quvo_ZPFriendObject_Followed")},
        {503, false, text("Quvo_ZPFriendObject_FollowYour")},
        {504, true, text("Quvo_ZPFriendObject_CencalFollowed")},
        {504, false, text("Quvo_ZPFriendObject_CancelFollow")},
        {505, true, text("ZPAlert_DeleteFirend") + " Bob"},
        {515, false, "Bob " + text("Quvo_ZPFriendObject_Deleted")},
        {506, true, "greeting"},
        {506, false, text("Quvo_ZPFriendObject_RecomYou")},
        {507, true, text("Quvo_ZPFriendObject_AddedBlackList") + " Bob"},
        {513, false, "Bob " + text("Quvo_ZPFriendObject_PulledBlack")},
        {508, true, text("Quvo_ZPFriendObject_AddedFriend")},
        {508, false, text("Quvo_ZPFriendObject_BeAddFriend")},
        {509, true, "Me " + text("Quvo_ZPFriendObject_NoBlack")},
        {514, false, "Bob " + text("Quvo_ZPFriendObject_NoBlack")},
        {510, false, text("ZP_FriendsViaMobileContacts")},
        {511, false, "greeting"},
        {512, true, "greeting"},
    };
    for (const auto& c : cases) {
        // The fields are set directly, since the preview depends on type, direction, nickname and
        // content and needs no stored row.
        QV_ZPFriendObject record;
        record.type = c.type;
        record.isMySend = c.mine ? 1 : 0;
        record.userNickname = nick;
        record.content = "greeting";
        EXPECT_EQ(record.getLastContent(), c.expected) << c.type << (c.mine ? " mine" : " theirs");
        EXPECT_EQ(c.expected.find("SQL"), std::string::npos) << c.type;
    }
}
