/*
 * Flattens moves, lines and cubic curves into points, each stored with the length travelled to
 * reach it. Every vertex goes in through add(), which keeps the running total, so distances never
 * decrease along the list; the binary search in pointAt depends on that.
 */
#include "LayerAnimationPath.h"

#include <algorithm>
#include <cmath>

namespace platform {

// A jump adds no length, so its vertex has the same distance as the one before it.
void LayerAnimationPath::add(Point p, bool jump) {
    if (!points_.empty() && !jump) {
        Point q = points_.back().p;
        total_ += std::hypot(p.x - q.x, p.y - q.y);
    }
    points_.push_back({p, total_, jump || points_.empty()});
}

void LayerAnimationPath::moveTo(Point p) {
    subpathStart_ = p;
    add(p, true);
}

void LayerAnimationPath::lineTo(Point p) {
    if (points_.empty()) moveTo(p);
    else add(p, false);
}

void LayerAnimationPath::curveTo(Point c1, Point c2, Point end) {
    // With no current point the curve starts at its first control point.
    if (points_.empty()) moveTo(c1);
    Point start = points_.back().p;
    constexpr int kSteps = 32;
    // Starts at 1 because the start point is already in the list. Equal steps of t are not equal
    // in length, but the stored distances even out the pace.
    for (int i = 1; i <= kSteps; ++i) {
        double t = double(i) / kSteps, u = 1 - t;
        double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
        add({a * start.x + b * c1.x + c * c2.x + d * end.x, a * start.y + b * c1.y + c * c2.y + d * end.y}, false);
    }
}

void LayerAnimationPath::closePath() {
    if (!points_.empty()) add(subpathStart_, false);
}

Point LayerAnimationPath::pointAt(double fraction) const {
    if (points_.empty()) return {};
    // A single point, or moves alone, have no length to divide.
    if (total_ <= 0) return points_.back().p;
    double target = std::clamp(fraction, 0.0, 1.0) * total_;
    // With vertices at 0, 30 and 70, a fraction of 0.5 aims at 35: the search finds the one at 70,
    // and t is 5 / 40 = 0.125.
    auto it = std::lower_bound(points_.begin(), points_.end(), target,
                               [](const Vertex& v, double d) { return v.distance < d; });
    if (it == points_.begin()) return it->p;
    if (it == points_.end()) return points_.back().p;
    // The first vertex at this distance (a jump shares the previous one's).
    const Vertex& b = *it;
    const Vertex& a = *(it - 1);
    double span = b.distance - a.distance;
    if (span <= 0 || b.jump) return b.p;
    double t = (target - a.distance) / span;
    return {a.p.x + (b.p.x - a.p.x) * t, a.p.y + (b.p.y - a.p.y) * t};
}

} // namespace platform
