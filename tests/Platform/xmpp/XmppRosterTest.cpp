// The roster against a real Prosody: adding a contact, the contact accepting
// the subscription request, and both rosters showing it.

#include "XmppRoster.h"
#include "XmppStream.h"
#include "XmppTestSupport.h"

#include "ProsodyServer.h"
#include "RunLoop.h"
#include "TestPatience.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using platform::RunLoop;
using platform::XmlElement;
using platform::XmppRoster;
using platform::XmppStream;

namespace {

// One signed-in user: a stream, the roster on top of it, and everything the roster reports,
// flattened to strings so that tests can compare whole lists. The callbacks capture this, so a
// Client has to stay where it was built.
struct Client {
    Client(const ProsodyServer& server, const std::string& user)
        : stream(configFor(server, user)), roster(stream) {
        // Presence and IQ stanzas reach the roster through these two forwards. Without them it
        // would see neither subscription requests nor roster pushes.
        stream.onPresence = [this](const XmlElement& e) { roster.handlePresence(e); };
        stream.onIq = [this](const XmlElement& e) { roster.handleIq(e); };
        // An item for u@d with subscription "none" and a request still open is recorded as "u@d
        // none ask".
        roster.onRosterPush = [this](const XmppRoster::Item& i) {
            pushes.push_back(i.jid + " " + i.subscription + (i.pendingOut ? " ask" : ""));
        };
        roster.onSubscriptionRequest = [this](const std::string& j) { requests.push_back(j); };
        roster.onSubscriptionChange = [this](const std::string& j, const std::string& t) {
            changes.push_back(j + " " + t);
        };
        // Connecting comes last, when each handler is in place, so nothing the server sends early
        // is missed.
        stream.connect();
    }
    bool waitConnected() {
        RunLoop::main().runUntil([&] { return stream.isConnected(); }, kReplyTimeout);
        return stream.isConnected();
    }
    // Makes the asynchronous fetch look synchronous by pumping the loop until the callback has
    // run. An empty optional means that the roster reported failure or that no answer came in
    // time; an empty vector is a successful fetch of an empty roster.
    std::optional<std::vector<XmppRoster::Item>> fetch() {
        bool done = false;
        std::optional<std::vector<XmppRoster::Item>> items;
        roster.fetch([&](auto r) {
            items = std::move(r);
            done = true;
        });
        RunLoop::main().runUntil([&] { return done; }, kReplyTimeout);
        return items;
    }

    // Declared before the roster, which is constructed from it and so has to be destroyed first.
    XmppStream stream;
    XmppRoster roster;
    std::vector<std::string> requests;
    std::vector<std::string> changes;
    std::vector<std::string> pushes;
};

} // namespace

class XmppRosterTest : public ::testing::Test {
protected:
    // Runs after the test body's clients and server have been destroyed, so no stream of theirs is
    // still on the loop when it is reset.
    void TearDown() override { RunLoop::main().resetForTesting(); }
};

TEST_F(XmppRosterTest, AddedContactAcceptsTheRequestAndBothRostersShowIt) {
    ProsodyServer::Options options;
    options.users = {{"alice", "alice-secret"}, {"bob", "bob-secret"}};
    ProsodyServer server(options);
    Client alice(server, "alice");
    Client bob(server, "bob");
    ASSERT_TRUE(alice.waitConnected());
    ASSERT_TRUE(bob.waitConnected());
    ASSERT_TRUE(alice.roster.sendPresence());
    ASSERT_TRUE(bob.roster.sendPresence(true, "here"));

    // Besides checking the starting state, this marks alice's connection as one that wants the
    // roster, and XMPP servers send roster pushes to such connections. The pushes compared at the
    // end depend on it.
    auto empty = alice.fetch();
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->empty());

    // Starts at -1 so that a callback that never ran differs from one that reported failure (0) or
    // success (1).
    int added = -1;
    alice.roster.add(server.jid("bob"), "Bob", [&](bool ok) { added = ok; });
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return !bob.requests.empty(); }, kReplyTimeout));
    EXPECT_EQ(added, 1);
    EXPECT_EQ(bob.requests.front(), server.jid("alice"));

    auto pending = alice.fetch();
    ASSERT_TRUE(pending);
    ASSERT_EQ(pending->size(), 1u);
    EXPECT_EQ(pending->front().jid, server.jid("bob"));
    EXPECT_EQ(pending->front().name, "Bob");
    EXPECT_EQ(pending->front().subscription, "none");
    EXPECT_TRUE(pending->front().pendingOut);

    // Accepting grants one direction: alice may now see bob's presence, so her entry reads "to"
    // and bob's entry for her reads "from". "both" would need a request from bob as well.
    ASSERT_TRUE(bob.roster.accept(bob.requests.front()));
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return !alice.changes.empty(); }, kReplyTimeout));
    EXPECT_EQ(alice.changes.front(), server.jid("bob") + " subscribed");

    auto mine = alice.fetch();
    ASSERT_TRUE(mine);
    ASSERT_EQ(mine->size(), 1u);
    EXPECT_EQ(mine->front().subscription, "to");
    auto theirs = bob.fetch();
    ASSERT_TRUE(theirs);
    ASSERT_EQ(theirs->size(), 1u);
    EXPECT_EQ(theirs->front().jid, server.jid("alice"));
    EXPECT_EQ(theirs->front().subscription, "from");

    // The server pushed each change of alice's roster to her.
    const std::string bobJid = server.jid("bob");
    // The last push may still be on its way, hence the wait. The three are the contact being
    // added, the request going out ("ask") and bob's acceptance.
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return alice.pushes.size() >= 3; }, kReplyTimeout));
    EXPECT_EQ(alice.pushes, (std::vector<std::string>{bobJid + " none", bobJid + " none ask",
                                                      bobJid + " to"}));
}

// Bob addresses a roster "set" straight to alice's full JID, which the server routes like any
// other IQ. Her side has to answer with an error, since a genuine push comes from her own account.
TEST_F(XmppRosterTest, RosterPushFromAnotherUserIsRefusedAndChangesNothing) {
    ProsodyServer::Options options;
    options.users = {{"alice", "alice-secret"}, {"bob", "bob-secret"}};
    ProsodyServer server(options);
    Client alice(server, "alice");
    Client bob(server, "bob");
    ASSERT_TRUE(alice.waitConnected());
    ASSERT_TRUE(bob.waitConnected());
    ASSERT_TRUE(alice.roster.sendPresence());

    XmlElement forged = XmlElement::iq("set", {}, alice.stream.config().jid);
    XmlElement item = forged.addChild("query", "jabber:iq:roster").addChild("item");
    item.setAttribute("jid", "mallory@evil.example");
    item.setAttribute("subscription", "both");
    std::optional<XmlElement> reply;
    bool done = false;
    bob.stream.sendIq(forged, kReplyTimeout, [&](std::optional<XmlElement> r) {
        reply = std::move(r);
        done = true;
    });
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return done; }, kReplyTimeout));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->type(), "error");
    EXPECT_TRUE(reply->child("error") && reply->child("error")->child("service-unavailable"));
    // Checked after the error reply, when the forged push has been dealt with. The fetch then
    // shows that the server's copy is unchanged too.
    EXPECT_TRUE(alice.pushes.empty());
    auto roster = alice.fetch();
    ASSERT_TRUE(roster);
    EXPECT_TRUE(roster->empty());
}
