#pragma once

#include "AnimationOptions.h"

namespace platform {

// Maps the elapsed fraction of an animation to the fraction of its change:
// a cubic Bezier from (0, 0) to (1, 1) with two control points.
class TimingFunction {
public:
    TimingFunction() = default; // linear
    TimingFunction(double x1, double y1, double x2, double y2) : x1_(x1), y1_(y1), x2_(x2), y2_(y2) {}

    static TimingFunction linear() { return {}; }
    static TimingFunction easeIn() { return {0.42, 0, 1, 1}; }
    static TimingFunction easeOut() { return {0, 0, 0.58, 1}; }
    static TimingFunction easeInEaseOut() { return {0.42, 0, 0.58, 1}; }
    static TimingFunction forCurve(AnimationCurve curve);

    // t in [0, 1] (clamped).
    double valueAt(double t) const;

private:
    double x1_ = 0, y1_ = 0, x2_ = 1, y2_ = 1;
};

} // namespace platform
