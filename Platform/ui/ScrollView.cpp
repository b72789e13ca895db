/*
 * Scrolls content by moving the origin of the view's bounds, which is the content offset. Touches
 * first wait for the slop, then drag the content, go to horizontal tracking or pass to an
 * enclosing scroll view; lifting the finger ends in a page snap, a deceleration or rest. These
 * motions, the wheel glide and the animated offset run on main run loop timers and share the
 * animation fields, so a new motion first ends or takes over the old one. Offsets are applied
 * through setOffsetInternal(), which informs the refresh controls and then the delegate. Pinching
 * scales the delegate's view and adjusts the offset to match.
 */
#include "ScrollView.h"

#include "LoadMoreControl.h"
#include "PinchGestureRecognizer.h"
#include "RefreshControl.h"
#include "Screen.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// Below this speed (points per second) a lifted finger leaves the content
// where it is.
constexpr double kMinimumFlingSpeed = 20;
// Deceleration ends below this speed.
constexpr double kStopSpeed = 5;
// How fast content beyond an edge springs back (per second, exponential).
constexpr double kSpringRate = 12;
// How fast speed dies away while the content is beyond an edge.
constexpr double kOvershootDamping = 25;
// A flick faster than this moves paging to the next page.
constexpr double kPageFlickSpeed = 300;
constexpr double kIndicatorThickness = 2.5;
constexpr double kIndicatorMargin = 3;
// Very long content would otherwise shrink the bar to almost nothing.
constexpr double kIndicatorMinimumLength = 36;

double now() { return RunLoop::main().clock().monotonicNow(); }

// Past an edge the content follows the finger at half speed.
double rubberBand(double raw, double lo, double hi, bool bounces) {
    // With lo at 0, a raw offset of -40 shows as -20 when bouncing and as 0 when not.
    if (raw < lo) return bounces ? lo - (lo - raw) * 0.5 : lo;
    if (raw > hi) return bounces ? hi + (raw - hi) * 0.5 : hi;
    return raw;
}

} // namespace

// Content normally extends past the bounds and must not be drawn outside them.
ScrollView::ScrollView(Rect frame) : View(frame) { setClipsToBounds(true); }

ScrollView::~ScrollView() = default;

// ---- content

void ScrollView::setContentSize(Size size) {
    // A new size or inset only asks for layout. The offset stays as it is, and the limits are
    // worked out afresh whenever they are needed.
    if (size == contentSize_) return;
    contentSize_ = size;
    setNeedsLayout();
}

void ScrollView::setContentInset(EdgeInsets inset) {
    if (inset == contentInset_) return;
    contentInset_ = inset;
    setNeedsLayout();
}

// Adds the room held open by visible refresh controls to the caller's own inset. A caller's top
// inset of 10 with a refreshing header 54 high gives 64. The scroll limits and indicators build on
// this sum, while contentInset_ itself stays untouched.
EdgeInsets ScrollView::adjustedContentInset() const {
    EdgeInsets e = contentInset_;
    for (const RefreshControlBase* c :
         {static_cast<const RefreshControlBase*>(refreshHeader_.get()),
          static_cast<const RefreshControlBase*>(refreshFooter_.get())}) {
        if (!c || c->isHidden()) continue;
        EdgeInsets x = c->insetContribution();
        e.top += x.top;
        e.left += x.left;
        e.bottom += x.bottom;
        e.right += x.right;
    }
    return e;
}

Point ScrollView::minimumContentOffset() const {
    EdgeInsets e = adjustedContentInset();
    return {-e.left, -e.top};
}

// The far limit never lies before the near one. Content 300 high in a view 500 high, without
// insets, gives max(0, -200) = 0, so the vertical range is the single offset 0. std::clamp in
// clampOffset() depends on this order.
Point ScrollView::maximumContentOffset() const {
    EdgeInsets e = adjustedContentInset();
    Point lo = minimumContentOffset();
    Size b = bounds().size;
    return {std::max(lo.x, contentSize_.width + e.right - b.width),
            std::max(lo.y, contentSize_.height + e.bottom - b.height)};
}

Point ScrollView::clampOffset(Point p) const {
    Point lo = minimumContentOffset(), hi = maximumContentOffset();
    return {std::clamp(p.x, lo.x, hi.x), std::clamp(p.y, lo.y, hi.y)};
}

bool ScrollView::canScrollHorizontally() const {
    return alwaysBounceHorizontal_ || maximumContentOffset().x > minimumContentOffset().x;
}

bool ScrollView::canScrollVertically() const {
    return alwaysBounceVertical_ || maximumContentOffset().y > minimumContentOffset().y;
}

