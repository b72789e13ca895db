// The base screen's frame under a 20-point and a 44-point status bar: the
// bar heights of both initialisers, header, footer with or without its
// buttons, body, back button, the coloured header and the header items.

#include "BaseScreenTestSupport.h"
#include "Button.h"
#include "ScrollView.h"
#include "TextField.h"
#include "UIFactory.h"
#include "ZPLabel.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using platform::Rect;

// Checks how the base screen divides its height between header, body and footer. The tests set the
// flags, title and bar heights first and then call createHeadAndFoot() or its coloured variant,
// because that call reads them when it builds the views. BaseScreenProbe counts quits and footer
// button presses, so a tap can be checked by its effect as well as by the button's frame. Expected
// numbers come from tall() or from the status bar height of the current profile.
class BaseScreenFrameTest : public BaseScreenProfileTest {};
// Makes each TEST_P below run once per phone, with the profile available through GetParam().
BASE_SCREEN_ON_BOTH_PHONES(BaseScreenFrameTest);

TEST_P(BaseScreenFrameTest, BarHeightsOfBothInitialisers) {
    // Both values are the status bar plus 44 points: 44 + 44 = 88 and 20 + 44 = 64.
    const int32_t header = tall() ? 88 : 64;
    EXPECT_EQ(TGBaseViewController::standardHeaderHeight(), header);
    EXPECT_EQ(TGBaseViewController::standardFooterHeight(), tall() ? 93 : 59);
    // Only init closes an open keyboard.
    auto typing = add(std::make_shared<platform::TextField>(Rect(10, 300, 200, 30)));
    // The field must really hold the focus first, or the two checks that follow would prove
    // nothing.
    ASSERT_TRUE(typing->becomeFirstResponder());
    // This initialiser has to run before the plain constructor. Once that one has taken the focus
    // away, nothing would show whether this one leaves it alone.
    auto nib = TGBaseViewController::initWithNibName("QV_ZPSettings_QVVC", "");
    EXPECT_TRUE(typing->isFirstResponder());

    TGBaseViewController plain;
    EXPECT_FALSE(typing->isFirstResponder());
    EXPECT_EQ(plain.qv_heightHeader, header);
    EXPECT_EQ(plain.qv_heightFooter, tall() ? 93 : 59);
    EXPECT_TRUE(plain.qv_isFreeOnClose);
    EXPECT_FALSE(plain.qv_isGotoBack);
    EXPECT_FALSE(plain.qv_isNotCreateqv_tableBody);

    EXPECT_EQ(nib->qv_heightHeader, header);
    // The footer is where the two initialisers part: this one uses 49 on both phones, while the
    // other follows the screen with 93 or 59.
    EXPECT_EQ(nib->qv_heightFooter, 49);
    EXPECT_TRUE(nib->qv_isFreeOnClose);
    EXPECT_EQ(nib->nibName(), "QV_ZPSettings_QVVC");
}

