// Views shown over a dimming mask with the TV-style and the popping
// animation and hidden again: the scale and the mask's alpha at the end of
// every step, the order of the blocks, the stack of shown views and the
// mask's taps.

#include "UIView+Animation.h"

#include "AppDelegateHooks.h"
#include "Control.h"
#include "PixelProbe.h"
#include "WidgetViewsTest.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

using platform::AffineTransform;
using platform::Color;
using platform::Point;
using platform::Rect;
using Animation = UIView_Animation;

namespace {

// Where the tests show their views, and a point of the mask none covers.
const Rect kViewAnimationRect{87.5, 300, 200, 100};
constexpr Point kViewAnimationMaskPoint{30, 700};
// Advanced past a step's end, so that its end is not missed by rounding of
// the clock's sums; far too little to move the next step visibly.
constexpr double kViewAnimationSlack = 1e-6;

// The scale of a view and the alpha of its mask on screen at the end of a
// step.
struct ViewAnimationState {
    double sx, sy, maskAlpha;
};

// A step of a type's show or hide: its length and where it ends.
struct ViewAnimationStepEnd {
    double duration;
    ViewAnimationState end;
};

std::vector<ViewAnimationStepEnd> viewAnimationShowSteps(int32_t type) {
    const double dot = Animation::kDotScale, shown = Animation::kMaskShownAlpha;
    if (type == Animation::kTypeTV)
        return {{Animation::kTVLineDuration, {1, dot, Animation::kMaskHalfAlpha}},
                {Animation::kTVWholeDuration, {1, 1, shown}}};
    return {{Animation::kPopGrowDuration, {1.05, 1.05, shown}},
            {Animation::kPopShrinkDuration, {0.95, 0.95, shown}},
            {Animation::kPopSettleDuration, {1, 1, shown}}};
}

std::vector<ViewAnimationStepEnd> viewAnimationHideSteps(int32_t type) {
    const double dot = Animation::kDotScale;
    if (type == Animation::kTypeTV)
        return {{Animation::kTVLineDuration, {1, dot, Animation::kMaskShownAlpha}},
                {Animation::kTVWholeDuration, {dot, dot, 0}}};
    return {{Animation::kPopOutDuration, {dot, dot, 0}}};
}

// How long the steps take, just past their end.
double viewAnimationTotal(const std::vector<ViewAnimationStepEnd>& steps) {
    double total = kViewAnimationSlack;
    for (const auto& step : steps) total += step.duration;
    return total;
}

class ViewAnimationTest : public WidgetViewsTest {
protected:
    void SetUp() override {
        WidgetViewsTest::SetUp();
        Animation::resetForTesting();
    }
    void TearDown() override {
        Animation::resetForTesting();
        WidgetViewsTest::TearDown();
    }

    // A red panel, not in any view yet.
    static std::shared_ptr<platform::View> panel() {
        auto view = std::make_shared<platform::View>(Rect(0, 0, 50, 50));
        view->setBackgroundColor(Color::redColor());
        return view;
    }
    static std::shared_ptr<ViewInfo> record(const platform::View& view) {
        for (const auto& info : Animation::shownViews())
            if (info->displayView.get() == &view) return info;
        return nullptr;
    }
    static std::shared_ptr<platform::Control> maskOf(const platform::View& view) {
        auto info = record(view);
        return info ? info->maskView : nullptr;
    }

