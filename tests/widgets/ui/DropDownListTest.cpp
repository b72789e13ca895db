// The drop-down option list: where it opens by its control on both
// screens, its width rules, choosing, disabled options with their toast,
// closing, and the press feedback of a row.

#include "AppDelegateHooks.h"
#include "Button.h"
#include "Font.h"
#include "HeldFingerTestSupport.h"
#include "ImageView.h"
#include "Label.h"
#include "PixelProbe.h"
#include "QV_ZP_DownListView.h"
#include "TextLayout.h"
#include "WidgetViewsTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using platform::Color;
using platform::Point;
using platform::Rect;

namespace {

using ListSetUp = std::function<void(QV_ZP_DownListView&)>;

// Gives the first `count` titles. A count above five is cut to five, so the end iterator stays
// inside the list, and zero gives an empty list.
std::vector<std::string> downListTitles(size_t count) {
    const std::vector<std::string> all = {"创建群聊", "添加朋友", "扫一扫", "收付款", "帮助"};
    return {all.begin(), all.begin() + static_cast<long>(std::min(count, all.size()))};
}

class DropDownListTest : public WidgetViewsTest {
protected:
    void SetUp() override {
        WidgetViewsTest::SetUp();
        AppDelegateHooks::resetForTesting();
        // The hooks are one shared object and this one captures the fixture, so they are reset
        // before it is installed and again in TearDown, before the fixture is destroyed.
        AppDelegateHooks::shared().toast = [this](const std::string& text) { toasts.push_back(text); };
        addPage();
    }
    void TearDown() override {
        AppDelegateHooks::resetForTesting();
        WidgetViewsTest::TearDown();
    }

    // A new key window of the profile's screen.
    void useProfile(const platform::ScreenProfile& profile) {
        platform::Screen::setProfile(profile);
        // The driver was built on the old window, so it goes before that window is replaced, and a
        // new one is made once the new window is up.
        driver.reset();
        window = std::make_shared<platform::Window>(platform::Screen::bounds());
        window->makeKeyAndVisible();
        driver = std::make_unique<UiTestDriver>(*window);
        addPage();
    }
    // The page goes in before any list and so lies beneath it. Its white is what the pixel checks
    // expect wherever the list draws nothing.
    void addPage() {
        auto page = add(std::make_shared<platform::View>(window->bounds()));
        page->setBackgroundColor(Color::whiteColor());
    }

    // A list set up by `set`, opened by the anchor and faded in.
    std::shared_ptr<QV_ZP_DownListView> open(const ListSetUp& set, Rect anchor, bool animate = true) {
        auto list = std::make_shared<QV_ZP_DownListView>(window->bounds());
        list->qv_listContents = downListTitles(3);
        // The caller's changes come after the three default titles and before the pop call, so
        // they can replace any default and are in place when the list works out its size and side.
        if (set) set(*list);
        auto returned = list->QV_downlistPopOption(
            [this](int64_t index, const std::string& title) { chosen.emplace_back(index, title); }, anchor, animate);
        EXPECT_EQ(returned, list);
        list->show();
        // The time is read after the pop call because that call may change it: an unset time
        // becomes the default, and opening without animation makes it zero.
        advance(list->qv_animateTime);
        driver->settle();
        return list;
    }
    // An open list hangs on the window itself, not on the page.
    bool isOpen(const QV_ZP_DownListView& list) const { return list.superview().get() == window.get(); }
    // Lets both fades of a closing run out.
    void letClose(const QV_ZP_DownListView& list) {
        // Closing takes two spans of the same length: the list first stays at full strength, then
        // fades. A single advance would leave it in the window.
        advance(list.qv_animateTime);
        driver->settle();
        advance(list.qv_animateTime);
        driver->settle();
    }
    // The row's title (the button's own title label stays empty).
    static std::shared_ptr<platform::Label> rowLabel(const platform::Button& row) {
        // A row holds more than one label, so the empty ones are passed over. The result is null
        // when no label has text, which callers check before using it.
        for (const auto& sub : row.subviews())
            if (auto label = std::dynamic_pointer_cast<platform::Label>(sub); label && !label->text().empty())
                return label;
        return nullptr;
    }

