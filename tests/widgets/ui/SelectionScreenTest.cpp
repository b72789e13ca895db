// The selection screens on the navigator: the single-choice cards with
// their check mark and confirm button (the protocol hears first, then the
// selector), and the two-level picker over the constants' option tree,
// which finishes at once or through the value picker, closing both screens
// back to the caller.

#include "Button.h"
#include "ImageView.h"
#include "LoadMoreControl.h"
#include "QV_ZPSelector_QVVC.h"
#include "QV_selectTreeVC_QVVC.h"
#include "QV_selectValue_QVVC.h"
#include "RefreshControl.h"
#include "ScrollView.h"
#include "TableViewCell.h"
#include "UIFactory.h"
#include "WidgetScreensTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using platform::IndexPath;
using platform::Rect;

// Hears a single-choice screen through the protocol, the selector or both.
class ChoiceCaller : public QV_ZPSelector_QVVCDelegate {
public:
    // Both ways of reporting write into this one list, so the order of its entries shows which was
    // called first.
    std::vector<std::string> heard;
    void selector(QV_ZPSelector_QVVC&, int64_t index) override { heard.push_back("protocol " + std::to_string(index)); }
    void didSelected(QV_ZPSelector_QVVC& screen) { heard.push_back("selector " + std::to_string(screen.QV_selectIndex)); }
};

// The preset is stored without a check against the four choices, which lets a test pass an index
// such as 7.
std::shared_ptr<QV_ZPSelector_QVVC> skinChoices(int64_t preset) {
    auto screen = std::make_shared<QV_ZPSelector_QVVC>();
    screen->setTitle("主题");
    screen->QV_array = {"默认", "蓝色", "绿色", "红色"};
    screen->QV_selectIndex = preset;
    return screen;
}

// The sections whose card shows the check mark.
std::vector<int> checkedCards(QV_ZPSelector_QVVC& screen) {
    std::vector<int> checked;
    for (int section = 0; section < static_cast<int>(screen.QV_array.size()); ++section) {
        // Each choice is a section of its own with a single row 0. A section without a loaded cell
        // counts as unchecked here, so the result covers only the cards the table has built.
        auto cell = screen.QV_tableView->cellForRowAtIndexPath(IndexPath(section, 0));
        auto check = cell ? cell->viewWithTag(QV_ZPSelector_QVVC::kCheckTag) : nullptr;
        if (check && !check->isHidden()) checked.push_back(section);
    }
    return checked;
}

class SelectionScreenTest : public WidgetScreensTest {
protected:
    // Pushes the screen and lays the window out.
    void show(const platform::ViewControllerRef& screen) {
        pushAndSettle(screen);
        driver->layout();
    }
};

class SelectionScreenFrameTest : public WidgetScreensTest,
                                 public ::testing::WithParamInterface<platform::ScreenProfile> {
protected:
    // The profile comes from the test parameter, so the same checks run once for each screen
    // shape.
    platform::ScreenProfile screenProfile() const override { return GetParam(); }
};

