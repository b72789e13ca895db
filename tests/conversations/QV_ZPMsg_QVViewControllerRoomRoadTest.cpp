// Group-control messages on a real chat server reach the messages tab:
// the room itself renames the group and removes me; the same rename sent
// by a plain member as an ordinary group message changes nothing. A switch
// from a plain member changes nothing and from the owner it does; the
// room's own nickname, administrator (twice), mute, keep-time and
// dissolution notices land in the store; being added to a new room joins
// it on the server. A burst of chat messages through the server gives one
// reload of the list, about 0.7 s after its last message, and one alert.

#include "xmppSession/SessionDispatchTestSupport.h"

#include "QV_ZPMsgAndUserObject.h"
#include "QV_ZPMsg_QVViewController.h"
#include "QV_ZPRoomObject.h"
#include "QV_ZPRoomPool.h"
#include "QV_ZPRoomRemind.h"
#include "memberData.h"

#include <gtest/gtest.h>

namespace {

class MsgRoomRoadTest : public SessionDispatchTest {
protected:
    // A room-control record of the room, as the server's room sends it.
    static Json control(int type, const Room& room, const std::string& from, const std::string& to,
                        const std::string& content) {
        Json body = record(type, from, to, content);
        body["objectId"] = room.name;
        body["fileName"] = room.roomId;
        return body;
    }
    static std::shared_ptr<QV_ZPUserObject> storedRoom(const Room& room) {
        return QV_ZPUserObject::sharedUserInstance()->getUserById(room.name);
    }
    static std::shared_ptr<memberData> storedMember(const Room& room, const std::string& id) {
        memberData lookup;
        lookup.roomId = room.roomId;
        return lookup.getCardNameById(id);
    }
};

TEST_F(MsgRoomRoadTest, TheRoomsOwnControlMessagesChangeTheListAndAMembersCopyDoesNot) {
    const Room room = makeRoom("c0c0c0c0c0c0c0c0c0c0c0c0c0c0c0c0");
    auto list = std::make_shared<QV_ZPMsg_QVViewController>();
    list->init();
    NotificationRecorder reminds(QV_ZPRoomRemind::kRoomNotification);

    // A plain member's group message that claims to rename the room.
    sendGroupchat(member(), room, control(902, room, kThird, "", "Taken over"));
    ASSERT_TRUE(groupMarker(member(), kThird, room));
    EXPECT_NE(storedRoom(room)->userNickname, "Taken over");

    ASSERT_TRUE(roomSends(room, control(902, room, kPeer, "", "Weekend"), platform::xmppstanza::newId()));
    ASSERT_TRUE(runUntil([&] { return storedRoom(room)->userNickname == "Weekend"; }));

    ASSERT_TRUE(roomSends(room, control(904, room, kPeer, kMe, ""), platform::xmppstanza::newId()));
    ASSERT_TRUE(runUntil([&] { return ZPInteger(storedRoom(room)->groupStatus) == 1; }));
    EXPECT_EQ(session().roomPool().getRoom(room.name), nullptr) << "the room is left";
    EXPECT_GE(reminds.count, 2);
}

TEST_F(MsgRoomRoadTest, SwitchesRolesMutesAndTheRoomsEndFollowWhoSentThem) {
    const Room room = makeRoom("d1d1d1d1d1d1d1d1d1d1d1d1d1d1d1d1");
    auto list = std::make_shared<QV_ZPMsg_QVViewController>();
    list->init();

    // A switch from a plain member changes nothing; from the owner it does.
    sendGroupchat(member(), room, control(918, room, kThird, "", "1"));
    ASSERT_TRUE(groupMarker(member(), kThird, room));
    EXPECT_EQ(ZPInteger(storedRoom(room)->showMember), 0);
    sendGroupchat(peer(), room, control(918, room, kPeer, "", "1"));
    ASSERT_TRUE(runUntil([&] { return ZPInteger(storedRoom(room)->showMember) == 1; }));

    // The room's own notices.
    ASSERT_TRUE(roomSends(room, control(901, room, kThird, kThird, "Tess"), platform::xmppstanza::newId()));
    ASSERT_TRUE(runUntil([&] {
        auto m = storedMember(room, kThird);
        return m && m->userNickName.value_or("") == "Tess";
    }));
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(roomSends(room, control(913, room, kPeer, kThird, "1"), platform::xmppstanza::newId()));
        ASSERT_TRUE(groupMarker(member(), kThird, room));
        EXPECT_EQ(storedMember(room, kThird)->role, 2) << "the role the notice names, every time";
    }
    ASSERT_TRUE(roomSends(room, control(920, room, kPeer, "", "1893456000"), platform::xmppstanza::newId()));
    ASSERT_TRUE(runUntil([&] { return ZPInteger(storedRoom(room)->talkTime) == 1893456000; }));
    ASSERT_TRUE(roomSends(room, control(932, room, kPeer, "", "7"), platform::xmppstanza::newId()));
    ASSERT_TRUE(runUntil([&] { return storedRoom(room)->chatRecordTimeOut.value_or("") == "7"; }));
    ASSERT_TRUE(roomSends(room, control(903, room, kPeer, "", ""), platform::xmppstanza::newId()));
    ASSERT_TRUE(runUntil([&] { return ZPInteger(storedRoom(room)->groupStatus) == 2; }));
    EXPECT_EQ(session().roomPool().getRoom(room.name), nullptr);
}

