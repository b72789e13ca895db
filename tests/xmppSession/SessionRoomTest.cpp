// Group rooms against a real Prosody: creation and configuration that
// outlive a restart, the history the server replays for the window a join
// asks for, removing a member, destroying a room, and the pool's joins and
// leaves. Raw clients stand for the other members.

#include "TestRun.h"
#include "SessionTestSupport.h"
#include "SessionRoomTestSupport.h"

#include "QV_ZPMessageObject.h"
#include "QV_ZPRoomObject.h"
#include "QV_ZPRoomPool.h"
#include "QV_ZPUserObject.h"
#include "memberData.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

// Rooms kept across Prosody restarts.
ZPCHAT_TEST_TIME_LIMIT("SessionRoomTest", 120);

using platform::XmlElement;
namespace ns = platform::xmppns;

namespace {

constexpr const char* kDiscoInfo = "http://jabber.org/protocol/disco#info";
// Our test module's marker: how old the room's history takes a message to be.
constexpr const char* kHistoryAge = "urn:zin:test:history";

bool hasStatus(const XmlElement& presence, int code) {
    auto x = presence.child("x", ns::kMucUser);
    if (!x) return false;
    for (const auto& s : x->children("status"))
        if (s.attribute("code") == std::to_string(code)) return true;
    return false;
}

bool hasFeature(const std::optional<XmlElement>& info, const std::string& var) {
    if (!info || info->type() != "result") return false;
    auto query = info->child("query", kDiscoInfo);
    if (!query) return false;
    for (const auto& f : query->children("feature"))
        if (f.attribute("var") == var) return true;
    return false;
}

} // namespace

class SessionRoomTest : public SessionTest {
protected:
    void configureServer(ProsodyServer::Options& options) override {
        SessionTest::configureServer(options);
        options.mucModules.push_back("zin_muc_history_age");
    }
    void SetUp() override {
        SessionTest::SetUp();
        ASSERT_TRUE(loginAndWait()) << prosody().logText();
    }

    QV_ZPRoomPool& pool() { return session().roomPool(); }
    std::string address(const std::string& roomJid) { return roomJid + "@" + prosody().mucDomain(); }
    std::string occupant(const std::string& roomJid, const std::string& nick = kMe) {
        return address(roomJid) + "/" + nick;
    }

    // The peer enters the room under that nickname; a room the entry
    // creates is opened at once as an instant room. True once it is in.
    bool enterRoom(SessionPeer& peer, const std::string& roomJid, const std::string& nick) {
        const std::string me = occupant(roomJid, nick);
        const std::size_t before = peer.presences.size();
        XmlElement presence = XmlElement::presence({}, me);
        presence.addChild("x", ns::kMuc).addChild("history").setAttribute("maxstanzas", "0");
        peer.send(presence);
        std::optional<XmlElement> self;
        peer.waitFor([&] {
            for (std::size_t i = before; i < peer.presences.size(); ++i)
                if (peer.presences[i].from() == me) self = peer.presences[i];
            return self.has_value();
        });
        if (!self || self->type() == "error") return false;
        if (!hasStatus(*self, 201)) return true;
        XmlElement iq = XmlElement::iq("set", {}, address(roomJid));
        iq.addChild("query", ns::kMucOwner).addChild("x", ns::kDataForms).setAttribute("type", "submit");
        return result(peer, iq).value_or(XmlElement("none")).type() == "result";
    }
    // Sends an IQ and waits for its answer.
    static std::optional<XmlElement> result(SessionPeer& peer, const XmlElement& iq) {
        std::optional<XmlElement> reply;
        bool done = false;
        peer.stream().sendIq(iq, kPatienceSeconds, [&](std::optional<XmlElement> r) {
            reply = std::move(r);
            done = true;
        });
        peer.waitFor([&] { return done; });
        return reply;
    }
    std::optional<XmlElement> discoInfo(SessionPeer& peer, const std::string& roomJid) {
        XmlElement iq = XmlElement::iq("get", {}, address(roomJid));
        iq.addChild("query", kDiscoInfo);
        return result(peer, iq);
    }
    // The presences the peer got from that occupant ("" available,
    // "unavailable").
    static std::vector<XmlElement> presencesFrom(const SessionPeer& peer, const std::string& from,
                                                 const std::string& type) {
        std::vector<XmlElement> out;
        for (const auto& p : peer.presences)
            if (p.from() == from && p.type() == type) out.push_back(p);
        return out;
    }
};

