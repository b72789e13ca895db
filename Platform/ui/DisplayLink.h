#pragma once

#include "RunLoop.h"

#include <functional>
#include <memory>

namespace platform {

// Calls back once per frame (kFrameInterval on the run loop's clock) for
// drawing in step with the screen. The link runs while its owner holds it
// and until invalidate(); dropping the last reference stops it.
class DisplayLink : public std::enable_shared_from_this<DisplayLink> {
public:
    static constexpr double kFrameInterval = 1.0 / 60;
    using Callback = std::function<void(DisplayLink&)>;

    static std::shared_ptr<DisplayLink> create(Callback callback);
    ~DisplayLink();
    DisplayLink(const DisplayLink&) = delete;
    DisplayLink& operator=(const DisplayLink&) = delete;

    // The time (monotonic) of the frame being called back, and of the next.
    double timestamp() const { return timestamp_; }
    double targetTimestamp() const { return timestamp_ + kFrameInterval; }
    double duration() const { return kFrameInterval; }

    bool isPaused() const { return paused_; }
    void setPaused(bool paused) { paused_ = paused; }
    bool isValid() const { return bool(timer_); }
    void invalidate();

private:
    explicit DisplayLink(Callback callback) : callback_(std::move(callback)) {}
    void tick();

    Callback callback_;
    TimerToken timer_;
    double timestamp_ = 0;
    bool paused_ = false;
};

using DisplayLinkToken = std::shared_ptr<DisplayLink>;

} // namespace platform
