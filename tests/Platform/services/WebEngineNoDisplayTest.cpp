// Without a display the web engine cannot run: asking for its user agent
// answers nothing instead of ending the process.

#include "WebEngine.h"

#include <gtest/gtest.h>

#include <cstdlib>

TEST(WebEngineNoDisplay, TheUserAgentIsEmptyAndTheProcessGoesOn) {
    // A fresh process (re-run for this test alone), so GTK has not started.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            ::unsetenv("DISPLAY");
            ::unsetenv("WAYLAND_DISPLAY");
            const bool empty = platform::WebEngine::systemUserAgent().empty();
            std::exit(empty && !platform::WebEngine::isAvailable() ? 0 : 3);
        },
        ::testing::ExitedWithCode(0), "");
}
