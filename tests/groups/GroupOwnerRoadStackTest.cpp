// The owner's road through a group against the whole local server stack:
// Ann (this process, with the window) makes the group on the new-group
// picker with Bob (online in a client process of his own) and Cy, then,
// from its information page, renames it, announces, mutes Bob and removes
// Cy; Bob quits on his device; Ann dissolves the group. Her chat and page
// follow each step, and Bob's client hears what the room tells him.

#include "GroupStackTestSupport.h"

#include "Button.h"
#include "Label.h"
#include "QCheckBox.h"
#include "QV_DeleteRoomMembers_ViewController.h"
#include "QV_ZPAnnounce_QVViewController.h"
#include "QV_ZPInputValue_QVVC.h"
#include "QV_ZPRoomMemberList_QVVC.h"
#include "QV_ZPRoomMember_QVVC.h"
#include "QV_ZPRoomPool.h"
#include "TestRun.h"
#include "TextView.h"

ZPCHAT_TEST_TIME_LIMIT("GroupOwnerRoadStackTest", 150);

namespace {

class GroupOwnerRoadStackTest : public GroupStackTest {
protected:
    // The rows of the chat whose shown text is `text`.
    static std::size_t rowsOf(const Chat& chat, const std::string& text) {
        return static_cast<std::size_t>(std::count_if(chat.array.begin(), chat.array.end(),
                                                      [&](const auto& m) { return m && m->tipText() == text; }));
    }
    // The list's row of that member.
    template <class List>
    static platform::IndexPath rowOfMember(const List& list, int64_t id) {
        for (size_t s = 0; s < list.letterResultArr.size(); ++s)
            for (size_t r = 0; r < list.letterResultArr[s].size(); ++r)
                if (list.letterResultArr[s][r]->userId == id) return {static_cast<int>(s), static_cast<int>(r)};
        return {-1, -1};
    }
    bool bobHears(ClientProcess& bob, const std::string& jid, int type) {
        return does(bob, {{"op", "waitRemind"}, {"room", jid}, {"type", type}});
    }
};

TEST_F(GroupOwnerRoadStackTest, AnnMakesRenamesAnnouncesMutesRemovesAndDissolvesWhileBobFollows) {
    auto group = makeAnnsGroup("1390000076");
    ASSERT_FALSE(HasFailure());
    const int64_t bob = std::stoll(group.bob);
    const int64_t cy = std::stoll(group.cy);
    auto chat = top<Chat>();
    ASSERT_TRUE(client->runUntil([&] { return chat->room && chat->room->curCount() == 3; }));
    ASSERT_TRUE(idle());

    // Her new group's chat starts with her own invitation.
    std::string invited = localized("ZPGroup_YouInvited");
    invited.replace(invited.find("%@"), 2, "Bob, Cy");
    EXPECT_EQ(rowsOf(*chat, invited), 1u);
    driver->writeSnapshot("made");

    // The page, from the chat's header.
    ASSERT_TRUE(chat->memberBtn && tapWhenFree(*chat->memberBtn));
    ASSERT_TRUE(client->runUntil([&] { return top<QV_ZPRoomMember_QVVC>() != nullptr; }));
    auto page = top<QV_ZPRoomMember_QVVC>();
    ASSERT_TRUE(idle());
    EXPECT_EQ(page->seeAllBtn->title(), seeAllMembersTitle(3));

    // Renamed: the page's title, and Bob's row of the group.
    page->saveRoomName("Weekend");
    EXPECT_TRUE(does(*group.bobsClient, {{"op", "waitRoom"}, {"room", group.jid}, {"name", "Weekend"}}));
    ASSERT_TRUE(client->runUntil([&] { return page->title() == "Weekend"; })) << page->title();

    // Announced from the page's announcement row, as the list publishes.
    page->onNewNote();
    ASSERT_TRUE(client->runUntil([&] { return top<QV_ZPAnnounce_QVViewController>() != nullptr; }));
    auto notes = top<QV_ZPAnnounce_QVViewController>();
    ASSERT_TRUE(idle());
    notes->onSave();
    ASSERT_TRUE(client->runUntil([&] { return top<QV_ZPInputValue_QVVC>() != nullptr; }));
    auto editor = top<QV_ZPInputValue_QVVC>();
    ASSERT_TRUE(idle());
    editor->textView->insertText("Fire drill at ten");
    ASSERT_TRUE(tapWhenFree(*editor->confirmButton));
    EXPECT_TRUE(bobHears(*group.bobsClient, group.jid, 905));
    ASSERT_TRUE(client->runUntil([&] { return page->noticeLabel && page->noticeLabel->text() == "Fire drill at ten"; }));
    navigation->popToViewController(page, false);
    ASSERT_TRUE(idle());

    // Bob muted for an hour from the mute list.
    page->onSilenceMembers();
    ASSERT_TRUE(client->runUntil([&] { return top<QV_ZPRoomMemberList_QVVC>() != nullptr; }));
    auto list = top<QV_ZPRoomMemberList_QVVC>();
    ASSERT_TRUE(client->runUntil([&] { return rowOfMember(*list, bob).section >= 0; }));
    list->didSelectRow(*list->tableView, rowOfMember(*list, bob));
    ASSERT_EQ(list->currentMember ? list->currentMember->userId : 0, bob);
    ASSERT_TRUE(idle());
    ASSERT_TRUE(driver->tap(driver->findByText(localized("ZPAlert_GagOneHour")))) << "no mute sheet";
    EXPECT_TRUE(bobHears(*group.bobsClient, group.jid, 906));
    ASSERT_TRUE(client->runUntil([&] { return !list->presentedViewController(); })) << "the sheet stays";
    navigation->popToViewController(page, false);
    ASSERT_TRUE(idle());

    // Cy removed on the removal screen, which stays open: back on the
    // page, it counts two.
    page->onShowDel();
    ASSERT_TRUE(client->runUntil([&] { return top<QV_DeleteRoomMembers_ViewController>() != nullptr; }));
    auto removal = top<QV_DeleteRoomMembers_ViewController>();
    ASSERT_TRUE(client->runUntil([&] { return rowOfMember(*removal, cy).section >= 0; }));
    ASSERT_TRUE(idle());
    auto cell = removal->cellForRow(*removal->tableView, rowOfMember(*removal, cy));
    std::shared_ptr<QCheckBox> box;
    for (const auto& view : cell->contentView()->subviews())
        if (auto found = std::dynamic_pointer_cast<QCheckBox>(view)) box = found;
    ASSERT_TRUE(box);
    box->checkboxBtnChecked();
    removal->confirmMethod();
    ASSERT_TRUE(client->runUntil([&] { return rowOfMember(*removal, cy).section < 0; })) << "Cy stays listed";
    EXPECT_TRUE(bobHears(*group.bobsClient, group.jid, 904));
    navigation->popToViewController(page, false);
    ASSERT_TRUE(idle());
    EXPECT_EQ(page->seeAllBtn->title(), seeAllMembersTitle(2));
    EXPECT_FALSE(page->nameLabels.count(cy));
    driver->writeSnapshot("removed");

    // The chat counts two, and the page opened again from it as well.
    ASSERT_TRUE(page->qv_gotoBackBtn && tapWhenFree(*page->qv_gotoBackBtn));
    ASSERT_TRUE(client->runUntil([&] { return top<Chat>() == chat; }));
    ASSERT_TRUE(idle());
    EXPECT_EQ(chat->qv_headerTitle->text(), "Weekend(2)");
    ASSERT_TRUE(tapWhenFree(*chat->memberBtn));
    ASSERT_TRUE(client->runUntil([&] { return top<QV_ZPRoomMember_QVVC>() && top<QV_ZPRoomMember_QVVC>() != page; }));
    page = top<QV_ZPRoomMember_QVVC>();
    ASSERT_TRUE(idle());
    EXPECT_EQ(page->seeAllBtn->title(), seeAllMembersTitle(2));
    EXPECT_FALSE(page->nameLabels.count(cy));

    // Bob quits on his device: the page follows.
    const auto quit = ask(*group.bobsClient, {{"op", "roomCall"},
                                              {"path", "room/member/delete"},
                                              {"fields", {{"roomId", chat->roomId.value_or("")}, {"userId", bob}}}});
    EXPECT_TRUE(quit.value("ok", false)) << quit.dump();
    EXPECT_TRUE(client->runUntil([&] { return page->seeAllBtn->title() == seeAllMembersTitle(1); }))
        << page->seeAllBtn->title();

    // Dissolved: the page and the chat close, the row goes, Prosody drops
    // the room.
    page->dissolveConfirmed();
    EXPECT_TRUE(client->runUntil([&] { return !top<QV_ZPRoomMember_QVVC>() && !top<Chat>(); }))
        << "the page or the chat stays open";
    EXPECT_TRUE(client->runUntil([&] { return prosodyDeleted(group.jid); })) << "Prosody keeps the room";
    EXPECT_FALSE(QV_ZPUserObject::sharedUserInstance()->getUserById(group.jid));
}

} // namespace
