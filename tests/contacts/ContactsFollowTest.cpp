// The contacts tab's friend list follows what changes elsewhere, through a
// real XMPP server: a peer who becomes my friend on his own device (adding
// me directly, following me back, accepting my request) shows on the open
// list at once, though the session already kept a stranger's row of him.

#include "ContactsTestSupport.h"

#include "TestRun.h"

#include <algorithm>
#include <string>
#include <vector>

ZPCHAT_TEST_TIME_LIMIT("ContactsFollowTest", 150);

namespace {

class ContactsFollowTest : public ContactsTest {
protected:
    static constexpr const char* kFourth = "10080";

    bool startServerInSetUp() const override { return true; }
    void configureServer(ProsodyServer::Options& options) override {
        ContactsTest::configureServer(options);
        options.users.push_back({kFourth, std::string(kFourth) + "-secret"});
    }

    std::shared_ptr<Friends> openFriends() {
        tab = openTab();
        auto friends = tab->friendVC();
        EXPECT_TRUE(runUntil([&] { return friends->sortsShown() == friends->sortsStarted(); }));
        settle();
        return friends;
    }
    // The rows the list shows, as "id:name".
    static std::vector<std::string> listed(const Friends& friends) {
        std::vector<std::string> rows;
        for (const auto& section : friends.letterResultArr)
            for (const auto& row : section) rows.push_back(row->userId + ":" + Friends::displayName(*row));
        return rows;
    }
    static bool lists(const Friends& friends, const std::string& row) {
        const auto rows = listed(friends);
        return std::find(rows.begin(), rows.end(), row) != rows.end();
    }
    // A message of that type from a peer's own client to me, through the
    // server, handled once the server has passed it on.
    void peerSends(SessionPeer& peer, const std::string& from, const std::string& name, int type) {
        Msg m;
        m.setMsgId();
        m.type = type;
        m.fromUserId = from;
        m.fromUserName = name;
        m.toUserId = kMe;
        m.setTimeSend(platform::wallNow());
        peer.sendChat(session().myJid(), m.toBodyText(), *m.messageId);
        ASSERT_TRUE(peer.sync(session().myJid()));
    }

    std::shared_ptr<QV_Addressbook_QVController> tab;
};

TEST_F(ContactsFollowTest, APeerWhoBecomesMyFriendElsewhereShowsOnTheOpenList) {
    struct Case {
        const char* what;
        const char* peer;
        const char* name;
        int type;
        // My row of him before: 0 none (the session keeps a stranger's row
        // of the sender), 1 my request pending.
        int before;
    } cases[] = {
        {"he adds me directly", kPeer, "Ann", Msg::kTypeFriendAddedDirectly, 0},
        {"he follows me back", kThird, "Cy", Msg::kTypeFriendFollow, 1},
        {"he accepts my request", kFourth, "Dee", Msg::kTypeFriendAccepted, 1},
    };
    ASSERT_TRUE(loginAndWait());
    for (const auto& c : cases)
        if (c.before) storeRow(c.peer, c.name, c.before);
    auto friends = openFriends();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string row = std::string(c.peer) + ":" + c.name;
        ASSERT_FALSE(lists(*friends, row));
        auto peer = connectPeer(c.peer, "phone");
        ASSERT_NO_FATAL_FAILURE(peerSends(*peer, c.peer, c.name, c.type));
        EXPECT_TRUE(runUntil([&] { return lists(*friends, row); })) << ::testing::PrintToString(listed(*friends));
        EXPECT_EQ(count(std::string("SELECT status FROM friend WHERE userId='") + c.peer + "'"), 2);
    }
}

} // namespace
