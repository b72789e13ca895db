/*
 * Runs a private dbus-daemon and, on a thread of its own, a GLib main loop that answers as the
 * desktop's notification service. start() forks the daemon, reads its address from a pipe, puts it
 * in the environment, and returns once the service has asked for its bus name. From then on Notify
 * calls arrive on the service thread and are recorded under a mutex, while the test's threads read
 * or clear the records and emit click signals on the same connection. stop() ends the thread
 * before the daemon, so the connection closes while its bus still runs.
 */
#include "NotificationTestServer.h"

#include "TestPatience.h"

#include <gio/gio.h>

#include <csignal>
#include <cstdlib>
#include <future>
#include <mutex>
#include <poll.h>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// GDBus checks incoming calls against these signatures and refuses a mismatch itself, so the
// handler can unpack its arguments without checking their types. A change here must be matched in
// the format strings of call().
constexpr const char* kNotificationsIntrospection = R"xml(
<node>
  <interface name="org.freedesktop.Notifications">
    <method name="GetCapabilities"><arg type="as" direction="out"/></method>
    <method name="Notify">
      <arg type="s" direction="in"/><arg type="u" direction="in"/><arg type="s" direction="in"/>
      <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="as" direction="in"/>
      <arg type="a{sv}" direction="in"/><arg type="i" direction="in"/><arg type="u" direction="out"/>
    </method>
    <method name="CloseNotification"><arg type="u" direction="in"/></method>
    <method name="GetServerInformation">
      <arg type="s" direction="out"/><arg type="s" direction="out"/>
      <arg type="s" direction="out"/><arg type="s" direction="out"/>
    </method>
    <signal name="NotificationClosed"><arg type="u"/><arg type="u"/></signal>
    <signal name="ActionInvoked"><arg type="u"/><arg type="s"/></signal>
  </interface>
</node>)xml";

constexpr const char* kNotificationsPath = "/org/freedesktop/Notifications";
constexpr const char* kNotificationsName = "org.freedesktop.Notifications";

// The daemon's address, printed on a pipe; empty when none came in time.
std::string readBusAddress(int fd) {
    std::string text;
    const int waitMs = static_cast<int>(kPatienceSeconds * 1000);
    while (text.find('\n') == std::string::npos) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, waitMs) <= 0) return {};
        char buffer[256];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        // The end of the pipe: the daemon went away before it printed a whole line.
        if (n <= 0) return {};
        text.append(buffer, static_cast<std::size_t>(n));
    }
    return text.substr(0, text.find('\n'));
}

} // namespace

// Shared by the test's threads and the service thread. The mutex guards shown and nextId; the GLib
// pointers are set by the service thread before start() gets its result, and the connection is
// used from both sides, which GDBus allows.
struct NotificationTestServer::Impl {
    pid_t daemon = -1;
    std::string address;
    std::thread thread;
    GMainContext* context = nullptr;
    GMainLoop* loop = nullptr;
    GDBusConnection* connection = nullptr;
    mutable std::mutex mutex;
    std::vector<Shown> shown;
    uint32_t nextId = 0;

    // Answers one method call on the service thread. Each branch must complete the invocation
    // exactly once, as the caller waits for a reply.
    static void call(GDBusConnection* connection, const gchar*, const gchar*, const gchar*, const gchar* method,
                     GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
        auto* self = static_cast<Impl*>(data);
        const std::string name = method;
        if (name == "GetCapabilities") {
            const gchar* caps[] = {"actions", "body", nullptr};
            g_dbus_method_invocation_return_value(invocation, g_variant_new("(^as)", caps));
        } else if (name == "GetServerInformation") {
            g_dbus_method_invocation_return_value(invocation,
                                                  g_variant_new("(ssss)", "zpchat-test", "zpchat", "1", "1.2"));
        } else if (name == "Notify") {
            const gchar *app, *icon, *summary, *body;
            guint32 replaces;
            GVariantIter* actions;
            GVariant* hints;
            gint32 timeout;
            // The strings marked with & are borrowed from parameters and are copied into the
            // record below; the iterator and the hints are owned here and must be released.
            g_variant_get(parameters, "(&su&s&s&sas@a{sv}i)", &app, &replaces, &icon, &summary, &body, &actions,
                          &hints, &timeout);
            Shown s;
            s.appName = app;
            s.summary = summary;
            s.body = body;
            const gchar* action;
            while (g_variant_iter_next(actions, "&s", &action)) s.actions.emplace_back(action);
            g_variant_iter_free(actions);
            g_variant_unref(hints);
            {
                std::lock_guard<std::mutex> lock(self->mutex);
                // A replacing call keeps the id it names, but is still recorded as an entry of its
                // own. Calls with replaces 0, 0, 1 get the ids 1, 2, 1 and leave three records.
                s.id = replaces != 0 ? replaces : ++self->nextId;
                self->shown.push_back(s);
            }
            g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", s.id));
        } else if (name == "CloseNotification") {
            guint32 id = 0;
            g_variant_get(parameters, "(u)", &id);
            // Sent to every listener on the bus, ahead of the reply. The id is not looked up and
            // the records stay as they are, so a test still sees a notification that was closed.
            g_dbus_connection_emit_signal(connection, nullptr, kNotificationsPath, kNotificationsName,
                                          "NotificationClosed", g_variant_new("(uu)", id, 3u), nullptr);
            g_dbus_method_invocation_return_value(invocation, nullptr);
        } else {
            g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.UnknownMethod", method);
        }
    }