TEST_P(BaseScreenFrameTest, HeaderFooterBodyAndBackButton) {
    const double h = tall() ? 88 : 64;
    const double height = screenHeight();
    struct Case {
        const char* name;
        // A factory and not a finished screen, so each case builds its own with the initialiser it
        // is about.
        std::function<std::shared_ptr<BaseScreenProbe>()> make;
        bool back;
        double header;
        double footer;
    };
    const std::vector<Case> cases = {
        {"init, back button", [] { return std::make_shared<BaseScreenProbe>(); }, true, h, tall() ? 93.0 : 59.0},
        {"init, footer buttons", [] { return std::make_shared<BaseScreenProbe>(); }, false, h, tall() ? 93.0 : 59.0},
        {"nib, back button", [] { return std::make_shared<BaseScreenProbe>("n", "b"); }, true, h, 49},
        {"nib, footer buttons", [] { return std::make_shared<BaseScreenProbe>("n", "b"); }, false, h, 49},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto screen = c.make();
        // Must be set before the frame is built, as it decides which buttons exist: true gives a
        // back button in the header and a footer without buttons, false gives two footer buttons
        // and no back button.
        screen->qv_isGotoBack = c.back;
        screen->setTitle("设置");
        screen->createHeadAndFoot();
        pushAndSettle(screen);

        EXPECT_EQ(screen->qv_tableHeader->frame(), Rect(0, 0, 375, c.header));
        // The title leaves 60 points free on each side, as 60 + 255 + 60 = 375, and starts 12
        // points under the status bar: 44 + 12 = 56 or 20 + 12 = 32.
        EXPECT_EQ(screen->qv_headerTitle->frame(), Rect(60, tall() ? 56 : 32, 255, 20));
        EXPECT_EQ(driver->textOf(screen->qv_headerTitle), "设置");
        EXPECT_EQ(screen->qv_headerTitle->font(), UIFactory::sharedUIFactory().navigatorTitleFont());
        EXPECT_EQ(screen->qv_headerTitle->textColor(), UIFactory::sharedUIFactory().navigatorTitleColor);
        EXPECT_EQ(driver->frameInWindow(*screen->qv_tableFooter), Rect(0, height - c.footer, 375, c.footer));
        // The body gets what the bars leave. On an 812-point screen with bars of 88 and 93 that is
        // 812 - 88 - 93 = 631 points.
        EXPECT_EQ(screen->qv_tableBody->frame(), Rect(0, c.header, 375, height - c.header - c.footer));
        // The extra half point makes the content taller than the body's frame, so there is
        // something to scroll even when the body is empty.
        EXPECT_EQ(screen->qv_tableBody->contentSize().height, height - c.header - c.footer + 0.5);
        EXPECT_EQ(screen->qv_tableBody->backgroundColor(), UIFactory::sharedUIFactory().globalBgColor);
        EXPECT_FALSE(screen->qv_footerBtnLeft);
        if (c.back) {
            ASSERT_TRUE(screen->qv_gotoBackBtn);
            EXPECT_EQ(driver->frameInWindow(*screen->qv_gotoBackBtn), Rect(4, tall() ? 44 : 20, 40, 40));
            EXPECT_EQ(screen->qv_gotoBackBtn->tag(), TGBaseViewController::kBackButtonTag);
            EXPECT_TRUE(screen->qv_gotoBackBtn->image());
            // The footer is only its separator line.
            EXPECT_EQ(screen->qv_tableFooter->subviews().size(), 1u);
            EXPECT_FALSE(screen->qv_footerBtnMid);
            EXPECT_FALSE(screen->qv_footerBtnRight);
            ASSERT_TRUE(driver->tap(screen->qv_gotoBackBtn));
            EXPECT_EQ(screen->quits, 1);
            // The quit is counted at the tap, but the screen leaves with a transition, so the home
            // screen is checked only after its duration.
            advance(platform::ViewController::kTransitionDuration);
            EXPECT_EQ(top(), home);
        } else {
            EXPECT_FALSE(screen->qv_gotoBackBtn);
            EXPECT_FALSE(screen->qv_tableHeader->viewWithTag(TGBaseViewController::kBackButtonTag));
            ASSERT_TRUE(screen->qv_footerBtnMid && screen->qv_footerBtnRight);
            EXPECT_EQ(screen->qv_footerBtnMid->frame(), Rect(149.5, 6, 76, 36));
            EXPECT_EQ(screen->qv_footerBtnRight->frame(), Rect(317, 8, 53, 33));
            EXPECT_TRUE(screen->qv_footerBtnMid->backgroundImage(platform::ControlState::Highlighted));
            EXPECT_TRUE(screen->qv_footerBtnRight->backgroundImage(platform::ControlState::Highlighted));
            EXPECT_TRUE(driver->tap(screen->qv_footerBtnMid));
            EXPECT_TRUE(driver->tap(screen->qv_footerBtnRight));
            // One button is tapped once and the other twice, so the counts 1 and 2 would reveal
            // swapped handlers.
            EXPECT_TRUE(driver->tap(screen->qv_footerBtnRight));
            EXPECT_EQ(screen->sings, 1);
            EXPECT_EQ(screen->rights, 2);
            // No back button exists in this case, so the test takes the screen off itself, without
            // animation, to return the stack to one screen for the next case.
            navigation->QV_dismiss_QVViewController(screen, false);
        }
        ASSERT_EQ(navigation->subViews().size(), 1u);
    }
}

