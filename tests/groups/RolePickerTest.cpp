// The role picker on the real window with the room's members in a real
// member table: who is offered per type and viewer, the all-members entry
// first for managers only (with and without a "#" section), the refusals
// of types 2, 8 and 9, the new owner's dialog, and the search by the name
// the viewer sees.

#include "GroupInfoTestSupport.h"

#include "Button.h"
#include "Label.h"
#include "PixelProbe.h"
#include "QV_ContentModification_QVView.h"
#include "QV_ZPSelFriend_QVVC.h"
#include "QV_ZP_QVCell.h"
#include "TextField.h"
#include "ZPSelector.h"
#include "ZPTableView.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

using RolePicker = QV_ZPSelFriend_QVVC;

// Collects what the picker hands over. The didSelect closure set in open() casts its target to
// this type without a check, so a picker opened there must keep an object of this type as its
// delegate.
struct RolePickerOpener : ZPSelectorTarget {
    std::vector<std::shared_ptr<memberData>> handed;
};

// Every case runs the same way: crowd() stores a team, open() pushes a picker for it and waits for
// its rows, and the case then reads shownIds() or taps through tapMember(). Picks land in
// `opener`, which lives as long as the fixture, so cases that loop empty it between rounds.
class RolePickerTest : public GroupInfoTest {
protected:
    // Me (10050) with `myRole` beside a member, an administrator, an
    // invisible member and a monitor; the owner is 10060 unless it is me.
    std::shared_ptr<QV_RoomData> crowd(int myRole, const std::string& memberName = "Bob") {
        // The third value is the role: 1 owner, 2 administrator, 3 plain member, 4 invisible, 5
        // monitor. The initials differ except for "Me" and "Mo", so the order of the sections can
        // be told from the names.
        std::vector<Member> members = {{10061, memberName, 3}, {10062, "Cy", 2}, {10063, "Ivy", 4},
                                       {10064, "Mo", 5},       {10050, "Me", myRole}};
        // Keeps exactly one owner in the team. crowd(1) therefore stores five members with me as
        // owner, while crowd(2) and crowd(3) store six with Ann on top.
        if (myRole != 1) members.push_back({10060, "Ann", 1});
        // Each case starts from an empty member table.
        memberData table;
        // The room id has to be set before the deletion, as it tells which room's members are
        // meant. Without the deletion, Ann from an earlier crowd(2) could still be found after a
        // crowd(1).
        table.roomId = std::string(kRoomId);
        (void)table.deleteRoomMemeber();
        return storeTeam(members, myRole == 1 ? 10050 : 10060);
    }
    // Room, type, delegate and closure are all set before init(), and the picker is pushed only
    // after that. The returned picker has its rows grouped, so callers can read them at once.
    std::shared_ptr<RolePicker> open(const std::shared_ptr<QV_RoomData>& room, int type) {
        auto picker = std::make_shared<RolePicker>();
        picker->room = room;
        picker->type = type;
        picker->delegate = opener;
        picker->didSelect = [](ZPSelectorTarget& target, const std::shared_ptr<memberData>& member) {
            static_cast<RolePickerOpener&>(target).handed.push_back(member);
        };
        picker->init();
        navigation->pushViewController(picker, false);
        settle();
        // Settling alone is not taken as proof that the rows are there; the wait ends when the
        // picker reports its grouping. An EXPECT is used because a fatal assertion cannot stand in
        // a function that returns a value.
        EXPECT_TRUE(runUntil([&] { return picker->isGrouped(); }));
        return picker;
    }
    // The user ids of the rows in the order shown (0: the all-members entry).
    static std::vector<int64_t> shownIds(RolePicker& picker) {
        std::vector<int64_t> ids;
        auto& table = *picker.tableView;
        // Sections and rows are walked through the picker's own data source methods, so front() of
        // the result is row 0 of section 0. A picker without sections gives an empty list.
        for (int s = 0; s < picker.numberOfSections(table); ++s)
            for (int r = 0; r < picker.numberOfRows(table, s); ++r) ids.push_back(picker.memberAt({s, r})->userId);
        return ids;
    }
    // Goes from user id to index path to cell, so a case need not know in which section a member
    // ended up. It returns false when the member is not listed, has no cell, or the tap fails.
    bool tapMember(RolePicker& picker, int64_t userId) {
        const auto path = picker.indexPathOfMember(userId);
        if (!path) return false;
        auto cell = picker.tableView->cellForRowAtIndexPath(*path);
        return cell && driver->tap(*cell);
    }
    std::shared_ptr<RolePickerOpener> opener = std::make_shared<RolePickerOpener>();
};

