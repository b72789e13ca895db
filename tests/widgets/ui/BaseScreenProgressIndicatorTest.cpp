// The app's shared progress indicator that base screens hold: start with
// and without a caption, stop (a fade) and hide (at once) on the manual
// clock, what it covers, and the two app-shell hooks the core calls.

#include "AppDelegate.h"
#include "AppDelegateHooks.h"
#include "BaseScreenTestSupport.h"
#include "Button.h"
#include "Label.h"
#include "PixelProbe.h"
#include "PresentationList.h"
#include "ProgressHud.h"
#include "QV_ZPProgressIndicator.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using platform::Rect;

// Takes the shared progress indicator through start, stop, hide and reset, both directly and
// through the app-shell hooks. Two kinds of state are compared: isShowing() turns false as soon as
// stop() is called, while the panel stays visible and listed in PresentationList until its fade
// has run. Restarts must reuse the same panel, which the tests check by its pointer and by the
// number of listed entries.
class BaseScreenProgressIndicatorTest : public WidgetScreensTest {
protected:
    // Looks the instance up on each call, so it also follows a replacement made by a reset.
    QV_ZPProgressIndicator& indicator() { return *QV_ZPProgressIndicator::sharedInstance(); }
    static size_t hudsListed() {
        return platform::PresentationList::shared().itemsOfKind({platform::PresentationKind::ProgressHud}).size();
    }
};

TEST_F(BaseScreenProgressIndicatorTest, StartsOverTheKeyWindowWithOrWithoutACaption) {
    auto& wait = indicator();
    EXPECT_FALSE(wait.isShowing());
    wait.start();
    ASSERT_TRUE(wait.isShowing());
    auto hud = wait.hud();
    EXPECT_EQ(hud->hudView()->superview(), window);
    // The hud's view covers the whole window although the dark panel measures only 100 by 100.
    EXPECT_EQ(hud->hudView()->frame(), window->bounds());
    EXPECT_EQ(wait.caption(), "");
    EXPECT_TRUE(hud->label()->isHidden());
    EXPECT_EQ(hud->panel()->frame().size, platform::Size(100, 100));
    EXPECT_EQ(hud->panel()->frame().center(), window->bounds().center());
    EXPECT_EQ(hudsListed(), 1u);

    // Started again: the same panel, now with a caption, and back.
    wait.start("正在连接");
    EXPECT_EQ(wait.hud(), hud);
    EXPECT_EQ(wait.caption(), "正在连接");
    EXPECT_EQ(driver->textOf(hud->label()), "正在连接");
    EXPECT_FALSE(hud->label()->isHidden());
    EXPECT_EQ(hudsListed(), 1u);
    // Starting without a text must clear the earlier caption and not carry it over.
    wait.start();
    EXPECT_TRUE(hud->label()->isHidden());

    // The dark panel is drawn in the middle of the window.
    PixelProbe probe(window->snapshot());
    const platform::Point corner = hud->panel()->frame().origin;
    // Twelve points in from the corner the sample is clear of the panel's edge and far from its
    // centre, where other content would spoil the colour.
    const platform::Color inPanel = probe.at({corner.x + 12, corner.y + 12});
    EXPECT_LT(inPanel.red, 0.3) << PixelProbe::describe(inPanel);
}