TEST_P(SelectionScreenFrameTest, CardsUnderTheHeaderWithTheRedConfirmButton) {
    // A status bar taller than 20 points makes the header 88 high instead of 64. The confirm
    // button moves down by the same 24 points, from 28 to 52.
    const bool tall = GetParam().statusBarHeight > 20;
    const double header = tall ? 88 : 64;
    auto screen = skinChoices(1);
    pushAndSettle(screen);
    driver->layout();
    EXPECT_EQ(screen->qv_tableHeader->frame(), Rect(0, 0, 375, header));
    EXPECT_EQ(screen->qv_tableFooter, nullptr);
    EXPECT_TRUE(screen->qv_gotoBackBtn);
    // The button ends at 320 + 45 = 365, ten points from the right edge of the 375-point screen.
    // The cards below end at the same place, 10 + 355.
    EXPECT_EQ(driver->frameInWindow(*screen->confirmButton), Rect(320, tall ? 52 : 28, 45, 28));
    EXPECT_EQ(screen->confirmButton->backgroundColor(), platform::Color::fromRgb(0xEF3C34));
    EXPECT_EQ(screen->confirmButton->cornerRadius(), 14);
    EXPECT_EQ(driver->textOf(screen->confirmButton->titleLabel()), "确定");
    EXPECT_EQ(driver->frameInWindow(*screen->QV_tableView),
              Rect(10, header, 355, platform::Screen::height() - header));

    // One card a choice, 55 high under a 12-point gap, bordered and rounded.
    const UIFactory& style = UIFactory::sharedUIFactory();
    for (int section = 0; section < 4; ++section) {
        SCOPED_TRACE(section);
        // Each section takes a gap of 12 and a card of 55, together 67, so the card of section 2
        // starts at 12 + 134 = 146.
        EXPECT_EQ(screen->QV_tableView->rectForRow(IndexPath(section, 0)), Rect(0, 12 + section * 67.0, 355, 55));
        auto card = screen->QV_tableView->cellForRowAtIndexPath(IndexPath(section, 0));
        ASSERT_TRUE(card);
        EXPECT_EQ(driver->textOf(card->textLabel()), screen->QV_array[static_cast<size_t>(section)]);
        EXPECT_EQ(card->cornerRadius(), style.cardCornerRadius);
        EXPECT_EQ(card->borderWidth(), style.cardBorderWithd);
        EXPECT_EQ(card->borderColor(), style.cardBorderColor);
        auto check = card->viewWithTag(QV_ZPSelector_QVVC::kCheckTag);
        ASSERT_TRUE(check);
        // The mark is centred vertically, (55 - 15) / 2 = 20, and ends at 343, twelve points from
        // the card's right edge. It exists on each card and is merely hidden on the unmarked ones.
        EXPECT_EQ(check->frame(), Rect(328, 20, 15, 15));
    }
    EXPECT_EQ(checkedCards(*screen), std::vector<int>{1});
    driver->writeSnapshot();
}

INSTANTIATE_TEST_SUITE_P(StatusBars, SelectionScreenFrameTest,
                         ::testing::Values(platform::ScreenProfile::phone47(), platform::ScreenProfile::phone58()),
                         [](const auto& info) { return info.param.name; });

