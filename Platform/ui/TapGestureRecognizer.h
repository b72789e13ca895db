#pragma once

#include "GestureRecognizer.h"
#include "RunLoop.h"

#include <map>

namespace platform {

// Recognises a number of taps with a number of fingers. A tap fails when a
// finger moves more than kMaxMovement from where it landed, or when the next
// tap of a multi-tap does not start within kMaxTapInterval (run-loop time)
// of the previous lift. A single one-finger tap leaves a touch on a control
// inside its view to the control.
class TapGestureRecognizer : public GestureRecognizer {
public:
    static constexpr double kMaxMovement = 10;
    static constexpr double kMaxTapInterval = 0.35;

    std::string className() const override { return "TapGestureRecognizer"; }

    int numberOfTapsRequired = 1;
    size_t numberOfTouchesRequired = 1;

protected:
    void touchesBegan(const std::vector<Touch>& touches) override;
    void touchesMoved(const std::vector<Touch>& touches) override;
    void touchesEnded(const std::vector<Touch>& touches) override;
    void resetGesture() override;
    bool yieldsToControls() const override { return numberOfTapsRequired == 1 && numberOfTouchesRequired == 1; }

private:
    int taps_ = 0;
    size_t mostTouches_ = 0;
    std::map<int, Point> starts_;
    TimerToken nextTapTimer_;
};

} // namespace platform
