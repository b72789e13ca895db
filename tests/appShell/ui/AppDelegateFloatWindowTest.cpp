// The floating web window on the launched app's window (shown, hidden and
// shown again with the same page, a new page after a sign-out), its handle
// dragged by real touches and snapped on the manual clock, the screen
// capture's pixels, and the touch-reporting window.
#include "ShellTestSupport.h"

#include "Button.h"
#include "CustomWindow.h"
#include "ImageView.h"
#include "PanGestureRecognizer.h"
#include "PixelProbe.h"
#include "QV_VersionManageTool.h"
#include "QV_webpage_QVVC.h"
#include "ZPAppShellNotifications.h"

namespace {

// Exercises what the app delegate puts on or takes from its window: the sliding web page, the
// draggable handle and the screen capture, and in the last test a separate window that reports
// touches. Animations run on a manual clock, so a test can look at a view before, during and after
// a move. The page link comes from the server configuration, set here before any launch. One
// delegate method both shows and hides the page, with isINTopWindow recording which comes next.
class FloatWindowTest : public ShellHttpTest {
protected:
    void SetUp() override {
        ShellHttpTest::SetUp();
        server().config->tabBarConfigList = {{"tabBarLinkUrl", "http://127.0.0.1:9/page"}, {"tabBarName", "Web"}};
    }
    // One screen width to the right and with no height: on a screen 375 points wide this is x 375,
    // y 0, width 375, height 0.
    static platform::Rect hiddenPageFrame() {
        const double width = platform::Screen::bounds().width();
        return {width, 0, width, 0};
    }
    // Compares addresses and looks only at the window's direct subviews, not at views nested
    // deeper.
    static bool inWindow(const AppDelegate& app, const platform::View& view) {
        for (const auto& subview : app.window->subviews())
            if (subview.get() == &view) return true;
        return false;
    }
};

TEST_F(FloatWindowTest, ShowHideAndShowReuseThePageUntilASignOut) {
    AppDelegate& app = launch();
    // The icon view is supplied by the test, without an image, so that the moment the page sets
    // one can be observed.
    app.imgV = std::make_shared<platform::ImageView>(platform::Rect(0, 0, 44, 44));

    app.showFloatWindow();
    ASSERT_TRUE(app.floatWebPage);
    const auto first = app.floatWebPage;
    EXPECT_TRUE(app.isINTopWindow);
    EXPECT_EQ(first->url, "http://127.0.0.1:9/page");
    EXPECT_TRUE(first->isFormSuspension);
    EXPECT_TRUE(inWindow(app, *first->view()));
    // The presentation frame is where the view is drawn at this point of the animation, so it
    // still equals the hidden place right after the call.
    EXPECT_EQ(first->view()->presentationFrame(), hiddenPageFrame());
    clock->advance(AppDelegate::kFloatPageDuration / 2);
    EXPECT_FALSE(app.imgV->image()) << "the icon changes when the page is in place";
    // The extra hundredth of a second carries the clock past the end of the animation instead of
    // exactly onto it.
    clock->advance(AppDelegate::kFloatPageDuration / 2 + 0.01);
    EXPECT_EQ(first->view()->presentationFrame(), platform::Screen::bounds());
    EXPECT_TRUE(app.imgV->image());

    // The same call now hides the page. The flag changes at once, while the view stays visible
    // until the slide is over.
    app.showFloatWindow();
    EXPECT_FALSE(app.isINTopWindow);
    EXPECT_FALSE(first->view()->isHidden()) << "hidden once it has slid out";
    clock->advance(AppDelegate::kFloatPageDuration + 0.01);
    EXPECT_TRUE(first->view()->isHidden());
    EXPECT_EQ(first->view()->frame(), hiddenPageFrame());

    app.showFloatWindow();
    EXPECT_EQ(app.floatWebPage, first);
    EXPECT_FALSE(first->view()->isHidden());
    clock->advance(AppDelegate::kFloatPageDuration + 0.01);

    // A sign-out in between: the next showing builds a new page.
    app.hideWebOnWindow();
    clock->advance(AppDelegate::kFloatPageDuration + 0.01);
    // Set by hand in place of a real sign-out. The next showing consumes the flag, takes the old
    // page off the window and builds a new one.
    AppDelegateHooks::shared().isHaveTopWindow = true;
    app.showFloatWindow();
    // The test still holds the first page, so its address cannot be reused and the comparison is
    // reliable.
    EXPECT_NE(app.floatWebPage, first);
    EXPECT_FALSE(AppDelegateHooks::shared().isHaveTopWindow);
    EXPECT_FALSE(inWindow(app, *first->view()));
    EXPECT_TRUE(inWindow(app, *app.floatWebPage->view()));
}

TEST_F(FloatWindowTest, QuittingTheFloatingPageSlidesItAway) {
    AppDelegate& app = launch();
    app.imgV = std::make_shared<platform::ImageView>(platform::Rect(0, 0, 44, 44));
    app.showFloatWindow();
    clock->advance(AppDelegate::kFloatPageDuration + 0.01);
    ASSERT_TRUE(app.floatWebPage);
    ASSERT_TRUE(app.isINTopWindow);

    // Quitting from inside the page has to end in the same state as hiding it through the
    // delegate: flag cleared at once, view hidden and moved aside after the slide.
    app.floatWebPage->actionQuit();
    EXPECT_FALSE(app.isINTopWindow);
    clock->advance(AppDelegate::kFloatPageDuration + 0.01);
    EXPECT_TRUE(app.floatWebPage->view()->isHidden());
    EXPECT_EQ(app.floatWebPage->view()->frame(), hiddenPageFrame());
}

TEST_F(FloatWindowTest, WithoutALinkItIsMarkedShownAndTheNextCallHides) {
    // Replaces the fixture's tab, so the configuration holds no link to load.
    server().config->tabBarConfigList = nlohmann::json::object();
    AppDelegate& app = launch();
    app.showFloatWindow();
    EXPECT_TRUE(app.isINTopWindow);
    EXPECT_FALSE(app.floatWebPage);
    app.showFloatWindow();
    EXPECT_FALSE(app.isINTopWindow);
}

TEST_F(FloatWindowTest, TheDraggedHandleSnapsToASideOfTheScreen) {
    AppDelegate& app = launch();
    const platform::Size screen = platform::Screen::bounds().size;
    // The centre is at (20 + 25, 300 + 25) = (45, 325), which is where each drag below starts.
    const platform::Rect start(20, 300, 50, 50);
    app.subTopWindow = std::make_shared<platform::View>(start);
    app.window->addSubview(app.subTopWindow);
    auto pan = std::make_shared<platform::PanGestureRecognizer>();
    // The recognizer is attached only as a pan, so the cast to the derived type holds.
    pan->addTarget([&app](platform::GestureRecognizer& g) {
        app.panAction(static_cast<platform::PanGestureRecognizer&>(g));
    });
    app.subTopWindow->addGestureRecognizer(pan);

    struct Case {
        const char* what;
        platform::Point to; // where the finger lifts, from the handle's centre (45, 325)
        platform::Point snapped;
    };
    // The handle moves as far as the finger does. For the first case that is (255, 75), from (20,
    // 300) to (275, 375); it then goes to the right edge with a margin of 10 and keeps y at 375.
    // In the third case y would be -45 and is held at 10.
    const std::vector<Case> cases{
        {"released in the right half", {300, 400}, {screen.width - 50 - 10, 375}},
        {"released in the left half", {150, 200}, {10, 175}},
        {"above the top", {100, -20}, {10, 10}},
        {"past the bottom", {330, screen.height + 20}, {screen.width - 50 - 10, screen.height - 50 - 10}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each drag starts from the same place, because the previous one left the handle at an
        // edge.
        app.subTopWindow->setFrame(start);
        driver->drag({45, 325}, c.to, 8);
        // Two frames are kept: where the handle was when the drag began, and where it will come to
        // rest. The second is already known before the animation has run.
        EXPECT_EQ(app.subWindowFrame, start);
        const platform::Rect expected(c.snapped.x, c.snapped.y, 50, 50);
        EXPECT_EQ(app.subWindowInitFrame, expected);
        EXPECT_NE(app.subTopWindow->presentationFrame(), expected) << "it moves there over half a second";
        clock->advance(AppDelegate::kHandleSnapDuration + 0.01);
        EXPECT_EQ(app.subTopWindow->presentationFrame(), expected);
    }
}

TEST_F(FloatWindowTest, TheCaptureIsInPixelsOfTheScreensScale) {
    // Chosen before the launch so that the window gets this size: 375 by 667 points at scale 2,
    // which gives the 750 by 1334 pixels expected below.
    platform::Screen::setProfile(platform::ScreenProfile::phone47());
    AppDelegate& app = launch();
    auto mark = std::make_shared<platform::View>(platform::Rect(10, 20, 30, 40));
    mark->setBackgroundColor(platform::Color::rgba(1, 0, 0));
    app.window->addSubview(mark);

    const std::string png = app.imageDataScreenShot();
    const auto image = platform::Image::decode(png, 2);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixelWidth(), 750);
    EXPECT_EQ(image->pixelHeight(), 1334);
    const PixelProbe probe(image);
    // The point is the middle of the mark: 10 + 15 and 20 + 20.
    EXPECT_TRUE(PixelProbe::near(probe.at({25, 40}), platform::Color::rgba(1, 0, 0)))
        << PixelProbe::describe(probe.at({25, 40}));
    // The probe answers in points, so the bounds equal the mark's own frame although it covers 60
    // by 80 pixels.
    EXPECT_EQ(probe.inkBounds({0, 0, 100, 100}, [](platform::Color c) { return c.red > 0.9 && c.green < 0.1; }),
              platform::Rect(10, 20, 30, 40));
}

TEST_F(FloatWindowTest, TheTouchReportingWindowPostsEachTouchEventThenHandlesIt) {
    auto reporting = CustomWindow::initWithFrame(platform::Screen::bounds());
    auto button = std::make_shared<platform::Button>(platform::Rect(100, 100, 80, 40));
    int taps = 0;
    button->addTarget(platform::ControlEvent::TouchUpInside, [&](platform::Control&) { ++taps; });
    reporting->addSubview(button);
    std::vector<nlohmann::json> reported;
    auto token = platform::observe(
        zpappshell::kScreenTouch, [&](const platform::Notification& n) {
            reported.push_back(n.userInfo().value("data", nlohmann::json()));
            // The button fires on the touch's end, so this would fail if the window handled that
            // event before reporting it.
            EXPECT_EQ(taps, 0) << "reported before the window handles it";
        });

    platform::Touch touch;
    // The centre of the button, 100 + 40 and 100 + 20, so began and ended together make one tap.
    touch.locationInWindow = touch.previousLocationInWindow = {140, 120};
    using Event = CustomWindow::Event;
    reporting->sendEvent(Event{CustomWindow::EventType::Touches, CustomWindow::TouchPhase::Began, {touch}});
    // A motion event between the two touches must not be reported, which is why two entries are
    // expected from three events.
    reporting->sendEvent(Event{CustomWindow::EventType::Motion, CustomWindow::TouchPhase::Began, {}});
    reporting->sendEvent(Event{CustomWindow::EventType::Touches, CustomWindow::TouchPhase::Ended, {touch}});
    token.reset();

    ASSERT_EQ(reported.size(), 2u);
    EXPECT_EQ(reported[0]["phase"], "began");
    EXPECT_EQ(reported[1]["phase"], "ended");
    EXPECT_EQ(reported[0]["type"], 0);
    EXPECT_EQ(reported[0]["touches"][0]["x"], 140);
    EXPECT_EQ(reported[0]["touches"][0]["y"], 120);
    EXPECT_EQ(taps, 1);
}

} // namespace
