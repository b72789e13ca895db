// Room commands as the session applies them, with no screen alive: each
// command the store posts changes the stored room row, the room's members
// and the room pool as its kind says, on a real database file, and one
// change announcement says what changed.

#include "../model/StoreTestSupport.h"

#include "QV_ZPMessageObject.h"
#include "QV_ZPRoomPool.h"
#include "QV_ZPRoomRemind.h"
#include "QV_ZPUserObject.h"
#include "TypedNotification.h"
#include "ZPJsonRead.h"
#include "ZPRoomCommands.h"
#include "ZPSessionNotifications.h"
#include "memberData.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using RoomCmdTestMsg = QV_ZPMessageObject;

constexpr const char* kRoomCmdOwner = "20001"; // owns every test room
constexpr const char* kRoomCmdOther = "10070"; // a plain member
constexpr const char* kRoomCmdAdmin = "10080"; // an administrator

// Each test sends a command through command() and then reads two things: the announcements
// gathered in changes and the rows, members and pool entry left behind. The readers take their
// answer from the store or the pool at the moment they are called, so they must run after the
// command.
class SessionRoomCommandsTest : public StoreTest {
protected:
    // One command: who sends it about whom, and what it leaves behind.
    struct Case {
        // Goes into the scoped trace, so a failed check names the case it belongs to.
        const char* what;
        int type;
        std::string content;
        std::string from;
        // Empty when the command concerns the room as a whole; command() then leaves the message's
        // receiver unset.
        std::string to;
        // Runs after the loop has checked that there is one announcement and that its room, type
        // and remind fit, so it looks only at what is special to the command.
        std::function<void(const std::string& room, const ZPRoomChange& change)> check;
    };

    void SetUp() override {
        StoreTest::SetUp();
        // A fatal failure inside the base SetUp only returns from that function, so it has to be
        // asked for here before the database is used.
        if (HasFatalFailure()) return;
        ASSERT_NE(db(), nullptr);
        // The callback writes into this fixture's changes, so the token is kept as a member. It is
        // declared after changes and is therefore destroyed before it.
        observer_ = platform::observe(zpsession::kRoomChangedNotification,
                                      [this](const ZPRoomChange& change) { changes.push_back(change); });
    }

    // A stored room on the conversation list (with a message; without one it
    // is not listed), its members and a place in the pool; each case has a
    // room of its own.
    static std::string listedRoom(int n, bool withMessage = true) {
        // Adding 10 keeps the ending at two digits for n from 0 to 89, so the ids all have the
        // same length: n = 1 ends in 11, n = 30 in 40.
        const std::string jid = "c0c0c0c0c0c0c0c0c0c0c0c0c0c0c0" + std::to_string(10 + n);
        const std::string roomId = roomIdOf(jid);
        auto row = std::make_shared<QV_ZPUserObject>();
        row->userId = jid;
        row->roomId = roomId;
        row->userNickname = "Friends";
        row->groupStatus = 0;
        EXPECT_TRUE(row->insertRoom());
        if (withMessage) storeMessage(jid);
        for (const auto& [id, role] : std::vector<std::pair<const char*, int>>{
                 {kMe, 3}, {kRoomCmdOwner, 1}, {kRoomCmdOther, 3}, {kRoomCmdAdmin, 2}}) {
            memberData member;
            member.roomId = roomId;
            // The member row holds the id as a number while the rest of the test uses text, so it
            // is converted here; member() looks it up by the text again.
            member.userId = ZPIntegerOfText(id);
            member.userNickName = std::string("N") + id;
            member.role = role;
            EXPECT_TRUE(member.insert());
        }
        // The room must be in the pool beforehand, otherwise the cases that expect it to be gone
        // afterwards would prove nothing.
        EXPECT_NE(pool().joinRoom(jid, "Friends", false), nullptr);
        return jid;
    }
    // Deliberately unequal to the JID: members are stored under this id, while the room row, its
    // messages and the pool entry are found by the JID. Code that took one for the other would
    // find nothing.
    static std::string roomIdOf(const std::string& jid) { return "rid-" + jid; }
    static void storeMessage(const std::string& jid) {
        auto m = std::make_shared<RoomCmdTestMsg>();
        // Built from the room's JID, so the messages of different rooms never share an id.
        m->messageId = "g-" + jid;
        m->type = RoomCmdTestMsg::kTypeText;
        m->content = "hello";
        m->fromUserId = kRoomCmdOwner;
        m->toUserId = jid;
        m->isGroup = true;
        m->timeSend = platform::wallNow() - 30;
        m->isTimeSendCorrected = true;
        EXPECT_TRUE(m->insert());
        m->updateLastSend(1);
    }

