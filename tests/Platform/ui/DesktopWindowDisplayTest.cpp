// The desktop window's fit to the display, and hiding and showing it as the
// app's trips to the background and back (headless SDL).

#include "Application.h"
#include "DesktopWindow.h"
#include "NotificationCenter.h"
#include "UiTest.h"
#include "XvfbDisplay.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

using namespace platform;

namespace {

class DesktopWindowDisplayTest : public UiTest {};

TEST_F(DesktopWindowDisplayTest, ScaleFollowsTheDisplayUnlessGiven) {
    const Size phone = window->bounds().size;
    ASSERT_EQ(phone.height, 812);
    struct Case {
        double asked;
        std::optional<Rect> display;
        double scale;
    };
    for (const auto& c : std::vector<Case>{
             {0, Rect(0, 0, 3840, 2160 - 48), 2}, // a tall display: at 2 it fits
             {0, Rect(0, 0, 2560, 1624), 2},      // exactly as tall as the window at 2
             {0, Rect(0, 0, 2560, 1623), 1},      // a pixel short
             {0, Rect(0, 0, 1920, 1080 - 40), 1}, // a laptop's usable area
             {0, Rect(0, 0, 1280, 1024), 1},
             {0, std::nullopt, 2},                // headless: no display to fit
             {1, Rect(0, 0, 3840, 2160), 1},      // asked for (the option or the setting)
             {2, Rect(0, 0, 1280, 1024), 2},
         }) {
        SCOPED_TRACE(testing::Message() << "asked " << c.asked << ", display height "
                                        << (c.display ? c.display->height() : 0));
        DesktopWindow::Options options;
        options.headless = true;
        options.scale = c.asked;
        options.displayBounds = c.display;
        DesktopWindow desktop(window, options);
        ASSERT_TRUE(desktop.open());
        EXPECT_EQ(desktop.scale(), c.scale);
        EXPECT_EQ(desktop.pixelSize(), (Size{phone.width * c.scale, phone.height * c.scale}));
        EXPECT_EQ(desktop.pointForPixel(100, 200), (Point{100 / c.scale, 200 / c.scale}));
    }
}

TEST_F(DesktopWindowDisplayTest, HidingIsTheBackgroundAndShowingTheForeground) {
    DesktopWindow::Options options;
    options.headless = true;
    DesktopWindow desktop(window, options);
    ASSERT_TRUE(desktop.open());
    std::vector<std::string> posted;
    std::vector<ObserverToken> observers;
    for (const char* name : {kApplicationWillResignActiveNotification, kApplicationDidEnterBackgroundNotification,
                             kApplicationWillEnterForegroundNotification, kApplicationDidBecomeActiveNotification})
        observers.push_back(NotificationCenter::defaultCenter().addObserver(
            name, [&posted, name](const Notification&) { posted.push_back(name); }));

    struct Way {
        const char* name;
        std::function<void()> act;
    };
    using Change = DesktopWindow::WindowChange;
    // Reported hidden and shown by the desktop (as X11 does around a new
    // window): no trip to the background.
    desktop.injectWindowChange(Change::Hidden);
    desktop.injectWindowChange(Change::Shown);
    desktop.processEvents();
    EXPECT_EQ(Application::shared().state(), ApplicationState::Active);
    EXPECT_TRUE(posted.empty());

    const std::vector<Way> hides = {
        {"Ctrl+H", [&] { desktop.injectKey(DesktopWindow::Key::H, DesktopWindow::kControl); }},
        {"the desktop minimises it", [&] { desktop.injectWindowChange(Change::Minimized); }},
        {"enterBackground", [&] { desktop.enterBackground(); }},
    };
    const std::vector<Way> shows = {
        {"the desktop restores it", [&] { desktop.injectWindowChange(Change::Restored); }},
        {"a click into it", [&] { desktop.injectMouseButton(true, 10, 10); desktop.injectMouseButton(false, 10, 10); }},
        {"enterForeground", [&] { desktop.enterForeground(); }},
    };
    const std::vector<std::string> toBackground = {kApplicationWillResignActiveNotification,
                                                   kApplicationDidEnterBackgroundNotification};
    const std::vector<std::string> toForeground = {kApplicationWillEnterForegroundNotification,
                                                   kApplicationDidBecomeActiveNotification};
    // One way of hiding or showing, done twice: the second time changes
    // nothing.
    const auto expectTrip = [&](const Way& way, ApplicationState state, const std::vector<std::string>& steps) {
        posted.clear();
        for (int time = 0; time < 2; ++time) {
            way.act();
            desktop.processEvents();
            EXPECT_EQ(Application::shared().state(), state);
            EXPECT_EQ(desktop.isInBackground(), state == ApplicationState::Background);
            EXPECT_EQ(posted, steps);
        }
    };
    for (const auto& hide : hides) {
        for (const auto& show : shows) {
            SCOPED_TRACE(std::string(hide.name) + ", then " + show.name);
            expectTrip(hide, ApplicationState::Background, toBackground);
            expectTrip(show, ApplicationState::Active, toForeground);
        }
    }
}

TEST_F(DesktopWindowDisplayTest, TheCaptureKeyKeepsThePictureThenAnnouncesTheScreenshot) {
    DesktopWindow::Options options;
    options.headless = true;
    DesktopWindow desktop(window, options);
    ASSERT_TRUE(desktop.open());
    std::vector<std::string> order;
    desktop.onCapture = [&order] { order.push_back("capture"); };
    auto observer = NotificationCenter::defaultCenter().addObserver(
        kApplicationUserDidTakeScreenshotNotification, [&order](const Notification&) { order.push_back("posted"); });
    desktop.injectKey(DesktopWindow::Key::PrintScreen);
    desktop.injectKey(DesktopWindow::Key::S, DesktopWindow::kControl | DesktopWindow::kShift);
    // Ctrl+S alone and a plain S are no capture.
    desktop.injectKey(DesktopWindow::Key::S, DesktopWindow::kControl);
    desktop.injectKey(DesktopWindow::Key::S);
    desktop.processEvents();
    EXPECT_EQ(order, (std::vector<std::string>{"capture", "posted", "capture", "posted"}));
}

// On a real X server (the tests' own Xvfb): the window opens on the x11
// driver, and a process that showed it and closed it ends with status 0 and
// without a leak report (the leak checker runs as the child exits).
TEST_F(DesktopWindowDisplayTest, OnXAProcessThatShowedTheWindowExitsCleanly) {
    zpchat::testing::ensureXDisplay();
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            DesktopWindow desktop(window);
            if (!desktop.open()) std::_Exit(3);
            if (desktop.videoDriver() != "x11" || desktop.isHeadless()) std::_Exit(4);
            desktop.processEvents();
            desktop.redraw();
            if (desktop.frameCount() != 1) std::_Exit(5);
            desktop.close();
            std::exit(0);
        },
        testing::ExitedWithCode(0), "");
}

} // namespace
