// Group management against the whole local server stack, Bob online in a
// client process of his own: a switch Ann changes reaches him as the
// room's message (918), join approval as 916, naming him administrator as
// 913; the transfer makes him the owner, Ann's screens go back to the first
// one; Ann, now a member, leaves the group from her information page and
// Bob hears of it (904); his dissolve of the room is accepted and takes the
// chat room off Prosody.

#include "GroupStackTestSupport.h"

#include "Button.h"
#include "Label.h"
#include "QV_ContentModification_QVView.h"
#include "QV_CustomActionSheetView.h"
#include "QV_ZPGroupManagement_QVVC.h"
#include "QV_ZPRoomMember_QVVC.h"
#include "QV_ZPSelFriend_QVVC.h"
#include "Switch.h"
#include "TestRun.h"
#include "ZPServer+Room.h"
#include "ZPTableView.h"

#include <nlohmann/json.hpp>

ZPCHAT_TEST_TIME_LIMIT("GroupManagementStackTest", 150);

namespace {

class GroupManagementStackTest : public GroupStackTest {
protected:
    // Taps the member's row in the role picker on top once it is grouped.
    bool pickOnTop(const std::string& userId) {
        auto picker = std::dynamic_pointer_cast<QV_ZPSelFriend_QVVC>(navigation->topViewController());
        const int64_t id = std::stoll(userId);
        if (!picker || !client->runUntil([&] { return picker->indexPathOfMember(id).has_value(); })) return false;
        auto cell = picker->tableView->cellForRowAtIndexPath(*picker->indexPathOfMember(id));
        return cell && tapWhenFree(*cell);
    }
};

TEST_F(GroupManagementStackTest, SwitchesAndAdministratorsReachTheMemberAndTheNewOwnerMayDissolve) {
    auto group = makeAnnsGroup("1390000068");
    ASSERT_FALSE(HasFailure());
    const std::string& bob = group.bob;
    const std::string& jid = group.jid;
    auto& bobsClient = group.bobsClient;
    auto& newGroup = group.picker;

    // The room as the information page holds it, its members stored.
    const auto got = client->request([&](ZPServer& s, const auto& to) { s.rooms().getRoom(*newGroup->room->roomId, to); });
    ASSERT_TRUE(got.ok()) << got.dict.dump();
    auto room = std::make_shared<QV_RoomData>();
    room->QV_getDataFromDict(got.dict.contains("data") ? got.dict.at("data") : got.dict);
    ASSERT_EQ(room->members.size(), 3u);
    auto screen = std::make_shared<QV_ZPGroupManagement_QVVC>();
    screen->room = room;
    screen->init();
    navigation->pushViewController(screen, false);
    settle();

    // A switch: the stack's own 918 reaches Bob.
    ASSERT_TRUE(room->showMember);
    ASSERT_TRUE(tapWhenFree(*screen->switches.at(QV_ZPGroupManagement_QVVC::kTagShowMember)));
    ASSERT_TRUE(client->runUntil([&] { return screen->changesInFlight() == 0; }));
    EXPECT_EQ(served({"room/update"}), std::vector<std::string>{"room/update ok"});
    const auto shown = ask(*bobsClient, {{"op", "waitRemind"}, {"room", jid}, {"type", 918}, {"content", "0"}});
    EXPECT_TRUE(shown.value("ok", false)) << shown.dump();

    // Join approval on the row named for it: the stack's 916 "1" reaches Bob.
    ASSERT_TRUE(tapWhenFree(*screen->switches.at(QV_ZPGroupManagement_QVVC::kTagNeedVerify)));
    ASSERT_TRUE(client->runUntil([&] { return screen->changesInFlight() == 0; }));
    EXPECT_EQ(served({"room/update"}), (std::vector<std::string>{"room/update ok", "room/update ok"}));
    const auto approval = ask(*bobsClient, {{"op", "waitRemind"}, {"room", jid}, {"type", 916}, {"content", "1"}});
    EXPECT_TRUE(approval.value("ok", false)) << approval.dump();

    // Bob becomes an administrator: 913 "1" to him, role 2 in Ann's table.
    ASSERT_TRUE(tapWhenFree(*screen->rows.at("Quvo_ZPRoomMember_QuvoVC_SetAdministrator")));
    settle();
    ASSERT_TRUE(pickOnTop(bob));
    ASSERT_TRUE(client->runUntil([&] { return served({"room/set/admin"}).size() == 1; }));
    EXPECT_EQ(served({"room/set/admin"}), std::vector<std::string>{"room/set/admin ok"});
    const auto named = ask(*bobsClient, {{"op", "waitRemind"}, {"room", jid}, {"type", 913}, {"content", "1"}});
    EXPECT_TRUE(named.value("ok", false)) << named.dump();
    ASSERT_TRUE(client->runUntil([&] {
        auto stored = memberData::fetchAllMembers(*room->roomId).value_or(memberData::MemberList{});
        return std::any_of(stored.begin(), stored.end(),
                           [&](const auto& m) { return std::to_string(m->userId) == bob && m->role == 2; });
    }));

    // The transfer to Bob: back at the first screen, Bob recorded as creator.
    ASSERT_TRUE(tapWhenFree(*screen->rows.at("ZP_ManagerAreTransferred")));
    settle();
    ASSERT_TRUE(pickOnTop(bob));
    settle();
    auto picker = std::dynamic_pointer_cast<QV_ZPSelFriend_QVVC>(navigation->topViewController());
    ASSERT_TRUE(picker && picker->transferDialog);
    ASSERT_TRUE(tapWhenFree(*picker->transferDialog->button(1)));
    ASSERT_TRUE(client->runUntil([&] { return navigation->viewControllers().size() == 1; }));
    EXPECT_EQ(served({"room/transfer"}), std::vector<std::string>{"room/transfer ok"});
    EXPECT_EQ(QV_ZPUserObject::sharedUserInstance()->getUserById(jid)->createUserId.value_or(""), bob);
    EXPECT_EQ(stored("SELECT userId FROM rooms WHERE jid = ?", {jid}), bob);
    EXPECT_TRUE(does(*bobsClient, {{"op", "waitRemind"}, {"room", jid}, {"type", 925}}));

    // Ann, now a plain member, leaves on her information page: the button
    // says so, the question comes, and Bob hears of her going.
    const auto again = client->request([&](ZPServer& s, const auto& to) { s.rooms().getRoom(*room->roomId, to); });
    ASSERT_TRUE(again.ok()) << again.dict.dump();
    auto asMember = std::make_shared<QV_RoomData>();
    asMember->QV_getDataFromDict(again.dict.contains("data") ? again.dict.at("data") : again.dict);
    auto page = std::make_shared<QV_ZPRoomMember_QVVC>();
    page->qv_roomId = *room->roomId;
    page->qv_room = asMember;
    page->init();
    navigation->pushViewController(page, false);
    ASSERT_TRUE(idle());
    ASSERT_FALSE(page->isMyRoom);
    EXPECT_EQ(page->exitBtn->title(), localized("ZPGroupInfo_LeaveGroup"));
    page->qv_tableBody->scrollRectToVisible(page->exitBtn->frame(), false);
    window->layoutIfNeeded();
    ASSERT_TRUE(tapWhenFree(*page->exitBtn));
    settle(1);
    ASSERT_TRUE(page->confirmSheet);
    EXPECT_EQ(page->confirmSheet->messageLabel()->text(), localized("ZPGroupInfo_ConfirmQuit"));
    ASSERT_TRUE(tapWhenFree(*page->confirmSheet->okButton()));
    ASSERT_TRUE(client->runUntil([&] { return served({"room/member/delete"}).size() == 1; }));
    EXPECT_EQ(served({"room/member/delete"}), std::vector<std::string>{"room/member/delete ok"});
    EXPECT_TRUE(client->runUntil([&] { return top<QV_ZPRoomMember_QVVC>() != page; })) << "the page stays open";
    EXPECT_FALSE(QV_ZPUserObject::sharedUserInstance()->getUserById(jid)) << "the group's conversation stays";
    const auto gone = ask(*bobsClient, {{"op", "waitRemind"}, {"room", jid}, {"type", 904}});
    EXPECT_TRUE(gone.value("ok", false)) << gone.dump();

    // The new owner's dissolve is accepted and Prosody destroys the room.
    const auto dissolved = ask(*bobsClient, {{"op", "dissolveRoom"}, {"room", jid}});
    EXPECT_TRUE(dissolved.value("ok", false)) << dissolved.dump();
    EXPECT_TRUE(client->runUntil([&] { return prosodyDeleted(jid); })) << "Prosody did not destroy the room";
}

} // namespace
