/*
 * Drives posted tasks, timers, before-wait hooks and file descriptor watches from one loop. Each
 * runOnce() drains the tasks, fires due timers, runs the hooks, polls the descriptors for as long
 * as nothing else is pending, then serves tasks and timers once more. post() may come from another
 * thread: the task list has a mutex, and an eventfd wakes the poll. Timers, watches and hooks have
 * no lock and belong to the loop's thread. Timer times are seconds on the loop's clock, which a
 * manual clock can replace so that time moves only when advanced.
 */
#include "RunLoop.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace platform {

// ---------------------------------------------------------------- clocks

double SystemClock::monotonicNow() const {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

double SystemClock::wallNow() const {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

// The offset ties the two times together: started at wall time 1000, setTo(5) gives a wall time of
// 1005.
ManualClock::ManualClock(double startWallTime)
    : monotonic_(0.0), wall_(startWallTime), wallOffset_(startWallTime) {}

void ManualClock::setTo(double monotonic) {
    // Time never runs backwards; an earlier value is ignored.
    if (monotonic < monotonic_) return;
    monotonic_ = monotonic;
    wall_ = wallOffset_ + monotonic_;
}

void ManualClock::advance(double seconds) {
    // Written as a negation so that NaN, like a negative value, becomes 0.
    if (!(seconds >= 0.0)) seconds = 0.0;
    if (loop_) {
        // An attached loop moves the clock itself, stopping at each due timer on the way.
        loop_->advanceManual(*this, seconds);
    } else {
        setTo(monotonic_ + seconds);
    }
}

double wallNow() { return RunLoop::main().clock().wallNow(); }
double monotonicNow() { return RunLoop::main().clock().monotonicNow(); }

// ---------------------------------------------------------------- tokens

void Timer::invalidate() {
    if (!valid_) return;
    valid_ = false;
    // Takes the timer out of the loop's map, which may hold a reference to it; the caller must
    // hold its own, since fn_ is written afterwards.
    if (scheduled_ && loop_) loop_->unschedule(this);
    fn_ = nullptr;
}

// Fires by hand, outside the schedule: a repeating timer keeps its next due time, a one-shot one
// is used up. The callback may drop the last token, hence the reference and the copy of the
// function held here.
void Timer::fire() {
    if (!valid_) return;
    auto keep = shared_from_this();
    auto fn = fn_;
    if (!repeats_) invalidate();
    if (fn) fn();
}

TimerToken& TimerToken::operator=(TimerToken&& o) noexcept {
    if (this != &o) {
        reset();
        timer_ = std::move(o.timer_);
    }
    return *this;
}

void TimerToken::reset() {
    if (timer_) timer_->invalidate();
    timer_.reset();
}

FdWatchToken& FdWatchToken::operator=(FdWatchToken&& o) noexcept {
    if (this != &o) {
        reset();
        watch_ = std::move(o.watch_);
    }
    return *this;
}

void FdWatchToken::reset() {
    // The loop keeps its own reference until the next pollFds() sweeps out inactive watches.
    if (watch_) watch_->cancel();
    watch_.reset();
}

// ---------------------------------------------------------------- loop

RunLoop& RunLoop::main() {
    static RunLoop* loop = new RunLoop(); // lives for the whole process
    return *loop;
}

RunLoop::RunLoop() : clock_(std::make_shared<SystemClock>()) {
    // Non-blocking, so that the read loop in pollFds() ends when the counter is empty instead of
    // hanging.
    wakeFd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
}

RunLoop::~RunLoop() {
    if (wakeFd_ >= 0) ::close(wakeFd_);
}

void RunLoop::wake() {
    // Without an eventfd a posted task still runs, but only when the loop next turns by itself.
    if (wakeFd_ < 0) return;
    uint64_t one = 1;
    ssize_t n = ::write(wakeFd_, &one, sizeof one);
    (void)n;
}

void RunLoop::post(std::function<void()> task) {
    if (!task) return;
    {
        std::lock_guard<std::mutex> lock(taskMutex_);
        tasks_.push_back(std::move(task));
    }
    // After the push, so that the woken loop finds the task.
    wake();
}

TimerRef RunLoop::postAfter(double delay, std::function<void()> task) {
    return scheduleTimer(delay, false, std::move(task));
}

TimerRef RunLoop::scheduleTimer(double interval, bool repeats, std::function<void()> fn) {
    // Negative and NaN intervals become 0, which is due at once.
    if (!(interval >= 0.0)) interval = 0.0;
    // A repeating timer with no interval would spin; treat it as 1 ms.
    if (repeats && interval <= 0.0) interval = 0.001;
    TimerRef t(new Timer(this, interval, repeats, std::move(fn)));
    // Breaks ties between equal due times: timers of 0.5 s made one after the other at time 2 are
    // both due at 2.5, and the earlier one fires first.
    t->seq_ = nextSeq_++;
    t->due_ = clock_->monotonicNow() + interval;
    schedule(t);
    return t;
}

// The map is ordered by due_ and seq_, so neither may change while the timer is in it;
// unschedule() finds the entry by the same pair.
void RunLoop::schedule(const TimerRef& t) {
    timers_.emplace(std::make_pair(t->due_, t->seq_), t);
    t->scheduled_ = true;
}

void RunLoop::unschedule(Timer* t) {
    auto range = timers_.equal_range(std::make_pair(t->due_, t->seq_));
    for (auto it = range.first; it != range.second; ++it) {
        if (it->second.get() == t) {
            timers_.erase(it);
            break;
        }
    }
    t->scheduled_ = false;
}

size_t RunLoop::pendingTimerCount() const { return timers_.size(); }

size_t RunLoop::repeatingTimerCount() const {
    return static_cast<size_t>(
        std::count_if(timers_.begin(), timers_.end(), [](const auto& entry) { return entry.second->repeats_; }));
}

RunLoop::HookId RunLoop::addBeforeWaitHook(std::function<bool()> hook) {
    const HookId id = nextHookId_++;
    if (hook) beforeWaitHooks_.emplace_back(id, std::move(hook));
    // An empty hook still gets an id, and removing that id does nothing.
    return id;
}

void RunLoop::removeBeforeWaitHook(HookId id) {
    std::erase_if(beforeWaitHooks_, [id](const auto& entry) { return entry.first == id; });
}

bool RunLoop::runBeforeWaitHooks() {
    bool any = false;
    // A hook may add or remove hooks: each runs from a copy of the list.
    const auto hooks = beforeWaitHooks_;
    for (const auto& [id, hook] : hooks) {
        const auto stillThere = [id = id](const auto& entry) { return entry.first == id; };
        // Looks in the live list, as an earlier hook may have removed this one.
        if (std::none_of(beforeWaitHooks_.begin(), beforeWaitHooks_.end(), stillThere)) continue;
        if (hook()) any = true;
        afterCallback();
    }
    return any;
}

void RunLoop::fireTimer(const TimerRef& t) {
    // Already taken off the schedule by the caller.
    t->scheduled_ = false;
    if (!t->valid_) return;
    if (t->repeats_) {
        double now = clock_->monotonicNow();
        double next = t->due_ + t->interval_;
        if (next <= now && !clock_->isManual()) {
            // Fell behind on the real clock: skip the missed firings.
            double missed = std::floor((now - t->due_) / t->interval_);
            // Keeps to the original beat: due at 10 with an interval of 2 and now 15, two firings
            // were missed and the next is due at 16. A manual clock skips none.
            next = t->due_ + (missed + 1.0) * t->interval_;
        }
        // Rescheduled before the callback runs, so that the callback can invalidate its own
        // repeating timer.
        t->due_ = next;
        schedule(t);
    }
    // Copied because invalidate() clears fn_, here or from within the callback.
    auto fn = t->fn_;
    if (!t->repeats_) t->invalidate();
    if (fn) fn();
    afterCallback();
}

bool RunLoop::fireDueTimers(double now) {
    bool any = false;
    // Fire one at a time: a callback may add or remove timers.
    for (;;) {
        if (timers_.empty()) break;
        auto it = timers_.begin();
        // The time is not read again in this pass, so a timer that a callback sets for later than
        // it waits.
        if (it->first.first > now) break;
        TimerRef t = it->second;
        timers_.erase(it);
        fireTimer(t);
        any = true;
        // Tasks posted by the callback run before the next timer.
        drainTasks();
    }
    return any;
}

bool RunLoop::drainTasks() {
    bool any = false;
    for (;;) {
        std::deque<std::function<void()>> batch;
        {
            std::lock_guard<std::mutex> lock(taskMutex_);
            // Taken out under the lock but run without it, so a task may post more. Those form the
            // next batch, and the loop ends only when it finds the list empty.
            batch.swap(tasks_);
        }
        if (batch.empty()) break;
        for (auto& task : batch) {
            task();
            afterCallback();
            any = true;
        }
    }
    return any;
}

bool RunLoop::pollFds(double maxWaitSeconds) {
    // Drop cancelled watches first.
    watches_.erase(std::remove_if(watches_.begin(), watches_.end(),
                                  [](const FdWatchRef& w) { return !w->isActive(); }),
                   watches_.end());

    std::vector<pollfd> fds;
    std::vector<FdWatchRef> owners;
    fds.reserve(watches_.size() + 1);
    // The two vectors run in parallel; slot 0 is the wake descriptor and has no owner.
    fds.push_back(pollfd{wakeFd_, POLLIN, 0});
    owners.push_back(nullptr);
    for (auto& w : watches_) {
        short ev = 0;
        if (w->events_ & kFdRead) ev |= POLLIN;
        if (w->events_ & kFdWrite) ev |= POLLOUT;
        if (ev == 0) continue;
        fds.push_back(pollfd{w->fd_, ev, 0});
        owners.push_back(w);
    }

    int timeoutMs = 0;
    if (maxWaitSeconds > 0) {
        // Rounded up: a wait of 0.0004 s becomes 1 ms, where rounding down would give 0 and spin
        // until the timer is due. The cap keeps the value within an int.
        double ms = std::ceil(maxWaitSeconds * 1000.0);
        timeoutMs = ms > 1e9 ? 1000000000 : static_cast<int>(ms);
    }
    int n = ::poll(fds.data(), fds.size(), timeoutMs);
    // Timed out, or failed, for example interrupted by a signal; the next turn polls again.
    if (n <= 0) return false;

    bool any = false;
    if (fds[0].revents & POLLIN) {
        uint64_t v;
        // Reading resets the counter; left set, it would make each later poll return at once.
        while (::read(wakeFd_, &v, sizeof v) > 0) {
        }
    }
    for (size_t i = 1; i < fds.size(); ++i) {
        if (fds[i].revents == 0) continue;
        auto& w = owners[i];
        // An earlier callback of this round may have cancelled the watch; owners still keeps it
        // alive.
        if (!w->isActive()) continue;
        unsigned ready = 0;
        if (fds[i].revents & POLLIN) ready |= kFdRead;
        if (fds[i].revents & POLLOUT) ready |= kFdWrite;
        // poll() reports these even though they were not asked for.
        if (fds[i].revents & (POLLERR | POLLHUP | POLLNVAL)) ready |= kFdError;
        auto fn = w->fn_;
        if (fn) fn(ready);
        afterCallback();
        any = true;
    }
    return any;
}

bool RunLoop::runOnce(double maxWaitSeconds) {
    bool any = drainTasks();
    any |= fireDueTimers(clock_->monotonicNow());
    any |= runBeforeWaitHooks();

    double wait = maxWaitSeconds;
    // After any work the descriptors are only checked, without waiting, so the caller gets control
    // back promptly.
    if (any) wait = 0;
    {
        std::lock_guard<std::mutex> lock(taskMutex_);
        // Catches a task posted since the drain, by a hook or another thread.
        if (!tasks_.empty()) wait = 0;
    }
    if (wait > 0 && !clock_->isManual() && !timers_.empty()) {
        double untilDue = timers_.begin()->first.first - clock_->monotonicNow();
        // Sleeps no longer than the first timer allows: a limit of 3600 s with a timer due in 0.25
        // s waits 0.25 s. An overdue timer gives 0.
        wait = std::max(0.0, std::min(wait, untilDue));
    }
    any |= pollFds(wait);
    // Serves in the same turn what the descriptor callbacks posted and the timers that came due
    // during the wait.
    any |= drainTasks();
    any |= fireDueTimers(clock_->monotonicNow());
    return any;
}

void RunLoop::run() {
    // Clears an earlier request, so only a stop() made during the run ends it, after the current
    // turn.
    stopRequested_ = false;
    while (!stopRequested_) runOnce(clock_->isManual() ? 0.05 : 3600.0);
    stopRequested_ = false;
}

void RunLoop::stop() {
    // Set before the wake, so that a loop roused from its poll sees it.
    stopRequested_ = true;
    wake();
}

bool RunLoop::runUntil(const std::function<bool()>& predicate, double realTimeoutSeconds) {
    // The timeout is in real time even under a manual clock, which would not reach a deadline by
    // itself.
    SystemClock real;
    double deadline = real.monotonicNow() + realTimeoutSeconds;
    for (;;) {
        if (predicate()) return true;
        double left = deadline - real.monotonicNow();
        if (left <= 0) return predicate();
        // At most 50 ms a turn, as the predicate may change without anything waking the loop.
        runOnce(std::min(left, 0.05));
    }
}

FdWatchRef RunLoop::watchFd(int fd, unsigned events, std::function<void(unsigned)> fn) {
    FdWatchRef w(new FdWatch(fd, events, std::move(fn)));
    watches_.push_back(w);
    return w;
}

void RunLoop::setClock(std::shared_ptr<Clock> clock) {
    if (!clock) clock = std::make_shared<SystemClock>();
    double oldNow = clock_->monotonicNow();
    double newNow = clock->monotonicNow();
    if (auto* manual = dynamic_cast<ManualClock*>(clock.get())) manual->loop_ = this;
    if (auto* oldManual = dynamic_cast<ManualClock*>(clock_.get())) oldManual->loop_ = nullptr;
    std::vector<TimerRef> all;
    for (auto& [key, t] : timers_) all.push_back(t);
    timers_.clear();
    for (auto& t : all) {
        // Keeps the remaining delay: due at 103 when the old clock reads 100, a timer is due at 3
        // on a new clock that reads 0. The map is rebuilt because its keys change.
        t->due_ = newNow + (t->due_ - oldNow);
        schedule(t);
    }
    clock_ = std::move(clock);
}

std::shared_ptr<ManualClock> RunLoop::useManualClock(double startWallTime) {
    auto clock = std::make_shared<ManualClock>(startWallTime);
    setClock(clock);
    return clock;
}

// Moves time in steps, so that each callback reads its own due time: from 0, advancing 3.5 s with
// a repeating 1 s timer fires at 1, 2 and 3, then leaves the clock at 3.5. A timer due exactly at
// the target fires too.
void RunLoop::advanceManual(ManualClock& clock, double seconds) {
    double target = clock.monotonic_ + seconds;
    drainTasks();
    for (;;) {
        if (timers_.empty() || timers_.begin()->first.first > target) break;
        TimerRef t = timers_.begin()->second;
        timers_.erase(timers_.begin());
        // A timer already overdue fires at the present time.
        clock.setTo(std::max(clock.monotonic_, t->due_));
        fireTimer(t);
        drainTasks();
    }
    clock.setTo(target);
    drainTasks();
    fireDueTimers(target); // those added at exactly the target by the last task
}

void RunLoop::resetForTesting() {
    afterEachCallback_ = nullptr;
    for (auto& [key, t] : timers_) {
        // Cleared by hand: invalidate() would erase from the map while this loop walks it.
        t->scheduled_ = false;
        t->valid_ = false;
        t->fn_ = nullptr;
    }
    timers_.clear();
    for (auto& w : watches_) w->cancel();
    watches_.clear();
    beforeWaitHooks_.clear();
    // The tasks are destroyed outside the lock, since something they hold may post as it goes and
    // would need the mutex.
    std::deque<std::function<void()>> dropped;
    {
        std::lock_guard<std::mutex> lock(taskMutex_);
        dropped.swap(tasks_);
    }
    dropped.clear();
    stopRequested_ = false;
    setClock(std::make_shared<SystemClock>());
}

} // namespace platform
