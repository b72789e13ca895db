// The screens that a pop to the root, a pop to a class or a new root cuts
// off the stack are closed: marked, then their way out runs, top-down, so
// their observers end. A replaced main screen that is no base screen is let
// go altogether.

#include "NavigationTestSupport.h"
#include "NotificationCenter.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using platform::ViewControllerRef;

namespace {

constexpr const char* kNavCleanUpPing = "NavigationCleanUpTestPing";

// Observes the ping through the base screen and writes down its way out.
class NavCleanUpObservingScreen : public TGBaseViewController {
public:
    std::string name;
    std::shared_ptr<std::vector<std::string>> quits;
    int heard = 0;
    // The tag the screen's view had when its way out began.
    int tagAtQuit = 0;

    void observe() {
        qv_addObserver(kNavCleanUpPing, [this](const platform::Notification&) { ++heard; });
    }
    void actionQuit() override {
        quits->push_back(name);
        tagAtQuit = view()->tag();
        TGBaseViewController::actionQuit();
    }
};

// Another class, to pop back to.
class NavCleanUpMarkerScreen : public TGBaseViewController {};

// A main screen of its own kind (no base screen), observing with a token.
class NavCleanUpMainScreen : public platform::ViewController {
public:
    explicit NavCleanUpMainScreen(std::shared_ptr<int> heard) {
        token_ = platform::NotificationCenter::defaultCenter().addObserver(
            kNavCleanUpPing, [heard](const platform::Notification&) { ++*heard; });
    }

private:
    platform::ObserverToken token_;
};

class NavigationCleanUpTest : public NavigationTest {
protected:
    std::shared_ptr<NavCleanUpObservingScreen> observing(const std::string& name) {
        auto screen = makeScreen<NavCleanUpObservingScreen>();
        screen->name = name;
        screen->quits = quits;
        screen->observe();
        return screen;
    }
    void ping() { platform::NotificationCenter::defaultCenter().post(kNavCleanUpPing); }

    std::shared_ptr<std::vector<std::string>> quits = std::make_shared<std::vector<std::string>>();
};

TEST_P(NavigationCleanUpTest, ScreensCutOffTheStackAreClosedTopDown) {
    struct Case {
        const char* name;
        std::function<void(ZPNavigation&)> cut;
    };
    const std::vector<Case> cases = {
        {"pop to the root", [](ZPNavigation& n) { n.popToRootViewController(); }},
        {"pop to a class", [](ZPNavigation& n) { n.popToViewController<NavCleanUpMarkerScreen>(true); }},
        {"a new root", [](ZPNavigation& n) { n.setRootViewController(std::make_shared<NavCleanUpMarkerScreen>()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        quits->clear();
        auto marker = makeScreen<NavCleanUpMarkerScreen>();
        auto lower = observing("lower");
        auto upper = observing("upper");
        for (const ViewControllerRef& screen : std::vector<ViewControllerRef>{marker, lower, upper}) {
            navigation->pushViewController(screen, true);
            advance(kSettle);
        }
        ping();
        ASSERT_EQ(lower->heard, 1);
        ASSERT_EQ(upper->heard, 1);

        c.cut(*navigation);
        EXPECT_EQ(*quits, std::vector<std::string>({"upper", "lower"}));
        for (const auto& screen : {lower, upper}) {
            EXPECT_EQ(screen->tagAtQuit, ZPNavigation::kClosedTag) << screen->name;
        }
        ping();
        EXPECT_EQ(lower->heard, 1);
        EXPECT_EQ(upper->heard, 1);
        advance(kSettle);
        EXPECT_EQ(lower->parentViewController(), nullptr);
        EXPECT_EQ(upper->parentViewController(), nullptr);
        // Their own way out asked for a dismiss, which did nothing more.
        EXPECT_EQ(quits->size(), 2u);

        navigation->setRootViewController(home);
        advance(kSettle);
    }
}

TEST_P(NavigationCleanUpTest, AReplacedMainScreenIsLetGo) {
    auto heard = std::make_shared<int>(0);
    auto main = std::make_shared<NavCleanUpMainScreen>(heard);
    std::weak_ptr<NavCleanUpMainScreen> watch = main;
    navigation->setRootViewController(main);
    navigation->pushViewController(makeScreen(), true);
    advance(kSettle);
    main.reset();
    ASSERT_FALSE(watch.expired()); // the stack holds it
    ping();
    ASSERT_EQ(*heard, 1);

    navigation->setRootViewController(makeScreen());
    advance(kSettle);
    EXPECT_TRUE(watch.expired());
    ping();
    EXPECT_EQ(*heard, 1);
}

ZP_NAVIGATION_PROFILES(NavigationCleanUpTest);

} // namespace
