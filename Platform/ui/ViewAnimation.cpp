/*
 * Works out what an animated view shows at the moment it is asked, from the run loop's monotonic
 * clock; nothing here steps values frame by frame. A block of changes pushes a group on a stack,
 * each property change made meanwhile is recorded against the innermost group, and a timer later
 * drops those entries and calls the completion. Layer animations live in a separate list with one
 * timer each, and are applied over a value the caller passes in. All live objects register in one
 * set, so a single call can tell whether anything is still moving. Groups are shared between
 * views, which is why they count their live entries.
 */
#include "ViewAnimation.h"

#include "RunLoop.h"
#include "TimingFunction.h"
#include "View.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace platform {

namespace {

double animationNow() { return RunLoop::main().clock().monotonicNow(); }

constexpr double kPi = 3.14159265358979323846;

// The spring's travelled fraction `t` seconds in, settled at `duration`.
double springValue(double t, double duration, double damping, double velocity) {
    // Closed form of a damped oscillator going from 0 to 1, with slope `velocity` at t = 0. The
    // decay term falls to 1/1000 at `duration`, and returning 1 from there on hides that
    // remainder.
    if (duration <= 0 || t >= duration) return 1;
    if (t <= 0) return 0;
    // Zero damping would divide by zero below, and a ratio above 1 would put a negative number
    // under the square root, so larger ratios behave as 1.
    double zeta = std::clamp(damping, 0.01, 1.0);
    double omega = std::log(1000.0) / (zeta * duration);
    if (zeta >= 1) return 1 - std::exp(-omega * t) * (1 + (omega - velocity) * t);
    double a = zeta * omega, w = omega * std::sqrt(1 - zeta * zeta);
    // Chosen so that the slope at t = 0, which is a - b * w, equals `velocity`.
    double b = (a - velocity) / w;
    return 1 - std::exp(-a * t) * (std::cos(w * t) + b * std::sin(w * t));
}

double lerp(double a, double b, double t) { return a + (b - a) * t; }

Color lerp(const std::optional<Color>& a, const std::optional<Color>& b, double t) {
    // A missing end takes the other end's colour at zero alpha, so a fade from nothing to red
    // stays red throughout and only its alpha grows.
    Color x = a ? *a : (b ? b->withAlpha(0) : Color::clearColor());
    Color y = b ? *b : x.withAlpha(0);
    return {lerp(x.red, y.red, t), lerp(x.green, y.green, t), lerp(x.blue, y.blue, t), lerp(x.alpha, y.alpha, t)};
}

// Rotation, scale and shear interpolated apart, so a turn stays a turn.
struct Decomposed {
    double angle, sx, sy, shear, tx, ty;
};

// Takes the length and direction of the x axis (a, b), then turns (c, d) back by that angle to
// read shear and y scale. A quarter turn (0, 1, -1, 0) gives angle pi/2, both scales 1 and shear
// 0. A mirrored matrix comes out with a negative sy. compose() is the exact reverse and must
// change together with this.
Decomposed decompose(const AffineTransform& m) {
    double sx = std::hypot(m.a, m.b);
    double angle = std::atan2(m.b, m.a);
    double cs = std::cos(angle), sn = std::sin(angle);
    return {angle, sx, -sn * m.c + cs * m.d, cs * m.c + sn * m.d, m.tx, m.ty};
}

AffineTransform compose(const Decomposed& d) {
    double cs = std::cos(d.angle), sn = std::sin(d.angle);
    return {cs * d.sx, sn * d.sx, cs * d.shear - sn * d.sy, sn * d.shear + cs * d.sy, d.tx, d.ty};
}

AffineTransform lerp(const AffineTransform& a, const AffineTransform& b, double t) {
    if (a == b) return a;
    Decomposed x = decompose(a), y = decompose(b);
    // Brings the difference into -pi..pi so the view turns the short way: from 170 to -170 degrees
    // the raw difference is -340, which becomes +20.
    double turn = y.angle - x.angle;
    while (turn > kPi) turn -= 2 * kPi;
    while (turn < -kPi) turn += 2 * kPi;
    return compose({x.angle + turn * t, lerp(x.sx, y.sx, t), lerp(x.sy, y.sy, t), lerp(x.shear, y.shear, t),
                    lerp(x.tx, y.tx, t), lerp(x.ty, y.ty, t)});
}

// Plain pointers that own nothing: the constructor adds and the destructor erases, so an entry
// never outlives its object.
std::set<ViewAnimation*>& allStates() {
    static std::set<ViewAnimation*> states;
    return states;
}

} // namespace

