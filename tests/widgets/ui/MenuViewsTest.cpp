// The four menus: the plus-button menu's box on both screens and its rows,
// the feed post's bar in its bubble, the growing title-button bar, and the
// segmented title buttons with the last one selectable.

#include "Button.h"
#include "HZPopupView.h"
#include "HZZanButton.h"
#include "ImageView.h"
#include "Label.h"
#include "PixelProbe.h"
#include "PopoverView.h"
#include "PopupTestSupport.h"
#include "QV_SkinManage.h"
#include "QV_ZPConstant.h"
#include "QV_ZPMenuView.h"
#include "QV_ZP_SelectMenuView.h"
#include "QV_menuImageView.h"
#include "TextLayout.h"
#include "WidgetViewsTest.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

using platform::Color;
using platform::Point;
using platform::Rect;

namespace {

// Hears every menu's report.
class MenuListener : public ZPSelectMenuViewDelegate,
                     public HZPopupDelegate,
                     public ZPMenuViewDelegate,
                     public ZPSelectorTarget {
public:
    // The index and the menu's place in the view tree are taken while the callback runs. That is
    // how a test can tell that the report comes before the menu is removed.
    void didMenuView(QV_ZP_SelectMenuView& menu, int index) override {
        rows.push_back(index);
        menuStillShown = static_cast<bool>(menu.superview());
    }
    // Keeps the four strings in parameter order (user name, text, feed id, comment id), so a test
    // can compare them as one list. The button is asked for its title here, during the call, and
    // the cell is ignored.
    void popupView(HZPopupView&, int index, const std::string& userName, const std::string& text,
                   const std::string& feedId, const std::string& commentId, platform::Button& btn,
                   const std::shared_ptr<QV_WeiboCell>&) override {
        items.push_back(index);
        context = {userName, text, feedId, commentId};
        itemTitle = btn.currentTitle();
    }
    // An overload of the row callback above, told apart only by the type of the menu. It has its
    // own list, so a report from the wrong kind of menu would show up as a wrong vector.
    void didMenuView(QV_ZPMenuView&, int index) override { bars.push_back(index); }
    // Not an override: it is handed to the segmented menu as a member pointer through setOnClick.
    // It stores the button's tag, which that menu sets to the button's index.
    void segmentTapped(platform::Button& button) { segments.push_back(button.tag()); }

    std::vector<int> rows, items, bars, segments;
    bool menuStillShown = false;
    std::vector<std::string> context;
    std::string itemTitle;
};

// The framework builds a new fixture object for each test, so the listener's lists start empty.
// Within one test they accumulate, and loops that reuse the listener have to clear them.
class MenuViewsTest : public WidgetViewsTest {
protected:
    // The measured width of a title at 16 points. The box without icons is expected to be this
    // plus 24, which is the 12-point inset of the row label on both sides.
    static double width16(const std::string& text) {
        return platform::TextLayout::measure(text, platform::Font::systemFont(16), 0).width;
    }
    std::shared_ptr<MenuListener> listener = std::make_shared<MenuListener>();
};

// ---- the plus-button menu ----------------------------------------------------------------

TEST_F(MenuViewsTest, ThePlusMenuBoxIsAsWideAsItsLongestTitleOrFixedWithIcons) {
    // An empty widest title switches the expectation to the fixed icon box; otherwise the box is
    // computed from that title.
    struct Case {
        const char* name;
        std::vector<std::string> titles;
        std::vector<std::string> icons;
        std::string widest; // the title the box is measured by ("": icons, 145)
    };
    // Length is counted in characters and a tie keeps the earlier title. "iiii" and "WWWW" both
    // have four, so the box is measured by "iiii" although "WWWW" draws wider. In the first case
    // "添加朋友" ties with "发起群聊" and wins in the same way.
    const std::vector<Case> cases = {
        {"the longest title", {"扫一扫", "添加朋友", "发起群聊"}, {}, "添加朋友"},
        {"by characters, not by ink", {"WWWW", "一二三四五"}, {}, "一二三四五"},
        {"the first of equals", {"iiii", "WWWW"}, {}, "iiii"},
        {"icons", {"扫一扫", "发起群聊"}, {"avatar_normal", "avatar_normal"}, ""},
    };
    for (const auto& screen : popupScreenCases()) {
        popupUseScreen(screen.profile, window, driver);
        // Read after the switch of screen, because the expected boxes are placed from the right
        // edge of the current window.
        const double W = window->bounds().width();
        // A status bar higher than 20 points moves the box down by 24 in both forms: 64 becomes 88
        // with icons, 67 becomes 91 without.
        const bool tall = screen.profile.statusBarHeight > 20;
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(screen.name) + ", " + c.name);
            auto menu = add(QV_ZP_SelectMenuView::initWithTitle(c.titles, c.icons, 45));
            EXPECT_EQ(menu->frame(), window->bounds());
            EXPECT_EQ(menu->backgroundColor(), Color::blackColor().withAlpha(0.3));
            // Three rows of 45 and the 12-point top margin give 147; two rows give 102.
            const double height = 45.0 * static_cast<double>(c.titles.size()) + 12;
            // The two forms end at different distances from the screen's right edge. With icons
            // the box runs from W - 155 for 145 points and stops 10 short of it; without icons it
            // stops 5 short, whatever the title's width.
            const Rect box = c.widest.empty() ? Rect(W - 155, tall ? 88 : 64, 145, height)
                                              : Rect(W - (width16(c.widest) + 24) - 5, tall ? 91 : 67,
                                                     width16(c.widest) + 24, height);
            EXPECT_EQ(menu->box()->frame(), box);
            EXPECT_TRUE(menu->box()->clipsToBounds());
            EXPECT_EQ(menu->box()->cornerRadius(), 10);
            // Rows under a 12-point top margin, a rule under all but the last.
            ASSERT_EQ(menu->rows().size(), c.titles.size());
            for (size_t i = 0; i < c.titles.size(); ++i) {
                const auto& row = menu->rows()[i];
                EXPECT_EQ(row->frame(), Rect(0, 12 + 45.0 * static_cast<double>(i), box.width(), 45));
                EXPECT_EQ(row->tag(), static_cast<int>(i));
                const bool last = i + 1 == c.titles.size();
                // The label is looked up as the last subview, so a view added to a row after its
                // label would break this cast.
                auto label = std::dynamic_pointer_cast<platform::Label>(row->subviews().back());
                ASSERT_TRUE(label);
                EXPECT_EQ(label->text(), c.titles[i]);
                // A label is always expected, a rule except in the last row, and an icon when
                // icons were given. A middle row with an icon thus has three subviews, the last
                // row two.
                EXPECT_EQ(row->subviews().size(), (last ? 1u : 2u) + (c.icons.empty() ? 0u : 1u));
                if (c.icons.empty()) {
                    EXPECT_EQ(label->frame(), Rect(12, 0, box.width() - 24, 44.5));
                } else {
                    // The rule comes first among the subviews where there is one, which moves the
                    // icon from index 0 to index 1.
                    auto icon = std::dynamic_pointer_cast<platform::ImageView>(row->subviews()[last ? 0 : 1]);
                    ASSERT_TRUE(icon);
                    EXPECT_EQ(icon->frame(), Rect(12, 12, 20, 20));
                    EXPECT_TRUE(icon->image());
                    // The label starts after the icon's left margin, its width and an equal gap:
                    // 12 + 20 + 12 = 44.
                    EXPECT_EQ(label->frame(), Rect(44, 0, 109, 44.5));
                }
            }
            if (c.icons.empty() && c.titles.size() == 3) driver->writeSnapshot(std::string("plus-menu-") + screen.name);
            // The window is shared by the cases of one screen, so each menu is taken away before
            // the next one is added.
            menu->removeFromSuperview();
        }
    }
}

