// The messages tab's handling of group-control notices as the session's
// dispatch posts them: names, members, removals and leaving, dissolving,
// the room's switches, administrators and the owner, the group mute and
// the message lifetime; values the store changed meanwhile are kept.

#include "QV_ZPMsgSyncTestSupport.h"

#include "QV_ZPMsgAndUserObject.h"
#include "QV_ZPMsg_QVViewController.h"
#include "QV_ZPRoomPool.h"
#include "QV_ZPRoomRemind.h"
#include "QV_ZP_QV2Cell.h"
#include "memberData.h"

#include <gtest/gtest.h>

namespace {

// Posts room notices straight to the messages tab, with no server, and compares what the store
// holds with what the open list holds. A test seeds rooms, opens the list, posts through notice(),
// then reads the database row with stored(), the list's own copy with listed() and a member's row
// with member(). Rooms have to be seeded before openList(), or the list loaded again, for listed()
// to find them. The expectations follow each notice without waiting, so they rely on the handling
// being finished when notify() returns.
class MsgRoomEventsTest : public MsgSyncListTest {
protected:
    static constexpr const char* kOtherRoom = "b7b7b7b7b7b7b7b7b7b7b7b7b7b7b7b7";
    // Matching ids by substring or prefix would take 100501 for 10050, so a removal of this member
    // would look like mine.
    static constexpr const char* kLookalike = "100501"; // contains my id 10050

    void SetUp() override {
        MsgSyncListTest::SetUp();
        // A fatal assertion in the base SetUp returns only from that function, so without this
        // check the setup would go on with a half-built fixture.
        if (HasFatalFailure()) return;
        for (const char* path : {"/vornel/getLastChatList", "/user/logout"})
            http.reply("POST", path, TestReply::json(R"({"resultCode":1})"));
    }

    // A stored room with a message, so the list shows it, and its members.
    std::shared_ptr<QV_ZPUserObject> listedRoom(const std::string& jid = kRoomJid,
                                                const std::string& roomId = kRoomId) {
        auto row = storeRoom(jid, roomId);
        auto m = storeGroupMessage(jid, "g-" + jid, Msg::kTypeText, 30);
        m->updateLastSend(1);
        // Role 1 is the owner, 2 an administrator and 3 a plain member. 10060 therefore owns every
        // room seeded here, while I, 10050, am a plain member.
        for (const auto& [id, role] : std::vector<std::pair<int64_t, int>>{
                 {10050, 3}, {10060, 1}, {10070, 3}, {100501, 3}}) {
            memberData member;
            member.roomId = roomId;
            member.userId = id;
            member.userNickName = "member " + std::to_string(id);
            member.role = role;
            // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that
            // returns a value.
            EXPECT_TRUE(member.insert());
        }
        return row;
    }
    // A stored room the list does not show (no message).
    std::shared_ptr<QV_ZPUserObject> unlistedRoom() { return storeRoom(kOtherRoom, "room-9", "Quiet"); }
    // Posts the notice as the dispatch does after admitting the message.
    void notice(int type, const std::string& room, const std::string& content, const std::string& from,
                const std::string& to = {}, const std::string& roomId = kRoomId) {
        auto remind = std::make_shared<QV_ZPRoomRemind>();
        remind->type = type;
        remind->objectId = room;
        remind->content = content;
        remind->fromUserId = from;
        remind->userId = from;
        // With no target both fields stay unset, as for notices about the whole room. Otherwise
        // the name follows the pattern of the seeded nicknames.
        if (!to.empty()) {
            remind->toUserId = to;
            remind->toUserName = "member " + to;
        }
        remind->roomId = roomId;
        remind->notify();
    }
    static std::shared_ptr<QV_ZPUserObject> stored(const std::string& jid) {
        return QV_ZPUserObject::sharedUserInstance()->getUserById(jid);
    }
    // Hands out the very object the list shows, not a new read of the store, so it can differ from
    // stored(). Gives null when no row has that id.
    static std::shared_ptr<QV_ZPUserObject> listed(QV_ZPMsg_QVViewController& list, const std::string& jid) {
        for (const auto& row : list.qv_array)
            if (row->user && row->user->userId == jid) return row->user;
        return nullptr;
    }
    // The room id on the lookup object selects whose members are searched. The default fits only
    // kRoomJid; other rooms need their own id passed.
    static std::shared_ptr<memberData> member(const std::string& id, const std::string& roomId = kRoomId) {
        memberData lookup;
        lookup.roomId = roomId;
        return lookup.getCardNameById(id);
    }
};

TEST_F(MsgRoomEventsTest, ANewNameShowsAtOnceAndAMemberNicknameIsStored) {
    listedRoom();
    auto list = openList();
    ASSERT_NE(listed(*list, kRoomJid), nullptr);
    notice(902, kRoomJid, "Weekend", kFriend);
    EXPECT_EQ(listed(*list, kRoomJid)->userNickname, "Weekend");
    EXPECT_EQ(stored(kRoomJid)->userNickname, "Weekend");
    // The layout pass comes before the cell is fetched, so the title is checked as shown and not
    // only in the model.
    window->layoutIfNeeded();
    auto cell = std::dynamic_pointer_cast<QV_ZP_QV2Cell>(list->tableView->cellForRowAtIndexPath({0, 0}));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->title(), "Weekend");

