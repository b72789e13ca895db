// The segmented switch and the top menu: segment sizes and the slider's
// slide (and its colour on screen under the selected segment), the rules
// of setting the index, the red dots; the menu's item widths, its badges,
// selection by index and by tap, and the extra button.

#include "Button.h"
#include "Label.h"
#include "PixelProbe.h"
#include "QV_SegmentSwitch.h"
#include "QV_ZPBadgeView.h"
#include "QV_ZPTopMenuView.h"
#include "WidgetViewsTest.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using platform::Color;
using platform::Point;
using platform::Rect;

namespace {

const Color kSlideRed = Color::fromRgb(0xEF3C34); // 239, 60, 52

class SegmentSwitchTest : public WidgetViewsTest {
protected:
    // The frame is 192 points wide, so three titles give segments of 192 / 3 = 64 points. Its
    // origin (92, 52) returns in the pixel checks, which work in window coordinates.
    std::shared_ptr<QV_SegmentSwitch> makeSwitch(std::vector<std::string> titles = {"全部", "群组", "新朋友"}) {
        auto segments = add(QV_SegmentSwitch::initWithFrameTitlesSlideColor(Rect(92, 52, 192, 28), titles, kSlideRed));
        // The callback writes into the fixture's list, so a test can tell how often it ran and
        // with which index, in order.
        segments->QV_onClickBtn = [this](int64_t index) { taps.push_back(index); };
        driver->layout();
        return segments;
    }
    static std::vector<bool> selection(const QV_SegmentSwitch& segments) {
        std::vector<bool> selected;
        for (const auto& button : segments.segmentButtons()) selected.push_back(button->isSelected());
        return selected;
    }
    // Looks only at the direct children of one button, which shows that the dot belongs to that
    // segment; the search by tag through the driver covers more than this button.
    static std::vector<std::shared_ptr<platform::View>> dotsOf(const platform::View& button) {
        std::vector<std::shared_ptr<platform::View>> dots;
        for (const auto& child : button.subviews())
            if (child->tag() == QV_SegmentSwitch::kRedDotTag) dots.push_back(child);
        return dots;
    }

