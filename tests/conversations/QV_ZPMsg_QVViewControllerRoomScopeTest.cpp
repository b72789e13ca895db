// Room commands reach the messages tab only for the room they are about, on
// a real chat server: a room speaks for itself alone (the room it names and
// the server room id it carries are its own), and being added to a room I do
// not have counts only from that room or a system account, with a room JID
// and a room id that can name tables. Each refusal sits beside the rightful
// command, which keeps working.

#include "xmppSession/SessionDispatchTestSupport.h"

#include "QV_ZPMsg_QVViewController.h"
#include "QV_ZPRoomPool.h"
#include "QV_ZPRoomRemind.h"
#include "memberData.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class MsgRoomScopeTest : public SessionDispatchTest {
protected:
    // A room-control record about `about` (its JID and room id), as the
    // server's room sends it.
    static Json control(int type, const std::string& aboutJid, const std::string& aboutId, const std::string& from,
                        const std::string& to, const std::string& content = {}) {
        Json body = record(type, from, to, content);
        body["objectId"] = aboutJid;
        body["fileName"] = aboutId;
        body["toUserName"] = "N" + to;
        return body;
    }
    static std::shared_ptr<QV_ZPUserObject> storedRoom(const std::string& jid) {
        return QV_ZPUserObject::sharedUserInstance()->getUserById(jid);
    }
    static std::int64_t statusOf(const Room& room) {
        const auto row = storedRoom(room.name);
        return row ? ZPInteger(row->groupStatus) : -1;
    }
    static std::shared_ptr<memberData> storedMember(const std::string& roomId, const std::string& id) {
        memberData lookup;
        lookup.roomId = roomId;
        return lookup.getCardNameById(id);
    }
    bool hasTable(const std::string& name) {
        auto db = session().openUserDb(kMe);
        return db && db->tableExists(name);
    }
    // A text from the room itself, stored: what the room sent before it is
    // handled.
    bool roomMarker(const Room& room) {
        const std::string id = platform::xmppstanza::newId();
        return roomSends(room, text(kPeer, room.name, "marker"), id) && waitForRow(room.name, id);
    }
};

// A stranger's own room sends commands about my other rooms: a dissolution,
// my removal, its own dissolution under another room's id, a member added to
// itself under another room's id. None changes those rooms; the room's own
// commands about itself still do.
TEST_F(MsgRoomScopeTest, ARoomsCommandActsOnlyOnThatRoom) {
    const Room strangers = makeRoom("s0s0s0s0s0s0s0s0s0s0s0s0s0s0s0s0");
    const Room dissolved = makeRoom("v1v1v1v1v1v1v1v1v1v1v1v1v1v1v1v1");
    const Room left = makeRoom("v2v2v2v2v2v2v2v2v2v2v2v2v2v2v2v2");
    auto list = std::make_shared<QV_ZPMsg_QVViewController>();
    list->init();
    NotificationRecorder reminds(QV_ZPRoomRemind::kRoomNotification);
    const std::string kept = sendGroupchat(member(), left, text(kThird, left.name, "kept"));
    ASSERT_TRUE(waitForRow(left.name, kept)) << prosody().logText();
    const std::string newcomer = "10099";

    struct Case {
        const char* what;
        Json body;
    };
    const std::vector<Case> cases = {
        {"another room dissolved", control(Msg::kTypeRoomDissolved, dissolved.name, dissolved.roomId, kPeer, "")},
        {"my removal from another room", control(Msg::kTypeRoomMemberLeft, left.name, left.roomId, kPeer, kMe)},
        {"another room's removal under no room id", control(Msg::kTypeRoomMemberLeft, left.name, "", kPeer, kMe)},
        {"my leaving another room", control(Msg::kTypeRoomMemberLeft, left.name, left.roomId, kMe, kMe)},
        {"itself dissolved under another room's id",
         control(Msg::kTypeRoomDissolved, strangers.name, dissolved.roomId, kPeer, "")},
        {"a member added to itself under another room's id",
         control(Msg::kTypeRoomMemberJoined, strangers.name, left.roomId, kPeer, newcomer, "Strangers")},
    };
    std::vector<std::string> ids;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ids.push_back(platform::xmppstanza::newId());
        ASSERT_TRUE(roomSends(strangers, c.body, ids.back())) << prosody().logText();
    }
    ASSERT_TRUE(roomMarker(strangers));
    EXPECT_EQ(reminds.count, 0);
    for (const Room* room : {&strangers, &dissolved, &left}) {
        SCOPED_TRACE(room->name);
        EXPECT_EQ(statusOf(*room), 0) << "what stays after a restart";
        EXPECT_NE(session().roomPool().getRoom(room->name), nullptr) << "not left";
        for (const auto& id : ids) EXPECT_FALSE(row(room->name, id)) << id;
    }
    EXPECT_TRUE(row(left.name, kept)) << "its messages are not deleted";
    EXPECT_FALSE(storedMember(left.roomId, newcomer));

    // The room's own commands about itself.
    ASSERT_TRUE(roomSends(strangers,
                          control(Msg::kTypeRoomMemberJoined, strangers.name, strangers.roomId, kPeer, newcomer,
                                  "Strangers"),
                          platform::xmppstanza::newId()));
    ASSERT_TRUE(runUntil([&] { return storedMember(strangers.roomId, newcomer) != nullptr; }))
        << prosody().logText();
    ASSERT_TRUE(roomSends(left, control(Msg::kTypeRoomMemberLeft, left.name, left.roomId, kPeer, kMe),
                          platform::xmppstanza::newId()));
    ASSERT_TRUE(runUntil([&] { return statusOf(left) == 1; })) << prosody().logText();
    EXPECT_EQ(session().roomPool().getRoom(left.name), nullptr);
    ASSERT_TRUE(roomSends(dissolved, control(Msg::kTypeRoomDissolved, dissolved.name, dissolved.roomId, kPeer, ""),
                          platform::xmppstanza::newId()));
    ASSERT_TRUE(runUntil([&] { return statusOf(dissolved) == 2; })) << prosody().logText();
    EXPECT_EQ(session().roomPool().getRoom(dissolved.name), nullptr);
    EXPECT_EQ(statusOf(strangers), 0);
}