void ScrollView::setContentOffset(Point offset, bool animated) {
    // Whatever was moving the content is dropped first, without a delegate call, so no old timer
    // can write an offset after this one. The offset is taken as given: callers that need it
    // within the limits clamp it themselves.
    decelerationTimer_.reset();
    decelerating_ = false;
    animationTimer_.reset();
    animating_ = false;
    wheelScrolling_ = false;
    if (!animated || offset == contentOffset()) {
        setOffsetInternal(offset);
        return;
    }
    // The end point and start time are fixed here, and each step computes the position from the
    // elapsed time, so late or lost timer ticks do not lengthen the animation.
    animating_ = true;
    animationFrom_ = contentOffset();
    animationTo_ = offset;
    animationStart_ = now();
    showIndicators();
    animationTimer_ = RunLoop::main().scheduleTimer(kFrameInterval, true, [this] { animationStep(); });
}

void ScrollView::animationStep() {
    double t = (now() - animationStart_) / kAnimationDuration;
    if (t >= 1) {
        // The animation is closed before the callbacks run, so a delegate that starts another
        // scroll from the end callback does not have it undone here.
        animationTimer_.reset();
        animating_ = false;
        setOffsetInternal(animationTo_);
        hideIndicatorsLater();
        if (auto d = delegate()) d->scrollViewDidEndScrollingAnimation(*this);
        return;
    }
    // Halfway through the time, t = 0.5 gives 1 - 0.125 = 0.875, so most of the way is covered
    // early and the end is slow.
    double e = 1 - std::pow(1 - t, 3); // ease out
    setOffsetInternal(onScreenPixels({animationFrom_.x + (animationTo_.x - animationFrom_.x) * e,
                                      animationFrom_.y + (animationTo_.y - animationFrom_.y) * e}));
}

void ScrollView::scrollByWheel(Point delta) {
    // Notches add up: the glide under way goes on from where it is to its
    // end moved by this notch.
    const Point base = wheelScrolling_ ? animationTo_ : contentOffset();
    // A glide from 0 to 100 that has reached 40 when a notch of 50 arrives now runs from 40 to
    // 150. Clamping the target means the wheel does not pull content past an edge.
    const Point target = clampOffset({base.x + delta.x, base.y + delta.y});
    decelerationTimer_.reset();
    decelerating_ = false;
    animating_ = false;
    // Already at the target, as when turning the wheel against an edge: nothing is left to
    // animate.
    if (target == contentOffset()) {
        animationTimer_.reset();
        wheelScrolling_ = false;
        return;
    }
    animationFrom_ = contentOffset();
    animationTo_ = target;
    animationStart_ = now();
    // A glide under way keeps its timer and merely reads the new start, end and time. The first
    // notch assigns a new timer, which also replaces one left by an animated setContentOffset() or
    // a page snap.
    if (!wheelScrolling_) {
        wheelScrolling_ = true;
        animationTimer_ = RunLoop::main().scheduleTimer(kFrameInterval, true, [this] { wheelStep(); });
    }
}

void ScrollView::wheelStep() {
    const double t = (now() - animationStart_) / kWheelDuration;
    if (t >= 1) {
        animationTimer_.reset();
        wheelScrolling_ = false;
        setOffsetInternal(clampOffset(animationTo_));
        return;
    }
    const double e = 1 - std::pow(1 - t, 3); // ease out
    // Within the content even when it shrinks on the way.
    setOffsetInternal(clampOffset(onScreenPixels({animationFrom_.x + (animationTo_.x - animationFrom_.x) * e,
                                                  animationFrom_.y + (animationTo_.y - animationFrom_.y) * e})));
}

// On the way the content stops on whole pixels of the screen: a frame then
// moves what was drawn instead of drawing it all again (Window::renderFrame).
Point ScrollView::onScreenPixels(Point p) {
    const double scale = Screen::scale();
    // A scale of zero or less would break the division. At a scale of 2, an offset of 10.3 becomes
    // 21 pixels and so 10.5.
    if (scale <= 0) return p;
    return {std::round(p.x * scale) / scale, std::round(p.y * scale) / scale};
}

void ScrollView::setOffsetInternal(Point p) {
    // An unchanged offset sends no callbacks, which matters because rounding to pixels often gives
    // the same position for several slow steps.
    if (p == contentOffset()) return;
    setBounds(Rect(p, bounds().size));
    contentOffsetDidChange();
}

void ScrollView::contentOffsetDidChange() {
    // A hidden refresh control starts nothing.
    if (refreshHeader_ && !refreshHeader_->isHidden()) refreshHeader_->scrollViewDidScroll(*this);
    // Both controls hear of the move before the delegate, so the delegate sees their state already
    // updated.
    if (refreshFooter_ && !refreshFooter_->isHidden()) refreshFooter_->scrollViewDidScroll(*this);
    if (auto d = delegate()) d->scrollViewDidScroll(*this);
}