TEST_F(RolePickerTest, TheMentionAndNewOwnerListsLeaveOutMeInvisibleMembersAndMonitors) {
    // The viewer is a plain member here, so the mention list has no all-members entry and both
    // types can expect the same three ids.
    for (const int type : {RolePicker::kTypeMention, RolePicker::kTypeNewOwner}) {
        SCOPED_TRACE(type);
        auto picker = open(crowd(3), type);
        std::vector<int64_t> ids = shownIds(*picker);
        // Sorted because the rows come grouped by name; this case is about who is listed, not
        // where.
        std::sort(ids.begin(), ids.end());
        // Of the six stored, 10050 is me, 10063 has role 4 and 10064 has role 5, which leaves the
        // owner, Bob and Cy.
        EXPECT_EQ(ids, (std::vector<int64_t>{10060, 10061, 10062}));
        EXPECT_EQ(picker->title(), text(type == RolePicker::kTypeMention ? "ZP_GroupAtMember" : "ZP_SelectNewGroupManager"));
        picker->actionQuit();
        settle();
    }
}

TEST_F(RolePickerTest, TheAllMembersEntryIsTheFirstRowForManagersOnly) {
    struct Case {
        const char* name;
        int myRole;
        const char* memberName; // "3D" makes a "#" section of its own
        bool offered;
        const char* firstTitle;
    };
    const Case cases[] = {
        {"owner, no # section", 1, "Bob", true, "#"},
        {"administrator, a # section", 2, "3D", true, "A"},
        {"owner, a # section", 1, "3D", true, "C"},
        {"plain member", 3, "Bob", false, "A"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto picker = open(crowd(c.myRole, c.memberName), RolePicker::kTypeMention);
        const auto ids = shownIds(*picker);
        ASSERT_FALSE(ids.empty());
        // The all-members entry carries user id 0, which no stored member has, so the id alone
        // identifies it.
        EXPECT_EQ(ids.front() == 0, c.offered);
        EXPECT_EQ(std::count(ids.begin(), ids.end(), 0), c.offered ? 1 : 0) << "the entry once";
        ASSERT_FALSE(picker->indexArray.empty());
        EXPECT_EQ(picker->indexArray.front(), c.firstTitle);
        // The "#" title is due for either reason, the entry or a name such as "3D", and counts
        // once even when both hold, as in the second and third cases.
        EXPECT_EQ(std::count(picker->indexArray.begin(), picker->indexArray.end(), "#"),
                  c.offered || std::string(c.memberName) == "3D" ? 1 : 0);
        if (c.offered) {
            const auto& everyone = *picker->memberAt({0, 0});
            // The entry stands for the whole room: its idStr is the group's jid and not a person's
            // id, and this is what the receiver gets below.
            EXPECT_EQ(everyone.idStr.value_or(""), kGroupJid);
            EXPECT_EQ(everyone.role, RolePicker::kEveryoneRole);
            EXPECT_EQ(everyone.userNickName.value_or(""), text("ZP_AtALL"));
            ASSERT_TRUE(tapMember(*picker, 0));
            settle();
            ASSERT_EQ(opener->handed.size(), 1u);
            EXPECT_EQ(opener->handed.back()->idStr.value_or(""), kGroupJid);
            EXPECT_NE(top<RolePicker>(), picker) << "closed after handing over";
        }
        // `opener` outlives the round, and a pick left in it would make the next round's size 2
        // where 1 is expected.
        opener->handed.clear();
        // A plain member's round taps nothing, so its picker is still open and has to be removed
        // here.
        navigation->popToRootViewController(false);
        settle();
    }
}

TEST_F(RolePickerTest, TheRoleChoicesRefuseWhomTheyCannotTakeAndHandOverTheRest) {
    struct Case {
        int type;
        int64_t tapped;
        const char* refusal; // null: handed over
    };
    // What counts is the tapped member's present role. Cy (2) and Bob (3) can both be handed over
    // as administrators, but Cy is refused as invisible because he is an administrator. Ivy (4) is
    // accepted for the invisible type, which is her present role, and refused as monitor.
    const Case cases[] = {
        {RolePicker::kTypeAdministrator, 10050, "ZPGroup_CantSetSelf"}, // my own row as owner
        {RolePicker::kTypeAdministrator, 10064, "ZP_MonitorCannotAdministrator"},
        {RolePicker::kTypeAdministrator, 10063, "ZP_InvisibleCannotAdministrator"},
        {RolePicker::kTypeAdministrator, 10062, nullptr},
        {RolePicker::kTypeAdministrator, 10061, nullptr},
        {RolePicker::kTypeInvisible, 10062, "ZP_UnableSetGroupManagerAndAdministrator"},
        {RolePicker::kTypeInvisible, 10064, "ZP_YouCannotSetMonitor"},
        {RolePicker::kTypeInvisible, 10063, nullptr},
        {RolePicker::kTypeMonitor, 10050, "ZP_UnableSetGroupManagerAndAdministrator"},
        {RolePicker::kTypeMonitor, 10063, "ZP_YouCannotSetInvisible"},
        {RolePicker::kTypeMonitor, 10061, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " taps " + std::to_string(c.tapped));
        // Both records are compared as a whole below, so each round has to start with them empty.
        shell.toasts.clear();
        opener->handed.clear();
        auto picker = open(crowd(1), c.type);
        // The owner is offered everyone, himself included, with role texts.
        EXPECT_EQ(shownIds(*picker).size(), 5u);
        // The path is dereferenced without a check; that holds because the owner's list includes
        // the monitor, as the count of five just above shows.
        auto cell = std::dynamic_pointer_cast<QV_ZP_QVCell>(
            picker->tableView->cellForRowAtIndexPath(*picker->indexPathOfMember(10064)));
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->positionTitle(), text("ZPMonitorPerson"));
        ASSERT_TRUE(tapMember(*picker, c.tapped));
        settle();
        if (c.refusal) {
            // Comparing the whole list also proves that one tap gives one message and no second
            // one.
            EXPECT_EQ(shell.toasts, std::vector<std::string>{text(c.refusal)});
            EXPECT_TRUE(opener->handed.empty());
            EXPECT_EQ(top<RolePicker>(), picker) << "a refusal leaves the picker open";
        } else {
            EXPECT_TRUE(shell.toasts.empty());
            ASSERT_EQ(opener->handed.size(), 1u);
            EXPECT_EQ(opener->handed.front()->userId, c.tapped);
            EXPECT_NE(top<RolePicker>(), picker);
        }
        navigation->popToRootViewController(false);
        settle();
    }
}