TEST_F(BaseScreenProgressIndicatorTest, StopFadesOutAndHideGoesAtOnce) {
    auto& wait = indicator();
    wait.start("正在加载");
    wait.stop();
    EXPECT_FALSE(wait.isShowing());
    // The panel is kept in a local so the same object can be watched through the fade and after
    // it.
    auto fading = wait.hud();
    EXPECT_TRUE(fading->isVisible()); // still fading
    advance(platform::ProgressHud::kAnimationDuration / 2);
    // Halfway through, only the presentation alpha tells that the fade is running, and the panel
    // must still be listed.
    EXPECT_LT(fading->hudView()->presentationAlpha(), 1);
    EXPECT_EQ(hudsListed(), 1u);
    advance(platform::ProgressHud::kAnimationDuration / 2);
    EXPECT_FALSE(fading->isVisible());
    EXPECT_FALSE(fading->hudView()->superview());
    EXPECT_EQ(hudsListed(), 0u);
    wait.stop(); // nothing up: nothing happens
    wait.hide();

    // Started while fading: the fade is called off.
    wait.start();
    auto kept = wait.hud();
    wait.stop();
    advance(0.1);
    wait.start("再来");
    EXPECT_EQ(wait.hud(), kept);
    EXPECT_TRUE(wait.isShowing());
    // This gives the interrupted fade time to reach its end. Had its removal stayed scheduled, the
    // panel would disappear here.
    advance(1);
    EXPECT_TRUE(kept->isVisible());
    EXPECT_EQ(kept->hudView()->alpha(), 1);
    EXPECT_EQ(wait.caption(), "再来");

    wait.hide();
    EXPECT_FALSE(wait.isShowing());
    // The clock does not move between hide() and these checks, which is what sets it apart from
    // stop().
    EXPECT_FALSE(kept->isVisible());
    EXPECT_EQ(hudsListed(), 0u);
}

TEST_F(BaseScreenProgressIndicatorTest, WhileUpTheScreenUnderItTakesNoTaps) {
    auto screen = std::make_shared<BaseScreenProbe>();
    // This gives the screen its footer buttons, one of which is the tap target here.
    screen->qv_isGotoBack = false;
    screen->createHeadAndFoot();
    pushAndSettle(screen);
    EXPECT_EQ(screen->wait, QV_ZPProgressIndicator::sharedInstance()); // taken when the view loaded
    screen->wait->start();
    // The driver's false says the tap did not reach the button, and the count confirms that no
    // handler ran.
    EXPECT_FALSE(driver->tap(screen->qv_footerBtnMid));
    EXPECT_EQ(screen->sings, 0);
    screen->wait->hide();
    EXPECT_TRUE(driver->tap(screen->qv_footerBtnMid));
    EXPECT_EQ(screen->sings, 1);
}

TEST_F(BaseScreenProgressIndicatorTest, TheCoreShowsAndHidesItThroughTheAppShellHooks) {
    installDesktopAppDelegateHooks();
    auto& hooks = AppDelegateHooks::shared();
    // Both hooks must be in place before they are called below.
    ASSERT_TRUE(hooks.showProgressIndicatorWithText);
    ASSERT_TRUE(hooks.setProgressIndicatorVisible);

    hooks.showProgressIndicatorWithText("正在连接...");
    EXPECT_TRUE(indicator().isShowing());
    EXPECT_EQ(indicator().caption(), "正在连接...");
    hooks.setProgressIndicatorVisible(false);
    EXPECT_FALSE(indicator().isShowing());
    advance(platform::ProgressHud::kAnimationDuration);
    EXPECT_EQ(hudsListed(), 0u);

    hooks.setProgressIndicatorVisible(true);
    EXPECT_TRUE(indicator().isShowing());
    // The text shown by the earlier hook call must not come back when only visibility is switched
    // on.
    EXPECT_EQ(indicator().caption(), "");
    EXPECT_EQ(indicator().hud()->hudView()->superview(), window);
    hooks.setProgressIndicatorVisible(false);
    advance(platform::ProgressHud::kAnimationDuration);
    EXPECT_FALSE(indicator().hud()->isVisible());
}

TEST_F(BaseScreenProgressIndicatorTest, ResetTakesItAwayAndMakesANewOne) {
    auto before = QV_ZPProgressIndicator::sharedInstance();
    before->start();
    auto hud = before->hud();
    QV_ZPProgressIndicator::resetForTesting();
    EXPECT_FALSE(hud->isVisible());
    // The old instance is still held by this test, so the new one cannot have been given the same
    // address and the comparison is meaningful.
    EXPECT_NE(QV_ZPProgressIndicator::sharedInstance(), before);
    EXPECT_FALSE(QV_ZPProgressIndicator::sharedInstance()->isShowing());
}

} // namespace