void ScrollView::boundsSizeDidChange(Size) { setNeedsLayout(); }

void ScrollView::scrollRectToVisible(const Rect& rect, bool animated) {
    Point o = contentOffset();
    Size b = bounds().size;
    Point target = o;
    // The far edges are handled first and the near ones last, so the near edge wins when the
    // rectangle is larger than the view. In a view 100 high at offset 0, a rectangle from 150 to
    // 180 scrolls to 80, while one from 150 to 300 first gives 200 and then 150.
    if (rect.maxX() > o.x + b.width) target.x = rect.maxX() - b.width;
    if (rect.minX() < target.x) target.x = rect.minX();
    if (rect.maxY() > o.y + b.height) target.y = rect.maxY() - b.height;
    if (rect.minY() < target.y) target.y = rect.minY();
    target = clampOffset(target);
    if (target != o) setContentOffset(target, animated);
}

// Freezes the content where it is and tells the delegate nothing. Clearing the tracking flags also
// makes the rest of the current touch sequence stop scrolling, which a starting pinch relies on.
void ScrollView::stopScrolling() {
    decelerationTimer_.reset();
    animationTimer_.reset();
    decelerating_ = false;
    animating_ = false;
    wheelScrolling_ = false;
    dragging_ = false;
    tracking_ = false;
    horizontalTracking_ = false;
}

// Brings the content back after the range has shrunk. When a refresh ends with the offset at -54
// and the minimum returns to 0, the content glides to 0; inside the range nothing happens.
void ScrollView::settleWithinBounds() {
    Point target = clampOffset(contentOffset());
    if (target != contentOffset()) setContentOffset(target, true);
}

// ---- touches

void ScrollView::touchesBegan(const std::vector<Touch>& touches) {
    if (!scrollEnabled_ || touches.empty()) {
        View::touchesBegan(touches);
        return;
    }
    const Touch& t = touches.front();
    // A touch on moving content stops it; it is not a tap on what it hits.
    const bool wasMoving = decelerating_ || animating_;
    decelerationTimer_.reset();
    animationTimer_.reset();
    decelerating_ = false;
    animating_ = false;
    wheelScrolling_ = false;
    tracking_ = true;
    dragging_ = false;
    horizontalTracking_ = false;
    // Marking the touch as moved from the outset keeps touchesEnded() from reporting a tap, and
    // keeps horizontal tracking from beginning on a touch that caught moving content.
    movedTooFar_ = wasMoving;
    passedTo_.reset();
    // The whole touch is kept so that it can be replayed to an enclosing scroll view if that one
    // takes the drag.
    firstTouch_ = t;
    touchStart_ = lastTouch_ = t.locationInWindow;
    lastTouchTime_ = t.timestamp;
    velocity_ = {};
    if (!wasMoving) touchDown(t.locationIn(*this));
}

