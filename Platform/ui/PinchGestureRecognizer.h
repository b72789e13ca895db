#pragma once

#include "GestureRecognizer.h"

#include <deque>

namespace platform {

// Recognises two fingers moving apart or together: Began once their
// distance changed by kHysteresis points, Changed on every move, Ended when
// a finger lifts. scale() is the distance over the distance when both
// fingers were down; velocity() is scale per second over the latest
// touches.
class PinchGestureRecognizer : public GestureRecognizer {
public:
    static constexpr double kHysteresis = 8;
    static constexpr double kVelocityWindow = 0.1;

    std::string className() const override { return "PinchGestureRecognizer"; }

    double scale() const { return scale_; }
    // Makes the current scale read `scale` (usually 1, to take changes one
    // step at a time).
    void setScale(double scale);
    double velocity() const;

protected:
    void touchesBegan(const std::vector<Touch>& touches) override;
    void touchesMoved(const std::vector<Touch>& touches) override;
    void touchesEnded(const std::vector<Touch>& touches) override;
    void resetGesture() override;

private:
    double fingerDistance() const;

    double initial_ = 0; // distance when both fingers came down
    double base_ = 0;    // distance the scale is measured against
    double baseScale_ = 1;
    double scale_ = 1;
    std::deque<std::pair<double, double>> samples_; // time, scale
};

} // namespace platform