    std::vector<int64_t> taps;
};

// ---- the segmented switch -------------------------------------------------------------------------

TEST_F(SegmentSwitchTest, SegmentsShareTheWidthAndTheSliderSlidesUnderTheTappedOne) {
    auto segments = makeSwitch();
    EXPECT_EQ(segments->qv_bgView->frame(), Rect(0, 0, 192, 28));
    // 14 is half the height of 28, which makes both ends full half circles.
    EXPECT_EQ(segments->qv_bgView->cornerRadius(), 14);
    // The slider is one point taller than the switch and starts half a point above it, so it spans
    // -0.5 to 28.5 and overlaps the pill equally at top and bottom.
    EXPECT_EQ(segments->qv_slideView->frame(), Rect(0, -0.5, 64, 29));
    // Back to front: the pill, the slider, the segments.
    ASSERT_EQ(segments->subviews().size(), 5u);
    EXPECT_EQ(segments->subviews()[0], segments->qv_bgView);
    EXPECT_EQ(segments->subviews()[1], segments->qv_slideView);
    ASSERT_EQ(segments->segmentButtons().size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        const auto& button = segments->segmentButtons()[i];
        EXPECT_EQ(button->frame(), Rect(64.0 * static_cast<double>(i), 0, 64, 28));
        // Segment tags start at 10, so the third segment carries 12. A tag is not an index until
        // 10 is taken off.
        EXPECT_EQ(button->tag(), 10 + static_cast<int>(i));
        EXPECT_EQ(button->titleColor(), QV_SegmentSwitch::titleColor());
        EXPECT_EQ(button->titleColor(platform::ControlState::Selected), Color::whiteColor());
    }
    EXPECT_EQ(selection(*segments), (std::vector<bool>{true, false, false}));
    EXPECT_EQ(segments->qv_currentIndex(), 0);
    EXPECT_EQ(segments->qv_lastSelectBtn, segments->segmentButtons()[0]);

    ASSERT_TRUE(driver->tap(segments->segmentButtons()[2]));
    // The callback, the index, the selected state and the slider's target transform have all
    // changed by the time the tap returns; only the picture on screen lags behind.
    EXPECT_EQ(taps, std::vector<int64_t>{2});
    EXPECT_EQ(segments->qv_currentIndex(), 2);
    EXPECT_EQ(selection(*segments), (std::vector<bool>{false, false, true}));
    // The slider moves by a translation from its first position, not by a new frame: index 2 times
    // 64 gives 128.
    EXPECT_EQ(segments->qv_slideView->transform(), platform::AffineTransform::translation(128, 0));
    driver->wait(0.125);
    // The presentation transform is what is being drawn. After 0.125 seconds it must lie strictly
    // between 0 and 128, and after another 0.125 it must have reached the target, so the slide
    // takes no longer than 0.25 seconds.
    const double halfway = segments->qv_slideView->presentationTransform().tx;
    EXPECT_GT(halfway, 0);
    EXPECT_LT(halfway, 128);
    driver->wait(0.125);
    EXPECT_EQ(segments->qv_slideView->presentationTransform(), platform::AffineTransform::translation(128, 0));

    // On screen: the slider's red under the third segment (below its
    // title), the pill's colour under the first.
    driver->writeSnapshot("third-selected");
    PixelProbe probe(window->snapshot());
    // x is 92 + 128 + 6 = 226, six points inside the left edge of the third segment, and y is 52 +
    // 14 = 66, the middle of its height. The same offset in the first segment gives x = 98.
    const Color under = probe.at(Point{92 + 128 + 6, 52 + 14});
    EXPECT_TRUE(PixelProbe::near(under, kSlideRed)) << PixelProbe::describe(under);
    EXPECT_TRUE(PixelProbe::near(probe.at(Point{92 + 6, 52 + 14}), QV_SegmentSwitch::backgroundFillColor()));
}

TEST_F(SegmentSwitchTest, SettingTheIndexActsAsATapUnlessItIsTheCurrentOne) {
    auto segments = makeSwitch();
    ASSERT_TRUE(driver->tap(segments->segmentButtons()[1]));
    // Index 1 is already current after the tap, so the setter does nothing and the list still
    // holds a single 1.
    segments->setQv_currentIndex(1);
    EXPECT_EQ(taps, std::vector<int64_t>{1});

    // A different index runs the callback just as a finger would, so code that sets the index must
    // expect QV_onClickBtn to be called.
    segments->setQv_currentIndex(0);
    EXPECT_EQ(taps, (std::vector<int64_t>{1, 0}));
    EXPECT_EQ(selection(*segments), (std::vector<bool>{true, false, false}));
    EXPECT_EQ(segments->qv_slideView->transform(), platform::AffineTransform::translation(0, 0));

    // Tapping the selected segment runs the tap again.
    ASSERT_TRUE(driver->tap(segments->segmentButtons()[0]));
    EXPECT_EQ(taps, (std::vector<int64_t>{1, 0, 0}));

    // An index with no segment is dropped.
    for (int64_t index : {3, -1}) {
        // With three segments the valid indexes are 0 to 2, so 3 and -1 are the nearest values
        // outside on either side. Both leave the index, the selection and the list of taps as they
        // were.
        segments->setQv_currentIndex(index);
        EXPECT_EQ(segments->qv_currentIndex(), 0);
    }
    EXPECT_EQ(taps.size(), 3u);
    EXPECT_EQ(selection(*segments), (std::vector<bool>{true, false, false}));
}

TEST_F(SegmentSwitchTest, ARedDotSitsBesideItsSegmentsTitleOnceAndOnlyForASegmentThatExists) {
    auto segments = makeSwitch();
    // The second argument is the hidden flag: false shows the dot and true hides it. For an index
    // without a segment no dot is made at all.
    segments->QV_setRedDotWithSegmentIndex(3, false);
    segments->QV_setRedDotWithSegmentIndex(-1, false);
    EXPECT_TRUE(driver->findAllByTag(QV_SegmentSwitch::kRedDotTag).empty());

    const auto& button = segments->segmentButtons()[2];
    segments->QV_setRedDotWithSegmentIndex(2, false);
    // The repeated call must find the existing dot by its tag; a second one stacked on it would
    // look the same but stay visible when the first is hidden.
    segments->QV_setRedDotWithSegmentIndex(2, false);
    const auto dots = dotsOf(*button);
    ASSERT_EQ(dots.size(), 1u);
    const auto& dot = dots.front();
    const Rect title = button->titleLabel()->frame();
    // The dot starts 2 points right of the title. Being 6 high, it begins 3 above the title's
    // middle, which centres it on the text.
    EXPECT_EQ(dot->frame(), Rect(title.maxX() + 2, title.midY() - 3, 6, 6));
    EXPECT_EQ(dot->backgroundColor(), QV_SegmentSwitch::redDotColor());
    EXPECT_EQ(dot->cornerRadius(), 3);
    EXPECT_FALSE(dot->isHidden());
    // The inset origin lies 2 points in from the left and top of the 6-point dot, about 1.4 points
    // from its centre, well clear of the rounded edge where colours blend.
    EXPECT_TRUE(PixelProbe::near(PixelProbe(window->snapshot()).at(dot->frameInWindow().inset(2, 2).origin),
                                 QV_SegmentSwitch::redDotColor()));

    // Hiding keeps the view in place, so the same dot object can be shown again later.
    segments->QV_setRedDotWithSegmentIndex(2, true);
    EXPECT_TRUE(dot->isHidden());
    EXPECT_EQ(dotsOf(*button).size(), 1u);
    EXPECT_EQ(driver->findAllByTag(QV_SegmentSwitch::kRedDotTag).size(), 1u);
}

TEST_F(SegmentSwitchTest, APlainSwitchHasNoSegments) {
    // Without titles neither the pill nor the slider is built, so the setter and the red dot call
    // have to cope with an empty switch and leave the index at 0.
    auto segments = add(QV_SegmentSwitch::initWithFrame(Rect(0, 0, 192, 28)));
    EXPECT_TRUE(segments->subviews().empty());
    segments->setQv_currentIndex(1);
    segments->QV_setRedDotWithSegmentIndex(0, false);
    EXPECT_EQ(segments->qv_currentIndex(), 0);
    EXPECT_TRUE(segments->subviews().empty());
}

// ---- the top menu ------------------------------------------------------------------------------------

// Hears the menu: the item taps and the extra buttons' taps.
class TopMenuOwner : public ZPSelectorTarget {
public:
    // The menu's tags start at 0, unlike the switch's, so the recorded tag is the item index
    // itself.
    void itemTapped(platform::Button& button) { items.push_back(button.tag()); }
    void moreTapped(platform::Button& button) { more.push_back(&button); }
    std::vector<int> items;
    std::vector<platform::Button*> more;
};

class TopMenuViewTest : public WidgetViewsTest {
protected:
    std::shared_ptr<QV_ZPTopMenuView> makeMenu(std::vector<std::string> items = {"全部", "好友", "群组"}) {
        auto menu = add(QV_ZPTopMenuView::initWithFrame(Rect(0, 88, 320, 44), std::move(items)));
        menu->qv_delegate = owner;
        menu->qv_onClick = &TopMenuOwner::itemTapped;
        driver->layout();
        return menu;
    }
    static std::vector<bool> selection(const QV_ZPTopMenuView& menu) {
        std::vector<bool> selected;
        for (const auto& button : menu.qv_arrayBtns) selected.push_back(button->isSelected());
        return selected;
    }