void ScrollView::touchesMoved(const std::vector<Touch>& touches) {
    // After a handover this view no longer tracks, and the remaining events go to the outer view.
    // The reference is weak, so if that view is gone they take the ordinary View route instead.
    if (!tracking_ || touches.empty()) {
        if (auto outer = passedTo_.lock()) outer->touchesMoved(touches);
        else if (!tracking_) View::touchesMoved(touches);
        return;
    }
    const Touch& t = touches.front();
    const Point loc = t.locationInWindow;
    // Speed from the last move; a move without a time step counts as one
    // frame (touch events arrive about once a frame).
    double dt = t.timestamp - lastTouchTime_;
    if (dt < 1e-3) dt = kFrameInterval;
    Point step = loc - lastTouch_;
    lastTouch_ = loc;
    lastTouchTime_ = t.timestamp;
    const Point d = loc - touchStart_;

    if (horizontalTracking_) {
        // Velocity is kept in the direction of the offset, opposite to the finger: a finger moving
        // right gives a negative x. trackedEnd() later gets it with the sign turned back.
        velocity_ = {-step.x / dt, 0};
        trackedMove(d.x, d.y);
        return;
    }
    if (!dragging_) {
        // Until one axis passes the slop the touch may still become a tap, so nothing moves.
        if (std::fabs(d.x) <= kDragSlop && std::fabs(d.y) <= kDragSlop) return;
        // Runs once per touch, at the first move beyond the slop. A mostly sideways move may
        // become horizontal tracking; otherwise the pressed content is told that this is no tap.
        if (!movedTooFar_) {
            movedTooFar_ = true;
            Point start = convertPointFrom(touchStart_, nullptr);
            if (std::fabs(d.x) > std::fabs(d.y) && beginsHorizontalTracking(start, d.x)) {
                horizontalTracking_ = true;
                trackedMove(d.x, d.y);
                return;
            }
            touchAbandoned();
        }
        const bool h = canScrollHorizontally(), v = canScrollVertically();
        // An axis counts only if it can scroll and has itself passed the slop, so a sideways drag
        // on a list that scrolls only vertically is not claimed here.
        const bool ours = (h && std::fabs(d.x) > kDragSlop) || (v && std::fabs(d.y) > kDragSlop);
        // Not a drag of ours: an enclosing scroll view takes the sequence
        // over from where it began.
        if (ScrollView* outer = enclosingScrollView(); outer && (!ours || passesDragToPager(*outer, d))) {
            // Tracking ends here before the outer view gets the original touch and the current
            // move. It therefore measures the drag from the true starting point and loses none of
            // the distance.
            tracking_ = false;
            passedTo_ = outer->weak_from_this();
            outer->touchesBegan({firstTouch_});
            outer->touchesMoved(touches);
            return;
        }
        // Nobody took the drag, but tracking goes on: a later move may still pass the slop along
        // an axis that scrolls.
        if (!ours) return;
        dragging_ = true;
        // The content follows from where the finger left the slop.
        auto slop = [](double delta) { return delta > kDragSlop ? kDragSlop : delta < -kDragSlop ? -kDragSlop : delta; };
        // Without this shift the content would jump by the slop when the drag begins. If kDragSlop
        // were 10, a first move of 14 would put the origin at 10 and move the content by 4.
        dragOrigin_ = {touchStart_.x + slop(d.x), touchStart_.y + slop(d.y)};
        offsetAtDragStart_ = contentOffset();
        showIndicators();
        if (auto del = delegate()) del->scrollViewWillBeginDragging(*this);
    }
    const Point lo = minimumContentOffset(), hi = maximumContentOffset();
    // The raw offset is rebuilt from the start of the drag on every move. Adding steps to the
    // displayed offset would apply the rubber band's halving again each time, and the content
    // would drift away from the finger.
    Point raw = offsetAtDragStart_;
    if (canScrollHorizontally()) raw.x -= loc.x - dragOrigin_.x;
    if (canScrollVertically()) raw.y -= loc.y - dragOrigin_.y;
    velocity_ = {canScrollHorizontally() ? -step.x / dt : 0, canScrollVertically() ? -step.y / dt : 0};
    setOffsetInternal({rubberBand(raw.x, lo.x, hi.x, bounces_), rubberBand(raw.y, lo.y, hi.y, bounces_)});
}

void ScrollView::touchesEnded(const std::vector<Touch>& touches) {
    // The sequence ends with whoever received the moves, and the link to the outer view is dropped
    // so that the next touch starts fresh.
    if (!tracking_) {
        if (auto outer = passedTo_.lock()) outer->touchesEnded(touches);
        else View::touchesEnded(touches);
        passedTo_.reset();
        return;
    }
    tracking_ = false;
    if (horizontalTracking_) {
        horizontalTracking_ = false;
        // An empty list falls back on the last known position, so the tracked distance is still
        // right.
        Point d = touches.empty() ? lastTouch_ - touchStart_ : touches.front().locationInWindow - touchStart_;
        trackedEnd(d.x, -velocity_.x);
        return;
    }
    if (!dragging_) {
        // Only a touch that stayed within the slop and did not stop moving content counts as a
        // tap.
        if (!movedTooFar_ && !touches.empty()) tapped(touches.front().locationIn(*this));
        else touchAbandoned();
        return;
    }
    dragging_ = false;
    // The refresh controls may open room now, which moves the range.
    if (refreshHeader_ && !refreshHeader_->isHidden()) refreshHeader_->scrollViewDidEndDragging(*this);
    if (refreshFooter_ && !refreshFooter_->isHidden()) refreshFooter_->scrollViewDidEndDragging(*this);

    if (pagingEnabled_) {
        Size page = bounds().size;
        Point o = contentOffset();
        Point target = o;
        // Picks the page boundary for one axis. With pages 320 wide and an offset of 400, the
        // index is 1.25: a slow release rounds to page 1 at 320, a flick at 500 goes to page 2 at
        // 640, and one at -500 goes to 320. A page without size keeps the position, which avoids
        // dividing by zero.
        auto snap = [](double pos, double v, double size) {
            if (size <= 0) return pos;
            double index = pos / size;
            if (v > kPageFlickSpeed) index = std::ceil(index);
            else if (v < -kPageFlickSpeed) index = std::floor(index);
            else index = std::round(index);
            return index * size;
        };
        if (canScrollHorizontally()) target.x = snap(o.x, velocity_.x, page.width);
        if (canScrollVertically()) target.y = snap(o.y, velocity_.y, page.height);
        // Rounding up on the last page would otherwise aim beyond the content.
        target = clampOffset(target);
        if (auto d = delegate()) d->scrollViewDidEndDragging(*this, target != o);
        if (target == o) {
            hideIndicatorsLater();
            return;
        }
        if (auto d = delegate()) d->scrollViewWillBeginDecelerating(*this);
        // Used here to set the start, end and time of the snap. Its timer is then replaced by one
        // that ends in finishDeceleration(), so the delegate hears of the end of a deceleration
        // and not of an animation.
        setContentOffset(target, true);
        // The page snap reports as deceleration.
        animating_ = false;
        decelerating_ = true;
        animationTimer_.reset();
        animationTimer_ = RunLoop::main().scheduleTimer(kFrameInterval, true, [this] {
            double t = (now() - animationStart_) / kAnimationDuration;
            if (t >= 1) {
                setOffsetInternal(animationTo_);
                finishDeceleration();
                return;
            }
            double e = 1 - std::pow(1 - t, 3);
            setOffsetInternal(onScreenPixels({animationFrom_.x + (animationTo_.x - animationFrom_.x) * e,
                                              animationFrom_.y + (animationTo_.y - animationFrom_.y) * e}));
        });
        return;
    }

    const Point o = contentOffset();
    // Content pulled past an edge must spring back even when the finger was lifted at rest, so
    // either condition starts the deceleration.
    const bool outside = clampOffset(o) != o;
    const bool fast = std::hypot(velocity_.x, velocity_.y) > kMinimumFlingSpeed;
    const bool willDecelerate = outside || fast;
    if (auto d = delegate()) d->scrollViewDidEndDragging(*this, willDecelerate);
    if (!willDecelerate) {
        hideIndicatorsLater();
        return;
    }
    if (auto d = delegate()) d->scrollViewWillBeginDecelerating(*this);
    startDeceleration();
}

