// The mass-send receiver picker over a real store: the friends in pinyin
// sections, ticking by box and by row, the next button's titles, select
// all in and out of search mode, the label merge (each receiver once, only
// mutual friends), labels alone opening the mass-send chat, the empty
// choice's toast, and the me tab's way in. A snapshot shows the sections
// with a ticked row; pixels are checked at the ticked and an unticked box.

#include "QV_ZPChat_QVViewControllerTestSupport.h"

#include "Button.h"
#include "Label.h"
#include "PixelProbe.h"
#include "QCheckBox.h"
#include "QV_ZPConstant.h"
#include "QV_ZPGroupMessagesSelectFriend_QVVC.h"
#include "QV_ZPLabelObject.h"
#include "QV_ZPSelectLabels_QVVC.h"
#include "QV_ZPSetting_QVVC.h"
#include "TextField.h"
#include "TimeUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace {

// Each test stores people and labels first, then opens the picker, since openPicker() waits for
// the list to be read and grouped. Rows are addressed as section and index in the lettered list,
// or as section 0 and the result's place while searching. The helpers use fatal assertions, but a
// failed one ends just the helper and the test runs on, so tests also check the picker's state
// themselves.
class ChatMassPickTest : public ChatScreenTest {
protected:
    using Picker = QV_ZPGroupMessagesSelectFriend_QVVC;
    using Row = QV_ZPGroupMessagesSelectFriend_QVCell;
    using Ids = std::vector<std::string>;

    // Labels are reached through a shared instance that outlives a fixture, so they are reset on
    // both sides of a test. The base is set up first and torn down last, which keeps it in place
    // during both resets.
    void SetUp() override {
        ChatScreenTest::SetUp();
        QV_ZPLabelObject::resetForTesting();
    }
    void TearDown() override {
        QV_ZPLabelObject::resetForTesting();
        ChatScreenTest::TearDown();
    }

    // A stored person: a mutual friend unless `status` says otherwise;
    // `age` orders the friendships (larger is older).
    void person(const std::string& id, const std::string& name, int status = 2, double age = 0) {
        auto row = std::make_shared<QV_ZPUserObject>();
        row->userId = id;
        row->userNickname = name;
        row->status = status;
        // An hour back plus `age` seconds: age 10 gives 3610 seconds before now, the figure the
        // friendship time is checked against.
        row->timeCreate = clock->wallNow() - 3600 - age;
        ASSERT_TRUE(row->insert()) << id;
    }
    // The friends of most tests, newest friendship first: Tom, 张三, alice,
    // 李四, 3D; and a room, a stranger and a system account besides.
    void storeFriends() {
        // Grouped, these five give the positions the tests use: alice at section 0, 李四 at 1, Tom
        // at 2, 张三 at 3 and 3D at 4. Another friend with a new first letter shifts the later
        // sections.
        person("10061", "Tom", 2, 0);
        person("10062", "张三", 2, 10);
        person("10063", "alice", 2, 20);
        person("10064", "李四", 2, 30);
        person("10065", "3D", 2, 40);
        person("10070", "Stranger", 0, 50);
        auto room = teamRow();
        // The room gets the same status as a mutual friend, so its absence from the list can't be
        // explained by the status alone.
        room->status = 2;
        ASSERT_TRUE(room->insertRoom());
    }
    // `members` is a comma-separated list of user ids, stored as given. Ids of strangers, rooms or
    // nobody at all may stand in it, which the merge tests depend on.
    static void storeLabel(const std::string& groupId, const std::string& name, const std::string& members) {
        auto label = std::make_shared<QV_ZPLabelObject>();
        label->groupId = groupId;
        label->userId = kMe;
        label->groupName = name;
        label->userIdList = members;
        ASSERT_TRUE(label->insert()) << groupId;
    }
    // Reads the label back from the store instead of reusing the object that was inserted. An
    // unknown id gives null, and the callers pass the result on unchecked, so store the label
    // first.
    static std::shared_ptr<QV_ZPLabelObject> storedLabel(const std::string& groupId) {
        for (const auto& label : QV_ZPLabelObject::sharedInstance()->fetchAllLabelsFromLocal())
            if (label->groupId == groupId) return label;
        return nullptr;
    }

