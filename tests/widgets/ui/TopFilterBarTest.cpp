// The top filter bar: tab widths and the underline for three and five tabs
// with and without the filter button (on rendered pixels too), taps on the
// selected and on other tabs with the underline's slide, the page-synced
// selection of every tab, and the parameter panel's operations on a bar
// that has a panel and on the plain bar, which has none.

#include "Button.h"
#include "ImageView.h"
#include "Label.h"
#include "PixelProbe.h"
#include "QV_SkinManage.h"
#include "QV_ZPTopSiftJobView.h"
#include "WidgetViewsTest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

using platform::Color;
using platform::Point;
using platform::Rect;

namespace {

// Frames made of thirds come out a rounding step apart.
void expectSiftFrameNear(const Rect& actual, const Rect& expected) {
    EXPECT_NEAR(actual.x(), expected.x(), 1e-9);
    EXPECT_NEAR(actual.y(), expected.y(), 1e-9);
    EXPECT_NEAR(actual.width(), expected.width(), 1e-9);
    EXPECT_NEAR(actual.height(), expected.height(), 1e-9);
}

// Hears the bar; records, for a tab tap, whether the tapped tab was
// already selected when it was told.
class SiftBarListener : public QV_ZPTopSiftJobViewDelegate {
public:
    void topItemBtnClick(platform::Button& button) override {
        tabs.push_back(button.tag());
        tappedWasSelected = button.isSelected();
    }
    void paraItemBtnClick(platform::Button& button) override { params.push_back(button.tag()); }
    std::vector<int> tabs, params;
    bool tappedWasSelected = true;
};

// A bar with a parameter panel of three buttons (an arrow picture after
// the title), built on the filter button's first tap, off to the right
// of the bar until it slides in; the hide control is the panel's last
// button.
class PanelSiftBar : public QV_ZPTopSiftJobView {
public:
    using QV_ZPTopSiftJobView::QV_ZPTopSiftJobView;
    static constexpr int kHideTag = 300;
    std::shared_ptr<platform::View> panel() const { return moreParaView(); }
    int builds = 0;

protected:
    void initMoreParaView() override {
        ++builds;
        const double width = bounds().width();
        auto panelView = std::make_shared<platform::View>(Rect(width, 0, width, kItemHeight));
        panelView->setBackgroundColor(Color::whiteColor());
        const std::vector<std::string> titles = {"地区", "薪资", "经验"};
        const std::weak_ptr<View> weakSelf = weak_from_this();
        auto act = [weakSelf](void (QV_ZPTopSiftJobView::*method)(platform::Button&)) {
            return [weakSelf, method](platform::Control& control) {
                auto self = std::static_pointer_cast<QV_ZPTopSiftJobView>(weakSelf.lock());
                if (self) ((*self).*method)(static_cast<platform::Button&>(control));
            };
        };
        for (size_t i = 0; i < titles.size(); ++i) {
            auto button = std::make_shared<platform::Button>(Rect(100.0 * static_cast<double>(i), 0, 100, kItemHeight));
            button->setTag(kParaTagBase + static_cast<int>(i));
            button->setTitle(titles[i]);
            button->setImage(QV_SkinManage::imageNamed("down"));
            button->addTarget(platform::ControlEvent::TouchUpInside, act(&QV_ZPTopSiftJobView::paraItemBtnClick));
            panelView->addSubview(button);
        }
        auto hide = std::make_shared<platform::Button>(Rect(width - 50, 0, 50, kItemHeight));
        hide->setTag(kHideTag);
        hide->setTitle("×");
        hide->addTarget(platform::ControlEvent::TouchUpInside, act(&QV_ZPTopSiftJobView::hideMoreParaBtnClick));
        panelView->addSubview(hide);
        setMoreParaView(panelView, titles);
    }
};

class TopFilterBarTest : public WidgetViewsTest {
protected:
    static constexpr double kBarTop = 88;

    template <class Bar = QV_ZPTopSiftJobView>
    std::shared_ptr<Bar> makeBar(size_t tabs, bool filterButton, uint64_t preferred = 0) {
        auto bar = std::make_shared<Bar>(Rect(0, kBarTop, platform::Screen::width(), 40));
        bar->qv_delegate = listener;
        bar->qv_isShowMoreParaBtn = filterButton;
        bar->qv_preferred = preferred;
        const std::vector<std::string> titles = {"附近的人", "地图", "红包", "直播", "群组"};
        bar->setQv_dataArray(std::vector<std::string>(titles.begin(), titles.begin() + static_cast<long>(tabs)));
        add(bar);
        driver->layout();
        return bar;
    }