void ScrollView::touchesCancelled(const std::vector<Touch>& touches) {
    if (!tracking_) {
        if (auto outer = passedTo_.lock()) outer->touchesCancelled(touches);
        else View::touchesCancelled(touches);
        passedTo_.reset();
        return;
    }
    // Remembered because the flag is cleared below, yet the delegate must hear the end only of a
    // drag whose beginning it was told about.
    const bool wasDragging = dragging_;
    tracking_ = false;
    dragging_ = false;
    if (horizontalTracking_) {
        horizontalTracking_ = false;
        trackedEnd(0, 0);
        return;
    }
    touchAbandoned();
    if (wasDragging) {
        // A cancelled drag is no flick: with the speed cleared, the content stays put or only
        // springs back from beyond an edge. No page snap is made either.
        velocity_ = {};
        if (auto d = delegate()) d->scrollViewDidEndDragging(*this, clampOffset(contentOffset()) != contentOffset());
        if (clampOffset(contentOffset()) != contentOffset()) startDeceleration();
        else hideIndicatorsLater();
    }
}

// Lets an inner view give the drag to a paging outer view once it has nothing left to scroll that
// way. A finger moving left has d.x below 0 and raises the offset, so it is compared with the far
// limit; a finger moving right is compared with the near one.
bool ScrollView::passesDragToPager(const ScrollView& outer, Point d) const {
    if (!outer.isPagingEnabled()) return false;
    // Pushing against the edge the content already stands at, along the
    // drag's main axis (or an axis this view does not scroll).
    constexpr double kEdgeTolerance = 0.5;
    const Point o = contentOffset(), lo = minimumContentOffset(), hi = maximumContentOffset();
    if (std::fabs(d.x) >= std::fabs(d.y))
        return !canScrollHorizontally() || (d.x < 0 ? o.x >= hi.x - kEdgeTolerance : o.x <= lo.x + kEdgeTolerance);
    return !canScrollVertically() || (d.y < 0 ? o.y >= hi.y - kEdgeTolerance : o.y <= lo.y + kEdgeTolerance);
}

// The axis that scrolls must have passed the slop and be at least as long as the other. A move of
// (30, 12) is therefore refused when only vertical scrolling is possible, while an exact diagonal
// satisfies either axis.
bool ScrollView::takesOverDragFromContent(Point moved) const {
    if (!scrollEnabled_) return false;
    const double dx = std::fabs(moved.x), dy = std::fabs(moved.y);
    return (canScrollVertically() && dy > kDragSlop && dy >= dx) ||
           (canScrollHorizontally() && dx > kDragSlop && dx >= dy);
}