    std::shared_ptr<Picker> openPicker() {
        auto picker = std::make_shared<Picker>();
        picker->init();
        navigation->pushViewController(picker, false);
        (void)picker->view();
        // The friends are listed before their sections are ready, so the list alone is not enough
        // to wait for. With no friends there will be no sections, and the empty list ends the
        // wait. EXPECT is used because a fatal assertion can't stand in a function that returns a
        // value.
        EXPECT_TRUE(runUntil([&] { return !picker->indexArray.empty() || picker->array.empty(); }));
        settle();
        return picker;
    }

    // The row is scrolled into view and laid out before its cell is asked for, as a table keeps
    // cells for the rows on screen. The result is null if there is no such cell or it is of
    // another type.
    std::shared_ptr<Row> row(Picker& picker, int section, int index) {
        window->layoutIfNeeded();
        picker.tableView->scrollToRow({section, index}, platform::TableViewScrollPosition::None, false);
        window->layoutIfNeeded();
        return std::dynamic_pointer_cast<Row>(picker.tableView->cellForRowAtIndexPath({section, index}));
    }
    // Taps the row outside the box, then lets the tap guard pass.
    void tapRow(Picker& picker, int section, int index) {
        auto cell = row(picker, section, index);
        ASSERT_TRUE(cell) << section << "/" << index;
        ASSERT_TRUE(driver->tap(cell));
        settle(1.1);
    }
    void tapBox(Picker& picker, int section, int index) {
        auto cell = row(picker, section, index);
        ASSERT_TRUE(cell && cell->checkBox) << section << "/" << index;
        ASSERT_TRUE(driver->tap(cell->checkBox));
        settle();
    }
    void search(Picker& picker, const std::string& text) {
        ASSERT_TRUE(driver->tap(picker.seekTextField));
        // The count is in bytes, which equals the characters for the plain ASCII searches used
        // here: "tom" takes three deletions.
        if (!picker.seekTextField->text().empty())
            driver->deleteBackward(static_cast<int>(picker.seekTextField->text().size()));
        if (!text.empty()) {
            ASSERT_TRUE(driver->typeText(text));
        }
        // Serves both directions: a typed text ends in search mode, a cleared one in the lettered
        // sections. The settle after it lets the table catch up.
        ASSERT_TRUE(runUntil([&] { return picker.isSearching() || !picker.indexArray.empty(); }));
        settle();
    }
    static std::vector<std::string> names(const std::vector<Picker::UserRef>& users) {
        std::vector<std::string> out;
        for (const auto& u : users) out.push_back(u->userNickname);
        return out;
    }
    static std::string next() { return localized("ZP_NextStep"); }
    // next(0) is not next(): the first ends in "(0)", the second has no brackets. The picker shows
    // both, depending on how the choice became empty.
    static std::string next(int n) { return next() + "(" + std::to_string(n) + ")"; }
    // Null when the stack is empty or its top screen is not a chat, so a test that stayed on the
    // picker fails at its own assertion.
    std::shared_ptr<Chat> topChat() const {
        return std::dynamic_pointer_cast<Chat>(navigation->subViews().empty() ? nullptr : navigation->subViews().back());
    }
    bool onStack(const platform::ViewControllerRef& screen) const {
        for (const auto& s : navigation->subViews())
            if (s == screen) return true;
        return false;
    }
};

