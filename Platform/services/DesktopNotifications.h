#pragma once

#include <functional>
#include <string>

namespace platform {

// One notification on the desktop.
struct DesktopNotification {
    std::string summary;
    std::string body;
    // An icon name of the theme or an image file; empty: none.
    std::string icon;
};

// Notifications on the desktop through the freedesktop notification service
// of the session bus (libnotify), each with a default action: a click on
// it runs the callback given with it, on the main thread. The session bus
// is the one DBUS_SESSION_BUS_ADDRESS names; its going away never ends the
// process. Main thread only.
class DesktopNotifications {
public:
    static DesktopNotifications& shared();

    // Shows the notification; waits for the service's answer (libnotify
    // calls it synchronously). False (and logged) when no notification
    // service took it: no session bus, or no service on it.
    bool show(const DesktopNotification& notification, std::function<void()> onClicked);

    // How many shown notifications still wait for a click or their close.
    std::size_t pendingCount() const;

    // Forgets the shown notifications and watches the bus again (after the
    // run loop's reset). The bus connection stays for the process.
    static void resetForTesting();

    DesktopNotifications(const DesktopNotifications&) = delete;
    DesktopNotifications& operator=(const DesktopNotifications&) = delete;

private:
    DesktopNotifications();
    ~DesktopNotifications();
    struct Impl;
    Impl* impl_;
};

} // namespace platform