ScrollView* ScrollView::enclosingScrollView() const {
    // The nearest enabled scroll view wins; disabled ones are skipped and the search goes on
    // outwards.
    for (auto v = superview(); v; v = v->superview())
        if (auto* outer = dynamic_cast<ScrollView*>(v.get()); outer && outer->isScrollEnabled()) return outer;
    return nullptr;
}

// ---- deceleration

void ScrollView::startDeceleration() {
    decelerating_ = true;
    lastStepTime_ = now();
    decelerationStart_ = lastStepTime_;
    // Starts from the displayed offset and keeps its own fractional copy from here on. Rounding it
    // at every step would swallow slow movement.
    decelerationOffset_ = contentOffset();
    showIndicators();
    decelerationTimer_ = RunLoop::main().scheduleTimer(kFrameInterval, true, [this] { decelerationStep(); });
}

void ScrollView::decelerationStep() {
    const double t = now();
    // A stalled run loop counts as at most a tenth of a second, so the content does not leap after
    // a pause. A step without elapsed time is skipped.
    double dt = std::clamp(t - lastStepTime_, 0.0, 0.1);
    lastStepTime_ = t;
    if (dt <= 0) return;
    const Point lo = minimumContentOffset(), hi = maximumContentOffset();
    // The rate is the share of speed kept per millisecond: 0.998 over 16 ms, for example, leaves
    // about 97 percent.
    const double decay = std::pow(decelerationRate_, dt * 1000);
    // Advances one axis, returning the new position and changing the speed in place. Outside the
    // range the spring and the strong damping apply; inside it only the decay does.
    auto axis = [&](double pos, double& v, double min, double max) {
        if (pos < min || pos > max) {
            const double edge = pos < min ? min : max;
            if (!bounces_) {
                v = 0;
                return edge;
            }
            pos += v * dt;
            v *= std::exp(-kOvershootDamping * dt);
            // Once back inside the range the content stops at the edge.
            if ((edge == min && pos >= min) || (edge == max && pos <= max)) {
                v = 0;
                return edge;
            }
            // The remaining overshoot shrinks with time: over 1/60 s the factor is exp(-0.2),
            // about 0.82, so 10 points become 8.2. The curve never quite reaches zero, hence the
            // cut at half a point.
            const double over = (pos - edge) * std::exp(-kSpringRate * dt);
            if (std::fabs(over) < 0.5) {
                v = 0;
                return edge;
            }
            return edge + over;
        }
        v *= decay;
        pos += v * dt;
        // Without bouncing the step ends exactly at the edge. With it the position may pass the
        // edge, and the next step takes the spring branch.
        if (!bounces_ && (pos < min || pos > max)) {
            v = 0;
            return std::clamp(pos, min, max);
        }
        // Exponential decay alone would never bring the speed to zero, and the timer would keep
        // running.
        if (std::fabs(v) < kStopSpeed) v = 0;
        return pos;
    };
    // The way is followed in parts of a pixel; the content is shown on
    // whole ones.
    const Point o = decelerationOffset_;
    const Point next{axis(o.x, velocity_.x, lo.x, hi.x), axis(o.y, velocity_.y, lo.y, hi.y)};
    decelerationOffset_ = next;
    setOffsetInternal(onScreenPixels(next));
    const bool inside = clampOffset(next) == next;
    // Deceleration never runs on for ever: after ten seconds it stops inside.
    if ((inside && velocity_.x == 0 && velocity_.y == 0) || t - decelerationStart_ > 10) {
        // Rounding can step over a limit, so the result is clamped again: at a scale of 2, a limit
        // of 100.25 rounds to 100.5.
        setOffsetInternal(clampOffset(onScreenPixels(next)));
        finishDeceleration();
    }
}

// Common end of free deceleration and the page snap, which use different timers, so both are
// dropped. The delegate comes last and finds the view at rest, free to start a new scroll.
void ScrollView::finishDeceleration() {
    decelerationTimer_.reset();
    animationTimer_.reset();
    decelerating_ = false;
    velocity_ = {};
    hideIndicatorsLater();
    if (auto d = delegate()) d->scrollViewDidEndDecelerating(*this);
}

// ---- indicators

void ScrollView::showIndicators() {
    // Cancels a pending hide, or the bars would vanish in the middle of the new movement.
    indicatorTimer_.reset();
    if (!showsVertical_ && !showsHorizontal_) return;
    auto make = [this](std::shared_ptr<View>& bar) {
        if (bar) return;
        bar = std::make_shared<View>();
        bar->setBackgroundColor(Color::white(0, 0.35));
        bar->setCornerRadius(kIndicatorThickness / 2);
        bar->setUserInteractionEnabled(false);
        addSubview(bar);
    };
    // Both bars are made on first use even if one axis is switched off; that one gets an empty
    // frame and stays hidden.
    make(verticalIndicator_);
    make(horizontalIndicator_);
    indicatorsShown_ = true;
    setNeedsLayout();
}

