// Swiping a pushed screen back from the left edge, under both device
// profiles: where the two views are while the finger moves, the distance
// and speed at which a release closes the screen, and a swipe that is
// cancelled or cut short by the app becoming active.

#include "NavigationTestSupport.h"
#include "NotificationCenter.h"
#include "PixelProbe.h"
#include "RunLoop.h"
#include "Window.h"
#include "ZPAppShellNotifications.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using platform::Point;
using platform::Rect;
using platform::ViewControllerRef;

namespace {

// Counts the times its way out runs.
class NavSwipeCountingScreen : public TGBaseViewController {
public:
    int quits = 0;
    void actionQuit() override {
        ++quits;
        TGBaseViewController::actionQuit();
    }
};

class NavigationSwipeBackTest : public NavigationTest {
protected:
    std::shared_ptr<NavSwipeCountingScreen> pushSettled(bool animated = true) {
        auto screen = makeScreen<NavSwipeCountingScreen>();
        navigation->pushViewController(screen, animated);
        advance(kSettle);
        return screen;
    }
    // Where a swipe starts: on the left edge, half-way down.
    static Point edge() { return {5, height() / 2}; }

    // One finger, moved by hand and left down.
    platform::Touch touchAt(Point p) const {
        platform::Touch touch;
        touch.locationInWindow = touch.previousLocationInWindow = p;
        touch.timestamp = platform::RunLoop::main().clock().monotonicNow();
        return touch;
    }
    platform::Touch dragTo(double dx) {
        platform::Touch touch = touchAt(edge());
        window->sendTouchesBegan({touch});
        for (int step = 1; step <= 4; ++step) {
            advance(1.0 / 64);
            touch.previousLocationInWindow = touch.locationInWindow;
            touch.locationInWindow = {edge().x + dx * step / 4, edge().y};
            touch.timestamp = platform::RunLoop::main().clock().monotonicNow();
            window->sendTouchesMoved({touch});
        }
        return touch;
    }
    platform::Color pixelAt(Point p) const { return PixelProbe(window->snapshot()).at(p); }
};

TEST_P(NavigationSwipeBackTest, AReleasedSwipeClosesTheScreenPastHalfTheWidthOrAboveTheSpeed) {
    // Half the width is 187.5 points, the speed 1000 points per second. The
    // durations and distances are exact in binary, so the speed measured
    // over the last tenth of a second is exactly distance / duration.
    struct Case {
        const char* name;
        double distance;
        double duration;
        bool closes;
        bool pushedAnimated = true;
    };
    const std::vector<Case> cases = {
        {"slowly, a point past half the width", 188.5, 0.5, true},
        {"slowly, exactly half the width", 187.5, 0.5, false},
        {"slowly, a point short of half the width", 186.5, 0.5, false},
        {"1001 points per second", 125.125, 0.125, true},
        {"exactly 1000 points per second", 125, 0.125, false},
        {"999 points per second", 124.875, 0.125, false},
        {"a screen pushed without animation", 300, 0.5, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto screen = pushSettled(c.pushedAnimated);
        const Rect homeFrame = home->view()->frame();
        driver->pan(edge(), {edge().x + c.distance, edge().y}, c.duration, 8);
        advance(kSettle);
        if (c.closes) {
            EXPECT_EQ(navigation->subViews(), std::vector<ViewControllerRef>({home}));
            EXPECT_EQ(container(), viewsOf({home}));
            EXPECT_EQ(home->view()->frame(), Rect(0, 0, width(), height()));
            EXPECT_TRUE(home->view()->isUserInteractionEnabled());
            // Closed, its way out run once: the dismiss it asks for does
            // nothing more.
            EXPECT_EQ(screen->view()->tag(), ZPNavigation::kClosedTag);
            EXPECT_EQ(screen->quits, 1);
            EXPECT_EQ(screen->parentViewController(), nullptr);
            EXPECT_TRUE(PixelProbe::near(pixelAt({width() / 2, height() / 2}), kNavHomeBody));
        } else {
            EXPECT_EQ(navigation->subViews(), std::vector<ViewControllerRef>({home, screen}));
            EXPECT_EQ(container(), viewsOf({screen}));
            EXPECT_EQ(screen->view()->frame(), Rect(0, 0, width(), height()));
            EXPECT_EQ(home->view()->frame(), homeFrame);
            EXPECT_TRUE(screen->view()->isUserInteractionEnabled());
            EXPECT_EQ(screen->quits, 0);
            EXPECT_TRUE(PixelProbe::near(pixelAt({width() / 2, height() / 2}), kNavFirstBody));
            navigation->QV_dismiss_QVViewController(screen, false);
            advance(kSettle);
        }
    }
}

TEST_P(NavigationSwipeBackTest, WhileTheFingerMovesTheScreenBelowIsBesideTheTopOne) {
    auto screen = pushSettled();
    const Rect homeFrame = home->view()->frame();
    platform::Touch touch = dragTo(150);
    EXPECT_EQ(screen->view()->frame(), Rect(150, 0, width(), height()));
    EXPECT_EQ(home->view()->frame(), Rect(150 - width(), 0, width(), height()));
    EXPECT_EQ(container(), viewsOf({home, screen}));
    EXPECT_TRUE(PixelProbe::near(pixelAt({75, height() / 2}), kNavHomeBody));
    EXPECT_TRUE(PixelProbe::near(pixelAt({150 + (width() - 150) / 2, height() / 2}), kNavFirstBody));
    EXPECT_FALSE(screen->view()->isUserInteractionEnabled());
    driver->writeSnapshot("mid-swipe");

    // A cancelled gesture puts both views back.
    window->sendTouchesCancelled({touch});
    advance(kSettle);
    EXPECT_EQ(navigation->subViews(), std::vector<ViewControllerRef>({home, screen}));
    EXPECT_EQ(container(), viewsOf({screen}));
    EXPECT_EQ(screen->view()->frame(), Rect(0, 0, width(), height()));
    EXPECT_EQ(home->view()->frame(), homeFrame);
    EXPECT_TRUE(screen->view()->isUserInteractionEnabled());
    EXPECT_TRUE(home->view()->isUserInteractionEnabled());
    EXPECT_EQ(screen->quits, 0);

    // The next swipe works again.
    driver->pan(edge(), {edge().x + 250, edge().y}, 0.5, 8);
    advance(kSettle);
    EXPECT_EQ(navigation->subViews(), std::vector<ViewControllerRef>({home}));
}

TEST_P(NavigationSwipeBackTest, BecomingActiveMidSwipePutsBothViewsBack) {
    auto screen = pushSettled();
    const Rect homeFrame = home->view()->frame();
    platform::Touch touch = dragTo(200);
    platform::post(zpappshell::kApplicationDidBecomeActive);
    EXPECT_EQ(screen->view()->frame(), Rect(0, 0, width(), height()));
    EXPECT_EQ(home->view()->frame(), homeFrame);
    EXPECT_EQ(container(), viewsOf({screen}));
    // The finger lifting afterwards closes nothing.
    window->sendTouchesEnded({touch});
    advance(kSettle);
    EXPECT_EQ(navigation->subViews(), std::vector<ViewControllerRef>({home, screen}));
    EXPECT_EQ(screen->quits, 0);
    EXPECT_TRUE(screen->view()->isUserInteractionEnabled());
}

ZP_NAVIGATION_PROFILES(NavigationSwipeBackTest);

} // namespace
