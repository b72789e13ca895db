// The friend labels list and the label form, and the label picker: rows
// from the store, the merge of the server's list (labels it lacks go), the
// swipe delete, the form's name and members with the member picker, the
// order of the saved members and the list fetched after them, members
// without a friend row kept; the picker's ticks by id and its hand-back;
// and the pictures.

#include "LabelsTestSupport.h"

#include "Button.h"
#include "Label.h"
#include "PixelProbe.h"
#include "QCheckBox.h"
#include "QV_AddFriend_QVCell.h"
#include "QV_ZPLabel_QVVC.h"
#include "QV_ZPNewLabel_QVVC.h"
#include "QV_ZPSelectFriends_QVVC.h"
#include "groups/GroupsTestSupport.h"
#include "QV_ZPSelectLabels_QVVC.h"
#include "QV_ZPUserInfo_QVVC.h"
#include "TextField.h"

#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;
using List = QV_ZPLabel_QVVC;
using Form = QV_ZPNewLabel_QVVC;

class LabelListTest : public LabelsTest {
protected:
    // The label server's replies are installed after the base set-up and before a screen opens.
    // Single tests replace one route on top of them, and calling serveLabels() again puts the
    // usual replies back.
    void SetUp() override {
        LabelsTest::SetUp();
        serveLabels();
    }
    std::shared_ptr<List> openList() {
        auto list = std::make_shared<List>();
        list->init();
        navigation->pushViewController(list, false);
        settle();
        return list;
    }
    // Lays the window out first so that the table has its cells. The result is null when the row
    // has no cell or the cell is of another class.
    std::shared_ptr<QV_AddFriend_QVCell> rowOf(List& list, int row) {
        window->layoutIfNeeded();
        return std::dynamic_pointer_cast<QV_AddFriend_QVCell>(list.tableView->cellForRowAtIndexPath({0, row}));
    }
    // The screen in front is the navigation's last subview. The cast gives null for another type
    // of screen, so callers assert the result before using it.
    template <class Screen>
    std::shared_ptr<Screen> top() {
        return std::dynamic_pointer_cast<Screen>(navigation->subViews().back());
    }
    // Builds a label the way the server sends it, with the members as a JSON array. The store
    // keeps them as one comma-separated string, so a merge has to convert them.
    static nlohmann::json serverLabel(const std::string& id, const std::string& name, nlohmann::json members) {
        return {{"groupId", id}, {"groupName", name}, {"userId", 10050}, {"userIdList", std::move(members)}};
    }
};

TEST_F(LabelListTest, RowsShowNameCountAndMembersAndAMemberWithoutAFriendRowByItsId) {
    storeRow(kBob, "Bob");
    storeRow(kCat, "Cat");
    // 200099 gets no friend row on purpose. It still counts towards the 3 in the title and appears
    // as its bare id between the two names, in member order.
    storeLabel("g-1", "Work", std::string(kBob) + ",200099," + kCat);
    storeLabel("g-2", "Empty", "");
    auto list = openList();
    EXPECT_TRUE(list->emptyView->isHidden());
    ASSERT_EQ(list->array.size(), 2u);
    auto work = rowOf(*list, 0);
    ASSERT_TRUE(work);
    EXPECT_EQ(work->titleLabel->text(), "Work (3)");
    EXPECT_EQ(work->contentLabel->text(), "Bob, 200099, Cat");
    EXPECT_EQ(work->bgRoundType(), QV_CardStyle_QVCell::kRoundFirst);
    auto empty = rowOf(*list, 1);
    EXPECT_EQ(empty->titleLabel->text(), "Empty (0)");
    EXPECT_EQ(empty->contentLabel->text(), "");
    EXPECT_EQ(empty->bgRoundType(), QV_CardStyle_QVCell::kRoundLast);
    EXPECT_EQ(storedMembers().at("g-1"), std::string(kBob) + ",200099," + kCat)
        << "a member without a friend row here stays a member";
    // The rows come from the store alone. The server's list is asked for by the pull at the top
    // and by refreshNotif(), which the merge test uses.
    EXPECT_TRUE(http.requestsTo("/friendGroup/list").empty()) << "opening sends nothing";
}