    // The command as the store posts it when it takes the message in.
    static void command(int type, const std::string& room, const std::string& content, const std::string& from,
                        const std::string& to, const std::optional<std::string>& other = std::nullopt) {
        // The message is handed straight to the remind handling and is not inserted here, so no
        // server or connection takes part.
        RoomCmdTestMsg m;
        m.type = type;
        m.objectId = room;
        m.content = content;
        m.fromUserId = from;
        m.fromUserName = "N" + from;
        // Room-wide commands such as a rename name nobody, and both receiver fields stay unset for
        // them.
        if (!to.empty()) {
            m.toUserId = to;
            m.toUserName = "N" + to;
        }
        m.setFileName(roomIdOf(room));
        // Used by the command that adds me to a room, where it is JSON text with the room's
        // switches; the other commands leave it empty.
        m.other = other;
        // The tests read changes as soon as this returns, so the announcement has to be delivered
        // within the call and not queued for later.
        m.doReceiveRoomRemind();
    }

    static QV_ZPRoomPool& pool() { return ZPXMPP::sharedInstance().roomPool(); }
    // Null once the row has been deleted, which is how the cases tell a deleted room from one that
    // is merely closed.
    static std::shared_ptr<QV_ZPUserObject> stored(const std::string& room) {
        return QV_ZPUserObject::sharedUserInstance()->getUserById(room);
    }
    static std::shared_ptr<memberData> member(const std::string& room, const std::string& id) {
        memberData lookup;
        lookup.roomId = roomIdOf(room);
        return lookup.getCardNameById(id);
    }
    // Gives 0 for a member who is not stored. No role used here is 0, so a missing member fails
    // the comparison instead of dereferencing null.
    static int roleOf(const std::string& room, const std::string& id) {
        auto m = member(room, id);
        return m ? m->role : 0;
    }

    std::vector<ZPRoomChange> changes;

private:
    platform::ObserverToken observer_;
};