    // A room without a stored row: nothing is made for it.
    notice(902, "nowhere-room", "Ghost", kFriend);
    EXPECT_EQ(stored("nowhere-room"), nullptr);

    // For 901 the content is the nickname and the target is the member who gets it: "member 10070"
    // becomes "Annie".
    notice(901, kRoomJid, "Annie", kFriend, "10070");
    EXPECT_EQ(member("10070")->userNickName.value_or(""), "Annie");
}

TEST_F(MsgRoomEventsTest, RemovalsTellSomeoneElseFromMeByTheExactIdAndLeavingDeletesTheRoom) {
    listedRoom();
    auto list = openList();
    auto& pool = ZPXMPP::sharedInstance().roomPool();
    // Joined first, so that a null getRoom() later proves the room was left.
    pool.joinRoom(kRoomJid, "Friends", false);

    // User 100501 removed while I am 10050: not me.
    notice(904, kRoomJid, "", kFriend, kLookalike);
    EXPECT_EQ(member(kLookalike), nullptr);
    EXPECT_EQ(ZPInteger(stored(kRoomJid)->groupStatus), 0);
    EXPECT_NE(pool.getRoom(kRoomJid), nullptr);
    notice(904, kRoomJid, "", kFriend, "10070");
    EXPECT_EQ(member("10070"), nullptr);
    EXPECT_EQ(ZPInteger(listed(*list, kRoomJid)->groupStatus), 0);

    // Removed by the owner: the row stays, closed to me.
    notice(904, kRoomJid, "", kFriend, kMe);
    EXPECT_EQ(ZPInteger(stored(kRoomJid)->groupStatus), 1);
    EXPECT_EQ(ZPInteger(listed(*list, kRoomJid)->groupStatus), 1);
    EXPECT_EQ(pool.getRoom(kRoomJid), nullptr);

    // Leaving myself: the room and its messages go.
    listedRoom(kOtherRoom, "room-9");
    // This room was stored after the list opened, so the list has to load again to include it.
    list->QV_getServerData();
    pool.joinRoom(kOtherRoom, "Other", false);
    notice(904, kOtherRoom, "", kMe, kMe, "room-9");
    EXPECT_EQ(stored(kOtherRoom), nullptr);
    EXPECT_FALSE(Msg::sharedInstance()->fetchAllMessageListWithUser(kOtherRoom).has_value());
    EXPECT_EQ(pool.getRoom(kOtherRoom), nullptr);
}

TEST_F(MsgRoomEventsTest, ADissolvedGroupStaysClosedForMembersAndGoesAwayForTheOwnerWhoEndedIt) {
    listedRoom();
    listedRoom(kOtherRoom, "room-9");
    auto list = openList();
    ASSERT_EQ(list->qv_array.size(), 2u);
    // Status 2 marks a dissolved group, as against 1 for my own removal. The sender is not me, so
    // the row stays.
    notice(903, kRoomJid, "", kFriend);
    EXPECT_EQ(ZPInteger(stored(kRoomJid)->groupStatus), 2);
    EXPECT_EQ(ZPInteger(listed(*list, kRoomJid)->groupStatus), 2);

    notice(903, kOtherRoom, "", kMe, {}, "room-9");
    EXPECT_EQ(listed(*list, kOtherRoom), nullptr);
    EXPECT_EQ(stored(kOtherRoom), nullptr);
    EXPECT_EQ(list->numberOfRows(*list->tableView, 0), 1);
}

TEST_F(MsgRoomEventsTest, EachSwitchStoresItsOwnColumnListedOrNot) {
    listedRoom();
    unlistedRoom();
    auto list = openList();
    using Field = ZPRowNumber QV_ZPUserBaseObj::*;
    // Pairs each notice type with the column it should write. The members are inherited, so their
    // pointers have the base class's type, which is why Field names that class.
    const std::pair<int, Field> switches[] = {
        {915, &QV_ZPUserObject::showRead},          {918, &QV_ZPUserObject::showMember},
        {919, &QV_ZPUserObject::allowSendCard},     {921, &QV_ZPUserObject::allowInviteFriend},
        {922, &QV_ZPUserObject::allowUploadFile},   {923, &QV_ZPUserObject::allowConference},
        {924, &QV_ZPUserObject::allowSpeakCourse},  {934, &QV_ZPUserObject::isGroupSignIn}};
    for (const auto& [type, field] : switches) {
        SCOPED_TRACE(type);
        // The second room is stored but not listed, so the write must not depend on finding a row
        // in the list.
        for (const char* room : {kRoomJid, kOtherRoom}) {
            notice(type, room, "1", kFriend);
            EXPECT_EQ(ZPInteger((*stored(room)).*field), 1) << room;
            // Compares only the columns whose notices come later and are still untouched. At 918
            // these are the six from 919 to 934; at 934 none are left.
            for (const auto& [otherType, otherField] : switches)
                if (otherField != field && otherType > type) {
                    EXPECT_EQ(ZPInteger((*stored(room)).*otherField), 0) << room << " " << otherType;
                }
            notice(type, room, "0", kFriend);
            EXPECT_EQ(ZPInteger((*stored(room)).*field), 0) << room;
        }
    }
    EXPECT_EQ(ZPInteger(listed(*list, kRoomJid)->allowInviteFriend), 0);

    notice(920, kRoomJid, "1893456000", kFriend);
    EXPECT_EQ(ZPInteger(stored(kRoomJid)->talkTime), 1893456000);
    // One higher than the first room's value, so a write to the wrong room would show.
    notice(920, kOtherRoom, "1893456001", kFriend);
    EXPECT_EQ(ZPInteger(stored(kOtherRoom)->talkTime), 1893456001);
    notice(932, kRoomJid, "7", kFriend);
    EXPECT_EQ(stored(kRoomJid)->chatRecordTimeOut.value_or(""), "7");
}

