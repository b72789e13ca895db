// What the logged-in session answers and accepts: IQ requests (pings get a
// pong, every other request service-unavailable, replies nothing),
// presence subscriptions (stored friends accepted, others left pending), the
// API replies it asked for, and the system-wide sign-out.

#include "SessionTestSupport.h"

#include "SecureStore.h"
#include "XmppStanza.h"
#include "ZPServer+User.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace {

// Drives a logged-in session from outside, by stanzas sent from a second client and by prepared
// HTTP replies, then checks what it answers or stores. The fixture logs in first and then connects
// that client, so the cases start online. Stanza cases send and wait on what the client has
// collected. HTTP cases register their replies before making the call, then run until the effect
// shows. Where nothing may happen, a case first waits for a related event that must, so that the
// absence means something.
constexpr const char* kStanzasNs = "urn:ietf:params:xml:ns:xmpp-stanzas";

// The first stanza with this id wins, and nullptr means none has come so far. The type is not
// looked at, so callers tell a result from an error themselves. The pointer leads into the peer's
// own list, so look it up again after a wait rather than keep it.
const platform::XmlElement* iqWithId(const SessionPeer& peer, const std::string& id) {
    for (const auto& iq : peer.iqs)
        if (iq.id() == id) return &iq;
    return nullptr;
}

} // namespace

class SessionIqTest : public SessionTest {
protected:
    // The order matters: the base fixture comes first, and the peer connects only once the session
    // is online. A failed login ends SetUp here with peer still null; googletest then skips the
    // test body but still runs TearDown.
    void SetUp() override {
        SessionTest::SetUp();
        ASSERT_TRUE(loginAndWait()) << prosody().logText();
        peer = connectPeer(kPeer);
    }
    // The reverse of SetUp: the peer goes before the base fixture it was built on. The reset does
    // no harm when the login failed and peer is null.
    void TearDown() override {
        peer.reset();
        SessionTest::TearDown();
    }

    // Addressed to the full JID on purpose. A server passes such a request on to that one client,
    // while a request to the bare JID is answered by the server on the account's behalf and would
    // not test the session.
    platform::XmlElement request(const std::string& type, const std::string& id, const std::string& childName,
                                 const std::string& ns) {
        auto iq = platform::XmlElement::iq(type, id, ZPXMPP::myJid());
        iq.addChild(childName, ns);
        return iq;
    }

    std::unique_ptr<SessionPeer> peer;
};

TEST_F(SessionIqTest, PingsGetAPongAndOtherRequestsServiceUnavailable) {
    struct Case {
        std::string type, child, ns, expectedType;
    };
    const std::vector<Case> cases = {
        {"get", "ping", "urn:xmpp:ping", "result"},
        {"get", "query", "urn:example:unknown", "error"},
        {"set", "query", "urn:example:unknown", "error"},
        {"get", "query", "jabber:iq:version", "error"},
        // A ping as a set is no ping.
        {"set", "ping", "urn:xmpp:ping", "error"},
        // A roster push from anyone but my own server changes nothing.
        {"set", "query", "jabber:iq:roster", "error"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type + " " + c.child + " " + c.ns);
        // The ids run from q1 to q6. The peer keeps its earlier replies, so a repeated id would
        // find the answer to a previous row.
        const std::string id = "q" + std::to_string(++n);
        peer->send(request(c.type, id, c.child, c.ns));
        ASSERT_TRUE(peer->waitFor([&] { return iqWithId(*peer, id) != nullptr; })) << prosody().logText();
        const auto& reply = *iqWithId(*peer, id);
        EXPECT_EQ(reply.type(), c.expectedType);
        // Compared as bare JIDs, so this checks the answering account and not its resource.
        EXPECT_EQ(platform::xmppstanza::bareJid(reply.from()), ZPXMPP::myBareJid());
        if (c.expectedType == "error") {
            auto error = reply.child("error");
            ASSERT_TRUE(error);
            EXPECT_EQ(error->attribute("type"), "cancel");
            // The condition only counts in the stanza error namespace; an element of the same name
            // elsewhere would not be a valid XMPP error.
            EXPECT_TRUE(error->child("service-unavailable", kStanzasNs)) << reply.toString();
        }
    }
    EXPECT_EQ(session().isLogined, 1);
}

// XMPP forbids answering a result or an error, as two clients doing so could go on without end.
TEST_F(SessionIqTest, RepliesThatMatchNoRequestGetNoAnswer) {
    peer->send(platform::XmlElement::iq("result", "stray-result", ZPXMPP::myJid()));
    auto error = platform::XmlElement::iq("error", "stray-error", ZPXMPP::myJid());
    error.addChild("error").setAttribute("type", "cancel");
    peer->send(error);
    // A ping after them: when its pong is back, anything they caused is too.
    peer->send(request("get", "after", "ping", "urn:xmpp:ping"));
    ASSERT_TRUE(peer->waitFor([&] { return iqWithId(*peer, "after") != nullptr; }));
    // An answer would carry the id of the stanza it answers, so looking up the two stray ids is
    // enough.
    EXPECT_EQ(iqWithId(*peer, "stray-result"), nullptr);
    EXPECT_EQ(iqWithId(*peer, "stray-error"), nullptr);
}