TEST_F(LabelListTest, AMergeStoresTheServersLabelsAndDeletesThoseItLacks) {
    storeLabel("g-1", "Work", kBob);
    storeLabel("g-2", "Gone", kBob);
    auto list = openList();
    {
        // The reply handlers read this state while requests are served, so the list is replaced
        // under the same lock they take. The inner block releases it before the refresh is
        // started.
        std::lock_guard<std::mutex> hold(labels->lock);
        // Three cases in one reply: g-1 comes back renamed and without members, g-2 is missing and
        // g-3 is new.
        labels->list = nlohmann::json::array({serverLabel("g-1", "Office", nlohmann::json::array()),
                                              serverLabel("g-3", "New", nlohmann::json::array({200010, 200011}))});
    }
    list->QV_scrollToPageUp();
    // Size 2 alone would hold before the merge too, with Work and Gone in the list, so the wait
    // also looks for g-3 in the second place.
    ASSERT_TRUE(runUntil([&] { return list->array.size() == 2 && list->array[1]->groupId == "g-3"; }));
    // The server's version wins: Bob is gone from g-1, g-2 is deleted, and the array of g-3 is
    // stored as "200010,200011".
    EXPECT_EQ(storedMembers(), (std::map<std::string, std::string>{{"g-1", ""}, {"g-3", "200010,200011"}}));
    EXPECT_EQ(namesOf(list->array), (Strings{"Office", "New"}));

    // A reply without a list keeps the store as it is.
    http.reply("POST", "/friendGroup/list", ok());
    list->refreshNotif();
    // This reply changes nothing on screen to wait for, so the test counts requests: the pull sent
    // the first, refreshNotif() the second. Settling then leaves time for the reply to be handled.
    ASSERT_TRUE(runUntil([&] { return http.requestsTo("/friendGroup/list").size() == 2; }));
    settle();
    EXPECT_EQ(list->array.size(), 2u);
    // Puts back the list route that the fixed reply replaced. Without it the empty list set below
    // would not be served.
    serveLabels();

    // An empty reply deletes them all; the empty view was never placed.
    {
        std::lock_guard<std::mutex> hold(labels->lock);
        labels->list = nlohmann::json::array();
    }
    list->refreshNotif();
    ASSERT_TRUE(runUntil([&] { return list->array.empty(); }));
    EXPECT_TRUE(storedMembers().empty());
    EXPECT_FALSE(list->emptyView->superview());
}

TEST_F(LabelListTest, WithNoLabelsTheEmptyViewOpensANewLabelForm) {
    auto list = openList();
    ASSERT_TRUE(list->emptyView->superview());
    EXPECT_FALSE(list->emptyView->isHidden());
    ASSERT_TRUE(driver->tap(list->emptyViewButton));
    settle();
    auto form = top<Form>();
    ASSERT_TRUE(form);
    // A form without a label object is one that creates a label, and its title follows from that.
    EXPECT_FALSE(form->labelObj);
    EXPECT_EQ(form->title(), localized("ZP_NewLabel"));
}

TEST_F(LabelListTest, ASwipeDeletesTheLabelOnceTheServerAgrees) {
    storeLabel("g-1", "Work", kBob);
    storeLabel("g-2", "Gym", kBob);
    auto list = openList();
    // A resultCode of 0 is a refusal here. The row and the stored label may go only after a
    // successful reply, so both must survive this one.
    http.reply("POST", "/friendGroup/delete", TestReply::json(R"({"resultCode":0,"resultMsg":"no"})"));
    ASSERT_TRUE(list->tableView->performRowAction({0, 0}, localized("ZP_Delete")));
    ASSERT_TRUE(runUntil([&] { return !toasts.empty(); }));
    EXPECT_EQ(list->array.size(), 2u) << "a refused delete keeps the label";
    EXPECT_EQ(storedMembers().size(), 2u);

    http.reply("POST", "/friendGroup/delete", ok());
    ASSERT_TRUE(list->tableView->performRowAction({0, 0}, localized("ZP_Delete")));
    ASSERT_TRUE(runUntil([&] { return list->array.size() == 1; }));
    // The refused attempt and the retry each sent g-1, which shows that the refusal left the first
    // row in place for the second swipe.
    EXPECT_EQ(sent("friendGroup/delete", "groupId"), (Strings{"g-1", "g-1"}));
    EXPECT_EQ(namesOf(list->array), (Strings{"Gym"}));
    EXPECT_EQ(storedMembers().count("g-1"), 0u);
}