// One animate() call.
struct ViewAnimation::Group {
    double begin = 0; // monotonic time the change starts moving
    double duration = 0;
    AnimationOptions options;
    TimingFunction timing;
    std::optional<Spring> spring;
    std::function<void(bool)> completion;
    // Entries in the views' running_ lists that still count for this group. record() raises it; a
    // replacement or removeAll() lowers it, and at zero the group completes early as not finished.
    int live = 0;
    // Cleared as soon as one entry is replaced or removed, so the end timer reports false even if
    // the other entries ran to their end.
    bool finished = true;
    bool done = false;
    // Weak because the timer's closure holds the group; a strong pointer back would form a cycle.
    std::weak_ptr<Timer> timer;
    // The views to clean up when the timer fires, held weakly so that an animation does not keep a
    // view alive.
    std::vector<std::weak_ptr<View>> views;

    double total() const { return duration * (options.autoreverse ? 2 : 1); }
    bool over(double t) const { return !options.repeat && t >= begin + total(); }

    // The fraction of the change shown at time t.
    double progress(double t) const {
        double elapsed = t - begin;
        // During the delay the elapsed time is negative, so the starting value is shown.
        if (elapsed <= 0) return 0;
        if (over(t)) return 1;
        double d = std::max(duration, 1e-9);
        // With duration 1, repeat and autoreverse, 3.25 seconds in becomes 1.25 here, and the next
        // line folds it to 0.75 on the way back.
        if (options.repeat) elapsed = std::fmod(elapsed, options.autoreverse ? 2 * d : d);
        if (elapsed > d) elapsed = 2 * d - elapsed; // on the way back
        if (spring) return springValue(elapsed, d, spring->damping, spring->initialVelocity);
        return timing.valueAt(elapsed / d);
    }

    // The completion, once; not finished ones wait for the next loop turn.
    void complete(bool ok, bool now) {
        if (done) return;
        // Set before the callback, which may start or remove animations and so lead back here.
        done = true;
        if (auto t = timer.lock()) t->invalidate();
        auto fn = std::move(completion);
        completion = nullptr;
        if (!fn) return;
        if (now) fn(ok);
        else RunLoop::main().post([fn, ok] { fn(ok); });
    }
};

ViewAnimation::ViewAnimation(View& view) : view_(view) { allStates().insert(this); }

ViewAnimation::~ViewAnimation() { allStates().erase(this); }

namespace {
// The animation blocks being run (innermost last); a null entry turns
// animation off (runWithoutAnimation).
std::vector<std::shared_ptr<ViewAnimation::Group>>& collectingStack() {
    static std::vector<std::shared_ptr<ViewAnimation::Group>> stack;
    return stack;
}
} // namespace

// Only the innermost entry counts: a null on top switches recording off even when an animating
// block lies beneath it.
bool ViewAnimation::isCollecting() { return !collectingStack().empty() && collectingStack().back(); }

bool ViewAnimation::anyRunning() {
    for (ViewAnimation* state : allStates())
        if (!state->isEmpty()) return true;
    return false;
}

