/*
 * Makes basic and key-frame animations and works out the value one shows at a given moment.
 * valueAt turns the elapsed time into a repetition number and a progress within it, eases that
 * progress, picks a value from the end points, the path or the key frames, and lastly adds what
 * earlier repetitions built up. The kind held by `neutral`, number or point, decides how values
 * are mixed. No state is kept between calls, so times may be asked for in any order.
 */
#include "LayerAnimation.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// A plain number fills both coordinates: 3 becomes (3, 3), so one scale figure serves both axes.
Point asPoint(const AnimationValue& v) {
    if (const Point* p = std::get_if<Point>(&v)) return *p;
    double d = std::get<double>(v);
    return {d, d};
}
// Of a point only x counts where a number is wanted.
double asNumber(const AnimationValue& v) {
    if (const double* d = std::get_if<double>(&v)) return *d;
    return std::get<Point>(v).x;
}

// a + (b - a) * t, in the kind of `neutral`.
AnimationValue mix(const AnimationValue& a, const AnimationValue& b, double t, const AnimationValue& neutral) {
    if (std::holds_alternative<Point>(neutral)) {
        Point p = asPoint(a), q = asPoint(b);
        return Point{p.x + (q.x - p.x) * t, p.y + (q.y - p.y) * t};
    }
    double x = asNumber(a), y = asNumber(b);
    return x + (y - x) * t;
}

AnimationValue plus(const AnimationValue& a, const AnimationValue& b, const AnimationValue& neutral) {
    if (std::holds_alternative<Point>(neutral)) return asPoint(a) + asPoint(b);
    return asNumber(a) + asNumber(b);
}

} // namespace

LayerAnimation LayerAnimation::basic(std::string keyPath) {
    LayerAnimation a;
    a.kind = Kind::Basic;
    a.keyPath = std::move(keyPath);
    return a;
}

LayerAnimation LayerAnimation::keyframe(std::string keyPath) {
    LayerAnimation a;
    a.kind = Kind::Keyframe;
    a.keyPath = std::move(keyPath);
    return a;
}

double LayerAnimation::activeDuration() const {
    double count = repeatCount > 0 ? repeatCount : 1;
    // Returned before the multiplication, because a zero duration times infinity would give NaN.
    if (std::isinf(count)) return kRepeatForever;
    return std::max(0.0, duration) * (autoreverses ? 2 : 1) * count;
}

std::optional<AnimationValue> LayerAnimation::valueAt(double elapsed, const AnimationValue& neutral) const {
    double local = elapsed - beginTime;
    // The floor keeps the divisions by d and period finite when the duration is zero or negative.
    const double d = std::max(duration, 1e-9);
    const double period = autoreverses ? 2 * d : d;
    const double active = activeDuration();
    double iteration, within;
    if (local < 0) {
        if (fillMode != FillMode::Backwards && fillMode != FillMode::Both) return std::nullopt;
        iteration = 0;
        within = 0;
    } else if (local >= active) {
        if (fillMode != FillMode::Forwards && fillMode != FillMode::Both) return std::nullopt;
        double count = repeatCount > 0 ? repeatCount : 1;
        // Picks the last repetition begun, so a whole count holds its end. With a one-second
        // duration, 2.5 repetitions give iteration 2 and within 0.5, while 2 give iteration 1 and
        // within 1.
        iteration = std::ceil(count) - 1;
        within = active - iteration * period;
    } else {
        iteration = std::floor(local / period);
        within = local - iteration * period;
    }
    double f = within / d;
    // The second half of an autoreversing period runs backwards: d = 2 and within = 3 give 1.5,
    // which becomes 0.5. Easing comes after this, so the way back retraces the same curve.
    if (f > 1) f = autoreverses ? 2 - f : 1;
    f = timingFunction.valueAt(std::clamp(f, 0.0, 1.0));

    // An end that is not given stays at neutral.
    AnimationValue first = neutral, last = neutral, value = neutral;
    if (kind == Kind::Basic) {
        if (fromValue && toValue) {
            first = *fromValue;
            last = *toValue;
        } else if (fromValue && byValue) {
            first = *fromValue;
            last = plus(*fromValue, *byValue, neutral);
        } else if (byValue) {
            last = plus(neutral, *byValue, neutral);
        } else if (toValue) {
            last = *toValue;
        } else if (fromValue) {
            first = *fromValue;
        }
        value = mix(first, last, f, neutral);
    } else if (path && !path->isEmpty()) {
        first = path->pointAt(0);
        last = path->pointAt(1);
        value = path->pointAt(f);
    } else if (!values.empty()) {
        first = values.front();
        last = values.back();
        const size_t n = values.size();
        std::vector<double> times = keyTimes;
        if (times.size() != n) {
            times.clear();
            // Four values get the times 0, 1/3, 2/3 and 1; a lone value gets 0, which avoids
            // dividing by zero.
            for (size_t i = 0; i < n; ++i) times.push_back(n == 1 ? 0 : double(i) / double(n - 1));
        }
        if (n == 1 || f <= times.front()) value = values.front();
        else if (f >= times.back()) value = values.back();
        else {
            // Finds the pair of key times around f. With times 0, 0.25, 1 and f = 0.5, i is 2 and
            // t is 0.25 / 0.75 = 1/3.
            size_t i = 1;
            while (i < n - 1 && times[i] < f) ++i;
            double span = times[i] - times[i - 1];
            double t = span > 0 ? (f - times[i - 1]) / span : 1;
            value = mix(values[i - 1], values[i], t, neutral);
        }
    }
    // Adds last minus first for each finished repetition: from 0 to 10, halfway through iteration
    // 2, the value is 5 + 20 = 25.
    if (cumulative && iteration > 0) {
        AnimationValue step = mix(first, last, 1, neutral);
        if (std::holds_alternative<Point>(neutral)) {
            Point s = asPoint(step) - asPoint(first);
            value = asPoint(value) + Point{s.x * iteration, s.y * iteration};
        } else {
            value = asNumber(value) + (asNumber(step) - asNumber(first)) * iteration;
        }
    }
    return value;
}

} // namespace platform
