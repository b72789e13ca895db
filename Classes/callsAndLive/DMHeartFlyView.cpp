/*
 * Draws one heart and flies it once along a random cubic curve. initWithFrame() picks the fill
 * colour; animateInView() draws the tilt and the curve into flight_, then starts a repeating frame
 * timer and a single end timer. step() works out scale, fade, tilt and place from the elapsed time
 * alone, so late or dropped frames do not stretch the flight. place() turns these into a
 * transform, a centre and an alpha. The order of the random draws matters: changing it gives other
 * hearts for the same seed.
 */
#include "DMHeartFlyView.h"

#include "Canvas.h"
#include "TimingFunction.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double kHeartFrameInterval = 1.0 / 60;
constexpr double kHeartShownAlpha = 0.9;
constexpr double kHeartSpringDamping = 0.6;
constexpr double kHeartSpringVelocity = 0.8;

// Progress of a damped spring from 0 towards 1 that has settled after
// `duration` (the pop's 0.5 s), with the given damping ratio and initial
// velocity in whole changes per second.
double springProgress(double t, double duration, double damping, double velocity) {
    // The formula is still slightly off at the end, by about 0.009 with the pop's values, so from
    // the duration on the result is set to exactly 1.
    if (t >= duration) {
        return 1;
    }
    // Settled (within 1 %) at the duration: e^(-damping * omega * duration) = 0.01.
    const double omega = std::log(100.0) / (damping * duration);
    // Needs a damping between 0 and 1, both excluded: at 1 omegaD is 0 and b would divide by it.
    const double omegaD = omega * std::sqrt(1 - damping * damping);
    const double decay = std::exp(-damping * omega * t);
    // Makes the slope at t = 0 equal to velocity. With 0.5 s, damping 0.6 and velocity 0.8, omega
    // is about 15.35, omegaD 12.28 and b 0.68.
    const double b = (damping * omega - velocity) / omegaD;
    return 1 - decay * (std::cos(omegaD * t) + b * std::sin(omegaD * t));
}

// Gives the cubic control point that reproduces a quadratic curve, two thirds of the way from the
// end point to the quadratic control: from {0, 0} with control {3, 6} it is {2, 4}.
platform::Point quadToCubicControl(platform::Point from, platform::Point control) {
    return {from.x + 2.0 / 3.0 * (control.x - from.x), from.y + 2.0 / 3.0 * (control.y - from.y)};
}

} // namespace

std::shared_ptr<DMHeartFlyView> DMHeartFlyView::initWithFrame(platform::Rect frame,
                                                              std::shared_ptr<LiveRandomSource> random) {
    // The constructor is private, so make_shared cannot reach it and plain new is used.
    std::shared_ptr<DMHeartFlyView> heart(new DMHeartFlyView(frame));
    heart->random_ = random ? std::move(random) : LiveRandomSource::shared();
    heart->setBackgroundColor(platform::Color::clearColor());
    // below(255) gives 0 to 254, so a channel stays just under 1.
    const auto channel = [&heart] { return static_cast<double>(heart->random_->below(255)) / 255.0; };
    const double r = channel();
    const double g = channel();
    const double b = channel();
    heart->fillColor_ = platform::Color{r, g, b, 1};
    heart->position_ = {frame.x() + frame.width() / 2, frame.y() + frame.height()};
    return heart;
}

void DMHeartFlyView::drawHeartInRect(platform::Canvas& canvas, const platform::Rect& rect) {
    const double w = rect.width();
    const double h = rect.height();
    // Two arcs of radius r stand side by side inside a margin of 4. For a 36 by 40 rectangle r is
    // 7, the arcs are centred at x 11 and 25 and y 16, they meet at x 18, and the tip is at {18,
    // 36}. A width under 12 leaves no positive radius.
    const double r = std::floor((w - 8) / 4);
    const double cx = std::floor(w / 2);
    const double t = std::floor(h / 2.4);
    const double x0 = rect.x();
    const double y0 = rect.y();
    const platform::Point tip{x0 + cx, y0 + h - 4};
    const platform::Point left{x0 + 4, y0 + t};
    const platform::Point leftControl{x0 + 4, y0 + t + r};
    const platform::Point right{x0 + 4 + 4 * r, y0 + t};
    const platform::Point rightControl{x0 + 4 + 4 * r, y0 + t + r};
    canvas.beginPath();
    canvas.moveTo(tip);
    canvas.curveTo(quadToCubicControl(tip, leftControl), quadToCubicControl(left, leftControl), left);
    canvas.arc({x0 + 4 + r, y0 + t}, r, std::numbers::pi, 0, true);
    canvas.arc({x0 + 4 + 3 * r, y0 + t}, r, std::numbers::pi, 0, true);
    canvas.curveTo(quadToCubicControl(right, rightControl), quadToCubicControl(tip, rightControl), tip);
    canvas.closePath();
}