TEST_F(MenuViewsTest, APlusMenuWithIconsWidensLeftwardsForATitleLongerThanItsBox) {
    const std::vector<std::string> titles = {"Scan", "Start a group chat", "Find public accounts"};
    for (const auto& screen : popupScreenCases()) {
        SCOPED_TRACE(screen.name);
        popupUseScreen(screen.profile, window, driver);
        const double W = window->bounds().width();
        auto menu = add(QV_ZP_SelectMenuView::initWithTitle(titles, {"avatar_normal", "avatar_normal", "avatar_normal"}, 45));
        const Rect box = menu->box()->frame();
        // 145 is the fixed width of the icon box, so a greater width shows that the long title
        // stretched it. With the right edge held, the growth can only go to the left.
        EXPECT_GT(box.width(), 145);
        // Its right edge stays 10 points from the screen's.
        EXPECT_DOUBLE_EQ(box.maxX(), W - 10);
        ASSERT_EQ(menu->rows().size(), titles.size());
        for (size_t i = 0; i < titles.size(); ++i) {
            const auto& row = menu->rows()[i];
            EXPECT_EQ(row->frame().width(), box.width());
            auto label = std::dynamic_pointer_cast<platform::Label>(row->subviews().back());
            ASSERT_TRUE(label);
            // The whole title fits on its line inside the box.
            const double ink = platform::TextLayout::measure(titles[i], label->font(), 0).width;
            // Two separate limits: the text must end before the box clips it, and the label itself
            // must be wide enough not to shorten it. Measuring with the label's own font keeps the
            // check independent of the font size.
            EXPECT_LE(label->frame().x() + ink, box.width()) << titles[i];
            EXPECT_LE(ink, label->frame().width()) << titles[i];
        }
        driver->writeSnapshot(std::string("plus-menu-english-") + screen.name);
        menu->removeFromSuperview();
    }
}

