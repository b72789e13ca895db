#pragma once

#include <functional>
#include <memory>

typedef struct _GMainContext GMainContext;

namespace platform {

// Runs a GLib main context from RunLoop::main(), on the main thread, with
// no thread of its own, so that GLib code (a D-Bus proxy and its signals,
// GTK and WebKit) reports on the main thread like everything else: the file
// descriptors the context polls are fd watches of the loop, and its next
// time-out is a timer file descriptor watched the same way, so GLib's own
// (real-time) timers fire whatever clock the loop reads; a manual clock in
// tests leaves them alone. Each turn dispatches what the context has ready,
// a bounded number of rounds, and watches again what it then asks for.
// The main thread owns the context while the pump lives. Main thread only.
class GLibContextPump {
public:
    // A context of the pump's own.
    GLibContextPump();
    ~GLibContextPump();
    GLibContextPump(const GLibContextPump&) = delete;
    GLibContextPump& operator=(const GLibContextPump&) = delete;

    // The pump of GLib's default context (the one GTK and WebKit put their
    // sources on); lives for the whole process.
    static GLibContextPump& forDefaultContext();

    GMainContext* context() const;

    // Runs `fn` with the context as the thread's default one: what GLib
    // code sets up inside (proxies, signal subscriptions, async calls)
    // reports to this context, so through the pump. Looks at the context's
    // work afterwards.
    void runWithContext(const std::function<void()>& fn);

    // Makes sure the loop watches for the context's work (the first time,
    // and again after the loop dropped its watches: RunLoop::resetForTesting)
    // and has it look at that work on its next turn. GLib wakes nobody for a
    // source added on the main thread outside its own callbacks, so whoever
    // calls into GLib from our code calls this too.
    void ensureRunning();
    // Dispatches what the context has ready now, then watches again.
    void dispatchPending();

private:
    explicit GLibContextPump(GMainContext* context);
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace platform
