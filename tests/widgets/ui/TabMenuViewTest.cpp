// The tab menu bar, its tab buttons and the unread badge: the tab widths
// on two screens, selection and the delegate's calls, the badge's sizes,
// texts and hidden states on rendered pixels, and the badge's drag-out
// with its one-second guard.

#include "Label.h"
#include "PixelProbe.h"
#include "QV_SkinManage.h"
#include "QV_ZPBadgeView.h"
#include "QV_ZPTabMenuView.h"
#include "UIFactory.h"
#include "WidgetViewsTest.h"
#include "ZPTabButton.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using platform::Color;
using platform::Font;
using platform::Point;
using platform::Rect;

namespace {

// The owner of a bar: records the tabs tapped and the badges dragged out.
class TabOwner : public ZPSelectorTarget {
public:
    void actionSegment(ZPTabButton& button) { taps.push_back(button.tag()); }
    void badgeDraggedOut(QV_ZPImageView& badge) { dragOuts.push_back(badge.tag()); }
    std::vector<int> taps;
    std::vector<int> dragOuts;
};

// A delegate without the owner's methods.
class Stranger : public ZPSelectorTarget {};

// The pictures tab icons show here: grey-blue when normal, red when
// selected (both plain squares at their corners).
constexpr const char* kNormalIcon = "avatar_normal";
constexpr const char* kSelectedIcon = "im_10000";
const Color kNormalIconColor = Color::fromRgb(0xC9D1DC);
const Color kSelectedIconColor = Color::fromRgb(0xE53935);
constexpr double kBarHeight = QV_ZPTabMenuView::kButtonTop + QV_ZPTabMenuView::kButtonHeight;

class TabMenuViewTest : public WidgetViewsTest {
protected:
    // A window of that screen width (the bar reads the screen's).
    void useScreenWidth(double width) {
        platform::ScreenProfile profile = platform::ScreenProfile::phone58();
        profile.name = "width" + std::to_string(static_cast<int>(width));
        profile.size.width = width;
        platform::Screen::setProfile(profile);
        driver.reset();
        window = std::make_shared<platform::Window>(platform::Screen::bounds());
        driver = std::make_unique<UiTestDriver>(*window);
    }

    std::shared_ptr<QV_ZPTabMenuView> makeBar(std::shared_ptr<ZPSelectorTarget> delegate,
                                              ZPDelegateSelector onClick = &TabOwner::actionSegment, size_t tabs = 5) {
        auto bar = std::make_shared<QV_ZPTabMenuView>();
        const std::vector<std::string> titles = {"消息", "通讯录", "广场", "发现", "我"};
        bar->qv_items.assign(titles.begin(), titles.begin() + static_cast<long>(tabs));
        bar->qv_imagesNormal.assign(tabs, kNormalIcon);
        bar->qv_imagesSelect.assign(tabs, kSelectedIcon);
        bar->qv_delegate = delegate;
        bar->qv_onDragout = &TabOwner::badgeDraggedOut;
        bar->qv_onClick = std::move(onClick);
        const double width = platform::Screen::width();
        bar->initWithFrame(Rect(0, platform::Screen::height() - kBarHeight, width, kBarHeight));
        return add(bar);
    }

    static std::vector<bool> selection(const QV_ZPTabMenuView& bar) {
        std::vector<bool> selected;
        for (const auto& button : bar.arrayBtns) selected.push_back(button->isSelected());
        return selected;
    }