TEST_F(LabelListTest, TheFormChecksNameAndMembersFirst) {
    auto list = openList();
    list->openForm(nullptr);
    settle();
    auto form = top<Form>();
    ASSERT_TRUE(form);
    // Name and members are both missing at this point, and the toast is about the name, so that
    // check comes first. With a name set, the next attempt gets as far as the member check.
    form->QV_doneBtnAction();
    EXPECT_EQ(toasts.back(), localized("ZP_EnterLabelName")) << "also without members";
    form->labelName->setText("Work");
    form->QV_doneBtnAction();
    EXPECT_EQ(toasts.back(), localized("ZP_AddMember"));
    // Gives a wrongly sent request time to arrive before the test asserts that there was none.
    settle();
    EXPECT_TRUE(labelPaths().empty());
}

TEST_F(LabelListTest, TheFormSavesNameAndMembersAndTheListAfterwardsHasThem) {
    storeRow(kBob, "Bob");
    storeRow(kCat, "Cat");
    storeRow("200012", "Dan");
    storeLabel("g-1", "Work", std::string(kBob) + ",200099");
    auto list = openList();
    ASSERT_TRUE(driver->tap(rowOf(*list, 0)));
    settle();
    auto form = top<Form>();
    ASSERT_TRUE(form);
    EXPECT_EQ(form->labelName->text(), "Work");
    ASSERT_EQ(form->array.size(), 2u);
    EXPECT_EQ(form->array[1]->userNickname, "200099");

    // The member picker: the members ticked, Dan then Cat added.
    ASSERT_TRUE(driver->tap(form->addMembersButton));
    settle();
    auto picker = top<QV_ZPSelectFriends_QVVC>();
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->title(), localized("Quvo_ZPSelFriend_QuvoVC_SelFriend"));
    ASSERT_TRUE(runUntil([&] { return pickerIsGrouped(*picker); }));
    settle();
    // The rows are Bob, Cat and Dan. 200099 has no friend row and so no row to tick here, yet it
    // must still be a member when the picker returns.
    EXPECT_EQ(pickerRowIds(*picker).size(), 3u) << "the local friends";
    EXPECT_TRUE(picker->isPicked(kBob));
    // A member's row ignores taps; its box unticks him.
    ASSERT_TRUE(tapPickerRow(*picker, kBob));
    EXPECT_TRUE(picker->isPicked(kBob));
    ASSERT_TRUE(tapPickerRow(*picker, "200012"));
    ASSERT_TRUE(tapPickerRow(*picker, kCat));
    // A missing row yields the index path -1, -1 instead of reading an empty optional, and the
    // assertion on the box then ends the test.
    const auto bobsBox = picker->boxAt(picker->indexPathOfUser(kBob).value_or(platform::IndexPath{-1, -1}));
    ASSERT_TRUE(bobsBox);
    EXPECT_TRUE(bobsBox->checked());
    bobsBox->checkboxBtnChecked(); // unticked
    picker->onAdd();
    settle();
    ASSERT_TRUE(screenOnTop(form));
    std::vector<std::string> ids;
    for (const auto& m : form->array) ids.push_back(m->userId);
    // From Bob and 200099, unticking Bob leaves 200099, and the picks follow in tapping order:
    // 200012, then Cat. The form saves the members in this order.
    EXPECT_EQ(ids, (Strings{"200099", "200012", kCat}));

    // The server's list comes back fast, the member update slowly; the
    // list is asked for only once the members are saved.
    http.on("POST", "/friendGroup/updateGroupUserList", [state = labels](const RecordedRequest& request, TestReply& reply) {
        // The handler runs while the test goes on, so it holds its own copy of the state pointer
        // and takes the lock before changing the list.
        std::lock_guard<std::mutex> hold(state->lock);
        // The server's list gets the new name and members only when the member update arrives, so
        // the refreshed list shows what that update left behind.
        state->list = nlohmann::json::array({{{"groupId", request.formValue("groupId")},
                                              {"groupName", "Office"},
                                              {"userId", 10050},
                                              {"userIdList", nlohmann::json::array({200099, 200012, 200011})}}});
        reply = ok();
        reply.delaySeconds = 0.3;
    });
    form->labelName->setText("Office");
    ASSERT_TRUE(driver->tap(form->doneButton));
    // The request alone is not enough to wait for: the reply must also be merged and the renamed
    // label be in the list's array.
    ASSERT_TRUE(runUntil([&] { return !http.requestsTo("/friendGroup/list").empty() && list->array.size() == 1 &&
                                      list->array[0]->groupName == "Office"; }));
    settle();
    // The label already has an id, so the form renames it with update instead of add, then sends
    // the members, and the list is fetched last.
    EXPECT_EQ(labelPaths(), (Strings{"friendGroup/update", "friendGroup/updateGroupUserList", "friendGroup/list"}));
    EXPECT_EQ(sent("friendGroup/update", "groupName"), (Strings{"Office"}));
    EXPECT_EQ(sent("friendGroup/updateGroupUserList", "userIdListStr"), (Strings{"200099,200012,200011"}));
    EXPECT_EQ(storedMembers().at("g-1"), "200099,200012,200011");
    EXPECT_TRUE(screenOnTop(list)) << "the form closed after the members were saved";
}

