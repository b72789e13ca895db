#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// A desktop session for tests of desktop notifications: a private D-Bus
// session bus (dbus-daemon, started by the first use in the process and
// ended at its exit; DBUS_SESSION_BUS_ADDRESS names it from then on) and on
// it a small freedesktop notification service (org.freedesktop.Notifications
// over GDBus, on a thread of its own) that records every Notify call and
// lets the test click a notification: ActionInvoked "default", then
// NotificationClosed (dismissed). Thread-safe.
class NotificationTestServer {
public:
    struct Shown {
        uint32_t id = 0;
        std::string appName;
        std::string summary;
        std::string body;
        std::vector<std::string> actions; // identifiers and labels, in turn
    };

    // Throws std::runtime_error when the bus or the service cannot start.
    static NotificationTestServer& shared();

    std::vector<Shown> shown() const;
    void clear();
    // The person clicks the notification: its default action.
    void click(uint32_t id);

    ~NotificationTestServer();
    NotificationTestServer(const NotificationTestServer&) = delete;
    NotificationTestServer& operator=(const NotificationTestServer&) = delete;

    struct Impl;

private:
    NotificationTestServer();
    std::unique_ptr<Impl> impl_;
};