TEST_F(SelectionScreenTest, ConfirmingReportsTheMarkedChoiceProtocolFirstThenTheSelector) {
    struct Case {
        const char* name;
        int64_t preset;
        int tap; // the card tapped before confirming, -1 for none
        bool protocol, selector;
        std::vector<int> checked; // before confirming
        std::vector<std::string> heard;
    };
    // The last case fixes what happens to a preset outside the list: no card is marked, yet
    // confirming reports the 7 unchanged. Whoever receives the index has to check its range.
    const Case cases[] = {
        {"confirmed as it came", 1, -1, true, true, {1}, {"protocol 1", "selector 1"}},
        {"a tap moves the mark", 0, 2, true, true, {2}, {"protocol 2", "selector 2"}},
        {"only the protocol", 3, -1, true, false, {3}, {"protocol 3"}},
        {"only the selector", 0, 1, false, true, {1}, {"selector 1"}},
        {"a preset past the choices", 7, -1, true, true, {}, {"protocol 7", "selector 7"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto caller = std::make_shared<ChoiceCaller>();
        auto screen = skinChoices(c.preset);
        if (c.protocol) screen->qv_selectorDelegate = caller;
        if (c.selector) screen->qv_didSelected = {caller, &ChoiceCaller::didSelected};
        show(screen);
        if (c.tap >= 0) {
            // A tap on a card only moves the mark; nothing is reported until the confirm button is
            // pressed.
            ASSERT_TRUE(driver->tap(screen->QV_tableView->cellForRowAtIndexPath(IndexPath(c.tap, 0))));
            driver->layout();
        }
        EXPECT_EQ(checkedCards(*screen), c.checked);
        ASSERT_TRUE(driver->tap(screen->confirmButton));
        // The protocol at once, the selector from the run loop.
        EXPECT_EQ(caller->heard, std::vector<std::string>(c.heard.begin(), c.heard.begin() + (c.protocol ? 1 : 0)));
        advance(platform::ViewController::kTransitionDuration);
        EXPECT_EQ(caller->heard, c.heard);
        // One entry means that only the home screen is left. The next case pushes onto the same
        // navigator, so it depends on this one having closed completely.
        ASSERT_EQ(navigation->subViews().size(), 1u);
        EXPECT_EQ(home->view()->superview(), navigation->navigationView());
    }
}

TEST_F(SelectionScreenTest, TheBackButtonClosesWithoutAReport) {
    // Both ways of reporting are connected, so the empty list at the end is due to the back button
    // and not to a missing listener.
    auto caller = std::make_shared<ChoiceCaller>();
    auto screen = skinChoices(0);
    screen->qv_selectorDelegate = caller;
    screen->qv_didSelected = {caller, &ChoiceCaller::didSelected};
    show(screen);
    ASSERT_TRUE(driver->tap(screen->qv_gotoBackBtn));
    advance(platform::ViewController::kTransitionDuration);
    EXPECT_TRUE(caller->heard.empty());
    EXPECT_EQ(navigation->subViews().size(), 1u);
}

// ---- the two-level picker

// The screen that opens the picker and hears its choice.
class TreeCaller : public TGBaseViewController {
public:
    struct Choice {
        int32_t selected;
        int32_t selNumber;
        std::string selValue;
        // The defaulted comparison lets EXPECT_EQ compare whole lists of choices.
        bool operator==(const Choice&) const = default;
    };
    std::vector<Choice> choices;
    void picked(QV_selectTreeVC_QVVC& picker) {
        // The values are copied during the callback, so the checks do not depend on what the
        // picker holds afterwards.
        choices.push_back({picker.selected, picker.selNumber, picker.selValue});
    }
};

class SelectionScreenTreeTest : public SelectionScreenTest {
protected:
    void SetUp() override {
        SelectionScreenTest::SetUp();
        caller = std::make_shared<TreeCaller>();
        caller->qv_isGotoBack = true;
        caller->createHeadAndFoot();
        // The caller is itself pushed above the home screen, so a picker that closes properly
        // leaves two entries on the navigator, not one.
        show(caller);
        // The picker is created but not pushed, which leaves each test free to set hasSubtree or
        // selNumber before showing it.
        picker = QV_selectTreeVC_QVVC::init();
        picker->didSelect = {caller, &TreeCaller::picked};
    }
    // The section of a top-level list, by its id.
    int sectionOf(int64_t typeId) const {
        // The position in _typeIds is also the section number and the index into _typeNames,
        // _names and _ids. An unknown id gives -1, which callers check before using it as an
        // index.
        const auto at = std::ranges::find(picker->_typeIds, typeId);
        return at == picker->_typeIds.end() ? -1 : static_cast<int>(at - picker->_typeIds.begin());
    }
    // Taps a row of the picker, scrolled into view.
    void tapRow(int section, int row) {
        // A row outside the visible part may have no cell to tap. Scrolling without animation and
        // then laying out makes sure the cell exists and is in its final place.
        picker->tableView->scrollToRow(IndexPath(section, row), platform::TableViewScrollPosition::Middle, false);
        driver->layout();
        ASSERT_TRUE(driver->tap(picker->tableView->cellForRowAtIndexPath(IndexPath(section, row))));
    }

    std::shared_ptr<TreeCaller> caller;
    std::shared_ptr<QV_selectTreeVC_QVVC> picker;
};

TEST_F(SelectionScreenTreeTest, ListsTheTopLevelTypesAndTheirValuesFromTheConstants) {
    // The lists can be read before the picker is shown, because init() has already filled them.
    ASSERT_EQ(picker->_typeNames.size(), 10u);
    EXPECT_EQ(picker->_typeNames.front(), "学历");
    const int education = sectionOf(1);
    ASSERT_EQ(education, 0);
    EXPECT_EQ(picker->_names[0][1], "高中");
    EXPECT_EQ(picker->_ids[0][1], 102);
    // The parent is read when the picker is made.
    picker->parentId = 63;
    // Changing parentId after init() has no effect on the lists: the table still shows the ten
    // top-level sections, not the children of 63.
    show(picker);
    EXPECT_EQ(picker->tableView->numberOfSections(), 10);
    EXPECT_EQ(picker->tableView->numberOfRows(education), static_cast<int>(picker->_names[0].size()));
    EXPECT_EQ(picker->header->isHidden(), true);
    EXPECT_EQ(picker->footer->isHidden(), true);
    EXPECT_EQ(picker->tableView->rectForRow(IndexPath(0, 0)).height(), 40);
    EXPECT_EQ(picker->tableView->rectForHeaderInSection(0).height(), 40);
    auto cell = picker->tableView->cellForRowAtIndexPath(IndexPath(0, 1));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->reuseIdentifier(), "msg_0_1_0");
    EXPECT_TRUE(driver->findByText("高中"));
    EXPECT_TRUE(driver->findByText("学历"));
}

TEST_F(SelectionScreenTreeTest, AValueWithoutSubtreeFinishesAtOnce) {
    show(picker);
    tapRow(0, 1);
    advance(platform::ViewController::kTransitionDuration);
    // selected is the row tapped, 1, while selNumber is the id stored for it in _ids[0][1], 102.
    EXPECT_EQ(caller->choices, (std::vector<TreeCaller::Choice>{{1, 102, "高中"}}));
    ASSERT_EQ(navigation->subViews().size(), 2u);
    EXPECT_EQ(top(), caller);
    EXPECT_EQ(caller->view()->superview(), navigation->navigationView());
}

TEST_F(SelectionScreenTreeTest, TheValuePickerFinishingClosesBothBackToTheCaller) {
    // Both fields are set before the picker is shown. hasSubtree makes a tap open the value picker
    // instead of finishing, and selNumber names the value that should come up marked.
    picker->hasSubtree = true;
    picker->selNumber = 204;
    show(picker);
    const int industry = sectionOf(63);
    // Stops the test on -1, which would turn into a huge index once cast to size_t.
    ASSERT_GE(industry, 0);
    ASSERT_EQ(picker->_names[static_cast<size_t>(industry)][0], "互联网/IT");
    tapRow(industry, 0);

    // The value picker over the children of that value, the current one
    // marked; a tap there finishes.
    auto values = std::dynamic_pointer_cast<QV_selectValue_QVVC>(top());
    ASSERT_TRUE(values);
    EXPECT_EQ(values->values, (std::vector<std::string>{"软件开发", "电子商务", "网络游戏", "通信"}));
    // selIds runs parallel to the value picker's rows. The preset 204 is its third entry, which is
    // why row 2 is the marked one.
    EXPECT_EQ(picker->selIds, (std::vector<int64_t>{202, 203, 204, 205}));
    EXPECT_EQ(values->selected, 2);
    // With quickSelect on there is no finish button, so the tap on a row is itself the
    // confirmation.
    EXPECT_TRUE(values->quickSelect);
    EXPECT_EQ(values->finishButton, nullptr);
    // The push has to end before the tap, so that the row is at rest when it is touched.
    advance(platform::ViewController::kTransitionDuration);
    ASSERT_TRUE(driver->tap(values->rows[1]));

    // Two dismisses in a row: the value picker's, then the tree picker's.
    for (int i = 0; i < 3; ++i) advance(platform::ViewController::kTransitionDuration);
    // The result describes the second level: row 1 of the value picker and its id 203. Row 0,
    // tapped in the tree picker, does not appear in it.
    EXPECT_EQ(caller->choices, (std::vector<TreeCaller::Choice>{{1, 203, "电子商务"}}));
    ASSERT_EQ(navigation->subViews().size(), 2u);
    EXPECT_EQ(top(), caller);
    EXPECT_EQ(caller->view()->superview(), navigation->navigationView());
    // A screen uncovered by two dismissals must not be left shifted by a transition, so its left
    // edge has to be back at 0.
    EXPECT_EQ(caller->view()->frame().minX(), 0);
    EXPECT_EQ(picker->view()->superview(), nullptr);
    EXPECT_EQ(values->view()->superview(), nullptr);
    // Asks which view really lies at a point in the middle of the window. This would catch a
    // leftover cover over the caller, which the navigator's count alone would not show.
    auto shown = driver->viewAt({187, 400});
    ASSERT_TRUE(shown);
    EXPECT_TRUE(shown->isDescendantOf(*caller->view()));
}

} // namespace
