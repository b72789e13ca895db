#include "GLibContextPump.h"

#include "Log.h"
#include "RunLoop.h"

#include <glib.h>

#include <poll.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <vector>

namespace platform {

struct GLibContextPump::Impl {
    GMainContext* context = nullptr;
    std::vector<GPollFD> fds;
    gint maxPriority = 0;
    // Prepared and queried: check() is due before the next prepare().
    bool prepared = false;
    bool cyclePosted = false;
    std::vector<FdWatchToken> watches;
    int timerFd = -1;
    FdWatchToken timerWatch;
    // Tells a posted cycle of an earlier arming (or a dead pump) apart.
    std::shared_ptr<int> generation = std::make_shared<int>(0);

    void postCycle() {
        if (cyclePosted) return;
        cyclePosted = true;
        // Level-triggered watches would fire again until the cycle runs.
        watches.clear();
        std::weak_ptr<int> alive = generation;
        const int current = *generation;
        RunLoop::main().post([this, alive, current] {
            auto g = alive.lock();
            if (!g || *g != current) return;
            cyclePosted = false;
            cycle();
        });
    }

    // Checks what the last query asked for, dispatches what is ready, and
    // arms the watches for the next round.
    void cycle() {
        if (prepared) {
            std::vector<pollfd> ready(fds.size());
            for (std::size_t i = 0; i < fds.size(); ++i) ready[i] = {fds[i].fd, static_cast<short>(fds[i].events), 0};
            if (!ready.empty()) ::poll(ready.data(), ready.size(), 0);
            for (std::size_t i = 0; i < fds.size(); ++i) fds[i].revents = static_cast<gushort>(ready[i].revents);
            prepared = false;
            if (g_main_context_check(context, maxPriority, fds.data(), static_cast<gint>(fds.size())))
                g_main_context_dispatch(context);
        }
        const bool readyNow = g_main_context_prepare(context, &maxPriority);
        gint timeoutMs = -1;
        fds.resize(std::max<std::size_t>(fds.size(), 4));
        for (;;) {
            const gint needed = g_main_context_query(context, maxPriority, &timeoutMs, fds.data(),
                                                     static_cast<gint>(fds.size()));
            if (needed <= static_cast<gint>(fds.size())) {
                fds.resize(static_cast<std::size_t>(needed));
                break;
            }
            fds.resize(static_cast<std::size_t>(needed));
        }
        prepared = true;
        watches.clear();
        for (const GPollFD& f : fds) {
            unsigned events = kFdNone;
            if (f.events & (G_IO_IN | G_IO_PRI | G_IO_HUP | G_IO_ERR)) events |= kFdRead;
            if (f.events & G_IO_OUT) events |= kFdWrite;
            watches.emplace_back(RunLoop::main().watchFd(f.fd, events, [this](unsigned) { postCycle(); }));
        }
        itimerspec spec{};
        if (readyNow || timeoutMs == 0) {
            postCycle();
        } else if (timeoutMs > 0 && timerFd >= 0) {
            spec.it_value.tv_sec = timeoutMs / 1000;
            spec.it_value.tv_nsec = static_cast<long>(timeoutMs % 1000) * 1000000L;
        }
        if (timerFd >= 0) ::timerfd_settime(timerFd, 0, &spec, nullptr);
    }

    void arm() {
        ++*generation;
        cyclePosted = false;
        watches.clear();
        timerWatch.reset();
        if (timerFd >= 0)
            timerWatch = RunLoop::main().watchFd(timerFd, kFdRead, [this](unsigned) {
                uint64_t expirations = 0;
                if (::read(timerFd, &expirations, sizeof expirations) == static_cast<ssize_t>(sizeof expirations))
                    postCycle();
            });
        cycle();
    }
};

GLibContextPump::GLibContextPump() : impl_(std::make_unique<Impl>()) {
    impl_->context = g_main_context_new();
    if (!g_main_context_acquire(impl_->context)) ZPLOG_ERROR("glib: the main thread cannot own its context");
    impl_->timerFd = ::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (impl_->timerFd < 0) ZPLOG_ERROR("glib: cannot create the context's timer");
    impl_->arm();
}

GLibContextPump::~GLibContextPump() {
    ++*impl_->generation;
    impl_->watches.clear();
    impl_->timerWatch.reset();
    if (impl_->timerFd >= 0) ::close(impl_->timerFd);
    g_main_context_release(impl_->context);
    g_main_context_unref(impl_->context);
}

GMainContext* GLibContextPump::context() const { return impl_->context; }

void GLibContextPump::runWithContext(const std::function<void()>& fn) {
    g_main_context_push_thread_default(impl_->context);
    fn();
    g_main_context_pop_thread_default(impl_->context);
    // What fn set up may have added sources or woken the context.
    impl_->postCycle();
}

void GLibContextPump::rearm() { impl_->arm(); }

} // namespace platform