    std::vector<std::pair<int64_t, std::string>> chosen;
    std::vector<std::string> toasts;
};

TEST_F(DropDownListTest, OpensBelowItsControlWhenItFitsAndAboveOtherwiseOnBothScreens) {
    struct Case {
        const char* name;
        Rect anchor;
        size_t options;
        // Zero leaves the side to the list. The same field holds the side it settled on once the
        // list is open, and is checked below.
        uint64_t presetShowType;
        // Above on the 667-point and on the 812-point screen.
        bool above47, above58;
    };
    // A list fits below when the control's lower edge plus 10 plus 40 per option does not pass the
    // screen's end. At y = 507 three options end at 537 + 10 + 120 = 667, just inside the smaller
    // screen; at 508 they end at 668 and go above. Five options from 500 end at 740, which only
    // the 812-point screen can hold.
    const std::vector<Case> cases = {
        {"room below", {150, 100, 60, 30}, 3, 0, false, false},
        {"no room below on the smaller screen", {150, 500, 60, 30}, 5, 0, true, false},
        {"room to the last point", {150, 507, 60, 30}, 3, 0, false, false},
        {"a point short", {150, 508, 60, 30}, 3, 0, true, false},
        {"no room below on either", {150, 660, 60, 30}, 3, 0, true, true},
        {"above when asked, without looking", {150, 300, 60, 30}, 3, QV_ZP_DownListView::kShowAbove, true, true},
    };
    for (const auto& profile : {platform::ScreenProfile::phone47(), platform::ScreenProfile::phone58()}) {
        useProfile(profile);
        const bool small = profile.size.height < 700;
        for (const Case& c : cases) {
            const std::string name = std::string(c.name) + " on " + profile.name;
            auto list = open(
                [&](QV_ZP_DownListView& l) {
                    l.qv_listContents = downListTitles(c.options);
                    l.maxWidth = 100; // 120 wide
                    l.showType = c.presetShowType;
                },
                c.anchor);
            const bool above = small ? c.above47 : c.above58;
            const double bh = 40 * static_cast<double>(c.options);
            // A gap of 10 points separates box and control on either side. For the control at 508
            // with three options, the box above starts at 508 - 120 - 10 = 378.
            const double y = above ? c.anchor.y() - bh - 10 : c.anchor.maxY() + 10;
            // The box is centred on its control: the middle is at 150 + 30 = 180, less half of 120
            // gives 120.
            EXPECT_EQ(list->backgroundView->frame(), Rect(120, y, 120, bh)) << name;
            EXPECT_EQ(list->showType == QV_ZP_DownListView::kShowAbove, above) << name;
            const double arrowX = c.anchor.midX() - 10;
            // Below the control the arrow ends exactly at the box's top edge. Above it, the arrow
            // starts 6 points inside the box and ends 9 points past it, one short of the control.
            EXPECT_EQ(list->arrowView()->frame(), Rect(arrowX, above ? y + bh - 6 : y - 15, 20, 15)) << name;
            ASSERT_TRUE(list->arrowView()->image()) << name;

            // The arrow points at the control: wide at the box, narrow
            // towards the control.
            if (&c - cases.data() < 2) driver->writeSnapshot(profile.name + "-" + std::to_string(&c - cases.data()));
            PixelProbe probe(window->snapshot());
            // Both probes stand 5 points right of the arrow's middle. Two points from the box the
            // arrow is still wide enough to cover that spot; eight points away it has narrowed and
            // the white page shows. An arrow drawn upside down would fail both.
            const Point wideEnd = above ? Point{c.anchor.midX() + 5, y + bh + 2} : Point{c.anchor.midX() + 5, y - 2};
            const Point tipSide = above ? Point{c.anchor.midX() + 5, y + bh + 8} : Point{c.anchor.midX() + 5, y - 8};
            EXPECT_TRUE(PixelProbe::near(probe.at(wideEnd), QV_ZP_DownListView::boxColor(), 0.05)) << name;
            EXPECT_TRUE(PixelProbe::near(probe.at(tipSide), Color::whiteColor(), 0.05)) << name;
            // Taken out directly instead of through its closing, so that nothing of this case is
            // left in the window for the next one's pixels.
            list->removeFromSuperview();
        }
    }
}

TEST_F(DropDownListTest, TheWidthFitsTheTitlesOrWidensAPresetOne) {
    // The expected widths are measured in this font, so they match only as long as the list
    // measures its titles in the same one.
    const platform::Font font = platform::Font::systemFont(15);
    auto tw = [&](const std::string& title) { return platform::TextLayout::measure(title, font, 0).width; };
    struct Case {
        const char* name;
        ListSetUp set;
        double width;
    };
    // A preset is compared with 0.4 of the view, 150 points. 80 is 70 short, more than 50, so the
    // width becomes 150 - 30 = 120. 100 is exactly 50 short and is only grown by 20, which also
    // gives 120. 120 is 30 short and becomes 140.
    const std::vector<Case> cases = {
        {"preset 80: 0.4 of 375 less 30", [](QV_ZP_DownListView& l) { l.maxWidth = 80; }, 120},
        {"preset 100: 50 short exactly, so grown by 20", [](QV_ZP_DownListView& l) { l.maxWidth = 100; }, 120},
        {"preset 120: grown by 20", [](QV_ZP_DownListView& l) { l.maxWidth = 120; }, 140},
        {"preset 80 with half the width", [](QV_ZP_DownListView& l) {
             l.maxWidth = 80;
             // With half the view, 187.5, the preset of 80 is 107.5 short, so the width is 187.5 -
             // 30 = 157.5.
             l.qv_mutiple = 0.5;
         },
         375 * 0.5 - 30},
        {"titles", [](QV_ZP_DownListView& l) { l.qv_listContents = {"帮助", "添加朋友", "扫一扫"}; },
         tw("添加朋友") + 20},
        {"titles with icons",
         [](QV_ZP_DownListView& l) {
             l.qv_listContents = {"帮助", "添加朋友"};
             // An icon adds 40 points to the 20 that a bare title gets.
             l.qv_listImages = {"avatar_normal", "avatar_normal"};
         },
         tw("添加朋友") + 60},
        {"a much longer title without its icon",
         [](QV_ZP_DownListView& l) {
             l.qv_listContents = {"帮助", "添加朋友好友群聊"};
             // Icons go with titles by index, so only the first title has one here. The second is
             // much longer and decides the width with the margin of a title without an icon.
             l.qv_listImages = {"avatar_normal"};
         },
         tw("添加朋友好友群聊") + 20},
        {"no titles", [](QV_ZP_DownListView& l) { l.qv_listContents.clear(); }, 0},
    };
    for (const Case& c : cases) {
        auto list = open(c.set, {150, 100, 60, 30});
        // maxWidth goes in as the preset and comes out as the width used, so it is read again
        // after opening.
        EXPECT_DOUBLE_EQ(list->maxWidth, c.width) << c.name;
        EXPECT_DOUBLE_EQ(list->backgroundView->frame().width(), c.width) << c.name;
        const auto& rows = list->optionButtons();
        ASSERT_EQ(rows.size(), list->qv_listContents.size()) << c.name;
        for (size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i]->frame(), Rect(0, 40 * static_cast<double>(i), c.width, 40)) << c.name << " row " << i;
            // The tag carries the option's index, counted from zero like the titles.
            EXPECT_EQ(rows[i]->tag(), static_cast<int>(i));
            ASSERT_TRUE(rowLabel(*rows[i])) << c.name;
            EXPECT_EQ(rowLabel(*rows[i])->text(), list->qv_listContents[i]) << c.name;
        }
        list->removeFromSuperview();
    }
}