TEST_F(MenuViewsTest, APlusMenuRowTellsTheDelegateAndClosesTheMenu) {
    // A known backdrop makes the dimmed colour computable: black at 0.3 over white leaves 0.7
    // white, the value probed below.
    window->setBackgroundColor(Color::whiteColor());
    // There are two titles but one icon, so the second row, the one tapped below, has no icon
    // entry of its own.
    auto menu = add(QV_ZP_SelectMenuView::initWithTitle({"扫一扫", "添加朋友"}, {"avatar_normal"}, 45));
    menu->sels = {"scan", "addFriend"};
    // The box is white on the dimmed screen; its row text is dark.
    PixelProbe probe(window->snapshot());
    const Rect box = menu->box()->frameInWindow();
    EXPECT_TRUE(PixelProbe::near(probe.at({20, 400}), Color::white(0.7)));
    // This point lies in the 12-point top margin, above the rows, and far enough in to be clear of
    // the 10-point corner rounding, so only the box's own colour is there.
    EXPECT_TRUE(PixelProbe::near(probe.at({box.maxX() - 4, box.minY() + 6}), Color::whiteColor()));
    EXPECT_FALSE(probe.inkBounds(menu->rows()[1]->frameInWindow(), Color::whiteColor()).isEmpty());

    // Without a delegate a row does nothing and the menu stays.
    ASSERT_TRUE(driver->tap(menu->rows()[1]));
    EXPECT_EQ(menu->superview().get(), window.get());
    menu->delegate = listener;
    ASSERT_TRUE(driver->tap(menu->rows()[1]));
    EXPECT_EQ(listener->rows, std::vector<int>{1});
    // Together with the next check this fixes the order: the delegate is told first, while the
    // menu is still in the window, and the menu is removed afterwards.
    EXPECT_TRUE(listener->menuStillShown);
    EXPECT_FALSE(menu->superview());

    // A tap on the dim layer (or the box's top margin) closes without a word.
    for (const Point p : {Point{20, 400}, Point{box.midX(), box.minY() + 4}}) {
        // A closing tap removes the menu, so each point needs a new one.
        auto again = add(QV_ZP_SelectMenuView::initWithTitle({"扫一扫"}, {}, 45));
        again->delegate = listener;
        driver->tapAt(p);
        EXPECT_FALSE(again->superview());
    }
    // The single entry is the one from the earlier row tap; a report from either closing tap would
    // have added a second.
    EXPECT_EQ(listener->rows, std::vector<int>{1});
}

// ---- the feed post's bar -----------------------------------------------------------------

