// The roster against a real Prosody: adding a contact, the contact accepting
// the subscription request, and both rosters showing it.

#include "XmppRoster.h"
#include "XmppStream.h"
#include "XmppTestSupport.h"

#include "ProsodyServer.h"
#include "RunLoop.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using platform::RunLoop;
using platform::XmlElement;
using platform::XmppRoster;
using platform::XmppStream;

namespace {

constexpr double kWait = 8.0;

struct Client {
    Client(const ProsodyServer& server, const std::string& user)
        : stream(configFor(server, user)), roster(stream) {
        stream.onPresence = [this](const XmlElement& e) { roster.handlePresence(e); };
        roster.onSubscriptionRequest = [this](const std::string& j) { requests.push_back(j); };
        roster.onSubscriptionChange = [this](const std::string& j, const std::string& t) {
            changes.push_back(j + " " + t);
        };
        stream.connect();
    }
    bool waitConnected() {
        RunLoop::main().runUntil([&] { return stream.isConnected(); }, kWait);
        return stream.isConnected();
    }
    std::optional<std::vector<XmppRoster::Item>> fetch() {
        bool done = false;
        std::optional<std::vector<XmppRoster::Item>> items;
        roster.fetch([&](auto r) {
            items = std::move(r);
            done = true;
        });
        RunLoop::main().runUntil([&] { return done; }, kWait);
        return items;
    }

    XmppStream stream;
    XmppRoster roster;
    std::vector<std::string> requests;
    std::vector<std::string> changes;
};

} // namespace

class XmppRosterTest : public ::testing::Test {
protected:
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

    auto empty = alice.fetch();
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->empty());

    int added = -1;
    alice.roster.add(server.jid("bob"), "Bob", [&](bool ok) { added = ok; });
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return !bob.requests.empty(); }, kWait));
    EXPECT_EQ(added, 1);
    EXPECT_EQ(bob.requests.front(), server.jid("alice"));

    auto pending = alice.fetch();
    ASSERT_TRUE(pending);
    ASSERT_EQ(pending->size(), 1u);
    EXPECT_EQ(pending->front().jid, server.jid("bob"));
    EXPECT_EQ(pending->front().name, "Bob");
    EXPECT_EQ(pending->front().subscription, "none");
    EXPECT_TRUE(pending->front().pendingOut);

    ASSERT_TRUE(bob.roster.accept(bob.requests.front()));
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return !alice.changes.empty(); }, kWait));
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
}
