#include "GLibContextPump.h"

#include "Log.h"
#include "RunLoop.h"

#include <glib.h>

#include <sys/timerfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <map>
#include <vector>

namespace platform {

namespace {

// Rounds of prepare, poll, check and dispatch per turn: enough to run what
// one source's dispatch makes ready for another, few enough that a source
// that is always ready cannot hold the loop.
constexpr int kMaxGLibRoundsPerTurn = 16;

unsigned fdEventsForGLib(gushort glibEvents) {
    unsigned events = kFdNone;
    if (glibEvents & (G_IO_IN | G_IO_PRI | G_IO_HUP | G_IO_ERR)) events |= kFdRead;
    if (glibEvents & G_IO_OUT) events |= kFdWrite;
    return events;
}

// Arms the timer fd to fire after `timeoutMs` (0: at once; negative: never).
void armGLibTimer(int timerFd, gint timeoutMs) {
    itimerspec spec{};
    if (timeoutMs == 0) {
        spec.it_value.tv_nsec = 1; // zero would disarm it
    } else if (timeoutMs > 0) {
        spec.it_value.tv_sec = timeoutMs / 1000;
        spec.it_value.tv_nsec = static_cast<long>(timeoutMs % 1000) * 1000000L;
    }
    ::timerfd_settime(timerFd, 0, &spec, nullptr);
}

} // namespace

struct GLibContextPump::Impl {
    GMainContext* context = nullptr;
    int timerFd = -1;
    FdWatchToken timerWatch;
    std::map<int, FdWatchToken> watches; // by fd
    std::vector<GPollFD> pollFds;

    // Watches exactly the fds in `fds` with the events GLib asks for.
    void watchFds(GLibContextPump* pump, const GPollFD* fds, int count) {
        std::map<int, unsigned> wanted;
        for (int i = 0; i < count; ++i) wanted[fds[i].fd] |= fdEventsForGLib(fds[i].events);
        for (auto it = watches.begin(); it != watches.end();) {
            if (wanted.count(it->first) == 0) {
                it = watches.erase(it); // the token cancels the watch
            } else {
                ++it;
            }
        }
        for (const auto& [fd, events] : wanted) {
            auto found = watches.find(fd);
            if (found != watches.end() && found->second.get() && found->second.get()->isActive()) {
                found->second.get()->setEvents(events);
                continue;
            }
            watches[fd] = RunLoop::main().watchFd(fd, events, [pump](unsigned) { pump->dispatchPending(); });
        }
    }
};

GLibContextPump::GLibContextPump() : GLibContextPump(g_main_context_new()) {}

GLibContextPump::GLibContextPump(GMainContext* context) : impl_(std::make_unique<Impl>()) {
    impl_->context = context;
    // Owned by the main thread for the pump's life: GLib wakes a context's
    // poll for a source another thread attaches (a D-Bus signal, say) only
    // when some other thread owns the context.
    if (!g_main_context_acquire(context)) ZPLOG_ERROR("glib: the main thread cannot own a context");
    impl_->timerFd = ::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (impl_->timerFd < 0) ZPLOG_ERROR("glib: no timer fd for a context (errno {})", errno);
    ensureRunning();
}

GLibContextPump::~GLibContextPump() {
    impl_->watches.clear();
    impl_->timerWatch.reset();
    if (impl_->timerFd >= 0) ::close(impl_->timerFd);
    g_main_context_release(impl_->context);
    g_main_context_unref(impl_->context);
}

GLibContextPump& GLibContextPump::forDefaultContext() {
    // Lives for the whole process, as GLib's default context does.
    static auto* pump = new GLibContextPump(g_main_context_ref(g_main_context_default()));
    return *pump;
}

GMainContext* GLibContextPump::context() const { return impl_->context; }

void GLibContextPump::runWithContext(const std::function<void()>& fn) {
    g_main_context_push_thread_default(impl_->context);
    fn();
    g_main_context_pop_thread_default(impl_->context);
    // What fn set up may have added sources or woken the context.
    ensureRunning();
}

void GLibContextPump::ensureRunning() {
    Impl& state = *impl_;
    if (state.timerFd < 0) return;
    const auto& timer = state.timerWatch.get();
    if (timer && timer->isActive()) {
        armGLibTimer(state.timerFd, 0);
        return;
    }
    state.timerWatch = RunLoop::main().watchFd(state.timerFd, kFdRead, [this](unsigned) {
        uint64_t expirations = 0;
        while (::read(impl_->timerFd, &expirations, sizeof expirations) > 0) {
        }
        dispatchPending();
    });
    // The loop dropped every watch: those of GLib's fds are stale too.
    state.watches.clear();
    dispatchPending();
}

void GLibContextPump::dispatchPending() {
    Impl& state = *impl_;
    if (state.timerFd < 0) return;
    GMainContext* context = state.context;
    if (!g_main_context_acquire(context)) return; // another thread runs it
    // A dispatched callback may pump again (a nested wait): each call works
    // on its own copy of the fds.
    std::vector<GPollFD> fds = std::move(state.pollFds);
    gint timeoutMs = -1;
    int count = 0;
    bool stillReady = true;
    for (int round = 0; round < kMaxGLibRoundsPerTurn && stillReady; ++round) {
        gint priority = 0;
        g_main_context_prepare(context, &priority);
        for (;;) {
            count = g_main_context_query(context, priority, &timeoutMs, fds.data(), static_cast<gint>(fds.size()));
            if (count <= static_cast<int>(fds.size())) break;
            fds.resize(static_cast<size_t>(count));
        }
        g_poll(fds.data(), static_cast<guint>(count), 0);
        stillReady = g_main_context_check(context, priority, fds.data(), count);
        if (stillReady) g_main_context_dispatch(context);
    }
    g_main_context_release(context);
    state.watchFds(this, fds.data(), count);
    armGLibTimer(state.timerFd, stillReady ? 0 : timeoutMs);
    state.pollFds = std::move(fds);
}

} // namespace platform
