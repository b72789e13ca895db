#pragma once

#include "ManualClockTest.h"
#include "Screen.h"
#include "UiTestDriver.h"
#include "Window.h"

#include <memory>

// Base fixture for view tests: the main run loop on a manual clock, a fixed
// screen profile (phone58 unless screenProfile() says otherwise, whatever
// ZPCHAT_SCREEN names), a window the size of the screen and a driver on it.
// When the test failed, the window's snapshot is written (see
// UiTestDriver::writeSnapshot, name "failure") to look at afterwards.
class UiTest : public ManualClockTest {
protected:
    void SetUp() override;
    void TearDown() override;
    virtual platform::ScreenProfile screenProfile() const { return platform::ScreenProfile::phone58(); }

    // Adds a view to the window and hands it back.
    template <class T>
    std::shared_ptr<T> add(std::shared_ptr<T> view) {
        window->addSubview(view);
        return view;
    }

    std::shared_ptr<platform::Window> window;
    std::unique_ptr<UiTestDriver> driver;

    // The view layer's process-wide objects back to their start state.
    static void resetUiSharedObjects();
};
