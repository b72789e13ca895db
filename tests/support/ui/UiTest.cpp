/*
 * Gives a UI test a fresh screen, window and driver and takes them down in reverse. The
 * process-wide view objects are reset on both sides, so leftovers of one test do not reach the
 * next. The screen profile is set before the window, whose size comes from the screen's bounds.
 */
#include "UiTest.h"

#include "Control.h"

#include "Application.h"
#include "Pasteboard.h"
#include "PresentationList.h"
#include "TextFitReport.h"

#include <cstdio>

void UiTest::SetUp() {
    ManualClockTest::SetUp();
    resetUiSharedObjects();
    platform::Screen::resetForTesting();
    platform::Screen::setProfile(screenProfile());
    window = std::make_shared<platform::Window>(platform::Screen::bounds());
    driver = std::make_unique<UiTestDriver>(*window);
}

void UiTest::TearDown() {
    if (HasFailure() && driver) {
        std::string path = driver->writeSnapshot("failure");
        if (!path.empty()) std::printf("snapshot of the failed test: %s\n", path.c_str());
    }
    // Shown alerts and toasts hold views of the window: drop them first.
    resetUiSharedObjects();
    // The driver holds a plain reference to the window, so it goes first.
    driver.reset();
    window.reset();
    platform::Screen::resetForTesting();
    ManualClockTest::TearDown();
}

void UiTest::resetUiSharedObjects() {
    platform::PresentationList::shared().resetForTesting();
    platform::Application::shared().resetForTesting();
    platform::Pasteboard::general().resetForTesting();
    // A test's gate on control actions does not outlive it.
    platform::Control::setActionFilter(nullptr);
    platform::TextFitReport::resetForTesting();
}
