/*
 * Runs a callback from a repeating main run loop timer, refreshing the timestamp first, until the
 * link is invalidated or destroyed.
 */
#include "DisplayLink.h"

namespace platform {

std::shared_ptr<DisplayLink> DisplayLink::create(Callback callback) {
    std::shared_ptr<DisplayLink> link(new DisplayLink(std::move(callback)));
    // A strong capture would form a cycle through timer_, and the link would never be destroyed.
    std::weak_ptr<DisplayLink> weak = link;
    link->timestamp_ = RunLoop::main().clock().monotonicNow();
    link->timer_ = RunLoop::main().scheduleTimer(kFrameInterval, true, [weak] {
        if (auto self = weak.lock()) self->tick();
    });
    return link;
}

DisplayLink::~DisplayLink() { invalidate(); }

void DisplayLink::invalidate() {
    timer_.reset();
    callback_ = nullptr;
}

void DisplayLink::tick() {
    timestamp_ = RunLoop::main().clock().monotonicNow();
    // While paused the timer still fires and the timestamp advances.
    if (paused_ || !callback_) return;
    auto callback = callback_; // the callback may invalidate the link
    callback(*this);
}

} // namespace platform