TEST_F(DropDownListTest, TheBoxStaysTenPointsFromTheSides) {
    struct Case {
        const char* name;
        double anchorX;
        double width; // preset, before widening by 20
        double x;
    };
    // Each preset is widened by 20 first. At the left edge the centred box would start at 30 - 60
    // = -30 and is moved to 10; at the right edge it would start at 310 and is moved to 245. The
    // 370-point box cannot keep both margins: the right one wins and puts it at -5.
    const std::vector<Case> cases = {
        {"centred on its control", 150, 100, 120},
        {"at the left edge", 0, 100, 10},
        {"at the right edge", 340, 100, 375 - 120 - 10},
        {"wider than the view less 20", 150, 350, 375 - 370 - 10},
    };
    for (const Case& c : cases) {
        auto list = open([&](QV_ZP_DownListView& l) { l.maxWidth = c.width; }, {c.anchorX, 100, 60, 30});
        EXPECT_DOUBLE_EQ(list->backgroundView->frame().x(), c.x) << c.name;
        EXPECT_DOUBLE_EQ(list->arrowView()->frame().midX(), c.anchorX + 30) << c.name << ": the arrow stays by its control";
        list->removeFromSuperview();
    }
}

TEST_F(DropDownListTest, ChoosingAnOptionHandsItOverOnceAndTheListLeaves) {
    // A colour other than white shows whether a row still has its first background or the one it
    // gets after a touch.
    auto list = open([](QV_ZP_DownListView& l) { l.qv_color = Color::redColor(); }, {150, 100, 60, 30});
    // The time was left unset, so opening with animation has filled in the default.
    EXPECT_EQ(list->qv_animateTime, QV_ZP_DownListView::kDefaultAnimateTime);
    EXPECT_EQ(list->alpha(), 1);
    const auto& rows = list->optionButtons();
    EXPECT_EQ(rows[0]->backgroundColor(), Color::redColor());
    ASSERT_TRUE(driver->tap(rows[1]));
    // The choice is handed over during the tap itself, before any of the closing time has passed.
    EXPECT_EQ(chosen, (std::vector<std::pair<int64_t, std::string>>{{1, "添加朋友"}}));
    EXPECT_EQ(rows[1]->backgroundColor(), Color::whiteColor());
    EXPECT_TRUE(list->isClosing());

    // While it fades, nothing more is chosen.
    driver->tap(rows[2]);
    // The result of the second tap is not checked; what matters is that it adds no choice while
    // the list is still in the window.
    EXPECT_EQ(chosen.size(), 1u);
    EXPECT_TRUE(isOpen(*list));
    letClose(*list);
    EXPECT_FALSE(isOpen(*list));
    EXPECT_EQ(list->alpha(), 0);
    EXPECT_TRUE(toasts.empty());
}