TEST_F(MsgRoomEventsTest, AdministratorsFollowTheNoticeAndTheOwnerIsHandedOver) {
    listedRoom();
    auto list = openList();
    notice(913, kRoomJid, "1", kFriend, "10070");
    EXPECT_EQ(member("10070")->role, 2);
    notice(913, kRoomJid, "1", kFriend, "10070");
    EXPECT_EQ(member("10070")->role, 2) << "a replayed notice does not flip the role back";
    // The content names the role outright, "1" for 2 and "0" for 3. Member 10070 goes 3, 2, 2, 3,
    // 3 through the four notices.
    notice(913, kRoomJid, "0", kFriend, "10070");
    EXPECT_EQ(member("10070")->role, 3);
    notice(913, kRoomJid, "0", kFriend, "10070");
    EXPECT_EQ(member("10070")->role, 3);
    notice(913, kRoomJid, "1", kFriend, kFriend);
    EXPECT_EQ(member(kFriend)->role, 1) << "the owner stays the owner";

    // Handing over changes two rows: the sender drops from 1 to 3, not to administrator, and the
    // target rises from 3 to 1.
    notice(925, kRoomJid, "", kFriend, "10070");
    EXPECT_EQ(member(kFriend)->role, 3);
    EXPECT_EQ(member("10070")->role, 1);
}

TEST_F(MsgRoomEventsTest, ValuesTheStoreChangedMeanwhileAreKept) {
    listedRoom();
    auto list = openList();
    auto shown = listed(*list, kRoomJid);
    ASSERT_NE(shown, nullptr);
    // The store counts new messages and a draft while the list holds its copy.
    auto fresh = stored(kRoomJid);
    // Written through a separately read object, so the copy the list took earlier knows neither
    // the count nor the draft.
    fresh->msgsNew = 5;
    fresh->QV_updateNewMsgNum();
    fresh->lastInput = "half a sentence";
    fresh->updateLastInput();
    // Four kinds of notice in a row, since each has its own write. Saving the list's whole older
    // copy in any of them would put back the old count and lose the draft.
    notice(918, kRoomJid, "1", kFriend);
    notice(920, kRoomJid, "99", kFriend);
    notice(902, kRoomJid, "Renamed", kFriend);
    notice(903, kRoomJid, "", kFriend);
    auto after = stored(kRoomJid);
    EXPECT_EQ(ZPInteger(after->msgsNew), 5);
    EXPECT_EQ(after->lastInput.value_or(""), "half a sentence");
    EXPECT_EQ(ZPInteger(after->showMember), 1);
    EXPECT_EQ(after->userNickname, "Renamed");
}

TEST_F(MsgRoomEventsTest, BeingAddedToANewRoomStoresItsRowAndJoinsIt) {
    auto list = openList();
    // Built by hand because notice() cannot set the switches in `other` and always derives the
    // target's name from the id.
    auto remind = std::make_shared<QV_ZPRoomRemind>();
    remind->type = 907;
    remind->objectId = "9c9c9c9c9c9c";
    remind->content = "New friends";
    remind->fromUserId = kFriend;
    remind->toUserId = kMe;
    remind->toUserName = "Me";
    remind->roomId = "room-new";
    remind->other = R"({"showMember":1,"allowInviteFriend":1,"talkTime":0,"chatRecordTimeOut":"30"})";
    remind->notify();
    auto row = stored("9c9c9c9c9c9c");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->userNickname, "New friends");
    EXPECT_EQ(ZPInteger(row->showMember), 1);
    EXPECT_EQ(ZPInteger(row->allowInviteFriend), 1);
    EXPECT_EQ(row->chatRecordTimeOut.value_or(""), "30");
    EXPECT_NE(ZPXMPP::sharedInstance().roomPool().getRoom("9c9c9c9c9c9c"), nullptr);
    // My own member row is filed under the room id from the notice, not under the room's JID.
    EXPECT_NE(member(kMe, "room-new"), nullptr);

    // Switches that are not JSON are dropped with the rest kept.
    remind->objectId = "9d9d9d9d9d9d";
    remind->other = "{not json";
    remind->notify();
    ASSERT_NE(stored("9d9d9d9d9d9d"), nullptr);
}

} // namespace
