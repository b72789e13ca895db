#pragma once

#include <functional>
#include <memory>

typedef struct _GMainContext GMainContext;

namespace platform {

// Runs a GLib main context from the main run loop, so that GLib code (a
// D-Bus proxy, its signals) reports on the main thread like everything
// else: the context's poll fds become fd watches, its next time-out a
// timerfd watch (GLib counts real time, also when the loop reads a manual
// clock), and whatever is ready is dispatched there. The pump acquires the
// context for the main thread for as long as it lives. Main thread only.
class GLibContextPump {
public:
    // A context of the pump's own.
    GLibContextPump();
    ~GLibContextPump();
    GLibContextPump(const GLibContextPump&) = delete;
    GLibContextPump& operator=(const GLibContextPump&) = delete;

    GMainContext* context() const;

    // Runs `fn` with the context as the thread's default one: what GLib
    // code sets up inside (proxies, signal subscriptions, async calls)
    // reports to this context, so through the pump.
    void runWithContext(const std::function<void()>& fn);

    // Watches the context again (after RunLoop::resetForTesting, which
    // drops every watch).
    void rearm();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace platform