TEST_F(ChatMassPickTest, MutualFriendsInPinyinSectionsWithTheLetterIndexAndTheFriendshipTime) {
    storeFriends();
    auto picker = openPicker();

    EXPECT_EQ(names(picker->array), (std::vector<std::string>{"Tom", "张三", "alice", "李四", "3D"}))
        << "mutual friends only, newest first; no room, stranger, system account or me";
    // 张 and 李 are filed under the first letters of their pinyin, Z and L, between the Latin names.
    // 3D starts with no letter and goes to "#", which comes last.
    EXPECT_EQ(picker->indexArray, (Ids{"A", "L", "T", "Z", "#"}));
    // The groups run parallel to the index letters: position 1 is L in one and 李四's group in the
    // other. Header titles and index jumps rely on the same positions.
    ASSERT_EQ(picker->letterResultArr.size(), 5u);
    EXPECT_EQ(names(picker->letterResultArr[1]), (std::vector<std::string>{"李四"}));
    EXPECT_EQ(names(picker->letterResultArr[4]), (std::vector<std::string>{"3D"}));
    EXPECT_EQ(picker->tableView->numberOfSections(), 5);
    EXPECT_EQ(picker->tableView->sectionIndexTitles(), picker->indexArray);
    EXPECT_EQ(picker->letterIndexView()->keys(), picker->indexArray);
    EXPECT_EQ(picker->titleForHeader(*picker->tableView, 3), "Z");

    auto zhang = row(*picker, 3, 0);
    ASSERT_TRUE(zhang);
    EXPECT_EQ(zhang->title(), "张三");
    EXPECT_EQ(zhang->timeLabel->text(), TimeUtil::formatDate(clock->wallNow() - 3610, "MM-dd HH:mm"));
    EXPECT_EQ(zhang->headImageView->frame().x(), QV_ZP_QVCell::smallAvatarFrame().x() + Row::kShift);
    EXPECT_EQ(zhang->checkBox->frame(), Row::checkBoxFrame());
    // Section and row are packed into one number, so tags stay unique as long as a section has
    // fewer rows than kTagSection.
    EXPECT_EQ(zhang->checkBox->tag(), 3 * Picker::kTagSection + 0);
    EXPECT_EQ(picker->title(), localized("ZP_SelectReceiver"));
    EXPECT_EQ(picker->nextBtn->currentTitle(), next());

    // The index jumps to the section at the same position.
    picker->LetterIndexNavigationView(*picker->letterIndexView(), 4);
    window->layoutIfNeeded();
    const auto shown = picker->tableView->indexPathsForVisibleRows();
    // Being visible is enough here; the row need not stand at the top of the table.
    EXPECT_NE(std::find(shown.begin(), shown.end(), platform::IndexPath(4, 0)), shown.end());
}

TEST_F(ChatMassPickTest, NextTitlesFollowTheTicksAndSelectAll) {
    storeFriends();
    auto picker = openPicker();

    tapRow(*picker, 2, 0); // Tom, by the row
    EXPECT_TRUE(row(*picker, 2, 0)->checkBox->checked());
    EXPECT_EQ(picker->nextBtn->currentTitle(), next(1));
    tapBox(*picker, 0, 0); // alice, by the box
    // Ids and names are two parallel lists in ticking order, so Tom comes before alice although
    // her section is first.
    EXPECT_EQ(picker->selUserIdArray, (Ids{"10061", "10063"}));
    EXPECT_EQ(picker->selUserNameArray, (Ids{"Tom", "alice"}));
    EXPECT_EQ(picker->nextBtn->currentTitle(), next(2));
    // Each is unticked the other way round, Tom by the box and alice by the row, which shows that
    // both ways work on one shared choice.
    tapBox(*picker, 2, 0);
    tapRow(*picker, 0, 0);
    EXPECT_TRUE(picker->selUserIdArray.empty());
    EXPECT_EQ(picker->nextBtn->currentTitle(), next()) << "the last box unticked by hand: the text alone";

    ASSERT_TRUE(driver->tap(picker->allSelectBtn));
    settle();
    EXPECT_EQ(picker->allSelectBtn->currentTitle(), localized("ZP_Cencal"));
    // Select all follows the friend list, newest friendship first, and not the lettered sections,
    // which would start with alice.
    EXPECT_EQ(picker->selUserIdArray, (Ids{"10061", "10062", "10063", "10064", "10065"}));
    EXPECT_EQ(picker->nextBtn->currentTitle(), next(5));
    // 3D was never ticked by hand, so its box shows that select all redraws the rows as well as
    // filling the lists.
    EXPECT_TRUE(row(*picker, 4, 0)->checkBox->checked());
    ASSERT_TRUE(driver->tap(picker->allSelectBtn));
    settle();
    EXPECT_EQ(picker->allSelectBtn->currentTitle(), localized("ZP_CheckAll"));
    EXPECT_TRUE(picker->selUserIdArray.empty());
    EXPECT_EQ(picker->nextBtn->currentTitle(), next(0)) << "after select-all off: the count 0 in brackets";
    EXPECT_FALSE(row(*picker, 4, 0)->checkBox->checked());
}