TEST_P(BaseScreenFrameTest, WithoutBarsTheBodyFillsTheScreen) {
    struct Case {
        const char* name;
        int32_t header;
        int32_t footer;
        Rect body;
    };
    const double h = tall() ? 88 : 64;
    const double f = tall() ? 93 : 59;
    const double height = screenHeight();
    // A bar height of zero or less means no bar. The footer of -5 checks that a negative height is
    // not subtracted, which would make the body 5 points taller than the screen.
    const std::vector<Case> cases = {
        {"no footer", static_cast<int32_t>(h), 0, Rect(0, h, 375, height - h)},
        {"no header", 0, static_cast<int32_t>(f), Rect(0, 0, 375, height - f)},
        {"neither", 0, -5, Rect(0, 0, 375, height)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto screen = std::make_shared<TGBaseViewController>();
        screen->qv_heightHeader = c.header;
        screen->qv_heightFooter = c.footer;
        screen->createHeadAndFoot();
        EXPECT_EQ(bool(screen->qv_tableHeader), c.header > 0);
        EXPECT_EQ(bool(screen->qv_tableFooter), c.footer > 0);
        EXPECT_EQ(screen->qv_tableBody->frame(), c.body);
        EXPECT_EQ(screen->qv_tableBody->contentSize().height, c.body.height() + 0.5);
    }
    auto bare = std::make_shared<TGBaseViewController>();
    bare->qv_isNotCreateqv_tableBody = true;
    bare->createHeadAndFoot();
    EXPECT_FALSE(bare->qv_tableBody);
    // Leaving out the body must not affect the bars, which are still built.
    EXPECT_EQ(bare->view()->subviews().size(), 2u); // header and footer
}

TEST_P(BaseScreenFrameTest, ColouredHeaderWithItsRoundBackButtonAndAWhiteBody) {
    const platform::Color teal = platform::Color::fromRgb(0x00CEB2);
    auto screen = std::make_shared<BaseScreenProbe>();
    screen->qv_isGotoBack = true;
    screen->qv_heightFooter = 0;
    screen->qv_isNotCreateqv_tableBody = true; // the coloured frame always has a body
    screen->setTitle("扫一扫");
    screen->createHeadAndFootWithColor(teal);
    pushAndSettle(screen);

    const double h = tall() ? 88 : 64;
    EXPECT_EQ(screen->qv_tableHeader->frame(), Rect(0, 0, 375, h));
    EXPECT_EQ(screen->qv_tableHeader->backgroundColor(), teal);
    EXPECT_EQ(screen->qv_headerTitle->frame(), Rect(60, tall() ? 56 : 32, 255, 20));
    EXPECT_EQ(screen->qv_headerTitle->textColor(), platform::Color::blackColor());
    // The coloured frame brings its own black title and named font, where the plain frame takes
    // both from UIFactory.
    EXPECT_EQ(screen->qv_headerTitle->font(), platform::Font::named("PingFangSC-Medium", 17));
    ASSERT_TRUE(screen->qv_gotoBackBtn);
    // The button starts 6 points under the status bar: 44 + 6 = 50 or 20 + 6 = 26.
    EXPECT_EQ(driver->frameInWindow(*screen->qv_gotoBackBtn), Rect(8, tall() ? 50 : 26, 31, 31));
    // A lookup by kBackButtonTag must not take this button for the plain frame's one, so it is
    // reached through qv_gotoBackBtn.
    EXPECT_NE(screen->qv_gotoBackBtn->tag(), TGBaseViewController::kBackButtonTag);
    EXPECT_TRUE(screen->qv_gotoBackBtn->backgroundImage());
    ASSERT_TRUE(screen->qv_tableBody);
    // With the footer height at 0 the body runs to the bottom edge, for example 812 - 88 = 724
    // points.
    EXPECT_EQ(screen->qv_tableBody->frame(), Rect(0, h, 375, screenHeight() - h));
    EXPECT_EQ(screen->qv_tableBody->backgroundColor(), platform::Color::whiteColor());

    ASSERT_TRUE(driver->tap(screen->qv_gotoBackBtn));
    EXPECT_EQ(screen->quits, 1);
}

TEST_P(BaseScreenFrameTest, HeaderItemsSitInTheBarUnderTheStatusBar) {
    // Items start 7 points below the status bar, at 51 or 27.
    const double y = GetParam().statusBarHeight + 7;
    auto leftButton = std::make_shared<platform::Button>();
    auto rightButton = std::make_shared<platform::Button>();
    auto screen = std::make_shared<TGBaseViewController>();
    // There is no header to hold the button yet, so the screen has to keep the item and place its
    // view once the frame is built.
    screen->setLeftBarButtonItem(platform::BarButtonItem::initWithCustomView(leftButton)); // before the header
    screen->createHeadAndFoot();
    screen->setRightBarButtonItem(platform::BarButtonItem::initWithCustomView(rightButton)); // after it
    EXPECT_EQ(leftButton->superview(), screen->qv_tableHeader);
    EXPECT_EQ(leftButton->frame(), Rect(7, y, 65, 30));
    EXPECT_EQ(rightButton->superview(), screen->qv_tableHeader);
    // The 72 is the item's width of 65 plus a margin of 7, mirroring the left item, so x is 303.
    EXPECT_EQ(rightButton->frame(), Rect(375 - 72, y, 65, 30));
    EXPECT_EQ(screen->rightBarButtonItem()->customView(), rightButton);

    // A replaced item's view leaves the header.
    auto other = std::make_shared<platform::Button>();
    screen->setRightBarButtonItem(platform::BarButtonItem::initWithCustomView(other));
    EXPECT_FALSE(rightButton->superview());
    EXPECT_EQ(other->superview(), screen->qv_tableHeader);
    // A null item clears the slot: its view leaves the header and the getter returns null.
    screen->setLeftBarButtonItem(nullptr);
    EXPECT_FALSE(leftButton->superview());
    EXPECT_FALSE(screen->leftBarButtonItem());
}

} // namespace