TEST_F(SessionIqTest, SubscriptionFromAStoredFriendIsAcceptedOthersStayPending) {
    auto friendRow = std::make_shared<QV_ZPUserObject>();
    friendRow->userId = kPeer;
    friendRow->userNickname = "Peer";
    friendRow->status = 2;
    friendRow->roomFlag = 0;
    // The row must be stored before the peer asks, since it is what sets the friend apart from the
    // stranger.
    ASSERT_TRUE(friendRow->insert());
    auto stranger = connectPeer(kThird);
    // Available, so that the server hands them the answers.
    peer->send(platform::XmlElement::presence());
    stranger->send(platform::XmlElement::presence());

    stranger->send(platform::XmlElement::presence("subscribe", ZPXMPP::myBareJid()));
    peer->send(platform::XmlElement::presence("subscribe", ZPXMPP::myBareJid()));
    // Once accepted, the server hands the asker my presence (it keeps the
    // "subscribed" itself and pushes the roster change).
    auto subscribedFrom = [](const SessionPeer& p) {
        // A presence without a type means available. It comes from my full JID, because it is this
        // session's own presence.
        for (const auto& presence : p.presences)
            if (presence.type().empty() && presence.from() == ZPXMPP::myJid()) return true;
        return false;
    };
    // The session's own request back to the friend. Subscription requests carry the bare JID as
    // sender, unlike the presence looked for above.
    auto askedBack = [&] {
        for (const auto& presence : peer->presences)
            if (presence.type() == "subscribe" && presence.from() == ZPXMPP::myBareJid()) return true;
        return false;
    };
    ASSERT_TRUE(peer->waitFor([&] { return subscribedFrom(*peer); })) << prosody().logText();
    // The stranger asked first: had it been answered, that would be here by now.
    settle();
    EXPECT_FALSE(subscribedFrom(*stranger));
    EXPECT_TRUE(runUntil(askedBack)) << "the friend is added to the roster, asked for in turn";
    // A refusal in XMPP is a presence of type "unsubscribed". The whole server log is searched, so
    // the check is not tied to one asker.
    EXPECT_EQ(prosody().logText().find("unsubscribed"), std::string::npos) << "nobody is refused";
}

TEST_F(SessionIqTest, OnlyTheReplyOfUserGetBecomesAContactRow) {
    // The userId in each reply has to match the constant looked up below (kPeer here, kThird for
    // the other). With a different id the last check would pass without proving anything.
    http.reply("POST", "/user/get",
               TestReply::json(R"({"resultCode":1,"data":{"userId":"10060","nickname":"Peer One"}})"));
    // Another reply the session hears carries a user-like dictionary too.
    http.reply("POST", "/user/changeMsgNum",
               TestReply::json(R"({"resultCode":1,"data":{"userId":"10070","nickname":"Not A Contact"}})"));

    session().fetchUser(kPeer);
    // Passing the session's own receiver makes the session hear this reply as well, so it has to
    // tell the two apart by request.
    ZPServer::sharedServer().users().QV_userChangeMsgNum(1, session().apiResultReceiver());
    ASSERT_TRUE(runUntil([&] {
        // At least one, not exactly one: the session also posts to this path by itself for its
        // badge report.
        return http.requestsTo("/user/get").size() == 1 && http.requestsTo("/user/changeMsgNum").size() >= 1;
    }, kPatienceSeconds, 0.0));
    // A request that has been seen is not yet a reply that has been handled, so the row gets a
    // wait of its own.
    ASSERT_TRUE(runUntil([&] { return QV_ZPUserObject::sharedUserInstance()->getUserById(kPeer) != nullptr; },
                         kPatienceSeconds, 0.0));
    EXPECT_EQ(http.requestsTo("/user/get").front().formValue("userId"), kPeer);
    settle(0.5, 0.0);
    EXPECT_EQ(QV_ZPUserObject::sharedUserInstance()->getUserById(kThird), nullptr);
}

TEST_F(SessionIqTest, ConfirmedApiLogoutSignsOutSystemWide) {
    // Stored beforehand so that the checks for absence below prove a removal.
    platform::SecureStore::app().set("myToken", kToken);
    platform::SecureStore::shared().set("myShareExtensionToken", kToken);
    platform::SecureStore::shared().set("myShareExtensionPassword", kPasswordValue);
    platform::UserDefaults::standard().set("AutoLogin", true);
    int stops = 0;
    AppDelegateHooks::shared().QV_stopMeeting = [&] { ++stops; };
    // Must exist before the logout call, or the notification could be missed.
    NotificationRecorder signedOut(ZPXMPP::kSystemLogoutNotification);

    http.reply("POST", "/user/logout", TestReply::json(R"({"resultCode":1})"));
    ZPServer::sharedServer().logout("86", session().apiResultReceiver());
    ASSERT_TRUE(runUntil([&] { return signedOut.count > 0; }, kPatienceSeconds, 0.0));

    EXPECT_EQ(signedOut.count, 1);
    EXPECT_FALSE(platform::SecureStore::app().get("myUserPassword"));
    EXPECT_FALSE(platform::SecureStore::app().get("myToken"));
    EXPECT_FALSE(platform::SecureStore::shared().get("myShareExtensionToken"));
    EXPECT_FALSE(platform::SecureStore::shared().get("myShareExtensionPassword"));
    EXPECT_FALSE(ZPServer::sharedServer().access_token);
    // The key has to stay and hold false. Checking the value alone could not tell that from a
    // removed key.
    EXPECT_TRUE(platform::UserDefaults::standard().contains("AutoLogin"));
    EXPECT_FALSE(platform::UserDefaults::standard().boolValue("AutoLogin"));
    EXPECT_EQ(session().isLogined, -1);
    EXPECT_EQ(shell.hiddenTopWindows, 1);
    EXPECT_EQ(shell.loginRoots, 1);
    EXPECT_EQ(stops, 1);
    // Without the stored value nothing logs in again.
    advance(30.0);
    // The 30 seconds just passed cover three turns of the session's 10-second re-login timer, so a
    // timer left running would have shown itself.
    settle(0.3, 0.0);
    EXPECT_EQ(session().isLogined, -1);
}