TEST_F(DropDownListTest, ADisabledOptionShowsThePermissionToastAndCloses) {
    struct Case {
        const char* name;
        // Flags go with options by index. Once some are given, an option without one counts as
        // disabled; the choosing test gives none and its option can be chosen.
        std::vector<bool> enables;
        size_t tapped;
    };
    const std::vector<Case> cases = {
        {"flagged off", {true, false, true}, 1},
        {"past the end of a shorter list", {true}, 2},
    };
    for (const Case& c : cases) {
        // The fixture gathers toasts over the whole test, so they are cleared for each case to
        // find exactly one afterwards.
        toasts.clear();
        auto list = open([&](QV_ZP_DownListView& l) { l.qv_listEnables = c.enables; }, {150, 100, 60, 30});
        const auto& rows = list->optionButtons();
        EXPECT_EQ(rowLabel(*rows[0])->textColor(), Color::whiteColor()) << c.name;
        EXPECT_EQ(rowLabel(*rows[c.tapped])->textColor(), Color::grayColor()) << c.name;
        ASSERT_TRUE(driver->tap(rows[c.tapped])) << c.name;
        EXPECT_TRUE(chosen.empty()) << c.name;
        EXPECT_EQ(toasts, std::vector<std::string>{"暂无权限"}) << c.name;
        letClose(*list);
        EXPECT_FALSE(isOpen(*list)) << c.name;
    }
}