TEST_F(MsgRoomRoadTest, BeingAddedToANewRoomJoinsItOnTheServer) {
    auto list = std::make_shared<QV_ZPMsg_QVViewController>();
    list->init();
    // The owner's new room, which I am not in yet.
    const Room room{"e2e2e2e2e2e2e2e2e2e2e2e2e2e2e2e2", "rid-new", ""};
    const Room onServer{room.name, room.roomId, room.name + "@" + prosody().mucDomain()};
    ASSERT_TRUE(enter(peer(), onServer, kPeer));
    Json added = control(907, room, kPeer, kMe, "Hill walkers");
    added["other"] = Json{{"showMember", 1}, {"chatRecordTimeOut", "30"}}.dump();
    // From a system account: a room I do not have adds me only through it.
    sendChat(system(), added);
    ASSERT_TRUE(runUntil([&] { return storedRoom(room) != nullptr; }));
    EXPECT_EQ(storedRoom(room)->userNickname, "Hill walkers");
    EXPECT_EQ(ZPInteger(storedRoom(room)->showMember), 1);
    auto joined = session().roomPool().getRoom(room.name);
    ASSERT_NE(joined, nullptr);
    ASSERT_TRUE(runUntil([&] { return joined->isConnected; })) << "entered on the chat server";
    const std::string me = onServer.address + "/" + kMe;
    EXPECT_TRUE(peer().waitFor([&] {
        return std::any_of(peer().presences.begin(), peer().presences.end(),
                           [&](const platform::XmlElement& p) { return p.from() == me; });
    })) << "the owner sees me come in";
}

TEST_F(MsgRoomRoadTest, ABurstThroughTheServerGivesOneReloadAfterItsLastMessageAndOneAlert) {
    QV_ZPMsg_QVViewController::resetAlertForTesting();
    auto list = std::make_shared<QV_ZPMsg_QVViewController>();
    list->init();
    const int reloads = list->reloadCount;
    std::vector<std::string> ids;
    for (int i = 0; i < 10; ++i) ids.push_back(sendChat(peer(), text(kPeer, kMe, "burst " + std::to_string(i))));
    ASSERT_TRUE(runUntil([&] { return row(kPeer, ids.back()) != nullptr; }));
    const double lastStored = clock->monotonicNow();
    for (const auto& id : ids) ASSERT_NE(row(kPeer, id), nullptr) << id;
    const auto firstAlert = QV_ZPMsg_QVViewController::lastAlertTime();
    ASSERT_TRUE(firstAlert.has_value());
    EXPECT_EQ(list->reloadCount, reloads) << "no reload during the burst";
    ASSERT_TRUE(runUntil([&] { return list->reloadCount > reloads; }));
    const double waited = clock->monotonicNow() - lastStored;
    EXPECT_GE(waited, 0.5);
    EXPECT_LE(waited, 1.0);
    SessionTest::settle(1.5);
    EXPECT_EQ(list->reloadCount, reloads + 1) << "one reload per burst";
    EXPECT_EQ(QV_ZPMsg_QVViewController::lastAlertTime(), firstAlert) << "one alert per burst";
    ASSERT_FALSE(list->qv_array.empty());
    EXPECT_EQ(list->qv_array.front()->user->userId, kPeer);
    EXPECT_EQ(ZPInteger(list->qv_array.front()->user->msgsNew), 10);
    QV_ZPMsg_QVViewController::resetAlertForTesting();
}

} // namespace
