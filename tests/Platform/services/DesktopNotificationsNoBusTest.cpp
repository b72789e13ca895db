// Desktop notifications in a process whose session bus is not there.

#include "DesktopNotifications.h"
#include "Log.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// Counts matches that do not overlap, since the search goes on behind the last one: "aa" is found
// twice in "aaaa". `part` must not be empty, or the search would stay where it is.
std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
    return n;
}

TEST(DesktopNotificationsNoBusTest, EveryShowFailsAndTheMissingBusIsLoggedOnce) {
    ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/zpchat-test-bus", 1);
    platform::setLogCapture(true);
    auto& notifications = platform::DesktopNotifications::shared();
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(notifications.show({"Alice", "hello", ""}, [] {}));
    // Taken while capture is still on, so the count covers the five calls above.
    const std::string log = platform::capturedLog();
    platform::setLogCapture(false);
    EXPECT_EQ(occurrences(log, "no session bus"), 1u) << log;
    EXPECT_EQ(notifications.pendingCount(), 0u);
}

} // namespace