    static std::vector<bool> selection(const QV_ZPTopSiftJobView& bar) {
        std::vector<bool> selected;
        for (const auto& button : bar.btnArray) selected.push_back(button->isSelected());
        return selected;
    }
    static std::vector<bool> onlySelected(size_t tabs, size_t index) {
        std::vector<bool> selected(tabs, false);
        if (index < tabs) selected[index] = true;
        return selected;
    }
    platform::Button& paraButton(const PanelSiftBar& bar, int tag) const {
        return static_cast<platform::Button&>(*bar.panel()->viewWithTag(tag));
    }

    std::shared_ptr<SiftBarListener> listener = std::make_shared<SiftBarListener>();
};

// ---- building ---------------------------------------------------------------------------------

TEST_F(TopFilterBarTest, TabsShareTheWidthLeftByTheFilterButtonAndTheUnderlineMarksThePreferredTab) {
    struct Case {
        size_t tabs;
        bool filterButton;
        double width;
    };
    const Color theme = QV_SkinManage::sharedInstance().themeColor();
    for (const Case c : {Case{3, true, 325.0 / 3}, Case{3, false, 125}, Case{5, true, 65}, Case{5, false, 75}}) {
        SCOPED_TRACE(std::to_string(c.tabs) + (c.filterButton ? " tabs, filter button" : " tabs"));
        const uint64_t preferred = 1;
        auto bar = makeBar(c.tabs, c.filterButton, preferred);
        EXPECT_EQ(bar->backgroundColor(), Color::whiteColor());
        EXPECT_NEAR(bar->itemBtnWidth, c.width, 1e-9);
        ASSERT_EQ(bar->btnArray.size(), c.tabs);
        for (size_t i = 0; i < c.tabs; ++i) {
            const auto& tab = bar->btnArray[i];
            expectSiftFrameNear(tab->frame(), Rect(static_cast<double>(i) * c.width, 0, c.width, 40));
            EXPECT_EQ(tab->tag(), 100 + static_cast<int>(i));
            EXPECT_EQ(tab->titleColor(), Color::lightGrayColor());
            EXPECT_EQ(tab->titleColor(platform::ControlState::Selected), Color::grayColor());
        }
        EXPECT_EQ(selection(*bar), onlySelected(c.tabs, preferred));
        expectSiftFrameNear(bar->bottomSlideLine()->frame(), Rect(c.width, 38, c.width, 2));
        EXPECT_EQ(bar->bottomSlideLine()->backgroundColor(), theme);
        ASSERT_EQ(static_cast<bool>(bar->moreParaBtn()), c.filterButton);
        if (c.filterButton) {
            EXPECT_EQ(bar->moreParaBtn()->frame(), Rect(325, 0, 50, 40));
            EXPECT_TRUE(bar->moreParaBtn()->image());
            ASSERT_FALSE(bar->moreParaBtn()->subviews().empty());
            const auto separator = bar->moreParaBtn()->subviews().back();
            EXPECT_EQ(separator->frame(), Rect(0, 0, 0.5, 40));
            EXPECT_EQ(separator->backgroundColor(), Color::white(0.9));
        }

        // On screen: the underline's colour under the second tab only.
        if (c.tabs == 3 && c.filterButton) driver->writeSnapshot("three-tabs-filter");
        PixelProbe probe(window->snapshot());
        EXPECT_TRUE(PixelProbe::near(probe.at(Point{c.width * 1.5, kBarTop + 39}), theme))
            << PixelProbe::describe(probe.at(Point{c.width * 1.5, kBarTop + 39}));
        EXPECT_TRUE(PixelProbe::near(probe.at(Point{c.width * 0.5, kBarTop + 39}), Color::whiteColor()));
        bar->removeFromSuperview();
    }
}

TEST_F(TopFilterBarTest, APreferredTabPastTheEndSelectsNoneAndLeavesTheUnderlineUnderTheFirst) {
    auto bar = makeBar(3, false, 3);
    EXPECT_EQ(selection(*bar), onlySelected(3, 3));
    EXPECT_EQ(bar->bottomSlideLine()->frame(), Rect(0, 38, 125, 2));

    // Moving the underline by index: at once, the tab alone selected; past
    // the end nothing changes.
    bar->QV_resetBottomLineIndex(2);
    EXPECT_EQ(bar->bottomSlideLine()->frame(), Rect(250, 38, 125, 2));
    EXPECT_FALSE(bar->bottomSlideLine()->hasAnimations());
    EXPECT_EQ(selection(*bar), onlySelected(3, 2));
    bar->QV_resetBottomLineIndex(3);
    EXPECT_EQ(bar->bottomSlideLine()->frame().x(), 250);
    EXPECT_EQ(selection(*bar), onlySelected(3, 2));
}

TEST_F(TopFilterBarTest, EqualTitlesChangeNothingAndNewTitlesReplaceTheTabs) {
    auto bar = makeBar(3, true);
    const auto first = bar->btnArray.front();
    bar->setQv_dataArray(bar->qv_dataArray());
    EXPECT_EQ(bar->btnArray.front(), first);

    bar->setQv_dataArray({"全部", "直播中"});
    ASSERT_EQ(bar->btnArray.size(), 2u);
    EXPECT_EQ(bar->btnArray.front()->currentTitle(), "全部");
    EXPECT_FALSE(first->superview());
    EXPECT_EQ(driver->findAllByTag(100).size(), 1u);
    EXPECT_EQ(driver->findAllByClass("Button").size(), 3u); // two tabs and the filter button

    // No titles at all: logged, the bar stays as it was.
    bar->setQv_dataArray({});
    EXPECT_EQ(bar->btnArray.size(), 2u);
}

// ---- taps -----------------------------------------------------------------------------------------

TEST_F(TopFilterBarTest, TappingTheSelectedTabSendsNothingAndDoesNotAnimate) {
    auto bar = makeBar(3, true);
    ASSERT_TRUE(driver->tap(bar->btnArray[0]));
    driver->settle();
    EXPECT_TRUE(listener->tabs.empty());
    EXPECT_FALSE(bar->bottomSlideLine()->hasAnimations());
    EXPECT_EQ(selection(*bar), onlySelected(3, 0));
}

TEST_F(TopFilterBarTest, TappingAnotherTabTellsTheDelegateFirstThenSlidesTheUnderlineInAFifthOfASecond) {
    auto bar = makeBar(3, false);
    ASSERT_TRUE(driver->tap(bar->btnArray[2]));
    EXPECT_EQ(listener->tabs, std::vector<int>{102});
    EXPECT_FALSE(listener->tappedWasSelected);
    EXPECT_EQ(selection(*bar), onlySelected(3, 2));

    const auto& line = bar->bottomSlideLine();
    EXPECT_EQ(line->frame(), Rect(250, 38, 125, 2));
    driver->wait(0.1);
    const double halfway = line->presentationFrame().x();
    EXPECT_GT(halfway, 0);
    EXPECT_LT(halfway, 250);
    driver->wait(0.1);
    EXPECT_EQ(line->presentationFrame(), Rect(250, 38, 125, 2));
    EXPECT_FALSE(line->hasAnimations());
}

TEST_F(TopFilterBarTest, EveryTabOfFiveFollowsTapsAndPagesAndTheUnderlineFollowsTheOffset) {
    auto bar = makeBar(5, false);
    const double W = platform::Screen::width();

    // The fifth tab, by a tap.
    ASSERT_TRUE(driver->tap(bar->btnArray[4]));
    EXPECT_EQ(listener->tabs, std::vector<int>{104});
    EXPECT_EQ(selection(*bar), onlySelected(5, 4));

    // By the page under the offset: exact pages select their tab, an
    // offset between pages none; the underline is not moved.
    struct Case {
        double pages;
        size_t selected; // 5: none
    };
    driver->wait(0.2);
    for (const Case c : {Case{0, 0}, Case{3, 3}, Case{4, 4}, Case{0.5, 5}, Case{2.5, 5}, Case{5, 5}}) {
        SCOPED_TRACE(c.pages);
        bar->QV_resetItemBtnWith(c.pages * W);
        EXPECT_EQ(selection(*bar), onlySelected(5, c.selected));
        EXPECT_EQ(bar->bottomSlideLine()->frame().x(), 300);
    }

    // The underline for a scroll offset: one screen width is the second tab.
    bar->QV_moveBottomSlideLine(W);
    EXPECT_EQ(bar->bottomSlideLine()->frame(), Rect(75, 38, 75, 2));
    bar->QV_moveBottomSlideLine(4 * W);
    EXPECT_EQ(bar->bottomSlideLine()->frame(), Rect(300, 38, 75, 2));
}

// ---- the parameter panel ------------------------------------------------------------------------

TEST_F(TopFilterBarTest, ThePlainBarHasNoPanelSoThePanelOperationsDoNothing) {
    auto bar = makeBar(3, true);
    const size_t views = driver->findAll([](const platform::View&) { return true; }).size();
    ASSERT_TRUE(driver->tap(bar->moreParaBtn()));
    bar->QV_showMoreParaView(true);
    bar->QV_resetWithIndexMinMax(200, 3000, 5000);
    bar->QV_resetWithIndexItemIdItemValue(200, 1, "北京");
    bar->QV_resetAllParaBtn();
    bar->QV_resetSelParaBtnTransform();
    driver->wait(0.5);
    EXPECT_EQ(driver->findAll([](const platform::View&) { return true; }).size(), views);
    EXPECT_TRUE(listener->params.empty());
    EXPECT_EQ(selection(*bar), onlySelected(3, 0));
}

TEST_F(TopFilterBarTest, APanelSlidesInOverTheBarAndOutAgain) {
    auto bar = makeBar<PanelSiftBar>(3, true);
    const double W = platform::Screen::width();
    ASSERT_TRUE(driver->tap(bar->moreParaBtn()));
    ASSERT_TRUE(bar->panel());
    EXPECT_EQ(bar->panel()->frame(), Rect(0, 0, W, 40));
    driver->wait(0.15);
    EXPECT_GT(bar->panel()->presentationFrame().x(), 0);
    driver->wait(0.15);
    EXPECT_EQ(bar->panel()->presentationFrame().x(), 0);
    // The panel covers the tabs.
    EXPECT_EQ(driver->viewAt(Point{50, kBarTop + 20}), bar->panel()->viewWithTag(200));

    // Shown again from a second tap: the panel is built once.
    ASSERT_TRUE(driver->tap(bar->panel()->viewWithTag(PanelSiftBar::kHideTag)));
    driver->wait(0.3);
    EXPECT_EQ(bar->panel()->presentationFrame().x(), W);
    ASSERT_TRUE(driver->tap(bar->moreParaBtn()));
    driver->wait(0.3);
    EXPECT_EQ(bar->panel()->frame().x(), 0);
    EXPECT_EQ(bar->builds, 1);
}

TEST_F(TopFilterBarTest, AParameterButtonTurnsItsArrowAndTellsTheDelegate) {
    auto bar = makeBar<PanelSiftBar>(3, true);
    ASSERT_TRUE(driver->tap(bar->moreParaBtn()));
    driver->wait(0.3);
    platform::Button& salary = paraButton(*bar, 201);
    ASSERT_TRUE(driver->tap(salary));
    EXPECT_EQ(listener->params, std::vector<int>{201});
    const auto arrow = salary.imageView();
    EXPECT_EQ(arrow->transform(), platform::AffineTransform::rotation(std::numbers::pi));
    EXPECT_TRUE(arrow->hasAnimations());
    driver->wait(0.5);
    EXPECT_FALSE(arrow->hasAnimations());

    bar->QV_resetSelParaBtnTransform();
    EXPECT_EQ(arrow->transform(), platform::AffineTransform::identity());
}

TEST_F(TopFilterBarTest, ParameterTitlesForValuesAndRanges) {
    auto bar = makeBar<PanelSiftBar>(3, true);
    ASSERT_TRUE(driver->tap(bar->moreParaBtn()));
    driver->wait(0.3);
    platform::Button& button = paraButton(*bar, 201);

    struct Range {
        int64_t min, max;
        std::string title;
        bool selected;
    };
    const std::vector<Range> ranges = {
        {3000, 5000, "3k-5k", true},      {500, 5000, "500-5000", true}, {0, 0, "面议", false},
        {8000, 999, "8000-999", true},    {1500, 2999, "1k-2k", true},   {0, 3000, "0-3000", true},
    };
    for (const auto& r : ranges) {
        SCOPED_TRACE(r.title);
        bar->QV_resetWithIndexMinMax(201, r.min, r.max);
        EXPECT_EQ(button.currentTitle(), r.title);
        EXPECT_EQ(button.isSelected(), r.selected);
        // Title left, arrow right.
        driver->layout();
        EXPECT_LT(button.titleLabel()->frame().maxX(), button.imageView()->frame().x() + 0.5);
    }

    bar->QV_resetWithIndexItemIdItemValue(200, 12, "深圳");
    EXPECT_EQ(paraButton(*bar, 200).currentTitle(), "深圳");
    EXPECT_TRUE(paraButton(*bar, 200).isSelected());
    bar->QV_resetWithIndexItemIdItemValue(200, 0, "深圳");
    EXPECT_EQ(paraButton(*bar, 200).currentTitle(), "不限");
    EXPECT_FALSE(paraButton(*bar, 200).isSelected());

    // A tag with no button changes nothing.
    bar->QV_resetWithIndexMinMax(250, 3000, 5000);
    bar->QV_resetWithIndexItemIdItemValue(-1, 3, "x");

    // Everything back to the defaults.
    bar->QV_resetWithIndexItemIdItemValue(202, 4, "三年以上");
    ASSERT_TRUE(driver->tap(paraButton(*bar, 202)));
    bar->QV_resetAllParaBtn();
    const std::vector<std::string> defaults = {"地区", "薪资", "经验"};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        platform::Button& b = paraButton(*bar, 200 + i);
        EXPECT_EQ(b.currentTitle(), defaults[static_cast<size_t>(i)]);
        EXPECT_FALSE(b.isSelected());
        EXPECT_EQ(b.imageView()->transform(), platform::AffineTransform::identity());
    }
}

} // namespace