    void start() {
        int pipeFds[2];
        if (::pipe(pipeFds) != 0) throw std::runtime_error("notification test server: no pipe");
        // Made before the fork: the child of a process with threads may not
        // allocate (another thread may hold the allocator's lock forever).
        const std::string print = "--print-address=" + std::to_string(pipeFds[1]);
        daemon = ::fork();
        if (daemon < 0) throw std::runtime_error("notification test server: cannot fork");
        if (daemon == 0) {
            ::close(pipeFds[0]);
            ::execlp("dbus-daemon", "dbus-daemon", "--session", "--nofork", "--nopidfile", print.c_str(),
                     static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(pipeFds[1]);
        // The parent's copy of the write end is closed first, so that a daemon that fails to start
        // shows up as the end of the pipe at once rather than after the whole wait.
        address = readBusAddress(pipeFds[0]);
        ::close(pipeFds[0]);
        if (address.empty()) {
            // Not left behind holding the test's output open.
            ::kill(daemon, SIGKILL);
            ::waitpid(daemon, nullptr, 0);
            daemon = -1;
            throw std::runtime_error("notification test server: dbus-daemon gave no address");
        }
        ::setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);

        std::promise<std::string> started;
        auto outcome = started.get_future();
        thread = std::thread([this, &started] {
            context = g_main_context_new();
            // GDBus delivers method calls to the context that is the thread's default when the
            // object is registered. Without this push they would go to the global context, which
            // this thread does not run.
            g_main_context_push_thread_default(context);
            loop = g_main_loop_new(context, FALSE);
            GError* error = nullptr;
            // A connection of the service's own, separate from the shared one that g_bus_get()
            // hands to code under test in the same process.
            connection = g_dbus_connection_new_for_address_sync(
                address.c_str(),
                static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                  G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
                nullptr, nullptr, &error);
            GDBusNodeInfo* node = connection ? g_dbus_node_info_new_for_xml(kNotificationsIntrospection, &error) : nullptr;
            static const GDBusInterfaceVTable vtable = {&Impl::call, nullptr, nullptr, {}};
            GVariant* named = nullptr;
            // The object is registered before the name is requested, so a client that finds the
            // name also finds the object. Registration returns 0 on failure, and then no name is
            // requested.
            if (node && g_dbus_connection_register_object(connection, kNotificationsPath, node->interfaces[0], &vtable,
                                                          this, nullptr, &error) != 0)
                named = g_dbus_connection_call_sync(connection, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                    "org.freedesktop.DBus", "RequestName",
                                                    g_variant_new("(su)", kNotificationsName, 4u), nullptr,
                                                    G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &error);
            // The registration keeps its own reference to the interface description.
            if (node) g_dbus_node_info_unref(node);
            if (named) g_variant_unref(named);
            // An empty text reports success; otherwise start() throws with this text.
            started.set_value(named ? std::string() : std::string(error ? error->message : "unknown error"));
            if (error) g_error_free(error);
            // Runs until stop() quits it. Calls that arrived since the registration wait in the
            // context and are handled now. After a failure the loop is skipped and the thread goes
            // straight to its clean-up.
            if (named) g_main_loop_run(loop);
            if (connection) g_dbus_connection_close_sync(connection, nullptr, nullptr);
            if (connection) g_object_unref(connection);
            g_main_loop_unref(loop);
            g_main_context_pop_thread_default(context);
            g_main_context_unref(context);
        });
        // Blocks until the service thread reports, so a test cannot send a notification before the
        // service is set up.
        const std::string failure = outcome.get();
        if (!failure.empty()) {
            // A std::thread destroyed while still joinable would end the process, so it is joined
            // before the throw.
            thread.join();
            throw std::runtime_error("notification test server: " + failure);
        }
    }

    void stop() {
        if (thread.joinable()) {
            // Only wakes and ends the loop; the thread then closes the connection and frees the
            // GLib objects itself, which the join waits for.
            g_main_loop_quit(loop);
            thread.join();
        }
        if (daemon > 0) {
            ::kill(daemon, SIGTERM);
            ::waitpid(daemon, nullptr, 0);
            daemon = -1;
        }
    }
};

NotificationTestServer::NotificationTestServer() : impl_(std::make_unique<Impl>()) { impl_->start(); }

NotificationTestServer::~NotificationTestServer() { impl_->stop(); }

// Built on the first call and destroyed at process exit. If the constructor throws, the next call
// tries again.
NotificationTestServer& NotificationTestServer::shared() {
    static NotificationTestServer server;
    return server;
}

std::vector<NotificationTestServer::Shown> NotificationTestServer::shown() const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    // A copy made under the lock, so the caller can go through it while further notifications
    // arrive.
    return impl_->shown;
}

void NotificationTestServer::clear() {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    // nextId is left alone: after ids 1 and 2 and a clear, the next new notification gets 3, so a
    // late signal for an old id cannot be taken for a new one.
    impl_->shown.clear();
}

void NotificationTestServer::click(uint32_t id) {
    // Both signals are only queued here, in this order, so a test has to wait for their effect
    // after the call returns. The id is not checked against the records.
    g_dbus_connection_emit_signal(impl_->connection, nullptr, kNotificationsPath, kNotificationsName, "ActionInvoked",
                                  g_variant_new("(us)", id, "default"), nullptr);
    g_dbus_connection_emit_signal(impl_->connection, nullptr, kNotificationsPath, kNotificationsName,
                                  "NotificationClosed", g_variant_new("(uu)", id, 2u), nullptr);
}