void ViewAnimation::run(double duration, double delay, const AnimationOptions& options, std::optional<Spring> spring,
                        const std::function<void()>& changes, std::function<void(bool)> completion) {
    delay = std::max(0.0, delay);
    // Written as a negation so that NaN takes this path along with zero and negative durations.
    // The completion still goes through the run loop, so it does not run before run() returns.
    if (!(duration > 0)) {
        runWithoutAnimation(changes);
        if (completion) {
            auto fn = std::move(completion);
            if (delay > 0) RunLoop::main().postAfter(delay, [fn] { fn(true); });
            else RunLoop::main().post([fn] { fn(true); });
        }
        return;
    }
    auto group = std::make_shared<Group>();
    group->begin = animationNow() + delay;
    group->duration = duration;
    group->options = options;
    group->timing = TimingFunction::forCurve(options.curve);
    group->spring = spring;
    group->completion = std::move(completion);
    // The changes run synchronously between push and pop, and a nested block pushes its own group,
    // so its changes follow its own timing.
    collectingStack().push_back(group);
    if (changes) changes();
    collectingStack().pop_back();
    if (group->live == 0) {
        // Nothing to animate: the block is over at once.
        group->complete(true, false);
        return;
    }
    // A repeating group gets no timer. Its completion comes only when its last entry is replaced
    // or removed, and then with false.
    if (options.repeat) return;
    // Entries are dropped before the completion runs, so an animation started from the completion
    // does not find this group's entries and treat them as interrupted.
    TimerRef timer = RunLoop::main().postAfter(delay + group->total(), [group] {
        for (auto& weak : group->views)
            if (auto view = weak.lock())
                if (view->animation_) view->animation_->drop(group.get());
        group->complete(group->finished, true);
    });
    group->timer = timer;
}

void ViewAnimation::runWithoutAnimation(const std::function<void()>& changes) {
    collectingStack().push_back(nullptr);
    if (changes) changes();
    collectingStack().pop_back();
}

void ViewAnimation::record(Property property, const Value& from, const Value& to) {
    if (!isCollecting()) return;
    std::shared_ptr<Group> group = collectingStack().back();
    auto it = std::find_if(running_.begin(), running_.end(), [&](const Running& r) { return r.property == property; });
    if (it != running_.end()) {
        // A second change in the same block keeps the first starting value: alpha set from 1 to
        // 0.5 and then to 0.2 animates straight from 1 to 0.2.
        if (it->group == group) {
            it->to = to;
            return;
        }
        // Keeps the old group alive past the erase, which may release the last other reference to
        // it.
        std::shared_ptr<Group> old = it->group;
        running_.erase(it);
        old->finished = false;
        if (--old->live == 0) old->complete(false, false);
    }
    running_.push_back({property, from, to, group});
    ++group->live;
    auto self = view_.weak_from_this();
    bool known = std::any_of(group->views.begin(), group->views.end(),
                             [&](const std::weak_ptr<View>& v) { return v.lock().get() == &view_; });
    if (!known) group->views.push_back(self);
}

// Leaves `live` alone, because the end timer is the only caller and completes the group right
// afterwards.
void ViewAnimation::drop(const Group* group) {
    running_.erase(std::remove_if(running_.begin(), running_.end(),
                                  [&](const Running& r) { return r.group.get() == group; }),
                   running_.end());
}

ViewAnimation::Value ViewAnimation::present(Property property, const Value& model) const {
    auto it = std::find_if(running_.begin(), running_.end(), [&](const Running& r) { return r.property == property; });
    if (it == running_.end()) return model;
    const double t = animationNow();
    // The timer may fire a little after the end; until it does, the entry is still listed but the
    // model value is already shown.
    if (it->group->over(t)) return model;
    const double p = it->group->progress(t);
    Value v = model;
    switch (property) {
    case Property::Center:
        v.point = {lerp(it->from.point.x, it->to.point.x, p), lerp(it->from.point.y, it->to.point.y, p)};
        break;
    case Property::Bounds: {
        const Rect& a = it->from.rect;
        const Rect& b = it->to.rect;
        // A spring can overshoot, so the fraction may pass 1: shrinking a width from 100 to 0 at
        // 1.05 gives -5, which is held at 0.
        v.rect = Rect(lerp(a.x(), b.x(), p), lerp(a.y(), b.y(), p), std::max(0.0, lerp(a.width(), b.width(), p)),
                      std::max(0.0, lerp(a.height(), b.height(), p)));
        break;
    }
    case Property::Transform: v.transform = lerp(it->from.transform, it->to.transform, p); break;
    case Property::Alpha: v.number = std::clamp(lerp(it->from.number, it->to.number, p), 0.0, 1.0); break;
    case Property::BackgroundColor:
        // With no colour at either end the model is kept, as interpolating would turn "no colour"
        // into a clear one.
        if (it->from.color || it->to.color) v.color = lerp(it->from.color, it->to.color, std::clamp(p, 0.0, 1.0));
        break;
    }
    return v;
}