void ScrollView::hideIndicatorsLater() {
    if (!indicatorsShown_) return;
    // Assigning the token replaces an earlier one, so the half second counts from the latest stop.
    indicatorTimer_ = RunLoop::main().postAfter(0.5, [this] {
        indicatorsShown_ = false;
        setNeedsLayout();
        placeIndicators();
    });
}

// The frame is in content coordinates and so starts from b.y(). For a view 500 high over 2000 of
// content without insets, the track is 494 and the bar 494 * 500 / 2000 = 123.5 long. At offset
// 750 of 1500 it sits 3 + 0.5 * 370.5 = 188.25 below the visible top. Content that fits gives an
// empty frame.
Rect ScrollView::verticalScrollIndicatorFrame() const {
    if (!indicatorsShown_ || !showsVertical_) return {};
    const Rect b = bounds();
    const EdgeInsets e = adjustedContentInset();
    const double total = contentSize_.height + e.top + e.bottom;
    if (total <= b.height()) return {};
    const double track = b.height() - 2 * kIndicatorMargin;
    const double length = std::max(kIndicatorMinimumLength, track * b.height() / total);
    const Point lo = minimumContentOffset(), hi = maximumContentOffset();
    // Clamped so that the bar stays on its track while the content is pulled past an edge.
    const double fraction = hi.y > lo.y ? std::clamp((b.y() - lo.y) / (hi.y - lo.y), 0.0, 1.0) : 0;
    return Rect(b.maxX() - kIndicatorMargin - kIndicatorThickness,
                b.y() + kIndicatorMargin + fraction * (track - length), kIndicatorThickness, length);
}

Rect ScrollView::horizontalScrollIndicatorFrame() const {
    if (!indicatorsShown_ || !showsHorizontal_) return {};
    const Rect b = bounds();
    const EdgeInsets e = adjustedContentInset();
    const double total = contentSize_.width + e.left + e.right;
    if (total <= b.width()) return {};
    const double track = b.width() - 2 * kIndicatorMargin;
    const double length = std::max(kIndicatorMinimumLength, track * b.width() / total);
    const Point lo = minimumContentOffset(), hi = maximumContentOffset();
    // With no range to scroll the bar rests at the start, which also avoids dividing by zero.
    const double fraction = hi.x > lo.x ? std::clamp((b.x() - lo.x) / (hi.x - lo.x), 0.0, 1.0) : 0;
    return Rect(b.x() + kIndicatorMargin + fraction * (track - length),
                b.maxY() - kIndicatorMargin - kIndicatorThickness, length, kIndicatorThickness);
}

void ScrollView::placeIndicators() {
    auto place = [this](const std::shared_ptr<View>& bar, Rect r) {
        if (!bar) return;
        bar->setHidden(r.isEmpty());
        if (r.isEmpty()) return;
        bar->setFrame(r);
        // Reordering only when the bar is not already in front spares needless changes to the
        // subviews during layout.
        if (subviews().back() != bar) bringSubviewToFront(bar);
    };
    place(verticalIndicator_, verticalScrollIndicatorFrame());
    place(horizontalIndicator_, horizontalScrollIndicatorFrame());
}

// ---- layout

void ScrollView::layoutSubviews() {
    for (RefreshControlBase* c : {static_cast<RefreshControlBase*>(refreshHeader_.get()),
                                  static_cast<RefreshControlBase*>(refreshFooter_.get())}) {
        // Depends on the current insets and bounds width, so the controls are placed anew at each
        // layout.
        if (c) c->setFrame(c->frameInScrollView(*this));
    }
    placeIndicators();
}

// ---- zooming

void ScrollView::setDelegate(std::weak_ptr<ScrollViewDelegate> delegate) {
    scrollDelegate_ = std::move(delegate);
    updatePinchRecognizer();
}

void ScrollView::setMinimumZoomScale(double s) {
    minimumZoomScale_ = s;
    updatePinchRecognizer();
}

void ScrollView::setMaximumZoomScale(double s) {
    maximumZoomScale_ = s;
    updatePinchRecognizer();
}

void ScrollView::applyZoomScale(View& view, double scale) {
    const Size base = view.bounds().size;
    zoomScale_ = scale;
    view.setTransform(AffineTransform::scaling(scale, scale));
    // The centre goes to half the scaled size, which keeps the top left corner at the content
    // origin. A view of 200 by 100 at scale 2 gets its centre at (200, 100) and a content size of
    // 400 by 200.
    view.setCenter({base.width * scale / 2, base.height * scale / 2});
    setContentSize({base.width * scale, base.height * scale});
}

