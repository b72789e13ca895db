#pragma once

namespace platform {

class RunLoop;

// Where the run loop reads "now" from. Two readings: a monotonic one that
// timers are scheduled against, and wall time (seconds since 1970) that
// records are stamped with.
class Clock {
public:
    virtual ~Clock() = default;
    // Monotonic seconds; only differences are meaningful.
    virtual double monotonicNow() const = 0;
    // Seconds since 1970 with fraction.
    virtual double wallNow() const = 0;
    virtual bool isManual() const { return false; }
};

class SystemClock final : public Clock {
public:
    double monotonicNow() const override;
    double wallNow() const override;
};

// A clock for tests. Wall time starts at a fixed instant and only moves when
// advance() is called; timer time moves with it. advance() fires every timer
// of the attached run loop that falls due inside the window, in due order,
// together with the tasks they post.
class ManualClock final : public Clock {
public:
    // 2023-11-14 22:13:20 UTC: a fixed, easily recognised start.
    static constexpr double kDefaultStartWallTime = 1700000000.0;

    explicit ManualClock(double startWallTime = kDefaultStartWallTime);

    double monotonicNow() const override { return monotonic_; }
    double wallNow() const override { return wall_; }
    bool isManual() const override { return true; }

    // Moves time forward by `seconds` (>= 0), firing what falls due.
    void advance(double seconds);

private:
    friend class RunLoop;
    void setTo(double monotonic);

    double monotonic_ = 0.0;
    double wall_ = kDefaultStartWallTime;
    double wallOffset_ = 0.0; // wall - monotonic
    RunLoop* loop_ = nullptr;
};

// Wall time of the main run loop's clock: what records are stamped with.
double wallNow();
// Monotonic time of the main run loop's clock.
double monotonicNow();

} // namespace platform
