// The dispatch fixture itself: a room made with raw presences, stored with
// its members, and a control message sent by the room itself (no occupant
// nickname) reaching every occupant and the session's room table; the test
// module refusing a room that does not exist.

#include "SessionDispatchTestSupport.h"

#include "QV_ZPRoomRemind.h"

#include <string>

TEST_F(SessionDispatchTest, TheRoomItselfSpeaksToEveryOccupantFromItsBareJid) {
    const Room room = makeRoom("fixture");
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(QV_ZPUserObject::sharedUserInstance()->getUserById(room.name));
    const auto members = memberData::fetchAllMembers(room.roomId);
    ASSERT_TRUE(members);
    EXPECT_EQ(members->size(), 3u);
    NotificationRecorder roomEvents(QV_ZPRoomRemind::kRoomNotification);

    // The room renames itself.
    Json rename = record(Msg::kTypeRoomName, kPeer, room.name, "Renamed");
    rename["objectId"] = room.name;
    ASSERT_TRUE(roomSends(room, rename, "ctl-1")) << prosody().logText();

    ASSERT_TRUE(member().waitFor([&] {
        for (const auto& m : member().messages)
            if (m.id() == "ctl-1") return true;
        return false;
    })) << prosody().logText();
    for (const auto& m : member().messages) {
        if (m.id() != "ctl-1") continue;
        EXPECT_EQ(m.from(), room.address);
        EXPECT_EQ(m.type(), "groupchat");
        EXPECT_EQ(Json::parse(m.body()), rename);
    }

    ASSERT_TRUE(waitForRow(room.name, "ctl-1")) << prosody().logText();
    EXPECT_EQ(row(room.name, "ctl-1")->typeValue(), Msg::kTypeTip);
    EXPECT_EQ(roomEvents.count, 1);

    // An occupant's message comes through the same room and is stored there.
    EXPECT_TRUE(groupMarker(member(), kThird, room));

    // A room that does not exist sends nothing: the command is answered
    // with an error.
    auto command = platform::XmlElement::message("normal", prosody().mucDomain(), "cmd-1");
    command.addChild("send", kRoomControlNs).setAttribute("room", "nowhere");
    peer().send(command);
    EXPECT_TRUE(peer().waitFor([&] {
        for (const auto& m : peer().messages)
            if (m.id() == "cmd-1" && m.type() == "error") return true;
        return false;
    })) << prosody().logText();
}