TEST_F(MenuViewsTest, ThePostBarSplitsItsBubbleIntoEqualItems) {
    struct Case {
        const char* name;
        nlohmann::json items;
        double itemWidth;
        size_t separators;
    };
    // An item is either a plain string or an object with a title and an icon, and one list may mix
    // both. The width is the bubble's 160 points shared out: 160 for one item, 40 for four. Four
    // items have four separators, not three, while a single item has none. A value that is not an
    // array still gets a bubble, with no separators.
    const std::vector<Case> cases = {
        {"one item", nlohmann::json::array({"赞"}), 160, 0},
        {"four items", nlohmann::json::array({{{"title", "赞"}, {"icon", "avatar_normal"}}, "评论", "收藏", "举报"}),
         40, 4},
        {"not a list", nlohmann::json::object(), 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The arrow height follows from this frame: 200 + 37 / 2 = 218.5.
        auto bar = HZPopupView::initWithFrame(Rect(300, 200, 160, 37), c.items, 5);
        ASSERT_TRUE(bar->popView);
        // The arrow points at the middle of the frame's left edge.
        EXPECT_EQ(bar->popView->arrowPoint(), Point(300, 218.5));
        EXPECT_EQ(bar->popView->arrowDirection(), platform::PopoverArrowDirection::Right);
        EXPECT_EQ(bar->popView->bodyRect().size, platform::Size(160, 37));
        EXPECT_EQ(bar->popView->bubbleCornerRadius(), 6);
        const auto& content = bar->popView->contentView();
        EXPECT_TRUE(content->clipsToBounds());
        size_t separators = 0;
        for (const auto& sub : content->subviews()) {
            // Separators are recognised by elimination: whatever in the bubble is not an item
            // button counts as one and must match the separator's look.
            if (std::dynamic_pointer_cast<HZZanButton>(sub)) continue;
            ++separators;
            EXPECT_EQ(sub->frame().width(), 1);
            EXPECT_EQ(sub->frame().y(), 8);
            // 8 points are left free above and below: 37 - 2 * 8 = 21.
            EXPECT_EQ(sub->frame().height(), 21);
            EXPECT_EQ(sub->backgroundColor(), HZPopupView::separatorColor());
        }
        EXPECT_EQ(separators, c.separators);
        for (size_t i = 0; i < bar->buttons().size(); ++i) {
            EXPECT_EQ(bar->buttons()[i]->frame(), Rect(c.itemWidth * static_cast<double>(i), 0, c.itemWidth, 37));
            EXPECT_EQ(bar->buttons()[i]->tag(), static_cast<int>(i));
        }
        // Picks out the four-item case. Its first item is an object and its last a plain string,
        // so both forms are checked for their titles.
        if (c.separators == 4) {
            EXPECT_EQ(bar->buttons()[0]->currentTitle(), "赞");
            EXPECT_TRUE(bar->buttons()[0]->currentImage());
            EXPECT_EQ(bar->buttons()[3]->currentTitle(), "举报");
        }
    }
}

TEST_F(MenuViewsTest, APostBarItemReportsTheStoredContextAndTheBarStays) {
    const Rect more(330, 300, 30, 20);
    auto bar = HZPopupView::initWithFrame(Rect(more.x(), more.y() - 10, 160, 37),
                                          nlohmann::json::array({"赞", "评论", "收藏", "举报"}), 5);
    bar->delegate = listener;
    bar->qv_userName = "小明";
    bar->qv_text = "今天天气不错";
    bar->qv_feedId = "feed-1";
    bar->qv_commentId = "comment-2";
    // The context is stored before the bar is shown, and the fade has to run its full time before
    // the bar is examined and tapped.
    bar->popup();
    advance(platform::PopoverView::kFadeDuration);
    ASSERT_EQ(bar->popView->superview().get(), window.get());
    // Left of the more button, vertically centred on it.
    EXPECT_EQ(bar->popView->frame(), Rect(more.x() - 168, more.y() - 10, 168, 37));
    driver->writeSnapshot("post-bar");
    ASSERT_TRUE(driver->tap(driver->findByText("收藏")));
    EXPECT_EQ(listener->items, std::vector<int>{2});
    EXPECT_EQ(listener->context, (std::vector<std::string>{"小明", "今天天气不错", "feed-1", "comment-2"}));
    EXPECT_EQ(listener->itemTitle, "收藏");
    // An item tap only reports. Closing is left to the caller, and after dismiss the view leaves
    // the window once the fade is over.
    EXPECT_TRUE(bar->popView->superview());
    bar->dismiss();
    advance(platform::PopoverView::kFadeDuration);
    EXPECT_FALSE(bar->popView->superview());
}

// ---- the title-button bar ----------------------------------------------------------------

TEST_F(MenuViewsTest, TheTitleBarGrowsLeftwardsToAWholeWidth) {
    const auto font = platform::Font::systemFont(14);
    const std::vector<std::string> titles = {"复制", "转发", "收藏"};
    for (const auto& screen : popupScreenCases()) {
        SCOPED_TRACE(screen.name);
        popupUseScreen(screen.profile, window, driver);
        const double W = window->bounds().width();
        // The anchor's x is not used.
        auto bar = add(QV_ZPMenuView::initWithPoint(Point(17, 120), titles, {"avatar_normal"}));
        double x = 0;
        for (size_t i = 0; i < titles.size(); ++i) {
            const double text = platform::TextLayout::measure(titles[i], font, 0).width;
            // A button is its text plus 32 points, or plus 46 when it has an icon; only the first
            // title has one here.
            const double width = text + (i == 0 ? 46 : 32);
            EXPECT_EQ(bar->buttons()[i]->frame(), Rect(x, 0, width, 38));
            // The running position is cut to whole points, not the button's width. With widths of
            // 74.6 and 60.6 the second button starts at 74 and the third at 134, so the fractions
            // do not add up along the bar.
            x = std::floor(x + width);
        }
        EXPECT_EQ(bar->w, x);
        EXPECT_EQ(bar->w, std::floor(bar->w));
        // The bar starts with no width at W - 44 and ends with its right edge on that same line,
        // so the growth goes leftwards only.
        EXPECT_EQ(bar->presentationFrame(), Rect(W - 44, 120, 0, 38));
        advance(QV_ZPMenuView::kGrowDuration);
        EXPECT_EQ(bar->presentationFrame(), Rect(W - bar->w - 44, 120, bar->w, 38));
        driver->writeSnapshot(std::string("title-bar-") + screen.name);
    }
}

TEST_F(MenuViewsTest, ATitleBarButtonClosesTheBarOnlyWithADelegate) {
    auto bar = add(QV_ZPMenuView::initWithPoint(Point(0, 100), {"复制", "转发"}, {}));
    advance(QV_ZPMenuView::kGrowDuration);
    ASSERT_TRUE(driver->tap(bar->buttons()[1]));
    // Lets time pass so that a collapse started by the tap would have a chance to show before the
    // bar is looked for.
    advance(1);
    EXPECT_EQ(bar->superview().get(), window.get());
    bar->delegate = listener;
    // A copy taken before the tap, because the tap changes the bar's frame at once. The view
    // itself is removed only after the collapse has run.
    const Rect shown = bar->frame();
    ASSERT_TRUE(driver->tap(bar->buttons()[1]));
    EXPECT_EQ(listener->bars, std::vector<int>{1});
    // It closes into its right end.
    EXPECT_EQ(bar->frame(), Rect(shown.maxX(), shown.y(), 0, 38));
    advance(QV_ZPMenuView::kCollapseDuration);
    EXPECT_FALSE(bar->superview());
}

// ---- the segmented title buttons -------------------------------------------------------------

TEST_F(MenuViewsTest, SegmentedTitleButtonsStandOnTheirPieces) {
    auto menu = add(QV_menuImageView::initWithFrame(Rect(20, 100, 302, 44)));
    // Nothing to lay out at creation.
    EXPECT_TRUE(menu->arrayBtns.empty());
    // Resetting a menu that has not been drawn must do no harm. The items are set after it and
    // before draw, which makes the buttons from them.
    menu->reset();
    menu->items = {localized("ZP_MyRoom"), "中间", localized("ZP_AllRoom")};
    menu->draw();
    ASSERT_EQ(menu->arrayBtns.size(), 3u);
    const char* pieces[] = {QV_menuImageView::kLeftImage, QV_menuImageView::kMiddleImage,
                            QV_menuImageView::kRightImage};
    for (size_t i = 0; i < 3; ++i) {
        const auto& button = menu->arrayBtns[i];
        // Widths are cut to whole points: 302 / 3 gives 100, with 2 points left over at the right.
        // The 30-point pieces are centred in the height: (44 - 30) / 2 = 7.
        EXPECT_EQ(button->frame(), Rect(100.0 * static_cast<double>(i), 7, 100, 30));
        EXPECT_EQ(button->tag(), static_cast<int>(i));
        EXPECT_EQ(button->currentTitle(), menu->items[i]);
        ASSERT_TRUE(button->backgroundImage());
        ASSERT_TRUE(button->backgroundImage(platform::ControlState::Selected));
        EXPECT_EQ(button->backgroundImage()->size(), QV_SkinManage::imageNamed(pieces[i])->size());
        EXPECT_EQ(button->titleColor(), Color::blackColor());
        EXPECT_EQ(button->titleColor(platform::ControlState::Selected), Color::whiteColor());
        // The two room-list titles are larger.
        EXPECT_EQ(button->titleLabel()->font().pointSize(), i == 1 ? 13 : 16);
    }
    menu->selectOne(0);
    // Set on the button directly, past the menu, so two segments are selected in the picture at
    // once and the second can be probed for the selected colour.
    menu->arrayBtns[1]->setSelected(true);
    driver->writeSnapshot("segments");
    PixelProbe probe(window->snapshot());
    // A plain piece is white inside, a selected one red (beside the titles).
    EXPECT_TRUE(PixelProbe::near(probe.at({20 + 208, 100 + 12}), Color::whiteColor()));
    // Both probes are 8 points into their button and 5 below its top edge: x 108 falls in the
    // second button, x 208 in the third.
    EXPECT_TRUE(PixelProbe::near(probe.at({20 + 108, 100 + 12}), Color::fromRgb(0xEF3C34)));
}

TEST_F(MenuViewsTest, AnyButtonCanBeSelectedTheLastIncluded) {
    auto menu = add(QV_menuImageView::initWithFrame(Rect(0, 100, 300, 40)));
    menu->items = {"一", "二", "三"};
    menu->draw();
    struct Case {
        int32_t index;
        int32_t selected;
    };
    for (const Case c : {Case{0, 0}, Case{1, 1}, Case{2, 2}, Case{3, -1}, Case{-1, -1}}) {
        SCOPED_TRACE(c.index);
        // Selecting the middle button first gives the next call something to undo. An index
        // outside the three buttons, 3 or -1, must clear the selection and leave -1, which matches
        // no button in the loop below.
        menu->selectOne(1);
        menu->selectOne(c.index);
        EXPECT_EQ(menu->selected, c.selected);
        for (size_t i = 0; i < 3; ++i)
            EXPECT_EQ(menu->arrayBtns[i]->isSelected(), static_cast<int32_t>(i) == c.selected);
    }
    menu->setTitle(2, "叁");
    // Neither 3 nor -1 names one of the three buttons, so these two calls must leave the title
    // just set in place.
    menu->setTitle(3, "肆");
    menu->setTitle(-1, "负");
    EXPECT_EQ(menu->arrayBtns[2]->currentTitle(), "叁");
    menu->reset();
    EXPECT_TRUE(menu->arrayBtns.empty());
    EXPECT_TRUE(menu->subviews().empty());
}

TEST_F(MenuViewsTest, ATappedSegmentIsRecordedAndReportedLater) {
    auto menu = add(QV_menuImageView::initWithFrame(Rect(0, 100, 300, 40)));
    menu->items = {"一", "二", "三"};
    menu->draw();
    // The choice and its mark are separate: the index is recorded in both rounds, but the button
    // looks selected only when showSelected is on.
    for (const bool showSelected : {false, true}) {
        SCOPED_TRACE(showSelected ? "marked" : "not marked");
        listener->segments.clear();
        menu->showSelected = showSelected;
        menu->delegate = listener;
        menu->setOnClick(&MenuListener::segmentTapped);
        ASSERT_TRUE(driver->tap(menu->arrayBtns[2]));
        EXPECT_EQ(menu->selected, 2);
        EXPECT_EQ(menu->arrayBtns[2]->isSelected(), showSelected);
        // Performed on the main thread, not waited for.
        EXPECT_TRUE(listener->segments.empty());
        // Runs the queued report. Without this the list would still be empty at the next check.
        driver->settle();
        EXPECT_EQ(listener->segments, std::vector<int>{2});
    }
    // A delegate that does not answer hears nothing; the choice is kept.
    auto stranger = std::make_shared<ZPSelectorTarget>();
    // The member pointer set earlier stays in place, but this target's class does not have that
    // method, so the tap must pass without a call.
    menu->delegate = stranger;
    listener->segments.clear();
    ASSERT_TRUE(driver->tap(menu->arrayBtns[0]));
    driver->settle();
    EXPECT_EQ(menu->selected, 0);
    EXPECT_TRUE(listener->segments.empty());
}

} // namespace