bool ViewAnimation::isAnimating(Property property) const {
    const double t = animationNow();
    return std::any_of(running_.begin(), running_.end(),
                       [&](const Running& r) { return r.property == property && !r.group->over(t); });
}

// A group still waiting out its delay is not over, so it blocks touches as well.
bool ViewAnimation::blocksInteraction() const {
    const double t = animationNow();
    return std::any_of(running_.begin(), running_.end(), [&](const Running& r) {
        return !r.group->options.allowUserInteraction && !r.group->over(t);
    });
}

bool ViewAnimation::isEmpty() const {
    // Any listed layer animation counts, including one that has ended but stays because
    // removedOnCompletion is off.
    if (!layers_.empty()) return false;
    const double t = animationNow();
    return std::none_of(running_.begin(), running_.end(), [&](const Running& r) { return !r.group->over(t); });
}

// ---- layer animations

void ViewAnimation::addLayerAnimation(const LayerAnimation& animation, const std::string& key) {
    // An unnamed animation gets a key from the id it is about to receive, such as "#1", so it
    // replaces no other unnamed one.
    std::string k = key.empty() ? "#" + std::to_string(nextId_) : key;
    removeLayerAnimation(k);
    Layer layer;
    layer.key = k;
    layer.animation = animation;
    layer.added = animationNow();
    layer.id = nextId_++;
    const double end = animation.beginTime + animation.activeDuration();
    // An endless animation gets no timer and stays until its key is removed or reused.
    if (std::isfinite(end)) {
        std::weak_ptr<View> weak = view_.weak_from_this();
        // The timer looks the layer up by id, since the key may belong to a newer animation by
        // then.
        uint64_t id = layer.id;
        TimerRef timer = RunLoop::main().postAfter(std::max(0.0, end), [weak, id] {
            if (auto view = weak.lock())
                if (view->animation_) view->animation_->layerEnded(id);
        });
        layer.timer = timer;
    }
    layers_.push_back(std::move(layer));
}

// Reports the stop once per layer. A natural end calls onStop directly, while an interruption
// posts it, so removing or replacing an animation does not call out in the middle of the change.
void ViewAnimation::stopLayer(Layer& layer, bool finished) {
    if (layer.finished) return;
    layer.finished = true;
    if (auto t = layer.timer.lock()) t->invalidate();
    if (auto fn = layer.animation.onStop) {
        if (finished) fn(true);
        else RunLoop::main().post([fn] { fn(false); });
    }
}

void ViewAnimation::layerEnded(uint64_t id) {
    auto it = std::find_if(layers_.begin(), layers_.end(), [&](const Layer& l) { return l.id == id; });
    if (it == layers_.end()) return;
    bool remove = it->animation.removedOnCompletion;
    // onStop runs directly for a natural end and may add or remove layers, which would invalidate
    // the iterator; hence the copy. A layer that stays is marked finished in the list, so removing
    // it later does not report again.
    Layer copy = *it;
    if (remove) layers_.erase(it);
    else it->finished = true;
    copy.finished = false;
    stopLayer(copy, true);
}

void ViewAnimation::removeLayerAnimation(const std::string& key) {
    auto it = std::find_if(layers_.begin(), layers_.end(), [&](const Layer& l) { return l.key == key; });
    if (it == layers_.end()) return;
    Layer copy = *it;
    layers_.erase(it);
    stopLayer(copy, false);
}

