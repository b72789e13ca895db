// Only a room's members post in it: a group message from an occupant that
// the stored member table does not hold waits for one member fetch of that
// occupant ("room/member/get"); one the server knows is stored, one it does
// not know is dropped, neither stored nor counted. A live room's viewers are
// no members and are shown all the same.

#include "TestRun.h"
#include "SessionDispatchTestSupport.h"

#include "QV_ZPLiveJid_QVManager.h"

#include <atomic>
#include <string>

// Rooms on Prosody, a few member fetches on loopback.
ZPCHAT_TEST_TIME_LIMIT("SessionRoomMembersTest", 60);

class SessionRoomMembersTest : public SessionDispatchTest {
protected:
    // An account that joined the room after my member table was filled,
    // and one that is no member at all.
    static constexpr const char* kNewcomer = "10080";
    static constexpr const char* kStranger = "10090";

    void configureServer(ProsodyServer::Options& options) override {
        SessionDispatchTest::configureServer(options);
        options.users.push_back({kNewcomer, std::string(kNewcomer) + "-secret"});
        options.users.push_back({kStranger, std::string(kStranger) + "-secret"});
    }

    void SetUp() override {
        SessionDispatchTest::SetUp();
        if (HasFatalFailure()) return;
        // The server knows the newcomer as a plain member of every room.
        http.on("POST", "/room/member/get", [this](const RecordedRequest& request, TestReply& reply) {
            if (unreachable_) {
                unreachable_ = false;
                reply = TestReply::dropConnection();
            } else if (request.formValue("userId") == kNewcomer)
                reply = TestReply::json(
                    Json{{"resultCode", 1}, {"data", {{"userId", 10080}, {"nickname", "Newcomer"}, {"role", kPlain}}}}
                        .dump());
            else
                reply = TestReply::json(R"({"resultCode":0,"resultMsg":"This user is not a member of the room"})");
        });
        newcomer_ = connectPeer(kNewcomer);
        stranger_ = connectPeer(kStranger);
        ASSERT_TRUE(newcomer_->stream().isConnected() && stranger_->stream().isConnected());
    }

    void TearDown() override {
        QV_ZPLiveJid_QVManager::resetForTesting();
        newcomer_.reset();
        stranger_.reset();
        SessionDispatchTest::TearDown();
    }

    std::int64_t unreadIn(const Room& room) {
        const auto r = QV_ZPUserObject::sharedUserInstance()->getUserById(room.name);
        return r ? ZPInteger(r->msgsNew) : -1;
    }
    std::size_t fetchesOf(const std::string& userId) {
        std::size_t n = 0;
        for (const auto& r : apiCalls("room/member/get"))
            if (r.formValue("userId") == userId) ++n;
        return n;
    }

    std::unique_ptr<SessionPeer> newcomer_;
    std::unique_ptr<SessionPeer> stranger_;
    // The next member fetch finds the server's connection dropped.
    std::atomic<bool> unreachable_{false};
};

TEST_F(SessionRoomMembersTest, AnOccupantNoStoredOrFetchedMemberPostsNothing) {
    const Room room = makeRoom("open");
    ASSERT_TRUE(enter(*newcomer_, room, kNewcomer));
    ASSERT_TRUE(enter(*stranger_, room, kStranger));

    // A member's text: stored and counted, nobody asked about.
    const std::int64_t before = unreadIn(room);
    const std::string members = sendGroupchat(member(), room, text(kThird, room.name, "from a member"));
    ASSERT_TRUE(waitForRow(room.name, members)) << prosody().logText();
    EXPECT_EQ(unreadIn(room), before + 1);
    EXPECT_EQ(fetchesOf(kThird), 0u);

    // The newcomer, whom the server knows: stored after one fetch, and from
    // then on a member.
    const std::string first = sendGroupchat(*newcomer_, room, text(kNewcomer, room.name, "hello all"));
    ASSERT_TRUE(waitForRow(room.name, first)) << prosody().logText();
    const std::string second = sendGroupchat(*newcomer_, room, text(kNewcomer, room.name, "again"));
    ASSERT_TRUE(waitForRow(room.name, second)) << prosody().logText();
    EXPECT_EQ(fetchesOf(kNewcomer), 1u);
    EXPECT_EQ(unreadIn(room), before + 3);

    // The stranger: one fetch, and none of its texts stored or counted.
    const std::string forged = sendGroupchat(*stranger_, room, text(kStranger, room.name, "buy now"));
    ASSERT_TRUE(runUntil([&] { return fetchesOf(kStranger) == 1; })) << prosody().logText();
    const std::string later = sendGroupchat(*stranger_, room, text(kStranger, room.name, "buy again"));
    settle(0.5);
    ASSERT_TRUE(groupMarker(member(), kThird, room));
    EXPECT_FALSE(row(room.name, forged));
    EXPECT_FALSE(row(room.name, later));
    EXPECT_EQ(fetchesOf(kStranger), 1u);
    EXPECT_EQ(unreadIn(room), before + 4) << "the member's marker only";
}