TEST_F(SessionRoomCommandsTest, EachCommandChangesTheStoreAndThePoolAsItsKindSays) {
    using M = RoomCmdTestMsg;
    using U = QV_ZPUserObject;
    // Covers the name, the status, the deleted row and the added room. It does not look at
    // members, field, value, memberRole or disabled, so a case that cares about those checks them
    // itself.
    const auto nothingElse = [](const ZPRoomChange& c) {
        EXPECT_FALSE(c.name);
        EXPECT_FALSE(c.groupStatus);
        EXPECT_FALSE(c.rowDeleted);
        EXPECT_FALSE(c.roomAdded);
    };
    // Builds the check for a command that sets one number in the room row. For "read list on" with
    // content "1", the stored showRead must be 1, the announcement must point at that same field,
    // and its value must be 1. The inner lambda copies field and expected because it outlives this
    // call.
    const auto value = [](ZPRowNumber QV_ZPUserBaseObj::*field, int64_t expected) {
        return [field, expected](const std::string& room, const ZPRoomChange& c) {
            EXPECT_EQ(ZPInteger((*stored(room)).*field), expected);
            EXPECT_TRUE(c.field == field);
            EXPECT_EQ(c.value, expected);
        };
    };
    const std::vector<Case> cases = {
        {"the room renamed", M::kTypeRoomName, "Weekend", kRoomCmdOwner, "",
         [&](const std::string& room, const ZPRoomChange& c) {
             EXPECT_EQ(stored(room)->userNickname, "Weekend");
             EXPECT_EQ(c.name, "Weekend");
         }},
        {"a member's nickname", M::kTypeRoomNickname, "Annie", kRoomCmdOther, kRoomCmdOther,
         [&](const std::string& room, const ZPRoomChange& c) {
             EXPECT_EQ(member(room, kRoomCmdOther)->userNickName.value_or(""), "Annie");
             EXPECT_TRUE(c.members);
             nothingElse(c);
         }},
        {"another member removed", M::kTypeRoomMemberLeft, "", kRoomCmdOwner, kRoomCmdOther,
         [&](const std::string& room, const ZPRoomChange& c) {
             // The member's row goes, but the room stays open and in the pool. This holds for a
             // room on the conversation list; the next test covers one that is not listed.
             EXPECT_EQ(member(room, kRoomCmdOther), nullptr);
             EXPECT_EQ(ZPInteger(stored(room)->groupStatus), 0);
             EXPECT_NE(pool().getRoom(room), nullptr);
             EXPECT_TRUE(c.members);
             nothingElse(c);
         }},
        {"I am removed", M::kTypeRoomMemberLeft, "", kRoomCmdOwner, kMe,
         [&](const std::string& room, const ZPRoomChange& c) {
             EXPECT_EQ(ZPInteger(stored(room)->groupStatus), 1);
             EXPECT_TRUE(M::sharedInstance()->fetchAllMessageListWithUser(room).has_value());
             EXPECT_EQ(pool().getRoom(room), nullptr);
             EXPECT_EQ(c.groupStatus, 1);
         }},
        {"I leave", M::kTypeRoomMemberLeft, "", kMe, kMe,
         [&](const std::string& room, const ZPRoomChange& c) {
             // Sender and subject are both me, so this counts as leaving: the row and the messages
             // go too. The announcement still says status 1, although no row is left to read it
             // from.
             EXPECT_EQ(stored(room), nullptr);
             EXPECT_FALSE(M::sharedInstance()->fetchAllMessageListWithUser(room).has_value());
             EXPECT_EQ(pool().getRoom(room), nullptr);
             EXPECT_EQ(c.groupStatus, 1);
         }},
        {"the owner dissolves the room", M::kTypeRoomDissolved, "", kRoomCmdOwner, "",
         [&](const std::string& room, const ZPRoomChange& c) {
             EXPECT_EQ(ZPInteger(stored(room)->groupStatus), 2);
             EXPECT_EQ(pool().getRoom(room), nullptr);
             EXPECT_EQ(c.groupStatus, 2);
             EXPECT_FALSE(c.rowDeleted);
         }},
        {"I dissolve the room", M::kTypeRoomDissolved, "", kMe, "",
         [&](const std::string& room, const ZPRoomChange& c) {
             EXPECT_EQ(stored(room), nullptr);
             EXPECT_EQ(pool().getRoom(room), nullptr);
             EXPECT_TRUE(c.rowDeleted);
         }},
        {"read list on", M::kTypeRoomReadMode, "1", kRoomCmdOwner, "", value(&U::showRead, 1)},
        {"member list shown", M::kTypeRoomShowMember, "1", kRoomCmdOwner, "", value(&U::showMember, 1)},
        {"cards allowed", M::kTypeRoomAllowSendCard, "1", kRoomCmdOwner, "", value(&U::allowSendCard, 1)},
        {"invitations allowed", M::kTypeRoomAllowInvite, "1", kRoomCmdOwner, "", value(&U::allowInviteFriend, 1)},
        {"uploads allowed", M::kTypeRoomAllowUpload, "1", kRoomCmdOwner, "", value(&U::allowUploadFile, 1)},
        {"meetings allowed", M::kTypeRoomAllowConference, "1", kRoomCmdOwner, "", value(&U::allowConference, 1)},
        {"lectures allowed", M::kTypeRoomAllowSpeakCourse, "1", kRoomCmdOwner, "", value(&U::allowSpeakCourse, 1)},
        {"sign-in on", M::kTypeRoomSignIn, "2", kRoomCmdOwner, "", value(&U::isGroupSignIn, 2)},
        {"everyone muted", M::kTypeRoomMuteAll, "1893456000", kRoomCmdOwner, "", value(&U::talkTime, 1893456000)},
        {"an administrator named", M::kTypeRoomAdmin, "1", kRoomCmdOwner, kRoomCmdOther,
         [&](const std::string& room, const ZPRoomChange& c) {
             EXPECT_EQ(roleOf(room, kRoomCmdOther), 2);
             EXPECT_EQ(c.memberRole, 2);
         }},
        {"an administrator no longer", M::kTypeRoomAdmin, "0", kRoomCmdOwner, kRoomCmdAdmin,
         [&](const std::string& room, const ZPRoomChange& c) {
             EXPECT_EQ(roleOf(room, kRoomCmdAdmin), 3);
             EXPECT_EQ(c.memberRole, 3);
         }},
        {"an administrator named again stays one", M::kTypeRoomAdmin, "1", kRoomCmdOwner, kRoomCmdAdmin,
         [&](const std::string& room, const ZPRoomChange& c) {
             // The content sets the role and does not toggle it: "1" sent to an administrator
             // leaves role 2.
             EXPECT_EQ(roleOf(room, kRoomCmdAdmin), 2);
             EXPECT_EQ(c.memberRole, 2);
         }},
        {"the owner stays the owner", M::kTypeRoomAdmin, "0", kRoomCmdOwner, kRoomCmdOwner,
         [&](const std::string& room, const ZPRoomChange& c) {
             // An owner is not turned into a plain member by "0"; the announcement carries the
             // unchanged role 1.
             EXPECT_EQ(roleOf(room, kRoomCmdOwner), 1);
             EXPECT_EQ(c.memberRole, 1);
         }},
        {"a member who is not stored", M::kTypeRoomAdmin, "1", kRoomCmdOwner, "10099",
         [&](const std::string&, const ZPRoomChange& c) { EXPECT_FALSE(c.memberRole); }},
        {"a member may not speak", M::kTypeRoomInvisible, "1", kRoomCmdOwner, kRoomCmdOther,
         [&](const std::string& room, const ZPRoomChange& c) {
             // Content "1" silences the member by changing the role to 4, while "-1" in the next
             // case gives role 3.
             EXPECT_EQ(roleOf(room, kRoomCmdOther), 4);
             EXPECT_EQ(c.memberRole, 4);
         }},
        {"a member may speak again", M::kTypeRoomInvisible, "-1", kRoomCmdOwner, kMe,
         [&](const std::string& room, const ZPRoomChange& c) {
             EXPECT_EQ(roleOf(room, kMe), 3);
             EXPECT_EQ(c.memberRole, 3);
         }},
        {"the owner may not be silenced", M::kTypeRoomInvisible, "1", kRoomCmdOwner, kRoomCmdOwner,
         [&](const std::string& room, const ZPRoomChange&) { EXPECT_EQ(roleOf(room, kRoomCmdOwner), 1); }},
        {"the owner hands the room over", M::kTypeRoomNewOwner, "", kRoomCmdOwner, kRoomCmdOther,
         [&](const std::string& room, const ZPRoomChange& c) {
             // Two member rows change at once, so the announcement is checked for its members flag
             // and not for a single memberRole.
             EXPECT_EQ(roleOf(room, kRoomCmdOwner), 3);
             EXPECT_EQ(roleOf(room, kRoomCmdOther), 1);
             EXPECT_TRUE(c.members);
         }},
        {"messages kept seven days", M::kTypeRoomMsgDelTime, "7", kRoomCmdOwner, "",
         [&](const std::string& room, const ZPRoomChange& c) {
             // The keeping time is stored as text, unlike the switches above, so it is compared
             // with "7" and not with a number.
             EXPECT_EQ(stored(room)->chatRecordTimeOut.value_or(""), "7");
             nothingElse(c);
         }},
        {"the room disabled", M::kTypeRoomDisabled, "1", kRoomCmdOwner, "",
         [&](const std::string&, const ZPRoomChange& c) { EXPECT_EQ(c.disabled, true); }},
        {"the room usable again", M::kTypeRoomDisabled, "0", kRoomCmdOwner, "",
         [&](const std::string&, const ZPRoomChange& c) { EXPECT_EQ(c.disabled, false); }},
        {"a notice changes nothing stored", M::kTypeRoomNotice, "Fire drill", kRoomCmdOwner, "",
         [&](const std::string& room, const ZPRoomChange& c) {
             EXPECT_EQ(stored(room)->userNickname, "Friends");
             EXPECT_FALSE(c.members);
             EXPECT_EQ(c.field, nullptr);
             nothingElse(c);
         }},
        {"a member's mute changes nothing stored", M::kTypeRoomMute, "1893456000", kRoomCmdOwner, kMe,
         [&](const std::string& room, const ZPRoomChange& c) {
             // Unlike the command that silences a member through the role, this one leaves my role
             // at 3.
             EXPECT_EQ(roleOf(room, kMe), 3);
             EXPECT_FALSE(c.members);
             nothingElse(c);
         }},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string room = listedRoom(++n);
        // Drops the previous case's announcement, so the count below belongs to this command
        // alone.
        changes.clear();
        command(c.type, room, c.content, c.from, c.to);
        // Fatal, because the lines below read the first element. A command that stores nothing
        // must still be announced, and one that changes several things must be announced once.
        ASSERT_EQ(changes.size(), 1u);
        EXPECT_EQ(changes[0].roomJid, room);
        EXPECT_EQ(changes[0].type, c.type);
        ASSERT_NE(changes[0].remind, nullptr);
        EXPECT_EQ(changes[0].remind->content, c.content);
        c.check(room, changes[0]);
    }
}