    std::shared_ptr<TabOwner> owner = std::make_shared<TabOwner>();
};

TEST_F(TabMenuViewTest, TabsShareTheScreenWidthInWholePointsLeavingTheRestAtTheRight) {
    struct Case {
        double screenWidth;
        double tabWidth;
        double leftOver;
    };
    for (const Case& c : {Case{375, 75, 0}, Case{414, 82, 4}}) {
        useScreenWidth(c.screenWidth);
        auto bar = makeBar(owner);
        ASSERT_EQ(bar->arrayBtns.size(), 5u);
        for (size_t i = 0; i < 5; ++i) {
            const auto& button = bar->arrayBtns[i];
            EXPECT_EQ(button->frame(), Rect(static_cast<double>(i) * c.tabWidth, 7, c.tabWidth, 49))
                << c.screenWidth << " tab " << i;
            EXPECT_EQ(button->tag(), static_cast<int>(i));
        }
        EXPECT_EQ(c.screenWidth - bar->arrayBtns.back()->frame().maxX(), c.leftOver) << c.screenWidth;
        if (c.leftOver > 0) {
            const Point inTheRest{c.screenWidth - c.leftOver / 2, bar->frame().midY()};
            EXPECT_EQ(driver->viewAt(inTheRest), bar) << "the rest belongs to no tab";
        }
    }
}

TEST_F(TabMenuViewTest, SelectionMovesWithTapsAndCallsButOnlyATapTellsTheDelegate) {
    auto bar = makeBar(owner);
    EXPECT_EQ(bar->qv_selected, -1);

    struct Step {
        const char* name;
        std::function<void()> act;
        int64_t selected;
    };
    const std::vector<Step> steps = {
        {"selectOne 2", [&] { bar->qv_selectOne(2); }, 2},
        {"selectOne -1", [&] { bar->qv_selectOne(-1); }, -1},
        {"selectOne 4", [&] { bar->qv_selectOne(4); }, 4},
        {"selectOne 5", [&] { bar->qv_selectOne(5); }, -1},
        {"tap 3", [&] { ASSERT_TRUE(driver->tap(bar->arrayBtns[3])); }, 3},
        {"unSelectAll", [&] { bar->qv_unSelectAll(); }, -1},
        {"tap 0", [&] { ASSERT_TRUE(driver->tap(bar->arrayBtns[0])); }, 0},
    };
    for (const Step& step : steps) {
        step.act();
        EXPECT_EQ(bar->qv_selected, step.selected) << step.name;
        std::vector<bool> expected(5, false);
        if (step.selected >= 0) expected[static_cast<size_t>(step.selected)] = true;
        EXPECT_EQ(selection(*bar), expected) << step.name;
    }
    // The delegate hears of taps in a later task, never of calls.
    EXPECT_TRUE(owner->taps.empty());
    driver->settle();
    EXPECT_EQ(owner->taps, (std::vector<int>{3, 0}));
}

TEST_F(TabMenuViewTest, TapsSelectOnlyWithASelectorAndADelegateAtTheBuild) {
    struct Case {
        const char* name;
        bool delegateAtBuild;
        bool withSelector;
        std::shared_ptr<ZPSelectorTarget> delegate;
        bool selects;
        bool told;
    };
    const std::vector<Case> cases = {
        {"owner", true, true, owner, true, true},
        {"no selector", true, false, owner, false, false},
        {"delegate only after the build", false, true, owner, false, false},
        {"a delegate without the method", true, true, std::make_shared<Stranger>(), true, false},
    };
    for (const Case& c : cases) {
        owner->taps.clear();
        auto bar = makeBar(c.delegateAtBuild ? c.delegate : nullptr,
                           c.withSelector ? ZPDelegateSelector(&TabOwner::actionSegment) : ZPDelegateSelector());
        bar->qv_delegate = c.delegate;
        driver->tap(bar->arrayBtns[1]);
        driver->settle();
        EXPECT_EQ(bar->arrayBtns[1]->isSelected(), c.selects) << c.name;
        EXPECT_EQ(bar->qv_selected, c.selects ? 1 : -1) << c.name;
        EXPECT_EQ(owner->taps.size(), c.told ? 1u : 0u) << c.name;
        bar->removeFromSuperview();
    }
}

TEST_F(TabMenuViewTest, TheSelectedTabShowsItsIconAndTitleColourAndTheBarItsHairline) {
    auto bar = makeBar(owner);
    bar->qv_selectOne(1);
    bar->qv_setTitle(2, "广场新");
    bar->qv_setTitle(5, "ignored");
    bar->qv_setBadge(0, "3");
    bar->qv_setBadge(3, "120");
    driver->layout();
    driver->writeSnapshot("tabbar");
    PixelProbe probe(window->snapshot());

    for (size_t i = 0; i < 5; ++i) {
        const auto& button = bar->arrayBtns[i];
        const bool selected = i == 1;
        const Rect icon = button->icon->frameInWindow();
        const Color corner = probe.at({icon.x() + 2, icon.y() + 2});
        EXPECT_TRUE(PixelProbe::near(corner, selected ? kSelectedIconColor : kNormalIconColor))
            << i << ": " << PixelProbe::describe(corner);
        const Color title = selected ? QV_ZPTabMenuView::selectedTextColor() : QV_ZPTabMenuView::textColor();
        const int inked = probe.count(button->lbTitle->frameInWindow(),
                                      [&](Color c) { return PixelProbe::near(c, title, 0.08); });
        EXPECT_GT(inked, 0) << i;
    }
    EXPECT_EQ(bar->arrayBtns[2]->lbTitle->text(), "广场新");

    const double top = bar->frame().y();
    EXPECT_TRUE(PixelProbe::near(probe.at({200, top + 0.2}), Color::white(0.9)));
    EXPECT_TRUE(PixelProbe::near(probe.at({200, top + 3}), Color::whiteColor()));
}

// ---- the badge -----------------------------------------------------------------

class BadgeViewTest : public TabMenuViewTest {
protected:
    // A badge on a black backdrop, so that white text outside it would show.
    std::shared_ptr<QV_ZPBadgeView> makeBadge() {
        auto backdrop = add(std::make_shared<platform::View>(window->bounds()));
        backdrop->setBackgroundColor(Color::blackColor());
        auto badge = QV_ZPBadgeView::initWithFrame(Rect(100, 100, 17, 17));
        backdrop->addSubview(badge);
        return badge;
    }
};

TEST_F(BadgeViewTest, CountsSetTheSizeTextAndFontAndNoCountHidesTheBadge) {
    struct Case {
        std::optional<std::string> text;
        bool shown;
        double width;
        std::string label;
        double fontSize;
    };
    const std::vector<Case> cases = {
        {"0", false, 17, "", 0},
        {"-3", false, 17, "", 0},
        {"abc", false, 17, "", 0},
        {std::nullopt, false, 17, "", 0},
        {"7", true, 17, "7", 13},
        {"42", true, 24, "42", 12},
        {"120", true, 24, "99+", 9},
    };
    const Color badgeColor = UIFactory::sharedUIFactory().badgeBgColor;
    for (const Case& c : cases) {
        const std::string name = c.text.value_or("(none)");
        auto badge = makeBadge();
        EXPECT_TRUE(badge->isHidden());
        badge->setQv_badgeString(c.text);
        EXPECT_EQ(badge->isHidden(), !c.shown) << name;
        EXPECT_EQ(badge->frame(), Rect(100, 100, c.width, 17)) << name;
        EXPECT_EQ(badge->qv_lb->text(), c.label) << name;
        if (c.shown) {
            EXPECT_EQ(badge->qv_lb->font(), Font::systemFont(c.fontSize)) << name;
        }

        driver->layout();
        PixelProbe probe(window->snapshot());
        const Rect frame = badge->frameInWindow();
        const Color inside = probe.at({frame.x() + 3, frame.midY()});
        EXPECT_TRUE(PixelProbe::near(inside, c.shown ? badgeColor : Color::blackColor()))
            << name << ": " << PixelProbe::describe(inside);
        EXPECT_TRUE(PixelProbe::near(probe.at({frame.x() + 0.3, frame.y() + 0.3}), Color::blackColor()))
            << name << ": rounded corner";
        const Rect around(frame.x() - 6, frame.y() - 6, frame.width() + 12, frame.height() + 12);
        const Rect text = probe.inkBounds(around, [](Color p) { return PixelProbe::near(p, Color::whiteColor(), 0.2); });
        if (c.shown) {
            EXPECT_FALSE(text.isEmpty()) << name;
            EXPECT_TRUE(frame.contains(text.origin) && text.maxX() <= frame.maxX() && text.maxY() <= frame.maxY())
                << name << ": text inside the badge";
        } else {
            EXPECT_TRUE(text.isEmpty()) << name;
        }
        badge->superview()->removeFromSuperview();
    }
}

TEST_F(BadgeViewTest, ARepeatedTextChangesNothingAndAHiddenBadgeKeepsItsLastText) {
    auto badge = makeBadge();
    badge->setQv_badgeString("42");
    badge->setQv_badgeString("0");
    EXPECT_TRUE(badge->isHidden());
    EXPECT_EQ(badge->qv_lb->text(), "42");

    badge->setQv_badgeString("5");
    EXPECT_FALSE(badge->isHidden());
    EXPECT_EQ(badge->qv_lb->text(), "5");
    EXPECT_EQ(badge->frame().width(), 17);

    badge->setHidden(true);
    badge->setQv_badgeString("5");
    EXPECT_TRUE(badge->isHidden()) << "the same text again does nothing";
}

TEST_F(BadgeViewTest, TabBadgesShowCountsUpTo99AndNothingAtZero) {
    struct Case {
        std::string text;
        std::string bage;
        bool shown;
        std::string label;
        double width;
    };
    const std::vector<Case> cases = {
        {"3", "3", true, "3", 17},
        {"99", "99", true, "99", 24},
        {"100", "99+", true, "99+", 24},
        {"0", "", false, "99+", 24},
        {"-1", "", false, "99+", 24},
    };
    auto bar = makeBar(owner);
    const auto& button = bar->arrayBtns[2];
    const Rect icon = button->icon->frame();
    for (const Case& c : cases) {
        bar->qv_setBadge(2, c.text);
        EXPECT_EQ(button->qv_bage(), c.bage) << c.text;
        EXPECT_EQ(button->lbBage->isHidden(), !c.shown) << c.text;
        EXPECT_EQ(button->lbBage->qv_lb->text(), c.label) << c.text;
        EXPECT_EQ(button->lbBage->frame(), Rect(icon.x() + 24 - 7, 2, c.width, 17)) << c.text;
    }
    bar->qv_setBadge(5, "8");
    bar->qv_setBadge(-1, "8");
    for (const auto& other : bar->arrayBtns) EXPECT_TRUE(other->lbBage->isHidden());
}

TEST_F(BadgeViewTest, ABadgeDraggedOutTellsTheDelegateOncePerSecond) {
    auto bar = makeBar(owner);
    bar->qv_setBadge(2, "3");
    const auto& badge = bar->arrayBtns[2]->lbBage;
    driver->layout();
    const Point start = badge->frameInWindow().center();
    const Point away{start.x, start.y - 80};

    driver->tapAt(start);
    driver->settle();
    EXPECT_TRUE(owner->dragOuts.empty()) << "a touch that ends on the badge is no drag-out";
    EXPECT_EQ(owner->taps, (std::vector<int>{2})) << "the touch goes on to the tab";

    struct Step {
        double advanceBy;
        size_t dragOuts;
    };
    // The tap above started the guard at time 0.
    for (const Step& step : {Step{0.5, 0}, Step{0.5, 1}, Step{0.9, 1}, Step{0.1, 2}}) {
        advance(step.advanceBy);
        driver->drag(start, away);
        driver->settle();
        EXPECT_EQ(owner->dragOuts.size(), step.dragOuts) << "after " << step.advanceBy;
    }
    EXPECT_EQ(owner->dragOuts, (std::vector<int>{2, 2}));
}

} // namespace