TEST_F(ChatMassPickTest, SearchIgnoresCaseAndSelectAllPicksOnlyTheMatches) {
    storeFriends();
    // Both names join Tom in section T, so no section number changes. Their ages of 60 and 70 put
    // them after him in the results.
    person("10066", "TOMMY", 2, 60);
    person("10067", "Tomás", 2, 70);
    auto picker = openPicker();
    tapBox(*picker, 1, 0); // 李四, outside the search

    search(*picker, "tom");
    EXPECT_EQ(names(picker->searchArray), (std::vector<std::string>{"Tom", "TOMMY", "Tomás"}));
    EXPECT_EQ(picker->tableView->numberOfSections(), 1);
    EXPECT_EQ(picker->titleForHeader(*picker->tableView, 0), localized("ZPFriend_searchTitle"));
    EXPECT_TRUE(picker->tableView->sectionIndexTitles().empty());
    EXPECT_TRUE(picker->letterIndexView()->keys().empty());

    // In search mode a box's tag is the row in the results.
    tapBox(*picker, 0, 1);
    // Row 1 of the results is TOMMY, whose id joins the pick made before the search. Read as a
    // position in the full list, section 0 would have meant alice's group.
    EXPECT_EQ(picker->selUserIdArray, (Ids{"10064", "10066"}));

    ASSERT_TRUE(driver->tap(picker->allSelectBtn));
    settle();
    // The choice is replaced, not added to: 李四 (10064) goes, and TOMMY, ticked before, takes his
    // place between the other two.
    EXPECT_EQ(picker->selUserIdArray, (Ids{"10061", "10066", "10067"})) << "only the matches, in the results' order";
    EXPECT_EQ(picker->nextBtn->currentTitle(), next(3));

    // Cleared: the full list again, the picks kept and drawn.
    search(*picker, "");
    ASSERT_FALSE(picker->isSearching());
    EXPECT_EQ(picker->tableView->numberOfSections(), 5);
    auto tom = row(*picker, 2, 0);
    ASSERT_TRUE(tom);
    EXPECT_EQ(tom->title(), "Tom");
    EXPECT_TRUE(tom->checkBox->checked());
    EXPECT_FALSE(row(*picker, 1, 0)->checkBox->checked()) << "李四 was dropped by select-all";

    // Select all again (now Cancel) clears every pick.
    search(*picker, "TOMM");
    // One match is shown while three people are picked, so the empty choice below proves that
    // Cancel also clears picks the search hides.
    ASSERT_EQ(names(picker->searchArray), (std::vector<std::string>{"TOMMY"}));
    ASSERT_TRUE(driver->tap(picker->allSelectBtn));
    settle();
    EXPECT_TRUE(picker->selUserIdArray.empty());
    EXPECT_EQ(picker->nextBtn->currentTitle(), next(0));
}