TEST_F(SessionRoomCommandsTest, OffTheConversationListAnotherMembersRemovalAndMyDissolvingKeepTheRows) {
    using M = RoomCmdTestMsg;
    // The room has its row, members and pool entry but no message, which keeps it off the
    // conversation list.
    const std::string room = listedRoom(1, false);
    ASSERT_FALSE(M::isRecentChat(room));

    command(M::kTypeRoomMemberLeft, room, "", kRoomCmdOwner, kRoomCmdOther);
    // The same command deletes the member's row when the room is listed.
    EXPECT_NE(member(room, kRoomCmdOther), nullptr);
    command(M::kTypeRoomDissolved, room, "", kMe, "");
    ASSERT_NE(stored(room), nullptr);
    // My own dissolving now ends as another person's does: the row stays, with status 2.
    EXPECT_EQ(ZPInteger(stored(room)->groupStatus), 2);
    // Both commands are still announced; what differs is that neither claims a change to the
    // members or a deleted row.
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_FALSE(changes[0].members);
    EXPECT_FALSE(changes[1].rowDeleted);
}

TEST_F(SessionRoomCommandsTest, BeingAddedToARoomStoresItsRowAndItsSwitchesAndJoinsIt) {
    using M = RoomCmdTestMsg;
    // Not made by listedRoom, so the command itself has to create the row, the member and the pool
    // entry.
    const std::string room = "d0d0d0d0d0d0d0d0d0d0d0d0d0d0d0d0";
    command(M::kTypeRoomMemberJoined, room, "Hill walkers", kRoomCmdOwner, kMe,
            R"({"showMember":1,"allowInviteFriend":1,"chatRecordTimeOut":30})");
    auto row = stored(room);
    ASSERT_NE(row, nullptr);
    // The command's content is the room's name, and it fills both the name and the description of
    // the new row.
    EXPECT_EQ(row->userNickname, "Hill walkers");
    EXPECT_EQ(row->userDescription.value_or(""), "Hill walkers");
    EXPECT_EQ(row->roomId, roomIdOf(room));
    EXPECT_EQ(ZPInteger(row->showMember), 1);
    EXPECT_EQ(ZPInteger(row->allowInviteFriend), 1);
    // Sent as the JSON number 30 and stored as the text "30".
    EXPECT_EQ(row->chatRecordTimeOut.value_or(""), "30");
    EXPECT_EQ(ZPInteger(row->groupStatus), 0);
    EXPECT_NE(pool().getRoom(room), nullptr);
    EXPECT_NE(member(room, kMe), nullptr);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_TRUE(changes[0].roomAdded);
    EXPECT_EQ(changes[0].groupStatus, 0);

    // Back in a room I had been removed from: open to me again, nothing new made.
    const std::string again = listedRoom(2);
    // Being removed sets the status to 1 and takes the room out of the pool, but keeps the row
    // that the second joining finds.
    command(M::kTypeRoomMemberLeft, again, "", kRoomCmdOwner, kMe);
    ASSERT_EQ(ZPInteger(stored(again)->groupStatus), 1);
    // Put back by hand, so the joining command meets a room that already has both its row and its
    // pool entry.
    pool().joinRoom(again, "Friends", false);
    changes.clear();
    command(M::kTypeRoomMemberJoined, again, "Friends", kRoomCmdOwner, kMe);
    EXPECT_EQ(ZPInteger(stored(again)->groupStatus), 0);
    ASSERT_EQ(changes.size(), 1u);
    // The row was there already, so reopening it must not be announced as a new room.
    EXPECT_FALSE(changes[0].roomAdded);
}

TEST_F(SessionRoomCommandsTest, ANoticeWithoutARoomChangesNothingAndIsNotAnnounced) {
    // Built by hand because command() always fills in the room's JID and room id, and here both
    // must be missing.
    RoomCmdTestMsg m;
    m.type = RoomCmdTestMsg::kTypeRoomName;
    m.content = "Nowhere";
    m.fromUserId = kRoomCmdOwner;
    m.doReceiveRoomRemind();
    EXPECT_TRUE(changes.empty());
}

} // namespace
