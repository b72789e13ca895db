#pragma once

#include "Clock.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace platform {

class RunLoop;

// A one-shot or repeating timer on a run loop. Held by shared pointer; the
// loop keeps it alive while it is scheduled. invalidate() stops it for good.
class Timer : public std::enable_shared_from_this<Timer> {
public:
    void invalidate();
    bool isValid() const { return valid_; }
    bool repeats() const { return repeats_; }
    double interval() const { return interval_; }
    // Monotonic time of the next firing.
    double fireTime() const { return due_; }
    // Runs the callback now; a one-shot timer is then invalidated, a
    // repeating one keeps its schedule.
    void fire();

private:
    friend class RunLoop;
    Timer(RunLoop* loop, double interval, bool repeats, std::function<void()> fn)
        : loop_(loop), interval_(interval), repeats_(repeats), fn_(std::move(fn)) {}

    RunLoop* loop_;
    double interval_;
    bool repeats_;
    std::function<void()> fn_;
    double due_ = 0.0;
    uint64_t seq_ = 0;
    bool valid_ = true;
    bool scheduled_ = false;
};

using TimerRef = std::shared_ptr<Timer>;

// Invalidates its timer when it goes away.
class TimerToken {
public:
    TimerToken() = default;
    TimerToken(TimerRef t) : timer_(std::move(t)) {} // NOLINT: implicit by design
    TimerToken(TimerToken&&) noexcept = default;
    TimerToken& operator=(TimerToken&& o) noexcept;
    TimerToken(const TimerToken&) = delete;
    TimerToken& operator=(const TimerToken&) = delete;
    ~TimerToken() { reset(); }

    void reset();
    const TimerRef& get() const { return timer_; }
    explicit operator bool() const { return timer_ && timer_->isValid(); }

private:
    TimerRef timer_;
};

enum FdEvents : unsigned {
    kFdNone = 0,
    kFdRead = 1u << 0,
    kFdWrite = 1u << 1,
    kFdError = 1u << 2, // reported only, never asked for
};

// A watch on a file descriptor. The callback receives the FdEvents that are
// ready. cancel() (or the token going away) stops further callbacks.
class FdWatch {
public:
    void setEvents(unsigned events) { events_ = events; }
    unsigned events() const { return events_; }
    int fd() const { return fd_; }
    void cancel() { active_ = false; }
    bool isActive() const { return active_; }

private:
    friend class RunLoop;
    FdWatch(int fd, unsigned events, std::function<void(unsigned)> fn)
        : fd_(fd), events_(events), fn_(std::move(fn)) {}
    int fd_;
    unsigned events_;
    std::function<void(unsigned)> fn_;
    bool active_ = true;
};

using FdWatchRef = std::shared_ptr<FdWatch>;

class FdWatchToken {
public:
    FdWatchToken() = default;
    FdWatchToken(FdWatchRef w) : watch_(std::move(w)) {} // NOLINT
    FdWatchToken(FdWatchToken&&) noexcept = default;
    FdWatchToken& operator=(FdWatchToken&& o) noexcept;
    FdWatchToken(const FdWatchToken&) = delete;
    FdWatchToken& operator=(const FdWatchToken&) = delete;
    ~FdWatchToken() { reset(); }
    void reset();
    const FdWatchRef& get() const { return watch_; }

private:
    FdWatchRef watch_;
};

// The main run loop: posted tasks, timers and fd watches, all on one thread.
// post() may be called from any thread; everything else belongs to the
// loop's own thread.
class RunLoop {
public:
    static RunLoop& main();

    RunLoop();
    ~RunLoop();
    RunLoop(const RunLoop&) = delete;
    RunLoop& operator=(const RunLoop&) = delete;

    // Thread-safe. The task runs on the loop's thread, after those posted
    // before it.
    void post(std::function<void()> task);

    // A one-shot timer after `delay` seconds.
    TimerRef postAfter(double delay, std::function<void()> task);
    // A timer firing every `interval` seconds (or once when !repeats).
    TimerRef scheduleTimer(double interval, bool repeats, std::function<void()> fn);

    FdWatchRef watchFd(int fd, unsigned events, std::function<void(unsigned ready)> fn);

    // Runs until stop() is called.
    void run();
    void stop();
    // Waits at most `maxWaitSeconds` (real time) for something to happen and
    // handles what is ready. Returns whether anything was handled.
    bool runOnce(double maxWaitSeconds);
    // Runs until the predicate holds or `realTimeoutSeconds` of real time
    // pass; returns the predicate's last value. For tests on real sockets.
    bool runUntil(const std::function<bool()>& predicate, double realTimeoutSeconds);

    const Clock& clock() const { return *clock_; }
    // The manual clock when the loop reads one (tests), else null.
    std::shared_ptr<ManualClock> manualClock() const {
        return std::dynamic_pointer_cast<ManualClock>(clock_);
    }
    // Replaces the clock; a ManualClock is attached to this loop so that its
    // advance() fires this loop's timers. Existing timers keep their delay
    // relative to the new clock's "now".
    void setClock(std::shared_ptr<Clock> clock);
    // Convenience for tests: installs and returns a new manual clock.
    std::shared_ptr<ManualClock> useManualClock(
        double startWallTime = ManualClock::kDefaultStartWallTime);

    size_t pendingTimerCount() const;
    // Of those, the repeating ones (an idle program should have none).
    size_t repeatingTimerCount() const;

    // Runs `hook` once every turn of the loop, before it waits: for sources
    // that keep input in memory where no descriptor shows it (a display
    // connection's library reads events ahead into its own queue). The hook
    // returns whether it handled anything; then the loop does not wait. The
    // id removes it again.
    using HookId = uint64_t;
    HookId addBeforeWaitHook(std::function<bool()> hook);
    void removeBeforeWaitHook(HookId id);

    // Runs `check` after every task, timer and fd callback the loop runs,
    // on its thread: for guards that something begun in a callback ends in
    // it (see Database::guardRunLoop). One check at a time; an empty one
    // removes it.
    void setAfterEachCallback(std::function<void()> check) { afterEachCallback_ = std::move(check); }

    // Drops every task, timer and watch and goes back to the system clock.
    void resetForTesting();

private:
    friend class Timer;
    friend class ManualClock;

    void schedule(const TimerRef& t);
    void unschedule(Timer* t);
    void fireTimer(const TimerRef& t);
    bool fireDueTimers(double now);
    bool drainTasks();
    bool pollFds(double maxWaitSeconds);
    bool runBeforeWaitHooks();
    void advanceManual(ManualClock& clock, double seconds);
    void wake();
    void afterCallback() const {
        if (afterEachCallback_) afterEachCallback_();
    }

    std::shared_ptr<Clock> clock_;
    std::multimap<std::pair<double, uint64_t>, TimerRef> timers_;
    uint64_t nextSeq_ = 1;
    std::vector<FdWatchRef> watches_;
    std::vector<std::pair<HookId, std::function<bool()>>> beforeWaitHooks_;
    HookId nextHookId_ = 1;

    std::mutex taskMutex_;
    std::deque<std::function<void()>> tasks_;
    int wakeFd_ = -1;
    bool stopRequested_ = false;
    std::function<void()> afterEachCallback_;
};

} // namespace platform