TEST_F(LabelListTest, AFailedMemberUpdateKeepsTheFormAndItsRetryRenamesTheCreatedLabel) {
    storeRow(kBob, "Bob");
    auto list = openList();
    list->openForm(nullptr);
    settle();
    auto form = top<Form>();
    ASSERT_TRUE(form);
    form->labelName->setText("Team");
    // The member is put into the form directly, without the picker. An id is all that this save
    // needs from him.
    form->array.push_back(std::make_shared<QV_ZPUserObject>());
    form->array.back()->userId = kBob;
    // Creating the label still succeeds; only the second step, saving its members, is refused.
    // That leaves a label on the server while the form is still open.
    http.reply("POST", "/friendGroup/updateGroupUserList", TestReply::json(R"({"resultCode":0,"resultMsg":"no"})"));
    form->QV_doneBtnAction();
    ASSERT_TRUE(runUntil([&] { return !toasts.empty(); }));
    settle();
    EXPECT_TRUE(screenOnTop(form));
    EXPECT_TRUE(http.requestsTo("/friendGroup/list").empty()) << "nothing to refresh yet";

    http.reply("POST", "/friendGroup/updateGroupUserList", ok());
    // The form kept the id g-1 from the first attempt, so this one sends update for that label.
    // Sending add again would leave two labels called Team.
    form->QV_doneBtnAction();
    ASSERT_TRUE(runUntil([&] { return !screenOnTop(form); }));
    EXPECT_EQ(labelPaths().front(), "friendGroup/add");
    EXPECT_EQ(sent("friendGroup/add", "groupName").size(), 1u);
    EXPECT_EQ(sent("friendGroup/update", "groupId"), (Strings{"g-1"}));
}

