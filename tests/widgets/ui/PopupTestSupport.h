#pragma once

// Shared by the tests of the pop-up presenter, the menus and the action
// sheet: running a test under each phone profile (a window of that screen,
// made the key window, and a driver on it).

#include "Screen.h"
#include "UiTestDriver.h"
#include "View.h"
#include "Window.h"

#include <memory>
#include <string>
#include <vector>

struct PopupScreenCase {
    const char* name;
    platform::ScreenProfile profile;
};

// The two phones: a 20-point status bar and a 44-point one.
inline std::vector<PopupScreenCase> popupScreenCases() {
    return {{"phone47", platform::ScreenProfile::phone47()}, {"phone58", platform::ScreenProfile::phone58()}};
}

// Puts the screen profile in place with a new key window of its size and a
// driver on it (the old ones go).
inline void popupUseScreen(const platform::ScreenProfile& profile, std::shared_ptr<platform::Window>& window,
                           std::unique_ptr<UiTestDriver>& driver) {
    platform::Screen::setProfile(profile);
    driver.reset();
    window = std::make_shared<platform::Window>(platform::Screen::bounds());
    window->setBackgroundColor(platform::Color::whiteColor());
    window->makeKeyAndVisible();
    driver = std::make_unique<UiTestDriver>(*window);
}
