#include "UiTest.h"

#include <cstdio>

void UiTest::SetUp() {
    ManualClockTest::SetUp();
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
    driver.reset();
    window.reset();
    platform::Screen::resetForTesting();
    ManualClockTest::TearDown();
}