TEST_F(ChatMassPickTest, LabelMembersJoinOnceAfterTheTicksAndOnlyAsMutualFriends) {
    storeFriends();
    // Bob opens a section B at position 1, which moves Tom from section 2 to 3 and 张三 from 3 to 4.
    person("10068", "Bob", 2, 80);
    storeLabel("g1", "Family", "10062,10068");
    // Work repeats Bob from Family and adds alice; the other five entries must each be dropped for
    // a reason of its own.
    storeLabel("g2", "Work", "10068,10063,10070," + std::string(kRoomJid) + "," + kMe + ",99999,10000");
    auto picker = openPicker();
    ASSERT_EQ(picker->indexArray, (Ids{"A", "B", "L", "T", "Z", "#"}));
    tapBox(*picker, 3, 0); // Tom
    tapBox(*picker, 4, 0); // 张三, also in Family

    // The label picker's callback is called directly with a throwaway sender. That object dies
    // when the call ends, so the receiver must not keep a reference to it.
    picker->selectLabelsVC(*std::make_shared<QV_ZPSelectLabels_QVVC>(), {storedLabel("g1"), storedLabel("g2")});
    EXPECT_EQ(picker->selectLabels->text(), "[\"Family,Work\"]");
    // The tip and the chosen names share a row 54 high, 27 each; with no label chosen the tip has
    // all 54.
    EXPECT_EQ(picker->selectLabelTip->frame().height(), 27);
    EXPECT_EQ(picker->selectLabels->frame().y(), 27);
    EXPECT_EQ(picker->selectLabels->frame().height(), 27);
    EXPECT_EQ(picker->selUserIdArray, (Ids{"10061", "10062"})) << "choosing labels ticks no box";
    EXPECT_EQ(picker->nextBtn->currentTitle(), next(2));

    ASSERT_TRUE(driver->tap(picker->nextBtn));
    settle();
    auto chat = topChat();
    ASSERT_TRUE(chat);
    EXPECT_TRUE(chat->isGroupMessages);
    // Ticks give 10061 and 10062. Family adds 10068, its 10062 being there already; Work then adds
    // just 10063, as 10068 is a repeat.
    EXPECT_EQ(chat->userIds, (Ids{"10061", "10062", "10068", "10063"}))
        << "ticks first; a shared member once; no stranger, room, me, unknown id or system account";
    EXPECT_EQ(chat->userNames, (Ids{"Tom", "张三", "Bob", "alice"}));
    EXPECT_EQ(chat->mode(), ZPChatMode::MassSend);
    EXPECT_FALSE(onStack(picker)) << "the picker closed";

    // Labels cleared again: the tip takes the whole row.
    picker->selectLabelsVC(*std::make_shared<QV_ZPSelectLabels_QVVC>(), {});
    // The test's own pointer keeps the picker alive after it left the stack, so its labels can
    // still be read.
    EXPECT_EQ(picker->selectLabels->text(), "");
    EXPECT_EQ(picker->selectLabelTip->frame().height(), 54);
    EXPECT_EQ(picker->selectLabels->frame().height(), 0);
}

TEST_F(ChatMassPickTest, LabelsAloneChosenInTheLabelPickerOpenTheMassSendChat) {
    storeFriends();
    storeLabel("g1", "Family", "10062,10064");
    storeLabel("g2", "Work", "10061");
    storeLabel("g3", "Club", "10065");
    auto picker = openPicker();

    ASSERT_TRUE(driver->tap(picker->labelRow));
    settle();
    auto labels = std::dynamic_pointer_cast<QV_ZPSelectLabels_QVVC>(navigation->subViews().back());
    ASSERT_TRUE(labels);
    ASSERT_EQ(labels->array.size(), 3u);
    window->layoutIfNeeded();
    // Captures `labels` by reference and hides the fixture's row() within this test. It doesn't
    // scroll, so it suits a list short enough to fit the screen.
    auto row = [&](int at) { return labels->tableView->cellForRowAtIndexPath({0, at}); };
    ASSERT_TRUE(row(0));
    EXPECT_EQ(row(0)->textLabel()->text(), "Family (2)");
    // Club is ticked by its box and Family by its row, against the list's order, so the text below
    // can tell ticking order from list order.
    ASSERT_TRUE(driver->tap(labels->boxOfRow(2)));
    ASSERT_TRUE(driver->tap(row(0)));
    ASSERT_TRUE(driver->tap(labels->confirmButton));
    settle();
    EXPECT_EQ(navigation->subViews().back(), picker);
    EXPECT_EQ(picker->selectLabels->text(), "[\"Club,Family\"]") << "the labels in ticking order";

    // Opened again, the chosen labels are ticked.
    ASSERT_TRUE(driver->tap(picker->labelRow));
    settle();
    labels = std::dynamic_pointer_cast<QV_ZPSelectLabels_QVVC>(navigation->subViews().back());
    ASSERT_TRUE(labels);
    window->layoutIfNeeded();
    ASSERT_TRUE(labels->boxOfRow(0) && labels->boxOfRow(1) && labels->boxOfRow(2));
    EXPECT_TRUE(labels->boxOfRow(0)->checked());
    EXPECT_FALSE(labels->boxOfRow(1)->checked());
    EXPECT_TRUE(labels->boxOfRow(2)->checked());
    // Leaving by the back button confirms nothing, and the earlier choice must survive it: the
    // chat below still gets Club and Family.
    ASSERT_TRUE(driver->tap(labels->qv_gotoBackBtn));
    settle();

    ASSERT_TRUE(picker->selUserIdArray.empty());
    ASSERT_TRUE(driver->tap(picker->nextBtn));
    settle();
    auto chat = topChat();
    ASSERT_TRUE(chat);
    EXPECT_TRUE(chat->isGroupMessages);
    // The members of the labels in their picking order: Club, then Family.
    EXPECT_EQ(chat->userIds, (Ids{"10065", "10062", "10064"}));
    EXPECT_EQ(chat->userNames, (Ids{"3D", "张三", "李四"}));
    EXPECT_EQ(chat->qv_headerTitle->text(), localized("ZP_GroupHair"));
}