TEST_F(LabelListTest, ThePickerTicksByIdAndHandsBackInTickingOrderAfterTheEarlierPicks) {
    storeRow(kBob, "Bob");
    storeLabel("g-1", "Work", kBob);
    storeLabel("g-2", "Gym", "");
    storeLabel("g-3", "Choir", kBob);
    // Stands in for the screen that opened the picker. It keeps the last list handed over and
    // counts the calls, so that a repeated hand-back would show.
    struct Opener : QV_ZPSelectLabels_QVVCDelegate {
        std::vector<std::shared_ptr<QV_ZPLabelObject>> got;
        int calls = 0;
        void selectLabelsVC(QV_ZPSelectLabels_QVVC&, const std::vector<std::shared_ptr<QV_ZPLabelObject>>& l) override {
            got = l;
            ++calls;
        }
    };
    auto opener = std::make_shared<Opener>();
    // Picked before: Work (another object of its id) and a label since deleted.
    auto earlierWork = std::make_shared<QV_ZPLabelObject>();
    earlierWork->groupId = "g-1";
    earlierWork->groupName = "Work";
    auto gone = std::make_shared<QV_ZPLabelObject>();
    gone->groupId = "g-9";
    gone->groupName = "Gone";
    auto picker = std::make_shared<QV_ZPSelectLabels_QVVC>();
    picker->delegate = opener;
    // The earlier picks are set before init(), so the boxes can show them from the start. Gone
    // comes first, to show later that its place is kept.
    picker->selLabels = {gone, earlierWork};
    picker->init();
    navigation->pushViewController(picker, false);
    settle();
    window->layoutIfNeeded();
    ASSERT_TRUE(picker->boxOfRow(0) && picker->boxOfRow(1) && picker->boxOfRow(2));
    // The box is ticked although the earlier pick is a different object from the stored label,
    // because the two share the id g-1.
    EXPECT_TRUE(picker->boxOfRow(0)->checked());
    EXPECT_FALSE(picker->boxOfRow(1)->checked());
    auto gym = picker->tableView->cellForRowAtIndexPath({0, 1});
    EXPECT_EQ(gym->textLabel()->text(), "Gym (0)");
    EXPECT_EQ(gym->detailTextLabel()->text(), "");

    ASSERT_TRUE(driver->tap(picker->boxOfRow(1))); // ticked
    ASSERT_TRUE(driver->tap(picker->boxOfRow(1))); // unticked again
    // Ticking and unticking Gym cancel out and leave the earlier picks in their order, including
    // Gone, which has no row in the table.
    EXPECT_EQ(namesOf(picker->selLabels), (Strings{"Gone", "Work"}));
    // Choir is ticked before Gym, against the order of the rows, so the result can tell ticking
    // order from table order.
    ASSERT_TRUE(driver->tap(picker->boxOfRow(2)));
    ASSERT_TRUE(driver->tap(picker->boxOfRow(1)));
    ASSERT_TRUE(driver->tap(picker->confirmButton));
    settle();
    EXPECT_EQ(opener->calls, 1);
    EXPECT_EQ(namesOf(opener->got), (Strings{"Gone", "Work", "Choir", "Gym"}));
    EXPECT_FALSE(screenOnTop(picker));
}

TEST_F(LabelListTest, SnapshotOfThePickerWithATickedBox) {
    storeRow(kBob, "Bob");
    storeLabel("g-1", "Work", kBob);
    storeLabel("g-2", "Gym", "");
    auto picker = std::make_shared<QV_ZPSelectLabels_QVVC>();
    picker->init();
    navigation->pushViewController(picker, false);
    settle();
    window->layoutIfNeeded();
    ASSERT_TRUE(driver->tap(picker->boxOfRow(0)));
    window->layoutIfNeeded();
    const std::string path = driver->writeSnapshot("label-picker");
    ASSERT_FALSE(path.empty());
    std::printf("snapshot: %s\n", path.c_str());
    const PixelProbe probe(window->snapshot());
    const platform::Rect ticked = driver->frameInWindow(*picker->boxOfRow(0));
    const platform::Rect empty = driver->frameInWindow(*picker->boxOfRow(1));
    // Counts the pixels that are clearly not white. The ticked box is compared with the empty one,
    // so the test does not depend on an exact pixel count.
    const auto inked = [&](const platform::Rect& r) { return probe.count(r, [](platform::Color c) { return !PixelProbe::near(c, platform::Color::whiteColor(), 0.1); }); };
    EXPECT_GT(inked(ticked), inked(empty)) << "the ticked box is filled";
    const platform::Rect confirm = driver->frameInWindow(*picker->confirmButton);
    EXPECT_GT(probe.count(confirm, [](platform::Color c) { return PixelProbe::near(c, platform::Color::fromRgb(0xEF3C34), 0.15); }), 10);
}