TEST_F(RolePickerTest, ForAnAdministratorTheRoleChoicesHideInvisibleMembersAndMonitors) {
    // Of the six stored, 10063 and 10064 are left out. My own id 10050 stays in, unlike in the
    // mention and new owner lists.
    auto picker = open(crowd(2), RolePicker::kTypeAdministrator);
    std::vector<int64_t> ids = shownIds(*picker);
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<int64_t>{10050, 10060, 10061, 10062}));
}

TEST_F(RolePickerTest, TheNewOwnerIsHandedOverOnlyWhenTheDialogIsConfirmed) {
    // The value is both the index of the dialog button to tap and the expected outcome: 0 cancels,
    // 1 confirms.
    for (const long answer : {0L, 1L}) {
        SCOPED_TRACE(answer);
        opener->handed.clear();
        auto picker = open(crowd(1), RolePicker::kTypeNewOwner);
        ASSERT_TRUE(tapMember(*picker, 10061));
        settle();
        // A tap on a row only opens the dialog; the chosen member waits in transferMember until a
        // button is tapped.
        ASSERT_TRUE(picker->transferDialog);
        EXPECT_EQ(picker->transferMember->userId, 10061);
        EXPECT_EQ(picker->transferDialog->titleLabel()->text(), text("ZPGroupManage_TransferTitle"));
        auto body = std::dynamic_pointer_cast<platform::Label>(picker->transferDialog->contentBox());
        ASSERT_TRUE(body);
        EXPECT_NE(body->text().find("\"Bob\""), std::string::npos) << "the dialog names the member";
        ASSERT_TRUE(driver->tap(picker->transferDialog->button(static_cast<int>(answer))));
        settle();
        // The picker lets go of the dialog after either answer.
        EXPECT_FALSE(picker->transferDialog);
        if (answer == 1) {
            ASSERT_EQ(opener->handed.size(), 1u);
            EXPECT_EQ(opener->handed.front()->userId, 10061);
            EXPECT_NE(top<RolePicker>(), picker);
        } else {
            EXPECT_TRUE(opener->handed.empty());
            EXPECT_EQ(top<RolePicker>(), picker) << "cancelling returns to the list";
        }
        navigation->popToRootViewController(false);
        settle();
    }
}