    // What is on screen now: the view's scale and its mask's alpha.
    static void expectState(const platform::View& view, const platform::View& mask, const ViewAnimationState& state) {
        const AffineTransform t = view.presentationTransform();
        EXPECT_NEAR(t.a, state.sx, 1e-4);
        EXPECT_NEAR(t.d, state.sy, 1e-4);
        EXPECT_EQ(t.b, 0);
        EXPECT_EQ(t.c, 0);
        EXPECT_NEAR(mask.presentationAlpha(), state.maskAlpha, 1e-4);
    }
    // Runs the steps, checking where each but the last ends (the caller
    // checks the last: after a show, or in the hide block).
    void runSteps(const platform::View& view, const platform::View& mask,
                  const std::vector<ViewAnimationStepEnd>& steps) {
        for (size_t i = 0; i < steps.size(); ++i) {
            SCOPED_TRACE("step " + std::to_string(i + 1));
            advance(steps[i].duration + kViewAnimationSlack);
            if (i + 1 < steps.size()) expectState(view, mask, steps[i].end);
        }
    }
};

// ---- the two animations ---------------------------------------------------------------

TEST_F(ViewAnimationTest, EachTypeScalesAndDimsStepByStepAndHidesEitherWay) {
    struct Case {
        int32_t shownAs, hiddenAs;
    };
    for (const Case c : {Case{0, 0}, Case{1, 1}, Case{1, 0}, Case{0, 1}}) {
        SCOPED_TRACE("shown as " + std::to_string(c.shownAs) + ", hidden as " + std::to_string(c.hiddenAs));
        auto view = panel();
        std::vector<std::string> events;
        Animation::showViewAnimateTypeFinalRectCompletion(view, c.shownAs, kViewAnimationRect, [&](bool finished) {
            events.push_back(std::string("shown ") + (finished ? "finished" : "cut short"));
        });
        auto mask = maskOf(*view);
        ASSERT_TRUE(mask);
        // The mask over the whole window, the view above it, both in front.
        EXPECT_EQ(mask->superview().get(), window.get());
        EXPECT_EQ(mask->frame(), window->bounds());
        EXPECT_EQ(mask->backgroundColor(), Color::blackColor());
        ASSERT_GE(window->subviews().size(), 2u);
        EXPECT_EQ(window->subviews().back(), view);
        EXPECT_EQ(window->subviews()[window->subviews().size() - 2], mask);
        EXPECT_EQ(record(*view)->aType, c.shownAs);
        EXPECT_EQ(record(*view)->displayRect, kViewAnimationRect);
        expectState(*view, *mask, {Animation::kDotScale, Animation::kDotScale, 0});

        const auto show = viewAnimationShowSteps(c.shownAs);
        runSteps(*view, *mask, show);
        expectState(*view, *mask, show.back().end);
        EXPECT_EQ(view->presentationFrame(), kViewAnimationRect);
        EXPECT_FALSE(view->hasAnimations());
        EXPECT_EQ(events, (std::vector<std::string>{"shown finished"}));

        // The hide block sees the view at the end of the last step, still
        // in place; then it leaves with its mask.
        std::optional<ViewAnimationState> atHideBlock;
        const auto hide = viewAnimationHideSteps(c.hiddenAs);
        Animation::hideViewByTypeCompletion(c.hiddenAs, [&](bool finished) {
            events.push_back(std::string("hidden ") + (finished ? "finished" : "cut short"));
            EXPECT_EQ(view->superview().get(), window.get());
            EXPECT_EQ(mask->superview().get(), window.get());
            expectState(*view, *mask, hide.back().end);
            atHideBlock = hide.back().end;
        });
        runSteps(*view, *mask, hide);
        EXPECT_TRUE(atHideBlock);
        EXPECT_EQ(events, (std::vector<std::string>{"shown finished", "hidden finished"}));
        EXPECT_FALSE(view->superview());
        EXPECT_FALSE(mask->superview());
        EXPECT_TRUE(view->transform().isIdentity());
        EXPECT_TRUE(Animation::shownViews().empty());
    }
}

TEST_F(ViewAnimationTest, APoppedViewHiddenTheTVWayCollapsesToALineThenADot) {
    auto view = panel();
    Animation::showViewAnimateTypeFinalRect(view, Animation::kTypePopping, kViewAnimationRect);
    auto mask = maskOf(*view);
    advance(viewAnimationTotal(viewAnimationShowSteps(Animation::kTypePopping)));
    Animation::hideViewByType(Animation::kTypeTV);
    EXPECT_EQ(record(*view)->aType, Animation::kTypeTV);

    advance(Animation::kTVLineDuration + kViewAnimationSlack);
    // A line as wide as the view.
    EXPECT_NEAR(view->presentationFrame().width(), kViewAnimationRect.width(), 1e-3);
    EXPECT_NEAR(view->presentationFrame().height(), kViewAnimationRect.height() * Animation::kDotScale, 1e-3);
    advance(Animation::kTVWholeDuration / 2);
    // Then the line shortens to a dot.
    EXPECT_LT(view->presentationFrame().width(), kViewAnimationRect.width() * 0.75);
    EXPECT_NEAR(view->presentationFrame().height(), kViewAnimationRect.height() * Animation::kDotScale, 1e-3);
    EXPECT_TRUE(view->superview());
    advance(Animation::kTVWholeDuration / 2 + kViewAnimationSlack);
    EXPECT_FALSE(view->superview());
    EXPECT_FALSE(mask->superview());
}

// The mask dims what lies under it, and the view is drawn whole above it.
TEST_F(ViewAnimationTest, TheShownViewIsDrawnOverTheDimmedWindow) {
    window->setBackgroundColor(Color::whiteColor());
    auto view = panel();
    Animation::showViewAnimateTypeFinalRect(view, Animation::kTypeTV, kViewAnimationRect);
    advance(viewAnimationTotal(viewAnimationShowSteps(Animation::kTypeTV)));
    PixelProbe probe(window->snapshot());
    const double lit = 1 - Animation::kMaskShownAlpha;
    EXPECT_TRUE(PixelProbe::near(probe.at(kViewAnimationMaskPoint), Color{lit, lit, lit, 1}, 0.02))
        << PixelProbe::describe(probe.at(kViewAnimationMaskPoint));
    EXPECT_TRUE(PixelProbe::near(probe.at(kViewAnimationRect.center()), Color::redColor(), 0.02))
        << PixelProbe::describe(probe.at(kViewAnimationRect.center()));
}

// ---- the stack and the mask's taps ---------------------------------------------------------

TEST_F(ViewAnimationTest, HidingWithNothingShownDoesNothing) {
    const size_t before = window->subviews().size();
    bool called = false;
    Animation::hideView();
    Animation::hideViewByCompletion([&](bool) { called = true; });
    Animation::hideViewByTypeCompletion(Animation::kTypePopping, [&](bool) { called = true; });
    Animation::hideViewByType(Animation::kTypeTV);
    Animation::maskViewTouch();
    Animation::hideTV();
    Animation::hidePopping();
    Animation::showTV();
    Animation::setTopMaskViewCanTouch(false);
    Animation::removeMaskViewAndDisplay(nullptr);
    advance(1);
    EXPECT_FALSE(called);
    EXPECT_EQ(window->subviews().size(), before);
    EXPECT_TRUE(Animation::shownViews().empty());
}

TEST_F(ViewAnimationTest, TwoShownViewsLeaveNewestFirstOnMaskTaps) {
    auto first = panel();
    auto second = panel();
    Animation::showViewAnimateTypeFinalRect(first, Animation::kTypeTV, kViewAnimationRect);
    advance(viewAnimationTotal(viewAnimationShowSteps(Animation::kTypeTV)));
    Animation::showViewAnimateTypeFinalRect(second, Animation::kTypePopping, kViewAnimationRect.offset(0, 150));
    advance(viewAnimationTotal(viewAnimationShowSteps(Animation::kTypePopping)));
    auto firstMask = maskOf(*first);
    auto secondMask = maskOf(*second);
    // The newer mask covers the older view.
    EXPECT_EQ(driver->tapAt(kViewAnimationRect.center()), secondMask);
    ASSERT_EQ(Animation::shownViews().size(), 2u);
    EXPECT_TRUE(second->superview());

    // The first tap (above) hides the second view only.
    advance(viewAnimationTotal(viewAnimationHideSteps(Animation::kTypePopping)));
    EXPECT_FALSE(second->superview());
    EXPECT_FALSE(secondMask->superview());
    EXPECT_TRUE(first->superview());
    ASSERT_EQ(Animation::shownViews().size(), 1u);
    EXPECT_EQ(Animation::shownViews()[0]->displayView, first);

    EXPECT_EQ(driver->tapAt(kViewAnimationMaskPoint), firstMask);
    advance(viewAnimationTotal(viewAnimationHideSteps(Animation::kTypeTV)));
    EXPECT_FALSE(first->superview());
    EXPECT_FALSE(firstMask->superview());
    EXPECT_TRUE(Animation::shownViews().empty());
}

TEST_F(ViewAnimationTest, AnUntouchableMaskKeepsTheViewUntilItIsHidden) {
    auto first = panel();
    auto second = panel();
    Animation::showViewAnimateTypeFinalRect(first, Animation::kTypeTV, kViewAnimationRect);
    Animation::showViewAnimateTypeFinalRect(second, Animation::kTypeTV, kViewAnimationRect);
    advance(viewAnimationTotal(viewAnimationShowSteps(Animation::kTypeTV)));

    Animation::setTopMaskViewCanTouch(false);
    EXPECT_EQ(driver->tapAt(kViewAnimationMaskPoint), maskOf(*second));
    advance(1);
    EXPECT_TRUE(second->superview());
    EXPECT_EQ(Animation::shownViews().size(), 2u);

    // Allowed again, however often: one tap hides one view.
    Animation::setTopMaskViewCanTouch(true);
    Animation::setTopMaskViewCanTouch(true);
    driver->tapAt(kViewAnimationMaskPoint);
    advance(1);
    EXPECT_FALSE(second->superview());
    EXPECT_TRUE(first->superview());

    // hideView hides an untouchable one.
    Animation::setTopMaskViewCanTouch(false);
    Animation::hideView();
    advance(1);
    EXPECT_FALSE(first->superview());
    EXPECT_TRUE(Animation::shownViews().empty());
}

// Hides go to the newest view not already on its way out, so two quick
// hides take two views, each once.
TEST_F(ViewAnimationTest, TwoQuickHidesTakeTwoViewsEachOnce) {
    auto first = panel();
    auto second = panel();
    int firstHidden = 0, secondHidden = 0;
    Animation::showViewAnimateTypeFinalRect(first, Animation::kTypePopping, kViewAnimationRect);
    Animation::showViewAnimateTypeFinalRect(second, Animation::kTypePopping, kViewAnimationRect);
    advance(1);
    Animation::hideViewByCompletion([&](bool) { ++secondHidden; });
    Animation::hideViewByCompletion([&](bool) { ++firstHidden; });
    // Listed until they have gone.
    EXPECT_EQ(Animation::shownViews().size(), 2u);
    Animation::hideView();
    advance(1);
    EXPECT_EQ(firstHidden, 1);
    EXPECT_EQ(secondHidden, 1);
    EXPECT_FALSE(first->superview());
    EXPECT_FALSE(second->superview());
    EXPECT_TRUE(Animation::shownViews().empty());
}

// A view hidden while it is still coming in goes no further in: its show
// block hears that the step running was cut short, and it leaves whole.
TEST_F(ViewAnimationTest, AViewHiddenWhileComingInStopsComingIn) {
    auto view = panel();
    std::vector<std::string> events;
    Animation::showViewAnimateTypeFinalRectCompletion(view, Animation::kTypePopping, kViewAnimationRect,
                                                      [&](bool finished) {
                                                          events.push_back(finished ? "shown" : "show cut short");
                                                      });
    advance(Animation::kPopGrowDuration / 2);
    Animation::hideViewByCompletion([&](bool finished) { events.push_back(finished ? "hidden" : "hide cut short"); });
    advance(Animation::kPopOutDuration + kViewAnimationSlack);
    EXPECT_EQ(events, (std::vector<std::string>{"show cut short", "hidden"}));
    EXPECT_FALSE(view->superview());
    EXPECT_FALSE(view->hasAnimations());
}

// ---- what cannot be shown -----------------------------------------------------------------

TEST_F(ViewAnimationTest, NothingIsShownWithoutAWindowOrWithAnUnknownType) {
    EXPECT_EQ(Animation::getTopView(), window.get());
    EXPECT_EQ(&Animation::getAppDelegate(), &AppDelegateHooks::shared());
    const size_t before = window->subviews().size();
    auto view = panel();
    bool called = false;
    Animation::showViewAnimateTypeFinalRectCompletion(view, 2, kViewAnimationRect, [&](bool) { called = true; });
    Animation::showViewAnimateTypeFinalRect(nullptr, Animation::kTypeTV, kViewAnimationRect);
    EXPECT_EQ(window->subviews().size(), before);
    EXPECT_TRUE(Animation::shownViews().empty());

    // A hide by an unknown type hides the view its own way.
    Animation::showViewAnimateTypeFinalRect(view, Animation::kTypePopping, kViewAnimationRect);
    advance(1);
    Animation::hideViewByType(7);
    EXPECT_EQ(record(*view)->aType, Animation::kTypePopping);
    advance(Animation::kPopOutDuration + kViewAnimationSlack);
    EXPECT_FALSE(view->superview());

    driver.reset();
    window.reset();
    ASSERT_FALSE(Animation::getTopView());
    Animation::showViewAnimateTypeFinalRectCompletion(view, Animation::kTypeTV, kViewAnimationRect,
                                                      [&](bool) { called = true; });
    advance(1);
    EXPECT_FALSE(view->superview());
    EXPECT_TRUE(Animation::shownViews().empty());
    EXPECT_FALSE(called);
}

} // namespace
