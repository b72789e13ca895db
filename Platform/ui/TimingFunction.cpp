/*
 * Evaluates cubic Bezier easing curves. A named curve picks the control points, and valueAt()
 * finds the curve parameter whose x is the elapsed fraction, then returns the y at that parameter.
 */
#include "TimingFunction.h"

#include <algorithm>
#include <cmath>

namespace platform {

TimingFunction TimingFunction::forCurve(AnimationCurve curve) {
    switch (curve) {
    case AnimationCurve::EaseIn: return easeIn();
    case AnimationCurve::EaseOut: return easeOut();
    case AnimationCurve::Linear: return linear();
    case AnimationCurve::EaseInOut: break;
    }
    return easeInEaseOut();
}

double TimingFunction::valueAt(double t) const {
    t = std::clamp(t, 0.0, 1.0);
    if (x1_ == y1_ && x2_ == y2_) return t; // a straight line
    // One coordinate of the curve. The end points 0 and 1 are built in, so only the two middle
    // control values are passed.
    auto bezier = [](double p1, double p2, double s) {
        double u = 1 - s;
        return 3 * u * u * s * p1 + 3 * u * s * s * p2 + s * s * s;
    };
    auto slope = [](double p1, double p2, double s) {
        double u = 1 - s;
        return 3 * u * u * p1 + 6 * u * s * (p2 - p1) + 3 * s * s * (1 - p2);
    };
    // Solve x(s) = t: Newton steps, then bisection if they stall.
    double s = t;
    for (int i = 0; i < 8; ++i) {
        double err = bezier(x1_, x2_, s) - t;
        if (std::fabs(err) < 1e-7) return bezier(y1_, y2_, s);
        double d = slope(x1_, x2_, s);
        // Dividing by a nearly flat slope would throw s far off, so bisection takes over.
        if (std::fabs(d) < 1e-6) break;
        s = std::clamp(s - err / d, 0.0, 1.0);
    }
    // Halving the interval relies on x growing with s, which holds while x1_ and x2_ lie in [0,
    // 1].
    double lo = 0, hi = 1;
    s = t;
    for (int i = 0; i < 60; ++i) {
        double x = bezier(x1_, x2_, s);
        if (std::fabs(x - t) < 1e-7) break;
        if (x < t) lo = s;
        else hi = s;
        s = (lo + hi) / 2;
    }
    return bezier(y1_, y2_, s);
}

} // namespace platform
