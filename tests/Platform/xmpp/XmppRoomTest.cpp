// Multi-user chat rooms against a real Prosody: creation with the owner
// form, persistence across a restart, group messages, history windows,
// kicking and destruction.

#include "XmppRoom.h"
#include "XmppStream.h"
#include "XmppTestSupport.h"

#include "ProsodyServer.h"
#include "RunLoop.h"
#include "TestPatience.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using platform::RunLoop;
using platform::XmlElement;
using platform::XmppRoom;
using platform::XmppStream;

namespace {

// A logged-in client in one room, with what the room reports recorded.
struct Member {
    // The callbacks capture this, so a Member must stay at one address and not be copied or moved.
    // They are set before connect() so that no early stanza goes unrecorded. The constructor only
    // starts the connection; call waitConnected() before using the room.
    Member(const ProsodyServer& server, const std::string& user, const std::string& roomJid)
        : stream(configFor(server, user)), room(stream, roomJid, user) {
        stream.onPresence = [this](const XmlElement& e) { room.handlePresence(e); };
        stream.onMessage = [this](const XmlElement& e) { room.handleMessage(e); };
        room.onPresence = [this](const XmppRoom::Presence& p) { presences.push_back(p); };
        room.onMessage = [this](const XmppRoom::Message& m) { messages.push_back(m); };
        room.onDestroyed = [this](const std::string& r) { destroyedReason = r; destroyed = true; };
        stream.connect();
    }
    bool waitConnected() {
        RunLoop::main().runUntil([&] { return stream.isConnected(); }, kReplyTimeout);
        return stream.isConnected();
    }
    // Returns the earliest recorded self presence, not the latest. After a rejoin it would still
    // give the old one unless presences is cleared first.
    std::optional<XmppRoom::Presence> selfPresence() const {
        for (const auto& p : presences)
            if (p.isSelf) return p;
        return std::nullopt;
    }
    // Leaves out messages without a body, so tests can count chat lines exactly.
    std::vector<std::string> bodies() const {
        std::vector<std::string> out;
        for (const auto& m : messages)
            if (!m.body.empty()) out.push_back(m.body);
        return out;
    }

    // Must stay declared before room, which is constructed from it and destroyed ahead of it.
    XmppStream stream;
    XmppRoom room;
    std::vector<XmppRoom::Presence> presences;
    std::vector<XmppRoom::Message> messages;
    bool destroyed = false;
    std::string destroyedReason;
};

// Runs the shared main loop, so the other clients make progress too while one is waited for. Gives
// false if the condition still fails at the timeout.
bool waitFor(const std::function<bool()>& pred) { return RunLoop::main().runUntil(pred, kReplyTimeout); }

} // namespace

class XmppRoomTest : public ::testing::Test {
protected:
    // The server and members are locals of the test body and already gone here, so the loop is
    // reset with none of them alive.
    void TearDown() override { RunLoop::main().resetForTesting(); }
};

