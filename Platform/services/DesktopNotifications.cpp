/*
 * Shows desktop notifications through libnotify over the session bus and runs a callback when one
 * is clicked. Showing first makes sure of a bus connection, then creates the notification in the
 * pump's context and files it under a numeric key. Click and close signals carry that key to the
 * main run loop, where the entry is removed and, for a click, its callback is run. The table of
 * shown entries owns one reference to each notification until it is forgotten.
 */
#include "DesktopNotifications.h"

#include "AppInfo.h"
#include "GLibContextPump.h"
#include "Log.h"
#include "RunLoop.h"

#include <libnotify/notify.h>

#include <cstdint>
#include <map>
#include <memory>

namespace platform {

namespace {

// Notifications the service never closes are let go beyond this many
// (the oldest first); a click on one of those does nothing.
constexpr std::size_t kMostPendingNotifications = 64;
constexpr const char* kNotificationKeyData = "zpchat-notification-key";

} // namespace

struct DesktopNotifications::Impl {
    struct Shown {
        NotifyNotification* notification = nullptr;
        std::function<void()> onClicked;
    };

    std::unique_ptr<GLibContextPump> pump;
    GDBusConnection* bus = nullptr;
    // Ordered by key, and keys only grow, so the first entry is the oldest.
    std::map<uint64_t, Shown> shown;
    uint64_t nextKey = 0;
    // Set once a missing bus has been logged; a start without a session
    // bus tries again on every notification and says so only once.
    bool missingBusLogged = false;

    // The session bus, the shared connection that libnotify takes too: a
    // bus that goes away must not end the process.
    bool connect() {
        if (!pump) pump = std::make_unique<GLibContextPump>();
        // A closed connection does not count as present, so the next notification fetches a new
        // one.
        if (bus && !g_dbus_connection_is_closed(bus)) return true;
        bool ok = false;
        pump->runWithContext([&] {
            GError* error = nullptr;
            GDBusConnection* connection = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
            if (!connection) {
                if (!missingBusLogged)
                    ZPLOG_WARN("notifications: no session bus ({}); notifications are not shown until there is one",
                               error ? error->message : "unknown error");
                missingBusLogged = true;
                if (error) g_error_free(error);
                return;
            }
            if (missingBusLogged) ZPLOG_INFO("notifications: the session bus is there now");
            missingBusLogged = false;
            g_dbus_connection_set_exit_on_close(connection, FALSE);
            // g_bus_get_sync returned a reference of its own; the one held on the closed
            // connection is released before it is replaced.
            if (bus) g_object_unref(bus);
            bus = connection;
            // libnotify is initialised once per process, so a later reconnect leaves it alone.
            if (!notify_is_initted()) notify_init(AppInfo::displayName().c_str());
            ok = true;
        });
        return ok;
    }

    // Both signals come from the pump's dispatch, inside libnotify's
    // emission: what they change waits for a task of its own.
    static void clicked(NotifyNotification* notification, char*, gpointer data) {
        post(static_cast<Impl*>(data), notification, true);
    }
    static void closed(NotifyNotification* notification, gpointer data) {
        post(static_cast<Impl*>(data), notification, false);
    }
    // Reads the key while the notification is still alive and posts only that number, so the task
    // stays valid if the notification has been released before it runs.
    static void post(Impl* impl, NotifyNotification* notification, bool wasClicked) {
        const auto key = static_cast<uint64_t>(
            reinterpret_cast<uintptr_t>(g_object_get_data(G_OBJECT(notification), kNotificationKeyData)));
        RunLoop::main().post([impl, key, wasClicked] {
            auto found = impl->shown.find(key);
            // A click is often followed by a close for the same notification. Whichever task runs
            // first removes the entry, and the other stops here.
            if (found == impl->shown.end()) return;
            // Moved out first because forget() destroys the entry. The callback then runs last,
            // when the table is settled, so it may itself show a notification.
            std::function<void()> onClicked = wasClicked ? std::move(found->second.onClicked) : nullptr;
            impl->forget(key);
            if (onClicked) onClicked();
        });
    }

    void forget(uint64_t key) {
        auto found = shown.find(key);
        if (found == shown.end()) return;
        // Disconnects before giving up the reference: libnotify or a signal in progress may hold
        // another, and a later "closed" would otherwise still reach this Impl.
        g_signal_handlers_disconnect_by_data(found->second.notification, this);
        g_object_unref(found->second.notification);
        shown.erase(found);
    }

    void forgetAll() {
        while (!shown.empty()) forget(shown.begin()->first);
    }

    bool show(const DesktopNotification& n, std::function<void()> onClicked) {
        if (!connect()) return false;
        bool ok = false;
        pump->runWithContext([&] {
            NotifyNotification* notification = notify_notification_new(
                n.summary.c_str(), n.body.empty() ? nullptr : n.body.c_str(), n.icon.empty() ? nullptr : n.icon.c_str());
            // Keys start at 1. GLib returns null for data that was never set, which reads as key 0
            // and so matches no entry.
            const uint64_t key = ++nextKey;
            g_object_set_data(G_OBJECT(notification), kNotificationKeyData,
                              reinterpret_cast<gpointer>(static_cast<uintptr_t>(key)));
            // "default" is the action that a notification server invokes for a click on the
            // notification itself.
            notify_notification_add_action(notification, "default", "Open", &Impl::clicked, this, nullptr);
            // Connected before the notification is shown, so an early close is not missed.
            g_signal_connect(notification, "closed", G_CALLBACK(&Impl::closed), this);
            GError* error = nullptr;
            if (!notify_notification_show(notification, &error)) {
                ZPLOG_WARN("notifications: not shown ({})", error ? error->message : "unknown error");
                if (error) g_error_free(error);
                // A notification that failed to show never enters the table, so its handler and
                // reference are released here instead of by forget().
                g_signal_handlers_disconnect_by_data(notification, this);
                g_object_unref(notification);
                return;
            }
            // The table takes over the reference from notify_notification_new. Adding key 65 to a
            // table holding 1 to 64 makes the loop below drop key 1.
            shown[key] = Shown{notification, std::move(onClicked)};
            while (shown.size() > kMostPendingNotifications) forget(shown.begin()->first);
            ok = true;
        });
        return ok;
    }
};

DesktopNotifications& DesktopNotifications::shared() {
    // Never destroyed: GLib's own threads may outlive static destruction.
    static DesktopNotifications* instance = new DesktopNotifications();
    return *instance;
}

DesktopNotifications::DesktopNotifications() : impl_(new Impl) {}

DesktopNotifications::~DesktopNotifications() {
    // Must come before the delete, as the connected signals carry the Impl pointer as their data.
    impl_->forgetAll();
    delete impl_;
}

bool DesktopNotifications::show(const DesktopNotification& notification, std::function<void()> onClicked) {
    return impl_->show(notification, std::move(onClicked));
}

std::size_t DesktopNotifications::pendingCount() const { return impl_->shown.size(); }

void DesktopNotifications::resetForTesting() {
    Impl& impl = *shared().impl_;
    impl.forgetAll();
    if (impl.pump) impl.pump->ensureRunning();
}

} // namespace platform