TEST_F(SessionRoomTest, CreatedAndJoinedRoomsAreKeptPersistentAcrossARestart) {
    auto events = std::make_shared<RoomEvents>();
    auto room = pool().createRoom("launch", "Launch");
    ASSERT_TRUE(room);
    room->delegate = events;
    ASSERT_TRUE(runUntil([&] { return room->isConnected; })) << prosody().logText();
    EXPECT_EQ(events->events, Events{"create"});

    // Prosody took the new-room form: the room is open, public and kept.
    auto peer = connectPeer(kPeer);
    EXPECT_TRUE(enterRoom(*peer, "launch", kPeer)) << prosody().logText();
    const auto info = discoInfo(*peer, "launch");
    EXPECT_TRUE(hasFeature(info, "muc_persistent")) << (info ? info->toString() : "no reply");
    EXPECT_TRUE(hasFeature(info, "muc_public"));

    // A room of mine made elsewhere as a temporary one is kept persistent
    // once this device joins it.
    auto desk = connectPeer(kMe, "desk");
    ASSERT_TRUE(enterRoom(*desk, "kept", kMe));
    EXPECT_TRUE(hasFeature(discoInfo(*desk, "kept"), "muc_temporary"));
    auto kept = pool().joinRoom("kept", "Kept", false);
    ASSERT_TRUE(kept);
    ASSERT_TRUE(runUntil([&] { return kept->isConnected; }));
    // The room tells its occupants that its configuration changed (104).
    ASSERT_TRUE(desk->waitFor([&] {
        for (const auto& m : desk->messages)
            if (m.from() == address("kept") && hasStatus(m, 104)) return true;
        return false;
    })) << prosody().logText();
    EXPECT_TRUE(hasFeature(discoInfo(*desk, "kept"), "muc_persistent"));

    // A temporary room goes when its last occupant does: what the check
    // after the restart tells apart.
    ASSERT_TRUE(enterRoom(*desk, "passing", kMe));
    desk->send(XmlElement::presence("unavailable", occupant("passing", kMe)));
    desk->waitFor([&] { return !presencesFrom(*desk, occupant("passing", kMe), "unavailable").empty(); });

    session().setIsReconnect(false);
    session().logout();
    peer.reset();
    desk.reset();
    prosody().restart();

    auto third = connectPeer(kThird);
    EXPECT_TRUE(hasFeature(discoInfo(*third, "launch"), "muc_persistent")) << prosody().logText();
    EXPECT_TRUE(hasFeature(discoInfo(*third, "kept"), "muc_persistent"));
    const auto gone = discoInfo(*third, "passing");
    ASSERT_TRUE(gone);
    EXPECT_EQ(gone->type(), "error");
}