TEST_F(RolePickerTest, TheSearchMatchesTheNameTheOwnerSees) {
    auto room = crowd(1);
    // My own remark for Bob, as the owner.
    auto bob = room->getMember("10061");
    // The remark is stored before open(), so the picker builds its list with the name already in
    // place.
    bob->lordRemarkName = std::string("Robert");
    ASSERT_TRUE(bob->update());
    auto picker = open(room, RolePicker::kTypeInvisible);
    ASSERT_TRUE(picker->seekTextField);
    picker->seekTextField->setText("rob");
    // The change handler is called by hand after setText(), so the case does not depend on the
    // field reporting a text set by code.
    picker->textFieldDidChange(*picker->seekTextField);
    // "rob" finds "Robert", so case is ignored. "bob" occurs nowhere in "Robert", which is why the
    // second search comes out empty although the nickname is Bob.
    EXPECT_EQ(shownIds(*picker), std::vector<int64_t>{10061});
    picker->seekTextField->setText("bob");
    picker->textFieldDidChange(*picker->seekTextField);
    EXPECT_TRUE(shownIds(*picker).empty()) << "the nickname is not what the owner sees";
    // Cancelling the search brings back the grouped list, and the rows are counted only once the
    // picker reports it as grouped again.
    picker->QV_cancelBtnAction();
    ASSERT_TRUE(runUntil([&] { return picker->isGrouped(); }));
    EXPECT_EQ(shownIds(*picker).size(), 5u);
}

TEST_F(RolePickerTest, ARoomWithNobodyElseShowsNoRowsButTheSearchFindsTheEntry) {
    // storeTeam() is called directly because crowd() would add the other members.
    auto room = storeTeam({{10050, "Me", 1}}, 10050);
    auto picker = open(room, RolePicker::kTypeMention);
    EXPECT_TRUE(shownIds(*picker).empty());
    // The search text is the entry's own title in the current language, so the match does not
    // depend on which language the tests run in.
    picker->seekTextField->setText(text("ZP_AtALL"));
    picker->textFieldDidChange(*picker->seekTextField);
    EXPECT_EQ(shownIds(*picker), std::vector<int64_t>{0});
}

