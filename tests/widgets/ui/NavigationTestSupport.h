#pragma once

// Shared by the navigator's tests: the widget screens fixture under each
// device profile, base screens whose bodies have colours of their own (so
// a pixel tells which screen shows there), and what the container holds.

#include "Color.h"
#include "Screen.h"
#include "ScrollView.h"
#include "TGBaseViewController.h"
#include "View.h"
#include "WidgetScreensTest.h"
#include "ZPNavigation.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// The body colours of the screens.
inline const platform::Color kNavHomeBody = platform::Color::rgba(0.2, 0.6, 0.2);
inline const platform::Color kNavFirstBody = platform::Color::rgba(0.8, 0.2, 0.2);
inline const platform::Color kNavSecondBody = platform::Color::rgba(0.2, 0.2, 0.8);

// Runs on the profile named by the parameter ("phone47": 20-point status
// bar, 667 high; "phone58": 44 points, 812 high).
class NavigationTest : public WidgetScreensTest, public ::testing::WithParamInterface<std::string> {
protected:
    // Long enough for any one transition; a power of two, so that the
    // clock's readings stay exact and speeds computed from them too.
    static constexpr double kSettle = 0.5;
    static constexpr double kDuration = platform::ViewController::kTransitionDuration;
    // A little past an instant, so that what is due then has run whatever
    // the rounding of the steps' times.
    static constexpr double kJustAfter = 1e-6;

    platform::ScreenProfile screenProfile() const override { return *platform::ScreenProfile::named(GetParam()); }

    void SetUp() override {
        WidgetScreensTest::SetUp();
        home->qv_tableBody->setBackgroundColor(kNavHomeBody);
    }

    // A pushed-screen-like base screen: back button, no footer, the body in
    // the colour given.
    template <class Screen = TGBaseViewController>
    static std::shared_ptr<Screen> makeScreen(platform::Color body = kNavFirstBody) {
        auto screen = std::make_shared<Screen>();
        screen->qv_isGotoBack = true;
        screen->qv_heightFooter = 0;
        screen->createHeadAndFoot();
        screen->qv_tableBody->setBackgroundColor(body);
        return screen;
    }

    // The container's subviews, back to front.
    std::vector<std::shared_ptr<platform::View>> container() const {
        return navigation->navigationView()->subviews();
    }
    static std::vector<std::shared_ptr<platform::View>> viewsOf(
        const std::vector<platform::ViewControllerRef>& screens) {
        std::vector<std::shared_ptr<platform::View>> views;
        for (const auto& screen : screens) views.push_back(screen->view());
        return views;
    }
    static double width() { return platform::Screen::width(); }
    static double height() { return platform::Screen::height(); }
};

// Both device profiles, named after them.
#define ZP_NAVIGATION_PROFILES(Suite)                                                                              \
    INSTANTIATE_TEST_SUITE_P(Profiles, Suite, ::testing::Values(std::string("phone47"), std::string("phone58")), \
                             [](const ::testing::TestParamInfo<std::string>& info) { return info.param; })