TEST_F(LabelListTest, SnapshotOfTheLabelList) {
    storeRow(kBob, "Bob");
    storeRow(kCat, "Cat");
    storeLabel("g-1", "Work", std::string(kBob) + "," + kCat);
    storeLabel("g-2", "Climbing", kCat);
    storeLabel("g-3", "Family", "");
    auto list = openList();
    window->layoutIfNeeded();
    const std::string path = driver->writeSnapshot("label-list");
    ASSERT_FALSE(path.empty());
    std::printf("snapshot: %s\n", path.c_str());
    const PixelProbe probe(window->snapshot());
    // The header button's card and its add picture.
    const platform::Rect button = driver->frameInWindow(*list->newLabelButton);
    EXPECT_TRUE(PixelProbe::near(probe.at({button.x() + 30, button.y() + 4}), platform::Color::whiteColor()));
    // Counting pixels of the picture's colour shows that it was drawn, without fixing its exact
    // place in the button.
    EXPECT_GT(probe.count(button, [](platform::Color c) { return PixelProbe::near(c, platform::Color::fromRgb(0x8F9CBB), 0.1); }),
              30);
    // The rows: white cards on the page colour, the title's dark text.
    auto work = rowOf(*list, 0);
    const platform::Rect title = driver->frameInWindow(*work->titleLabel);
    // The ink of the title must span more than 40 points, which an empty or badly clipped title
    // would not reach.
    EXPECT_GT(probe.inkBounds(title, platform::Color::whiteColor()).width(), 40);
    const platform::Rect cell = driver->frameInWindow(*work);
    // Three points in from the cell's left edge the page colour still shows, so the white card is
    // inset from the edge of its cell.
    EXPECT_TRUE(PixelProbe::near(probe.at({cell.x() + 3, cell.midY()}), platform::Color::fromRgb(0xF5F7FA), 0.03));
}

TEST_F(LabelListTest, AMembersAvatarOpensTheProfileButNotForTheFixedAccounts) {
    storeLabel("g-1", "Work", "10000,10001,200010");
    auto list = openList();
    list->openForm(list->array[0]);
    settle();
    auto form = top<Form>();
    ASSERT_TRUE(form);
    for (int i = 0; i < 2; ++i) {
        // The avatar callback takes its user as std::any. The value must hold the same shared
        // pointer type as the form's array, since an any_cast matches the exact type.
        std::any member = form->array[static_cast<std::size_t>(i)];
        form->QV_on_QVHeadImage(member);
        settle();
        EXPECT_TRUE(screenOnTop(form)) << form->array[static_cast<std::size_t>(i)]->userId;
    }
    // The third member has no friend row either, so the profile opens from the id alone.
    std::any member = form->array[2];
    form->QV_on_QVHeadImage(member);
    settle();
    auto profile = top<QV_ZPUserInfo_QVVC>();
    ASSERT_TRUE(profile);
    EXPECT_EQ(profile->qv_userId, "200010");
    EXPECT_EQ(profile->qv_fromAddType, 6);
}

TEST_F(LabelListTest, SnapshotOfTheLabelForm) {
    storeRow(kBob, "Bob");
    storeLabel("g-1", "Work", std::string(kBob) + ",200099");
    auto list = openList();
    list->openForm(list->array[0]);
    settle();
    auto form = top<Form>();
    ASSERT_TRUE(form);
    window->layoutIfNeeded();
    const std::string path = driver->writeSnapshot("label-form");
    ASSERT_FALSE(path.empty());
    std::printf("snapshot: %s\n", path.c_str());
    const PixelProbe probe(window->snapshot());
    const platform::Rect done = driver->frameInWindow(*form->doneButton);
    // Two points below the top edge at mid width is above the button's title, so the pixel shows
    // its fill.
    EXPECT_TRUE(PixelProbe::near(probe.at({done.midX(), done.y() + 2}), platform::Color::fromRgb(0xEF3C34)));
    // The field's text inside the card (clear of the card's border lines).
    const platform::Rect field = driver->frameInWindow(*form->labelName);
    // Takes 6 points off the top and the bottom, hence 12 off the height, so the border lines are
    // not counted as ink.
    const platform::Rect name(field.x(), field.y() + 6, field.width(), field.height() - 12);
    const platform::Rect ink = probe.inkBounds(name, platform::Color::whiteColor());
    EXPECT_GT(ink.width(), 20);
    // The left edge of the ink lies past the middle of the field, so the whole name is in the
    // right half.
    EXPECT_GT(ink.x(), name.midX()) << "the name sits on the right";
    // One row for each member, including 200099, who has no friend row.
    ASSERT_EQ(form->tableView->numberOfRows(0), 2);
}

} // namespace