TEST_F(RolePickerTest, TheSearchFieldSaysWhatItSearchesAndTheRoleTextKeepsClearOfTheEdge) {
    struct Case {
        int type;
        // Null where no exact wording is expected; that type is only held to not using the chat
        // log's hint.
        const char* placeholder;
    };
    for (const Case c : {Case{RolePicker::kTypeMention, "Search members"},
                         Case{RolePicker::kTypeAdministrator, "Search members"},
                         Case{RolePicker::kTypeNewOwner, nullptr}}) {
        SCOPED_TRACE(c.type);
        auto picker = open(crowd(1), c.type);
        ASSERT_TRUE(picker->seekTextField);
        EXPECT_NE(picker->seekTextField->placeholder(), text("ZP_SearchChatLog"));
        if (c.placeholder) {
            EXPECT_EQ(picker->seekTextField->placeholder(), c.placeholder);
        }
        if (c.type == RolePicker::kTypeAdministrator) {
            auto owner = std::dynamic_pointer_cast<QV_ZP_QVCell>(
                picker->tableView->cellForRowAtIndexPath(*picker->indexPathOfMember(10050)));
            // The owner's row is used since it is certain to have a role text; a hidden or absent
            // label would make the measurement below meaningless.
            ASSERT_TRUE(owner && owner->positionLabel && !owner->positionLabel->isHidden());
            const PixelProbe probe(window->snapshot());
            const platform::Rect row = driver->frameInWindow(*owner);
            // Finds the extent of everything that differs from the white background by more than
            // the tolerance. On a row ending at x = 375, the rightmost ink may lie at 361 at most.
            const auto ink = probe.inkBounds(row, platform::Color::whiteColor(), 0.2);
            EXPECT_LE(ink.maxX(), row.maxX() - 14) << "the role text ends a margin before the edge";
        }
        navigation->popViewController(false);
        settle();
    }
}

TEST_F(RolePickerTest, SnapshotOfTheAdministratorChoice) {
    auto picker = open(crowd(1), RolePicker::kTypeAdministrator);
    // Laid out before the snapshot so that the frames asked for later agree with the pixels taken.
    window->layoutIfNeeded();
    const std::string path = driver->writeSnapshot("role-picker-administrators");
    ASSERT_FALSE(path.empty());
    std::printf("snapshot: %s\n", path.c_str());
    const PixelProbe probe(window->snapshot());
    // The first section's title in the list's blue-grey, 16 points in.
    auto first = picker->tableView->cellForRowAtIndexPath({0, 0});
    ASSERT_TRUE(first);
    const platform::Rect row = driver->frameInWindow(*first);
    // A section's header lies directly above its first row, so its place is derived from that row.
    // Only the left 80 points are taken, where the title begins.
    const platform::Rect header(row.x(), row.y() - RolePicker::kSectionHeaderHeight, 80, RolePicker::kSectionHeaderHeight);
    // Glyph edges blend into the background, so near colours count too, and a handful of matching
    // pixels is enough.
    const auto title = [](platform::Color c) { return PixelProbe::near(c, platform::Color::fromRgb(0x8C9AB8), 0.12); };
    EXPECT_GT(probe.count(header, title), 5) << "the section title";
    EXPECT_EQ(row.height(), RolePicker::kRowHeight);
    // A plain member's row holds only his name, at its left; the monitor's
    // row also its whole role text at its right.
    const auto plain = probe.inkBounds(row, platform::Color::whiteColor(), 0.3);
    EXPECT_LT(plain.maxX(), row.midX());
    auto monitor = picker->tableView->cellForRowAtIndexPath(*picker->indexPathOfMember(10064));
    ASSERT_TRUE(monitor);
    const platform::Rect monitorRow = driver->frameInWindow(*monitor);
    // Only the right half of the row is measured; otherwise the name at the left would widen the
    // result and hide a missing role text.
    const auto roleInk = probe.inkBounds(
        platform::Rect(monitorRow.midX(), monitorRow.y(), monitorRow.width() / 2, monitorRow.height()),
        platform::Color::whiteColor(), 0.2);
    EXPECT_GT(roleInk.width(), 40) << "the role text";
    auto cell = std::dynamic_pointer_cast<QV_ZP_QVCell>(monitor);
    ASSERT_TRUE(cell && cell->positionLabel);
    // Compares the width the label was given with the width its text asks for; a smaller frame
    // would shorten the text.
    EXPECT_GE(cell->positionLabel->frame().width(),
              cell->positionLabel->sizeThatFits(platform::Size(0, RolePicker::kRowHeight)).width)
        << "the role text is not cut";
}

} // namespace