TEST_F(XmppRoomTest, CreatedRoomPersistsAndCarriesMessagesHistoryKickAndDestroy) {
    ProsodyServer::Options options;
    options.users = {{"alice", "alice-secret"}, {"bob", "bob-secret"}};
    ProsodyServer server(options);
    const std::string roomJid = "team@" + server.mucDomain();

    {
        Member alice(server, "alice", roomJid);
        ASSERT_TRUE(alice.waitConnected());
        // -1 means no answer yet. The callback's bool turns it into 0 or 1, so >= 0 waits for an
        // answer and == 1 checks for success. The other callbacks below use the same scheme.
        int configured = -1;
        ASSERT_TRUE(alice.room.createAndConfigure({}, [&](bool ok) { configured = ok; }));
        ASSERT_TRUE(waitFor([&] { return configured >= 0; })) << server.logText();
        EXPECT_EQ(configured, 1) << server.logText();
        ASSERT_TRUE(alice.selfPresence());
        EXPECT_TRUE(alice.selfPresence()->hasStatus(201));
        EXPECT_TRUE(alice.selfPresence()->hasStatus(110));
        EXPECT_EQ(alice.selfPresence()->affiliation, "owner");
        alice.stream.disconnect();
    }

    server.restart();

    Member alice(server, "alice", roomJid);
    Member bob(server, "bob", roomJid);
    ASSERT_TRUE(alice.waitConnected());
    ASSERT_TRUE(bob.waitConnected());
    int created = -1;
    // The request is sent as before, but the callback now reports false because the room exists.
    // Alice still ends up inside as owner, so she needs no separate join.
    ASSERT_TRUE(alice.room.createAndConfigure({}, [&](bool ok) { created = ok; }));
    ASSERT_TRUE(waitFor([&] { return created >= 0; }));
    EXPECT_EQ(created, 0) << "the room should have survived the restart";
    ASSERT_TRUE(alice.selfPresence());
    EXPECT_FALSE(alice.selfPresence()->hasStatus(201));
    EXPECT_EQ(alice.selfPresence()->affiliation, "owner");

    ASSERT_TRUE(bob.room.join(0));
    ASSERT_TRUE(waitFor([&] { return bob.room.joined(); }));
    EXPECT_FALSE(alice.room.sendMessage("old news").empty());
    ASSERT_TRUE(waitFor([&] { return bob.bodies().size() == 1; }));
    EXPECT_EQ(bob.messages.back().nick, "alice");
    EXPECT_FALSE(bob.messages.back().isDelayed);

    // Prosody's history window is measured on its real clock.
    std::this_thread::sleep_for(std::chrono::milliseconds(2200));
    EXPECT_FALSE(bob.room.sendMessage("fresh").empty());
    // The room sends messages back to their author too, so alice counts her own "old news" plus
    // "fresh".
    ASSERT_TRUE(waitFor([&] { return alice.bodies().size() >= 2; }));

    bob.room.leave();
    ASSERT_TRUE(waitFor([&] { return !bob.room.joined(); }));
    // Clears what arrived live, so that whatever is recorded after the rejoin comes from the
    // room's history.
    bob.messages.clear();
    bob.presences.clear();
    // Asks for one second of history. "old news" is at least 2.2 seconds old by now and falls
    // outside, while "fresh" was sent only a moment ago.
    bob.room.join(1);
    ASSERT_TRUE(waitFor([&] { return bob.room.joined(); }));
    // The history comes oldest first, so anything older would come before.
    ASSERT_TRUE(waitFor([&] { return !bob.bodies().empty() && bob.bodies().back() == "fresh"; }));
    ASSERT_EQ(bob.bodies(), (std::vector<std::string>{"fresh"}));
    for (const auto& m : bob.messages) {
        if (m.body != "fresh") continue;
        EXPECT_TRUE(m.isDelayed);
        EXPECT_FALSE(m.stamp.empty());
        EXPECT_EQ(m.nick, "bob");
    }

    bob.room.leave();
    ASSERT_TRUE(waitFor([&] { return !bob.room.joined(); }));
    bob.messages.clear();
    bob.presences.clear();
    bob.room.join(0);
    ASSERT_TRUE(waitFor([&] { return bob.room.joined(); }));
    // Absence cannot be waited for, so the loop runs for a fixed half second in which unwanted
    // history would have time to arrive.
    RunLoop::main().runUntil([] { return false; }, 0.5);
    EXPECT_TRUE(bob.bodies().empty());

    int kicked = -1;
    alice.room.kick("bob", "too chatty", [&](bool ok) { kicked = ok; });
    // Bob's removal and the answer to alice travel over different connections and may arrive in
    // either order, so both are awaited.
    ASSERT_TRUE(waitFor([&] { return !bob.room.joined() && kicked >= 0; }));
    EXPECT_EQ(kicked, 1);
    ASSERT_FALSE(bob.presences.empty());
    EXPECT_TRUE(bob.presences.back().hasStatus(307));
    EXPECT_EQ(bob.presences.back().reason, "too chatty");

    // A kicked user may come back, and bob has to be in the room again to be told of its
    // destruction.
    bob.room.join(0);
    ASSERT_TRUE(waitFor([&] { return bob.room.joined(); }));
    int gone = -1;
    alice.room.destroy("closing", [&](bool ok) { gone = ok; });
    ASSERT_TRUE(waitFor([&] { return bob.destroyed && gone >= 0; }));
    EXPECT_EQ(gone, 1);
    EXPECT_EQ(bob.destroyedReason, "closing");
    EXPECT_FALSE(bob.room.joined());
}
