// The drop-down menu: unfolding and folding on the run loop's clock, the
// option rule, the delegate, and where its list unfolds.

#include "Button.h"
#include "DMDropDownMenu.h"
#include "ImageView.h"
#include "Label.h"
#include "PixelProbe.h"
#include "UIFactory.h"
#include "WidgetViewsTest.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

using nlohmann::json;
using platform::Color;
using platform::Rect;
using platform::View;

namespace {

class ChoiceRecorder : public DMDropDownMenuDelegate {
public:
    // The menu's tag is stored beside the index so that a test can tell which menu made the call.
    void selectIndex(std::int64_t index, DMDropDownMenu& menu) override { chosen.emplace_back(index, menu.tag()); }
    std::vector<std::pair<std::int64_t, int>> chosen;
};

class DropDownMenuTest : public WidgetViewsTest {
protected:
    void SetUp() override {
        WidgetViewsTest::SetUp();
        parent = add(std::make_shared<View>(window->bounds()));
        // White counts as empty in the ink checks, so anything drawn on this view shows up as a
        // menu or its list.
        parent->setBackgroundColor(Color::whiteColor());
    }

    std::shared_ptr<DMDropDownMenu> addMenu(double y, int tag, const json& options) {
        auto menu = DMDropDownMenu::initWithFrame(Rect(20, y, 335, 44));
        menu->setTag(tag);
        // The fixture holds the recorder too, so it lives as long as the menus that report to it.
        menu->delegate = recorder;
        parent->addSubview(menu);
        menu->setListArr(options);
        return menu;
    }
    // A failed ASSERT leaves only this helper, not the test that called it; the test goes on and
    // fails at its next check as well.
    void tapBox(const std::shared_ptr<DMDropDownMenu>& menu) { ASSERT_TRUE(driver->tap(menu->menuBtn)); }
    // Lets the fold or unfold run to its end.
    void finishAnimation() {
        // The small extra carries the clock past the end of the animation, so that what happens on
        // its completion, such as the list leaving, has happened too.
        advance(DMDropDownMenu::kAnimationDuration + 0.05);
        driver->layout();
    }
    // The list is a child of the menu's parent, not of the menu, and it stays there while it
    // folds. Being shown therefore does not mean that the menu is open.
    bool listShown(const DMDropDownMenu& menu) const { return menu.menuTableView->superview() == parent; }
    // The texts of the rows the list shows now.
    static std::vector<std::string> rowTexts(const DMDropDownMenu& menu) {
        std::vector<std::string> texts;
        for (const auto& cell : menu.menuTableView->visibleCells()) {
            auto label = std::dynamic_pointer_cast<platform::Label>(
                cell->contentView()->viewWithTag(DMDropDownMenu::kOptionLabelTag));
            // A cell without the label yields a question mark, so the comparison fails with a
            // readable text instead of a null access.
            texts.push_back(label ? label->text() : "?");
        }
        return texts;
    }
    bool chooseRow(const DMDropDownMenu& menu, int row) {
        // The row's cell has to be laid out before it can be looked up and tapped.
        driver->layout();
        return driver->tap(menu.menuTableView->cellForRowAtIndexPath(platform::IndexPath(0, row)));
    }
    // Where the arrow points: 0 straight (down), pi turned.
    static double arrowAngle(const DMDropDownMenu& menu) {
        const auto t = menu.arrowImg->transform();
        // In a rotation a holds the cosine and b the sine, so atan2 gives the angle. A half turn
        // can come out as pi or as -pi, hence the absolute value.
        return std::abs(std::atan2(t.b, t.a));
    }
    // Whether anything but the white page is drawn in a window area.
    bool inkIn(const Rect& area) {
        PixelProbe probe(window->snapshot());
        return !probe.inkBounds(area, Color::whiteColor()).isEmpty();
    }

