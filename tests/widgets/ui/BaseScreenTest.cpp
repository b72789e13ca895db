// The base screen and the navigator under the widget screens: the header,
// the slides of a push and of the back button on the manual clock, and the
// touchable label.

#include "Button.h"
#include "ScrollView.h"
#include "WidgetScreensTest.h"
#include "ZPLabel.h"

#include <gtest/gtest.h>

namespace {

class BaseScreenTest : public WidgetScreensTest {};

std::shared_ptr<TGBaseViewController> backScreen(const std::string& title) {
    auto screen = std::make_shared<TGBaseViewController>();
    screen->qv_isGotoBack = true;
    screen->setTitle(title);
    screen->qv_heightFooter = 0;
    screen->createHeadAndFoot();
    return screen;
}

TEST_F(BaseScreenTest, HeaderWithTitleAndBackButtonOverTheBody) {
    auto screen = backScreen("设置");
    pushAndSettle(screen);
    ASSERT_EQ(screen->qv_heightHeader, TGBaseViewController::kHeaderHeightTall); // phone58: 44-point status bar
    EXPECT_EQ(screen->qv_tableHeader->frame(), platform::Rect(0, 0, 375, 88));
    EXPECT_EQ(driver->textOf(screen->qv_headerTitle), "设置");
    EXPECT_EQ(driver->frameInWindow(*screen->qv_gotoBackBtn), platform::Rect(4, 44, 40, 40));
    // Without a footer the body reaches the bottom, and always scrolls a little.
    EXPECT_EQ(screen->qv_tableBody->frame(), platform::Rect(0, 88, 375, 812 - 88));
    EXPECT_EQ(screen->qv_tableBody->contentSize().height, 812 - 88 + 0.5);
    // A title set later reaches the header.
    screen->setTitle("通用");
    EXPECT_EQ(driver->textOf(screen->qv_headerTitle), "通用");
}

TEST_F(BaseScreenTest, PushSlidesInFromTheRightAndBackSlidesTheScreenBelowInFromTheLeft) {
    auto screen = backScreen("设置");
    navigation->pushViewController(screen, true);
    auto pushed = screen->view();
    EXPECT_EQ(pushed->presentationFrame().minX(), 375);
    advance(0.15);
    EXPECT_GT(pushed->presentationFrame().minX(), 0);
    EXPECT_LT(pushed->presentationFrame().minX(), 375);
    EXPECT_EQ(home->view()->superview(), navigation->navigationView()); // still showing under it
    advance(0.15);
    EXPECT_EQ(pushed->presentationFrame().minX(), 0);
    EXPECT_EQ(home->view()->superview(), nullptr);
    EXPECT_EQ(navigation->subViews().size(), 2u);
    EXPECT_TRUE(screen->isVisible());

    ASSERT_TRUE(driver->tap(screen->qv_gotoBackBtn));
    auto below = home->view();
    EXPECT_EQ(below->superview(), navigation->navigationView());
    EXPECT_EQ(below->presentationFrame().minX(), -375);
    advance(0.15);
    EXPECT_LT(below->presentationFrame().minX(), 0);
    EXPECT_EQ(pushed->superview(), navigation->navigationView()); // under the one sliding in
    advance(0.15);
    EXPECT_EQ(below->presentationFrame().minX(), 0);
    EXPECT_EQ(pushed->superview(), nullptr);
    ASSERT_EQ(navigation->subViews().size(), 1u);
    EXPECT_EQ(top(), home);
    EXPECT_FALSE(screen->isVisible());
}

TEST_F(BaseScreenTest, DismissKeepsTheOnlyScreenAndTakesALowerOneAtOnce) {
    navigation->QV_dismiss_QVViewController(home, true);
    advance(0.3);
    EXPECT_EQ(navigation->subViews().size(), 1u);

    auto middle = backScreen("一");
    auto upper = backScreen("二");
    pushAndSettle(middle);
    pushAndSettle(upper);
    navigation->QV_dismiss_QVViewController(middle, true);
    ASSERT_EQ(navigation->subViews().size(), 2u);
    EXPECT_EQ(top(), upper);
    EXPECT_EQ(upper->view()->superview(), navigation->navigationView());
}

// A touchable label sends its method with itself from the run loop, and
// ignores a touch within a second of the last accepted one.
struct TouchCounter {
    int touches = 0;
    void touched(ZPLabel&) { ++touches; }
};

TEST_F(BaseScreenTest, TouchableLabelSendsOncePerSecond) {
    auto counter = std::make_shared<TouchCounter>();
    auto label = add(std::make_shared<ZPLabel>(platform::Rect(20, 300, 100, 30)));
    label->setText("确定");
    EXPECT_FALSE(driver->tap(label)); // a plain label lets touches through
    label->setDidTouch({counter, &TouchCounter::touched});
    struct Step {
        double after;
        int touches;
    };
    int before = 0;
    for (const Step& step : {Step{0, 1}, Step{0.5, 1}, Step{0.6, 2}, Step{0.2, 2}}) {
        advance(step.after);
        EXPECT_TRUE(driver->tap(label));
        EXPECT_EQ(counter->touches, before); // not while the touch is handled
        advance(0);
        before = step.touches;
        EXPECT_EQ(counter->touches, step.touches) << "after " << step.after;
        EXPECT_EQ(label->alpha(), 1);
    }
    counter.reset();
    advance(1);
    EXPECT_TRUE(driver->tap(label)); // the receiver is gone: nothing to send
    advance(0);
}

} // namespace