TEST_F(SessionRoomMembersTest, ALiveRoomsViewerIsShownWithoutAFetch) {
    const Room room = makeRoom("live");
    QV_ZPLiveJid_QVManager::shareArray().add(room.name);
    ASSERT_TRUE(enter(*stranger_, room, kStranger));
    const std::string viewer = sendGroupchat(*stranger_, room, text(kStranger, room.name, "nice stream"));
    ASSERT_TRUE(waitForRow(room.name, viewer)) << prosody().logText();
    EXPECT_EQ(fetchesOf(kStranger), 0u);
}

// A fetch the server never answered decides nothing for good: the message
// that waited for it is dropped, and the occupant's next one asks again.
TEST_F(SessionRoomMembersTest, AFetchTheServerDidNotAnswerIsAskedAgain) {
    const Room room = makeRoom("flaky");
    ASSERT_TRUE(enter(*newcomer_, room, kNewcomer));
    unreachable_ = true;
    const std::string lost = sendGroupchat(*newcomer_, room, text(kNewcomer, room.name, "lost"));
    ASSERT_TRUE(runUntil([&] { return fetchesOf(kNewcomer) == 1 && !unreachable_; })) << prosody().logText();
    settle(0.5);
    const std::string kept = sendGroupchat(*newcomer_, room, text(kNewcomer, room.name, "kept"));
    ASSERT_TRUE(waitForRow(room.name, kept)) << prosody().logText();
    EXPECT_EQ(fetchesOf(kNewcomer), 2u);
    EXPECT_FALSE(row(room.name, lost));
}

// A join request to me, a room's owner, is filed in the room from one of
// its members (an invitation) or from someone asking for himself. An
// inviter my member table does not hold is fetched once first: the
// newcomer the server knows is filed, the stranger is not.
TEST_F(SessionRoomMembersTest, AJoinRequestIsFiledFromAMemberOrForTheSenderHimself) {
    const Room mine{"mine", "rid-mine", "mine@" + prosody().mucDomain()};
    storeRoom(mine, {{kMe, kOwner}, {kThird, kPlain}});
    auto request = [&](const std::string& from, const std::string& ids, bool isInvite) {
        Json b = record(Msg::kTypeRoomJoinVerify, from, kMe);
        b["objectId"] = Json{{"roomJid", mine.name}, {"userIds", ids}, {"userNames", "A"}, {"isInvite", isInvite}}
                            .dump();
        return b;
    };
    struct Case {
        const char* what;
        SessionPeer* from;
        std::string fromId;
        Json body;
        bool filed;
        std::size_t fetches;
    };
    const std::vector<Case> cases = {
        {"a stored member's invitation", &member(), kThird, request(kThird, "10077,10078", false), true, 0},
        {"the stranger asking for himself", stranger_.get(), kStranger, request(kStranger, kStranger, true), true, 0},
        {"the stranger asking for another", stranger_.get(), kStranger, request(kStranger, kNewcomer, true), false,
         0},
        {"the stranger's invitation", stranger_.get(), kStranger, request(kStranger, "10077", false), false, 1},
        {"the newcomer's invitation", newcomer_.get(), kNewcomer, request(kNewcomer, "10077", false), true, 1},
        {"his next one, without a fetch", newcomer_.get(), kNewcomer, request(kNewcomer, "10078", false), true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string id = sendChat(*c.from, c.body);
        ASSERT_TRUE(chatMarker(*c.from, c.fromId));
        ASSERT_TRUE(runUntil([&] { return fetchesOf(c.fromId) == c.fetches; })) << prosody().logText();
        if (c.filed) {
            EXPECT_TRUE(waitForRow(mine.name, id)) << prosody().logText();
        } else {
            settle(0.5);
            EXPECT_FALSE(row(mine.name, id));
        }
        EXPECT_FALSE(row(c.fromId, id));
        EXPECT_EQ(fetchesOf(c.fromId), c.fetches);
    }
}