TEST_F(ChatMassPickTest, NoReceiversShowsTheToastAndStays) {
    storeFriends();
    // A label of no mutual friend gives no receiver either.
    storeLabel("g1", "Old", "10070,99999");
    auto picker = openPicker();
    // A label is chosen here, yet the merge leaves nobody. The toast must therefore depend on the
    // merged receivers, not on whether a label was picked.
    picker->selectLabelsVC(*std::make_shared<QV_ZPSelectLabels_QVVC>(), {storedLabel("g1")});
    // Earlier toasts are dropped because the check below compares the whole list.
    shell.toasts.clear();

    ASSERT_TRUE(driver->tap(picker->nextBtn));
    settle();
    EXPECT_EQ(navigation->subViews().back(), picker);
    EXPECT_EQ(shell.toasts, Ids{localized("ZP_SelectGroupUsers")});
}

TEST_F(ChatMassPickTest, TheOtherSettingsOpenThePickerWithNoFriendsStored) {
    // The mass send is one of the other settings.
    auto other = std::make_shared<QV_ZPSetting_QVVC>();
    other->init();
    navigation->pushViewController(other, false);
    settle();
    ASSERT_TRUE(driver->tap(other->groupMessagesRow));
    // The settings row pushes the picker itself, so openPicker() is not used and the wait is for a
    // screen of the right type on top.
    ASSERT_TRUE(runUntil([&] { return std::dynamic_pointer_cast<Picker>(navigation->subViews().back()) != nullptr; }));
    auto picker = std::dynamic_pointer_cast<Picker>(navigation->subViews().back());
    settle();
    EXPECT_TRUE(picker->array.empty());
    // An empty list has no section at all, not one empty section.
    EXPECT_EQ(picker->tableView->numberOfSections(), 0);
}

TEST_F(ChatMassPickTest, SnapshotOfTheSectionsWithATickedRow) {
    storeFriends();
    auto picker = openPicker();
    tapBox(*picker, 2, 0); // Tom
    window->layoutIfNeeded();
    ASSERT_FALSE(driver->writeSnapshot("chat_masspick_sections").empty());

    // The pixels are taken before the cells are looked up below, and row() may scroll. Frames and
    // picture agree because both rows are on screen already and nothing moves.
    const PixelProbe probe(window->snapshot());
    const platform::Color green = platform::Color::fromRgb(0x1AAD19);
    const auto greenIn = [&](const std::shared_ptr<Row>& cell) {
        const auto box = driver->visibleFrame(*cell->checkBox);
        return probe.count(box, [&](platform::Color c) { return PixelProbe::near(c, green, 0.12); });
    };
    auto tom = row(*picker, 2, 0);
    auto alice = row(*picker, 0, 0);
    ASSERT_TRUE(tom && alice);
    // The count allows for colours slightly off the green, such as the smoothed edges, and asks
    // for a filled area rather than a thin outline.
    EXPECT_GT(greenIn(tom), 150) << "the ticked box is filled green";
    EXPECT_EQ(greenIn(alice), 0) << "an unticked box has no green";
    // The avatar stands right of the box.
    EXPECT_GE(driver->visibleFrame(*tom->headImageView).x(), driver->visibleFrame(*tom->checkBox).maxX());
}

} // namespace
