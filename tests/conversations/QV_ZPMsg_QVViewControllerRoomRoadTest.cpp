// Group-control messages on a real chat server reach the messages tab:
// the room itself renames the group and removes me; the same rename sent
// by a plain member as an ordinary group message changes nothing.

#include "xmppSession/SessionDispatchTestSupport.h"

#include "QV_ZPMsgAndUserObject.h"
#include "QV_ZPMsg_QVViewController.h"
#include "QV_ZPRoomRemind.h"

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

} // namespace