// A one-to-one 907 adding me to a room I do not have: from an ordinary
// account it is refused; from a system account only with a room JID that
// RFC 7622 allows as a name part and a room id without control characters.
// Nothing refused leaves a room row, a joined room or a table named after it.
TEST_F(MsgRoomScopeTest, OnlyASystemAccountAddsMeToARoomIDoNotHave) {
    auto list = std::make_shared<QV_ZPMsg_QVViewController>();
    list->init();
    struct Case {
        std::string what;
        SessionPeer* from;
        std::string fromId;
        std::string jid;
        std::string roomId;
        std::string added;
    };
    std::vector<Case> cases = {
        {"an ordinary account adds me", &peer(), kPeer, "f1f1f1f1f1f1f1f1f1f1f1f1f1f1f1f1", "rid-f1", kMe},
        {"a member adds me in its own name", &member(), kThird, "f2f2f2f2f2f2f2f2f2f2f2f2f2f2f2f2", "rid-f2", kMe},
        {"an ordinary account adds another", &peer(), kPeer, "f3f3f3f3f3f3f3f3f3f3f3f3f3f3f3f3", "rid-f3", kThird},
    };
    for (const std::string bad : {" ", "\"", "&", "'", "/", ":", "<", ">", "@", "\x01", "\t", "\x7f", "\xc2\x85"})
        cases.push_back({"a room JID with \"" + bad + "\"", &system(), kSystem, "bad" + bad + "room", "rid-bad", kMe});
    for (const std::string bad : {"\x01", "\n", "\x1f", "\x7f"})
        cases.push_back({"a room id with a control character", &system(), kSystem, "g1g1g1g1g1g1g1g1g1g1g1g1g1g1g1g1",
                         "rid" + bad + "g1", kMe});
    NotificationRecorder reminds(QV_ZPRoomRemind::kRoomNotification);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Json added = control(Msg::kTypeRoomMemberJoined, c.jid, c.roomId, c.fromId, c.added, "Walkers");
        sendChat(*c.from, added);
        ASSERT_TRUE(chatMarker(*c.from, c.fromId));
        EXPECT_FALSE(storedRoom(c.jid));
        EXPECT_FALSE(session().roomPool().getRoom(c.jid));
        EXPECT_FALSE(hasTable("msg_" + c.jid));
        EXPECT_FALSE(hasTable("member_" + c.roomId));
    }
    EXPECT_EQ(reminds.count, 0);

    // A system account adds me: the room is stored and joined.
    const Room room{"h1h1h1h1h1h1h1h1h1h1h1h1h1h1h1h1", "rid-h1", "h1h1h1h1h1h1h1h1h1h1h1h1h1h1h1h1@" + prosody().mucDomain()};
    ASSERT_TRUE(enter(peer(), room, kPeer));
    sendChat(system(), control(Msg::kTypeRoomMemberJoined, room.name, room.roomId, kPeer, kMe, "Walkers"));
    ASSERT_TRUE(runUntil([&] { return storedRoom(room.name) != nullptr; })) << prosody().logText();
    EXPECT_EQ(storedRoom(room.name)->roomId, room.roomId);
    EXPECT_NE(session().roomPool().getRoom(room.name), nullptr);
}

} // namespace