void ScrollView::setZoomScale(double scale, bool animated) {
    (void)animated;
    auto d = delegate();
    auto view = d ? d->viewForZooming(*this) : nullptr;
    if (!view) return;
    // The upper limit is raised to the lower one if it is smaller, since std::clamp needs them in
    // order.
    scale = std::clamp(scale, minimumZoomScale_, std::max(minimumZoomScale_, maximumZoomScale_));
    const bool wasZooming = zooming_;
    zooming_ = true;
    applyZoomScale(*view, scale);
    // Restored rather than cleared, so a call made during a pinch does not end that pinch.
    zooming_ = wasZooming;
    d->scrollViewDidZoom(*this);
}

// The recogniser acts through the view it is attached to, so a sequence
// that outlives the scroll view reaches nothing. (A recogniser attached
// inside a constructor has no view yet: set the zoom limits afterwards.)
void ScrollView::updatePinchRecognizer() {
    // The recogniser exists only while there is a delegate and a range to zoom in, so each setter
    // affecting these calls this method. If the need is unchanged, the present one is kept and a
    // running pinch is not disturbed.
    const bool wanted = !scrollDelegate_.expired() && maximumZoomScale_ > minimumZoomScale_;
    if (wanted == static_cast<bool>(pinch_)) return;
    if (!wanted) {
        removeGestureRecognizer(pinch_);
        pinch_.reset();
        return;
    }
    pinch_ = std::make_shared<PinchGestureRecognizer>();
    pinch_->shouldBegin = [](GestureRecognizer& r) {
        auto* self = dynamic_cast<ScrollView*>(r.view());
        auto d = self ? self->delegate() : nullptr;
        // With no view to zoom the pinch does not begin.
        return d && d->viewForZooming(*self) != nullptr;
    };
    pinch_->addTarget([](GestureRecognizer& r) {
        if (auto* self = dynamic_cast<ScrollView*>(r.view())) self->pinchChanged(static_cast<PinchGestureRecognizer&>(r));
    });
    addGestureRecognizer(pinch_);
}

void ScrollView::pinchChanged(PinchGestureRecognizer& pinch) {
    auto d = delegate();
    auto view = d ? d->viewForZooming(*this) : nullptr;
    const auto state = pinch.state();
    if (state == GestureRecognizer::State::Began) {
        if (!view) return;
        stopScrolling();
        zooming_ = true;
        pinchStartScale_ = zoomScale_;
        // Stored in the zoomed view's own coordinates, so it names the same spot of the content at
        // every scale.
        pinchAnchor_ = view->convertPointFrom(pinch.locationInView(this), this);
        d->scrollViewWillBeginZooming(*this, *view);
    }
    // Ignores the rest of a pinch that began without a view to zoom.
    if (!zooming_) return;
    if (state == GestureRecognizer::State::Began || state == GestureRecognizer::State::Changed) {
        if (!view) return;
        const double scale = std::clamp(pinchStartScale_ * pinch.scale(), minimumZoomScale_,
                                        std::max(minimumZoomScale_, maximumZoomScale_));
        // Where the fingers are on screen, and so where the anchor goes.
        const Point fingers = pinch.locationInView(this) - contentOffset();
        applyZoomScale(*view, scale);
        d->scrollViewDidZoom(*this);
        // Must follow applyZoomScale(), which changes both where the anchor lands and how far the
        // content can scroll. If the anchor is now at 300 and the fingers are 120 from the visible
        // edge, the offset becomes 180, then is clamped.
        setOffsetInternal(clampOffset(view->convertPointTo(pinchAnchor_, this) - fingers));
        return;
    }
    // Ended or cancelled.
    zooming_ = false;
    if (view) d->scrollViewDidEndZooming(*this, *view, zoomScale_);
}

// ---- refresh controls

void ScrollView::setRefreshHeader(std::shared_ptr<RefreshControl> header) {
    if (refreshHeader_) refreshHeader_->removeFromSuperview();
    refreshHeader_ = std::move(header);
    // Index 0 puts the control behind the other subviews, so the content covers it. The previous
    // header, if there was one, has been taken out first.
    if (refreshHeader_) insertSubview(refreshHeader_, 0);
    setNeedsLayout();
}

void ScrollView::setRefreshFooter(std::shared_ptr<LoadMoreControl> footer) {
    if (refreshFooter_) refreshFooter_->removeFromSuperview();
    refreshFooter_ = std::move(footer);
    // A null footer just removes the old one.
    if (refreshFooter_) insertSubview(refreshFooter_, 0);
    setNeedsLayout();
}

// The limits read the controls' insets on demand, so a layout is enough here; moving the content
// is left to the control.
void ScrollView::refreshControlsInsetChanged() { setNeedsLayout(); }

} // namespace platform