void DMHeartFlyView::draw(platform::Canvas& canvas, const platform::Rect& bounds) {
    drawHeartInRect(canvas, bounds);
    canvas.setFillColor(fillColor_);
    canvas.fillPath();
    // Built again, so that the outline doesn't depend on whether fillPath() leaves the path in
    // place.
    drawHeartInRect(canvas, bounds);
    canvas.setStrokeColor(strokeColor_);
    canvas.setLineWidth(1);
    canvas.setLineCap(platform::LineCap::Round);
    canvas.setLineJoin(platform::LineJoin::Round);
    canvas.strokePath();
}

void DMHeartFlyView::setPosition(platform::Point position) {
    position_ = position;
    place(position, 1, 0, alpha());
}

void DMHeartFlyView::place(platform::Point position, double scale, double rotation, double alpha) {
    // Scaling and rotation about the bottom middle: the centre lies half the
    // height above that point, turned and scaled with the heart.
    const platform::AffineTransform m = platform::AffineTransform::scaling(scale, scale).rotated(rotation);
    const double half = bounds().height() / 2;
    // This is the vector from the bottom middle up to the centre, sent through the transform.
    // Upright and 40 high, the centre lies 20 above position; at scale 0.5 it lies 10 above, and
    // at scale 0 on the point itself, so the heart grows out of it.
    const platform::Point offset{m.c * -half, m.d * -half};
    // The values are final for this frame, so they must not start animations of their own.
    View::performWithoutAnimation([&] {
        setTransform(m);
        setCenter({position.x + offset.x, position.y + offset.y});
        setAlpha(alpha);
    });
}

void DMHeartFlyView::animateInView(const std::shared_ptr<platform::View>& parent) {
    const double w = bounds().width();
    const double x0 = position_.x;
    const double height = parent ? parent->bounds().height() : 0;

    // below(2) is 0 or 1, so d is 1 or -1 and gives the tilt and the sideways drift the same sign.
    const double d = 1 - 2 * static_cast<double>(random_->below(2));
    const double j = static_cast<double>(random_->below(10));
    // j runs from 0 to 9, so the tilt lies between pi/16 and pi/17.8, about 11.3 to 10.1 degrees.
    flight_.tilt = d * std::numbers::pi / (16 + 0.2 * j);

    flight_.start = position_;
    // The end lies less than two widths to the side and in the upper part of the parent: for a
    // height of 600, y is from 100 to 249.
    flight_.end = {x0 + d * static_cast<double>(random_->below(2 * w)),
                   height / 6 + static_cast<double>(random_->below(height / 4))};
    const double s = 1 - 2 * static_cast<double>(random_->below(2));
    const double dx = (w / 2 + static_cast<double>(random_->below(2 * w))) * s;
    const double dy = std::max({flight_.end.y, w, static_cast<double>(random_->below(8 * w))});
    // The first control point lies dx to one side and the second twice as far to the other, which
    // bends the path both ways.
    flight_.control1 = {x0 + dx, height - dy};
    flight_.control2 = {x0 - 2 * dx, dy};
    // An end at y 150 in a parent 600 high gives 0.25 + 6 = 6.25 s. The heart is removed at 6 s,
    // so its path time is then 96 % used.
    flight_.pathDuration = (height > 0 ? flight_.end.y / height : 0) + kFadeDuration;

    path_ = {};
    path_.moveTo(flight_.start);
    path_.curveTo(flight_.control1, flight_.control2, flight_.end);

    platform::RunLoop& loop = platform::RunLoop::main();
    startTime_ = loop.clock().monotonicNow();
    std::weak_ptr<DMHeartFlyView> weak = std::static_pointer_cast<DMHeartFlyView>(shared_from_this());
    // Applies scale 0 and alpha 0 at once, so the heart isn't seen at full size before the first
    // timer tick.
    step(0);
    frames_ = loop.scheduleTimer(kHeartFrameInterval, true, [weak] {
        if (const auto heart = weak.lock()) {
            heart->step(platform::RunLoop::main().clock().monotonicNow() - heart->startTime_);
        }
    });
    end_ = loop.postAfter(kFadeDuration, [weak] {
        if (const auto heart = weak.lock()) {
            // The frame timer goes first, so no step follows the removal. The local shared_ptr
            // keeps the heart alive if the parent held the last other reference.
            heart->frames_.reset();
            heart->removeFromSuperview();
        }
    });
}

void DMHeartFlyView::step(double elapsed) {
    static const platform::TimingFunction plain = platform::TimingFunction::easeInEaseOut();
    const double pop = springProgress(elapsed, kPopDuration, kHeartSpringDamping, kHeartSpringVelocity);
    const double fade = plain.valueAt(std::clamp(elapsed / kFadeDuration, 0.0, 1.0));
    // The pop brings alpha up to 0.9 and the fade takes it down to 0. Halfway, at 3 s, the eased
    // fade is 0.5, so alpha is 0.45 and the tilt half of its final value.
    const double alpha = std::clamp(kHeartShownAlpha * pop, 0.0, 1.0) * (1 - fade);
    const double along = flight_.pathDuration > 0 ? std::clamp(elapsed / flight_.pathDuration, 0.0, 1.0) : 1;
    position_ = path_.pointAt(along);
    place(position_, std::max(0.0, pop), flight_.tilt * fade, alpha);
}