TEST_F(SessionRoomTest, ProsodyReplaysOnlyTheWindowTheJoinAsksFor) {
    // Messages the room's history takes as 2 hours, 5 minutes and 0
    // seconds old; the stored conversation's oldest message is 10 minutes
    // old, so the join asks for 630 seconds.
    auto peer = connectPeer(kPeer);
    ASSERT_TRUE(enterRoom(*peer, "chronicle", kPeer)) << prosody().logText();
    const std::vector<std::pair<std::string, int>> posted = {{"two hours ago", 7200}, {"five minutes ago", 300},
                                                             {"just now", 0}};
    for (const auto& [body, age] : posted) {
        XmlElement m = XmlElement::message("groupchat", address("chronicle"), platform::xmppstanza::newId());
        m.setBody(body);
        m.addChild("age", kHistoryAge).setAttribute("seconds", std::to_string(age));
        peer->send(m);
    }
    // Back from the room: all three are in its history.
    ASSERT_TRUE(peer->waitFor([&] {
        for (const auto& m : peer->messages)
            if (m.body() == posted.back().first) return true;
        return false;
    }));

    const double now = platform::wallNow();
    auto stored = std::make_shared<QV_ZPMessageObject>();
    stored->fromUserId = kPeer;
    stored->toUserId = "chronicle";
    stored->messageId = "seen-before";
    stored->type = QV_ZPMessageObject::kTypeText;
    stored->content = "seen before";
    stored->timeSend = now - 600;
    ASSERT_TRUE(stored->doInsertRoomMsg(std::string("chronicle")));
    server().lastOfflineTime = now - 5000;

    // What the session's stream receives (the dispatch still gets it all).
    std::vector<XmlElement> received;
    platform::XmppStream* stream = session().stream();
    ASSERT_TRUE(stream);
    auto dispatch = stream->onMessage;
    stream->onMessage = [&received, dispatch](const XmlElement& m) {
        received.push_back(m);
        if (dispatch) dispatch(m);
    };

    auto room = pool().joinRoom("chronicle", "Chronicle", false);
    ASSERT_TRUE(room);
    EXPECT_EQ(room->historySeconds(false), 630);
    // The room's subject follows its history.
    ASSERT_TRUE(runUntil([&] {
        for (const auto& m : received)
            if (m.from() == address("chronicle") && m.child("subject")) return true;
        return false;
    })) << prosody().logText();
    std::vector<std::string> replayed;
    for (const auto& m : received)
        if (m.from() == occupant("chronicle", kPeer) && m.child("delay", ns::kDelay)) replayed.push_back(m.body());
    EXPECT_EQ(replayed, (std::vector<std::string>{"five minutes ago", "just now"}));
    EXPECT_TRUE(room->isConnected);
}

TEST_F(SessionRoomTest, TheOwnerRemovesAMemberAndDestroysTheRoom) {
    auto events = std::make_shared<RoomEvents>();
    auto room = pool().createRoom("court", "Court");
    ASSERT_TRUE(room);
    room->delegate = events;
    ASSERT_TRUE(runUntil([&] { return room->isConnected; })) << prosody().logText();
    auto peer = connectPeer(kPeer);
    ASSERT_TRUE(enterRoom(*peer, "court", kPeer)) << prosody().logText();
    auto isOccupant = [&](const std::string& nick) {
        for (const auto& o : pool().storage()->occupants(address("court")))
            if (o.nick == nick) return true;
        return false;
    };
    ASSERT_TRUE(runUntil([&] { return isOccupant(kPeer); }));

    memberData member;
    member.userId = 10060;
    room->removeUser(member, "spamming");
    ASSERT_TRUE(peer->waitFor([&] {
        return !presencesFrom(*peer, occupant("court", kPeer), "unavailable").empty();
    })) << prosody().logText();
    const auto removed = presencesFrom(*peer, occupant("court", kPeer), "unavailable").back();
    EXPECT_TRUE(hasStatus(removed, 307));
    auto reason = removed.child("x", ns::kMucUser)->child("item")->child("reason");
    ASSERT_TRUE(reason);
    EXPECT_EQ(reason->text(), "spamming");
    ASSERT_TRUE(runUntil([&] { return !isOccupant(kPeer); }));
    EXPECT_TRUE(room->isConnected);

    // The owner destroys the room (after the API has deleted it): we are
    // out, then the destruction is confirmed; the member is out too.
    ASSERT_TRUE(enterRoom(*peer, "court", kPeer));
    ASSERT_TRUE(room->xmppRoom());
    room->xmppRoom()->destroyRoom();
    ASSERT_TRUE(runUntil([&] { return events->events.size() >= 3; })) << prosody().logText();
    EXPECT_EQ(events->events, (Events{"create", "leave", "destroy"}));
    EXPECT_FALSE(room->isConnected);
    ASSERT_TRUE(peer->waitFor([&] {
        for (const auto& p : presencesFrom(*peer, occupant("court", kPeer), "unavailable"))
            if (p.child("x", ns::kMucUser) && p.child("x", ns::kMucUser)->child("destroy")) return true;
        return false;
    }));
    const auto gone = discoInfo(*peer, "court");
    ASSERT_TRUE(gone);
    EXPECT_EQ(gone->type(), "error");

    // Removed from someone else's room: the room reports that we are out.
    auto hallEvents = std::make_shared<RoomEvents>();
    ASSERT_TRUE(enterRoom(*peer, "hall", kPeer));
    auto hall = pool().joinRoom("hall", "Hall", false);
    ASSERT_TRUE(hall);
    hall->delegate = hallEvents;
    ASSERT_TRUE(runUntil([&] { return hall->isConnected; }));
    XmlElement kick = XmlElement::iq("set", {}, address("hall"));
    XmlElement item = kick.addChild("query", ns::kMucAdmin).addChild("item");
    item.setAttribute("nick", kMe);
    item.setAttribute("role", "none");
    EXPECT_EQ(result(*peer, kick).value_or(XmlElement("none")).type(), "result");
    ASSERT_TRUE(runUntil([&] { return !hall->isConnected; }));
    EXPECT_EQ(hallEvents->events, (Events{"join", "leave"}));
}