    std::shared_ptr<TopMenuOwner> owner = std::make_shared<TopMenuOwner>();
};

TEST_F(TopMenuViewTest, ItemsAreWholePointsWideWithAHiddenBadgeEach) {
    auto menu = makeMenu();
    EXPECT_EQ(menu->backgroundColor(), Color::clearColor());
    ASSERT_EQ(menu->qv_arrayBtns.size(), 3u);
    ASSERT_EQ(menu->arrayBage.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        const auto& button = menu->qv_arrayBtns[i];
        // 320 / 3 is 106.67, cut down to 106, so the items start at 0, 106 and 212. The last one
        // ends at 318 and leaves 2 points of the menu unused.
        EXPECT_EQ(button->frame(), Rect(106.0 * static_cast<double>(i), 0, 106, 44));
        EXPECT_EQ(button->tag(), static_cast<int>(i));
        EXPECT_EQ(button->currentTitle(), menu->qv_items[i]);
        EXPECT_EQ(button->titleColor(), QV_ZPTopMenuView::titleColor());
        EXPECT_EQ(button->titleColor(platform::ControlState::Selected), Color::redColor());
        EXPECT_TRUE(button->backgroundImage());
        EXPECT_TRUE(button->backgroundImage(platform::ControlState::Highlighted));
        EXPECT_TRUE(button->backgroundImage(platform::ControlState::Selected));
        const auto& badge = menu->arrayBage[i];
        EXPECT_EQ(badge->superview(), button);
        // The badge begins at 106 - 18 = 88 and is 17 wide, so it ends at 105, one point short of
        // the item's right edge.
        EXPECT_EQ(badge->frame(), Rect(106 - 18, 2, 17, 17));
        EXPECT_TRUE(badge->isHidden());
        // The badge lies on top of the button; with interaction off it does not take the touches
        // meant for the item.
        EXPECT_FALSE(badge->isUserInteractionEnabled());
    }
    EXPECT_EQ(menu->qv_arrayBtns.back()->frame().maxX(), 318);
    // -1 stands for no selection, which is how a new menu starts.
    EXPECT_EQ(menu->qv_selected, -1);

    // At most twenty items.
    auto crowded = QV_ZPTopMenuView::initWithFrame(Rect(0, 0, 320, 44), std::vector<std::string>(25, "x"));
    EXPECT_EQ(crowded->qv_arrayBtns.size(), QV_ZPTopMenuView::kMaxItems);
}

TEST_F(TopMenuViewTest, SelectingByIndexSelectsThatItemOrNone) {
    auto menu = makeMenu();
    struct Case {
        int32_t index;
        int32_t selected;
        std::vector<bool> buttons;
    };
    for (const Case& c : {Case{2, 2, {false, false, true}}, Case{0, 0, {true, false, false}},
                          Case{-1, -1, {false, false, false}}, Case{3, -1, {false, false, false}}}) {
        SCOPED_TRACE(c.index);
        // Item 1 is selected first so that each case has something to change. For -1 and 3 this
        // proves that the old selection is cleared, whereas the segmented switch ignores such an
        // index.
        menu->QV_selectOne(1);
        menu->QV_selectOne(c.index);
        EXPECT_EQ(menu->qv_selected, c.selected);
        EXPECT_EQ(selection(*menu), c.buttons);
    }
    // Selecting from code does not reach the delegate; only a tap does.
    EXPECT_TRUE(owner->items.empty());
}

TEST_F(TopMenuViewTest, ATapSelectsTheItemAndTellsTheDelegateOnTheNextTurn) {
    auto menu = makeMenu();
    ASSERT_TRUE(driver->tap(menu->qv_arrayBtns[1]));
    EXPECT_EQ(menu->qv_selected, 1);
    EXPECT_EQ(selection(*menu), (std::vector<bool>{false, true, false}));
    // The item is already marked while the delegate has heard nothing. settle() then lets the
    // queued call run, so a delegate that reads the menu finds the new selection in place.
    EXPECT_TRUE(owner->items.empty());
    driver->settle();
    EXPECT_EQ(owner->items, std::vector<int>{1});

    // Titles and badges by index; indexes past the items are ignored.
    menu->QV_setTitle(2, "新朋友");
    menu->QV_setTitle(3, "x");
    menu->QV_setBadge(0, "5");
    menu->QV_setBadge(-1, "7");
    EXPECT_EQ(menu->qv_arrayBtns[2]->currentTitle(), "新朋友");
    // Giving a badge its text also makes it visible. The badge of item 1 was given none and stays
    // hidden.
    EXPECT_FALSE(menu->arrayBage[0]->isHidden());
    EXPECT_EQ(menu->arrayBage[0]->qv_lb->text(), "5");
    EXPECT_TRUE(menu->arrayBage[1]->isHidden());
}

TEST_F(TopMenuViewTest, AnExtraButtonSitsInItsItemAndReportsToTheDelegate) {
    auto menu = makeMenu();
    menu->QV_showMore(1, &TopMenuOwner::moreTapped);
    menu->QV_showMore(5, &TopMenuOwner::moreTapped);
    // showMore keeps a mark for each item, 1 where an extra button was asked for. The request for
    // item 5 is dropped because the menu has three items.
    EXPECT_EQ(menu->showMore[1], 1);
    EXPECT_EQ(menu->showMore[0], 0);
    const auto more = menu->moreButton(1);
    ASSERT_TRUE(more);
    EXPECT_EQ(more->superview(), menu->qv_arrayBtns[1]);
    // The position comes from the uncut width, 320 / 3 - 25 = 81.67, not from the 106 points of
    // the item, hence the comparison with a tolerance. Vertically (44 - 10) / 2 = 17 centres the
    // button.
    EXPECT_NEAR(more->frame().x(), 320.0 / 3 - 25, 1e-9);
    EXPECT_EQ(more->frame().y(), 17);
    EXPECT_EQ(more->frame().size, platform::Size(10, 10));
    EXPECT_TRUE(more->image());
    EXPECT_TRUE(more->image(platform::ControlState::Highlighted));
    EXPECT_FALSE(menu->moreButton(0));

    menu->QV_setBadge(2, "12");
    menu->QV_selectOne(0);
    driver->writeSnapshot("badge-extra-selected");
    ASSERT_TRUE(driver->tap(more));
    driver->settle();
    EXPECT_EQ(owner->more, std::vector<platform::Button*>{more.get()});

    // Asked again, one extra button stays.
    menu->QV_showMore(1, &TopMenuOwner::moreTapped);
    // The second request replaces the button: the old one, still held by this test, has lost its
    // superview, and moreButton(1) returns its successor. A pointer kept from before the call is
    // out of date.
    EXPECT_FALSE(more->superview());
    size_t extras = 0;
    for (const auto& child : menu->qv_arrayBtns[1]->subviews())
        if (child == menu->moreButton(1)) ++extras;
    EXPECT_EQ(extras, 1u);
}

} // namespace