    std::shared_ptr<View> parent;
    std::shared_ptr<ChoiceRecorder> recorder = std::make_shared<ChoiceRecorder>();
};

TEST_F(DropDownMenuTest, BoxShowsTheFirstOptionWithTheArrowAtItsRightEnd) {
    auto menu = addMenu(100, 501, json{"春天", "夏天"});
    EXPECT_EQ(menu->curText->text(), "春天");
    EXPECT_EQ(menu->curText->frame(), Rect(10, 0, 305, 44));
    // The arrow's middle is 15 points from the box's right end (335 - 15) and half way down its 44
    // points.
    EXPECT_EQ(menu->arrowImg->center(), (platform::Point{320, 22}));
    ASSERT_TRUE(menu->arrowImg->image());
    EXPECT_EQ(menu->menuBtn->frame(), Rect(0, 0, 335, 44));
    EXPECT_EQ(menu->menuBtn->borderColor(), UIFactory::sharedUIFactory().cardBorderColor);
    EXPECT_EQ(menu->menuBtn->cornerRadius(), UIFactory::sharedUIFactory().cardCornerRadius);
    EXPECT_FALSE(listShown(*menu));
    EXPECT_FALSE(menu->isOpen);
}

TEST_F(DropDownMenuTest, ThreeMenusInOneParentOpenFoldAndRemoveTheirLists) {
    const json options = {"问题一", "问题二", "问题三"};
    // The menus stand 240 points apart. A box of 44 and an open list of 180 take 224, so each list
    // ends before the next box.
    auto first = addMenu(100, 501, options);
    auto second = addMenu(340, 502, options);
    auto third = addMenu(580, 503, options);

    tapBox(first);
    EXPECT_TRUE(first->isOpen);
    EXPECT_TRUE(listShown(*first));
    // Being the last subview puts the list in front of the other menus in the same parent.
    EXPECT_EQ(parent->subviews().back(), first->menuTableView);
    // Half way the list is half unfolded.
    advance(DMDropDownMenu::kAnimationDuration / 2);
    // The presentation frame gives the height on the way, while the plain frame is checked once
    // the animation is over. The tolerance of 20 leaves room for the curve and the steps of the
    // clock.
    EXPECT_NEAR(first->menuTableView->presentationFrame().height(), DMDropDownMenu::kOpenListHeight / 2, 20);
    finishAnimation();
    EXPECT_EQ(first->menuTableView->frame(), Rect(20, 144, 335, DMDropDownMenu::kOpenListHeight));
    EXPECT_NEAR(arrowAngle(*first), std::numbers::pi, 1e-9);
    EXPECT_EQ(rowTexts(*first), (std::vector<std::string>{"问题一", "问题二", "问题三"}));
    EXPECT_TRUE(inkIn(Rect(30, 150, 200, 40)));
    driver->writeSnapshot("first-open");

    // Opening the second folds the first, whose list leaves once folded.
    tapBox(second);
    EXPECT_FALSE(first->isOpen);
    EXPECT_TRUE(second->isOpen);
    // The open flag falls at once, but the list has to stay attached until it has folded, or there
    // would be nothing left to animate.
    EXPECT_TRUE(listShown(*first));
    finishAnimation();
    EXPECT_FALSE(listShown(*first));
    EXPECT_EQ(first->menuTableView->frame().height(), 0);
    EXPECT_NEAR(arrowAngle(*first), 0, 1e-9);
    EXPECT_FALSE(inkIn(Rect(30, 150, 200, 40)));
    // The second list starts at 340 + 44 = 384, so this area lies in its first row.
    EXPECT_TRUE(inkIn(Rect(30, 390, 200, 40)));

    // A tap on the open one's box folds it.
    tapBox(second);
    finishAnimation();
    EXPECT_FALSE(second->isOpen);
    EXPECT_FALSE(listShown(*second));
    EXPECT_NEAR(arrowAngle(*second), 0, 1e-9);
    EXPECT_FALSE(inkIn(Rect(30, 390, 200, 40)));
    EXPECT_FALSE(third->isOpen);
    EXPECT_FALSE(listShown(*third));
    // Opening and folding by the box are not choices, so the delegate has heard nothing so far.
    EXPECT_TRUE(recorder->chosen.empty());
}

TEST_F(DropDownMenuTest, ReopeningWhileFoldingKeepsTheList) {
    auto menu = addMenu(100, 501, json{"A", "B"});
    tapBox(menu);
    finishAnimation();
    tapBox(menu);
    advance(DMDropDownMenu::kAnimationDuration / 2);
    // The first fold is only half done here. Its ending must not take away the list that this tap
    // has opened again.
    tapBox(menu);
    finishAnimation();
    EXPECT_TRUE(menu->isOpen);
    EXPECT_TRUE(listShown(*menu));
    EXPECT_EQ(menu->menuTableView->frame().height(), DMDropDownMenu::kOpenListHeight);
}

TEST_F(DropDownMenuTest, ChoosingARowShowsItFoldsAndTellsTheDelegateEvenForTheSameOption) {
    auto menu = addMenu(100, 502, json{"A", "B", "C"});
    menu->setCurrentIndex(2);
    EXPECT_EQ(menu->curText->text(), "C");

    tapBox(menu);
    finishAnimation();
    ASSERT_TRUE(chooseRow(*menu, 2));
    EXPECT_EQ(recorder->chosen, (std::vector<std::pair<std::int64_t, int>>{{2, 502}}));
    EXPECT_EQ(menu->curText->text(), "C");
    // The menu counts as closed right after the tap, before the list has finished folding.
    EXPECT_FALSE(menu->isOpen);
    finishAnimation();
    EXPECT_FALSE(listShown(*menu));

    tapBox(menu);
    finishAnimation();
    ASSERT_TRUE(chooseRow(*menu, 0));
    EXPECT_EQ(recorder->chosen.back(), (std::pair<std::int64_t, int>{0, 502}));
    EXPECT_EQ(menu->curText->text(), "A");
    // Choosing does not move the index the owner set.
    EXPECT_EQ(menu->currentIndex, 2);
}

TEST_F(DropDownMenuTest, OptionsShowByTheOptionRule) {
    struct Case {
        const char* name;
        json option;
        std::string row;
        std::string boxAfterChoosing; // the box showed "before"
    };
    // A text shows as itself and a record by its question. A record without one gives an empty row
    // and empties the box when chosen, while a value that is neither also gives an empty row but
    // leaves the box as it was. The braced records become JSON objects because each of their
    // elements is a pair that starts with a string.
    const std::vector<Case> cases = {
        {"a text", "你的小学叫什么？", "你的小学叫什么？", "你的小学叫什么？"},
        {"a record", {{"question", "你的生日？"}, {"id", 3}}, "你的生日？", "你的生日？"},
        {"a record without a question", {{"id", 4}}, "", ""},
        {"neither", 42, "", "before"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto menu = addMenu(100, 501, json::array({"before", c.option}));
        tapBox(menu);
        finishAnimation();
        EXPECT_EQ(rowTexts(*menu).at(1), c.row);
        ASSERT_TRUE(chooseRow(*menu, 1));
        EXPECT_EQ(menu->curText->text(), c.boxAfterChoosing);
        finishAnimation();
        // The list hangs on the parent, so removing the menu alone would not take it along. The
        // fold before this has already removed it.
        menu->removeFromSuperview();
    }
}

TEST_F(DropDownMenuTest, AnEmptyListIsIgnored) {
    // An empty array has to be written this way, since json{} would make a null value.
    auto bare = addMenu(100, 501, json::array());
    tapBox(bare);
    EXPECT_FALSE(bare->isOpen);
    EXPECT_FALSE(listShown(*bare));

    auto menu = addMenu(300, 502, json{"A", "B"});
    menu->setCurrentIndex(1);
    menu->setListArr(json::array());
    // The empty list changes nothing: the options, the box's text and the chosen index's option
    // all stay.
    EXPECT_EQ(menu->listArr, (json{"A", "B"}));
    EXPECT_EQ(menu->curText->text(), "B");
    tapBox(menu);
    finishAnimation();
    EXPECT_EQ(rowTexts(*menu), (std::vector<std::string>{"A", "B"}));
}

TEST_F(DropDownMenuTest, AMovedMenuUnfoldsAtItsNewPlace) {
    auto menu = addMenu(100, 501, json{"问题一", "问题二"});
    menu->setFrame(Rect(40, 420, 300, 44));
    tapBox(menu);
    finishAnimation();
    // The list's place follows the menu's frame at the time of opening: 420 + 44 = 464, with the
    // new left edge and width.
    EXPECT_EQ(menu->menuTableView->frame(), Rect(40, 464, 300, DMDropDownMenu::kOpenListHeight));
    EXPECT_TRUE(inkIn(Rect(50, 470, 200, 40)));
    EXPECT_FALSE(inkIn(Rect(30, 150, 300, 150)));

    // Moved again while folded: the next opening follows.
    tapBox(menu);
    finishAnimation();
    menu->setFrame(Rect(40, 200, 300, 44));
    tapBox(menu);
    finishAnimation();
    EXPECT_EQ(menu->menuTableView->frame(), Rect(40, 244, 300, DMDropDownMenu::kOpenListHeight));
}

TEST_F(DropDownMenuTest, ANewListReloadsATableAlreadyShownAndEveryOpeningStartsAtTheTop) {
    auto menu = addMenu(100, 501, json{"A", "B"});
    tapBox(menu);
    finishAnimation();
    EXPECT_EQ(rowTexts(*menu), (std::vector<std::string>{"A", "B"}));

    menu->setListArr(json{"1", "2", "3", "4", "5", "6"});
    driver->layout();
    EXPECT_EQ(menu->curText->text(), "1");
    // At 50 points a row, 180 points show three whole rows and part of a fourth, so four cells are
    // visible.
    EXPECT_EQ(rowTexts(*menu), (std::vector<std::string>{"1", "2", "3", "4"}));
    // Six rows of 50 points scroll inside the 180-point list.
    EXPECT_EQ(menu->menuTableView->contentSize().height, 6 * DMDropDownMenu::kRowHeight);
    // An offset of 100 skips two rows of 50, which puts "3" on top. It is within reach, as 300
    // points of rows in a 180-point list scroll by up to 120.
    menu->menuTableView->setContentOffset({0, 100});
    driver->layout();
    EXPECT_EQ(rowTexts(*menu).front(), "3");

    tapBox(menu);
    finishAnimation();
    tapBox(menu);
    finishAnimation();
    // Folding and opening again has to put the list back to its top, although it was left
    // scrolled.
    EXPECT_EQ(menu->menuTableView->contentOffset().y, 0);
    EXPECT_EQ(rowTexts(*menu).front(), "1");
}

} // namespace