void ViewAnimation::removeAll() {
    // Both lists are emptied before anything is reported. A group shared with another view carries
    // on there: with one entry on each of two views, `live` falls from 2 to 1 and the end timer
    // later reports false.
    auto layers = std::move(layers_);
    layers_.clear();
    for (Layer& l : layers) stopLayer(l, false);
    auto running = std::move(running_);
    running_.clear();
    for (Running& r : running) {
        r.group->finished = false;
        if (--r.group->live == 0) r.group->complete(false, false);
    }
}

// The pointer refers into layers_ and holds only until an animation is next added or removed.
const LayerAnimation* ViewAnimation::layerAnimation(const std::string& key) const {
    for (const Layer& l : layers_)
        if (l.key == key) return &l.animation;
    return nullptr;
}

std::vector<std::string> ViewAnimation::layerAnimationKeys() const {
    std::vector<std::string> keys;
    for (const Layer& l : layers_) keys.push_back(l.key);
    return keys;
}

template <class F>
void ViewAnimation::forEachLayer(const std::string& prefix, F f) const {
    if (layers_.empty()) return;
    // One clock reading serves all the layers, so they are sampled at the same instant, in the
    // order they were added.
    const double t = animationNow();
    for (const Layer& l : layers_) {
        if (l.animation.keyPath.rfind(prefix, 0) != 0) continue;
        f(l, t - l.added);
    }
}

AffineTransform ViewAnimation::applyLayer(AffineTransform transform) const {
    forEachLayer("transform.", [&](const Layer& l, double elapsed) {
        const std::string& path = l.animation.keyPath;
        const bool scale = path.rfind("transform.scale", 0) == 0;
        // The base value is the one that changes nothing: 1 for a scale, 0 for a rotation or
        // translation.
        auto value = l.animation.valueAt(elapsed, AnimationValue(scale ? 1.0 : 0.0));
        if (!value) return;
        double v = std::holds_alternative<double>(*value) ? std::get<double>(*value) : std::get<Point>(*value).x;
        AffineTransform step;
        if (path == "transform.rotation.z" || path == "transform.rotation") step = AffineTransform::rotation(v);
        else if (path == "transform.translation.x") step = AffineTransform::translation(v, 0);
        else if (path == "transform.translation.y") step = AffineTransform::translation(0, v);
        else if (path == "transform.scale") step = AffineTransform::scaling(v, v);
        else if (path == "transform.scale.x") step = AffineTransform::scaling(v, 1);
        else if (path == "transform.scale.y") step = AffineTransform::scaling(1, v);
        transform = step.concat(transform);
    });
    return transform;
}

double ViewAnimation::applyLayer(double alpha) const {
    const double model = alpha;
    forEachLayer("opacity", [&](const Layer& l, double elapsed) {
        // An additive animation multiplies what has been built up so far: alpha 0.8 with a value
        // of 0.5 gives 0.4. Any other replaces it, so a later replacing layer discards the earlier
        // ones.
        auto value = l.animation.valueAt(elapsed, AnimationValue(l.animation.additive ? 1.0 : model));
        if (!value || !std::holds_alternative<double>(*value)) return;
        double v = std::get<double>(*value);
        alpha = std::clamp(l.animation.additive ? alpha * v : v, 0.0, 1.0);
    });
    return alpha;
}

Point ViewAnimation::applyLayer(Point center) const {
    const Point model = center;
    forEachLayer("position", [&](const Layer& l, double elapsed) {
        // Additive positions are offsets from the current centre; the others are given the model
        // centre as their base and replace the result.
        auto value = l.animation.valueAt(elapsed, AnimationValue(l.animation.additive ? Point{} : model));
        if (!value) return;
        Point p = std::holds_alternative<Point>(*value) ? std::get<Point>(*value) : Point{};
        center = l.animation.additive ? center + p : p;
    });
    return center;
}

} // namespace platform