TEST_F(SessionRoomTest, ThePoolJoinsTheStoredRoomsOnceAndLeavesThemAll) {
    auto peer = connectPeer(kPeer);
    struct Row {
        const char* jid;
        const char* title;
        std::optional<int> groupStatus;
    };
    const std::vector<Row> rows = {
        {"alpha", "Alpha", std::nullopt}, {"bravo", "Bravo", 0}, {"charlie", "Charlie", 1},
        {"delta", "Delta", 2},            {"echo", "Echo", 0},
    };
    for (const auto& r : rows) {
        ASSERT_TRUE(enterRoom(*peer, r.jid, kPeer)) << r.jid << "\n" << prosody().logText();
        auto row = std::make_shared<QV_ZPUserObject>();
        row->userId = r.jid;
        row->userNickname = r.title;
        if (r.groupStatus) row->groupStatus = *r.groupStatus;
        ASSERT_TRUE(row->insertRoom());
    }

    // Only rooms the user is still in (status 0 or none) are joined.
    pool().createAll();
    std::vector<std::string> pooled;
    for (const auto& [jid, room] : pool().pool()) pooled.push_back(jid);
    EXPECT_EQ(pooled, (std::vector<std::string>{"alpha", "bravo", "echo"}));
    ASSERT_TRUE(runUntil([&] {
        for (const auto& [jid, room] : pool().pool())
            if (!room->isConnected) return false;
        return true;
    })) << prosody().logText();
    auto alpha = pool().getRoom("alpha");
    ASSERT_TRUE(alpha);
    EXPECT_EQ(alpha->roomTitle, "Alpha");
    EXPECT_EQ(alpha->nickName, kMe);
    ASSERT_TRUE(peer->waitFor([&] { return presencesFrom(*peer, occupant("echo"), "").size() == 1; }));
    for (const char* jid : {"charlie", "delta"}) EXPECT_TRUE(presencesFrom(*peer, occupant(jid), "").empty()) << jid;

    // A pooled room is handed out as it is, with nothing sent.
    const std::size_t seen = peer->presences.size();
    EXPECT_EQ(pool().joinRoom("alpha", "Other", true), alpha);
    pool().createAll();
    settle(0.5);
    EXPECT_EQ(peer->presences.size(), seen);

    // Creating over a pooled room replaces the object; the old one does not
    // leave.
    auto oldBravo = pool().getRoom("bravo");
    auto newBravo = pool().createRoom("bravo", "Bravo");
    ASSERT_TRUE(newBravo);
    EXPECT_NE(newBravo, oldBravo);
    EXPECT_EQ(pool().getRoom("bravo"), newBravo);
    settle(0.5);
    EXPECT_TRUE(presencesFrom(*peer, occupant("bravo"), "unavailable").empty());

    // The quit notice removes the very object pooled, without leaving; an
    // object that is not pooled (even of a pooled JID) changes nothing.
    platform::post(QV_ZPRoomPool::kQuitRoomNotification, oldBravo);
    platform::post(QV_ZPRoomPool::kQuitRoomNotification, std::make_shared<QV_ZPRoomObject>());
    EXPECT_EQ(pool().getRoom("bravo"), newBravo);
    EXPECT_EQ(pool().pool().size(), 3u);
    platform::post(QV_ZPRoomPool::kQuitRoomNotification, pool().getRoom("echo"));
    EXPECT_FALSE(pool().getRoom("echo"));
    settle(0.5);
    EXPECT_TRUE(presencesFrom(*peer, occupant("echo"), "unavailable").empty());

    // Every pooled room leaves, the last first; then none is left, and
    // emptying an empty pool sends nothing.
    const std::size_t before = peer->presences.size();
    pool().deleteAll();
    EXPECT_TRUE(pool().pool().empty());
    for (const char* jid : {"alpha", "bravo", "echo"}) EXPECT_FALSE(pool().getRoom(jid)) << jid;
    ASSERT_TRUE(peer->waitFor([&] {
        return !presencesFrom(*peer, occupant("alpha"), "unavailable").empty() &&
               !presencesFrom(*peer, occupant("bravo"), "unavailable").empty();
    })) << prosody().logText();
    std::vector<std::string> left;
    for (std::size_t i = before; i < peer->presences.size(); ++i)
        if (peer->presences[i].type() == "unavailable") left.push_back(peer->presences[i].from());
    EXPECT_EQ(left, (std::vector<std::string>{occupant("bravo"), occupant("alpha")}));
    const std::size_t after = peer->presences.size();
    pool().deleteAll();
    settle(0.5);
    EXPECT_EQ(peer->presences.size(), after);
}

