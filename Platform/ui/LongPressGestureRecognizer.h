#pragma once

#include "GestureRecognizer.h"
#include "RunLoop.h"

namespace platform {

// Recognises fingers held still: Began once they stayed down for
// minimumPressDuration (run-loop time) without moving more than
// allowableMovement, then Changed on every move and Ended when they lift.
class LongPressGestureRecognizer : public GestureRecognizer {
public:
    std::string className() const override { return "LongPressGestureRecognizer"; }

    double minimumPressDuration = 0.5;
    double allowableMovement = 10;
    size_t numberOfTouchesRequired = 1;

protected:
    void touchesBegan(const std::vector<Touch>& touches) override;
    void touchesMoved(const std::vector<Touch>& touches) override;
    void touchesEnded(const std::vector<Touch>& touches) override;
    void resetGesture() override { timer_.reset(); }

private:
    Point start_;
    TimerToken timer_;
};

} // namespace platform