TEST_F(DropDownListTest, ATapBesideTheRowsClosesEvenAnEmptyList) {
    struct Case {
        const char* name;
        size_t options;
        bool animate;
        float presetTime;
        // The time expected after opening. Zero turns into the default, a preset is kept, and
        // opening without animation forces zero whatever was preset.
        float time;
    };
    const std::vector<Case> cases = {
        {"three options", 3, true, 0, QV_ZP_DownListView::kDefaultAnimateTime},
        {"a preset time", 3, true, 0.5f, 0.5f},
        {"no titles, without animation despite a preset time", 0, false, 0.5f, 0},
    };
    for (const Case& c : cases) {
        const Rect anchor{150, 100, 60, 30};
        auto list = open(
            [&](QV_ZP_DownListView& l) {
                l.qv_listContents = downListTitles(c.options);
                l.qv_animateTime = c.presetTime;
            },
            anchor, c.animate);
        EXPECT_EQ(list->qv_animateTime, c.time) << c.name;
        EXPECT_EQ(list->alpha(), 1) << c.name;
        // Without titles the box has no height, but the arrow is still placed, at 130 + 10 - 15 =
        // 125.
        EXPECT_EQ(list->backgroundView->frame().height(), 40 * static_cast<double>(c.options)) << c.name;
        EXPECT_EQ(list->arrowView()->frame().y(), anchor.maxY() + 10 - 15) << c.name;
        // Three rows starting at 140 end at 260, so a touch at 600 is well clear of them in each
        // case.
        driver->tapAt({300, 600});
        EXPECT_TRUE(chosen.empty()) << c.name;
        // A time of zero leaves no span in which a half-faded list could be seen, so only its
        // final removal is checked.
        if (c.time > 0) {
            // It stays for one fade time, then fades out over another.
            advance(c.time * 0.5);
            EXPECT_EQ(list->presentationAlpha(), 1) << c.name;
            // Now one and a half times have passed. With 0.5 the fade runs from 0.5 to 1.0 and
            // this is 0.75, its middle, where the shown alpha has to lie strictly between 0 and 1.
            advance(c.time);
            EXPECT_TRUE(isOpen(*list)) << c.name << ": still fading";
            EXPECT_GT(list->presentationAlpha(), 0) << c.name;
            EXPECT_LT(list->presentationAlpha(), 1) << c.name;
        }
        letClose(*list);
        EXPECT_FALSE(isOpen(*list)) << c.name;
    }
}

TEST_F(DropDownListTest, TouchingDownOnARowAndLiftingOutsideLeavesItWhite) {
    auto list = open([](QV_ZP_DownListView& l) { l.qv_color = Color::redColor(); }, {150, 100, 60, 30});
    const auto& row = list->optionButtons()[0];
    {
        HeldFinger finger(*window, row->frameInWindow().center());
        // The press colour appears on touching down, before anything has been decided about a
        // choice.
        EXPECT_EQ(row->backgroundColor(), Color::lightGrayColor().withAlpha(0.5));
        // The first row spans 140 to 180, so lifting at 600 is outside it and must not count as a
        // tap.
        finger.liftAt({row->frameInWindow().midX(), 600});
    }
    driver->settle();
    // After a press the row turns white and does not go back to the red it was opened with.
    EXPECT_EQ(row->backgroundColor(), Color::whiteColor());
    EXPECT_TRUE(chosen.empty());
    EXPECT_TRUE(isOpen(*list));
    EXPECT_FALSE(list->isClosing());
}

} // namespace