// I add a member to two rooms I have no row of, one right after the other:
// each add enters its room on the chat server, and each join, whichever
// completes first, stores the row of its own room from its own command.
TEST_F(SessionRoomTest, TwoQuickAddsOfMineStoreEachRoomsOwnRowWhenItsJoinCompletes) {
    auto peer = connectPeer(kPeer);
    struct Add {
        const char* jid;
        const char* title;
        const char* roomId;
    };
    const std::vector<Add> adds = {{"foxtrot", "Foxtrot", "rid-foxtrot"}, {"golf", "Golf", "rid-golf"}};
    for (const auto& a : adds) ASSERT_TRUE(enterRoom(*peer, a.jid, kPeer)) << a.jid << "\n" << prosody().logText();
    // Each command as the store posts it once it took the message in.
    for (const auto& a : adds) {
        QV_ZPMessageObject added;
        added.type = QV_ZPMessageObject::kTypeRoomMemberJoined;
        added.objectId = a.jid;
        added.content = a.title;
        added.fromUserId = kMe;
        added.fromUserName = "Me";
        added.toUserId = kPeer;
        added.toUserName = "Peer";
        added.setFileName(a.roomId);
        added.doReceiveRoomRemind();
    }
    ASSERT_TRUE(runUntil([&] {
        for (const auto& a : adds) {
            auto room = pool().getRoom(a.jid);
            if (!room || !room->isConnected) return false;
        }
        return true;
    })) << prosody().logText();
    settle(0.2);
    for (const auto& a : adds) {
        SCOPED_TRACE(a.jid);
        auto row = QV_ZPUserObject::sharedUserInstance()->getUserById(a.jid);
        ASSERT_TRUE(row);
        EXPECT_EQ(row->userNickname, a.title);
        EXPECT_EQ(row->roomId, a.roomId);
    }
}
