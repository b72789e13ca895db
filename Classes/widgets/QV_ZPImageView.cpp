/*
 * Adds button-like touch reporting and animated image changes to a plain image view. A press dims
 * the view, and its release passes a guard before one selector is sent to the delegate. For
 * images, a transition record keeps the old picture, the start time and the kind; draw() computes
 * the progress from the clock at each pass and paints both pictures itself. A layer animation
 * running alongside clears the record when it stops, and drawing then returns to the base class.
 */
#include "QV_ZPImageView.h"

#include "Canvas.h"
#include "LayerAnimation.h"
#include "RunLoop.h"
#include "TimingFunction.h"

#include <algorithm>
#include <random>

namespace {

// The random source of the page transitions.
std::mt19937& imageTransitionRandom() {
    static std::mt19937 engine{std::random_device{}()};
    return engine;
}

} // namespace

QV_ZPImageView::QV_ZPImageView(platform::Rect frame) : ImageView(frame) { doSet(); }

QV_ZPImageView::~QV_ZPImageView() = default;

void QV_ZPImageView::doSet() {
    canChange_ = false;
    qv_selected = false;
    qv_enabled = false;
    guard_.reset();
}

void QV_ZPImageView::setDidTouch(ZPDelegateSelector selector) {
    if (!selector) return;
    didTouch_ = std::move(selector);
    canChange_ = true;
    setUserInteractionEnabled(true);
    qv_changeAlpha = true;
}

void QV_ZPImageView::touchesBegan(const std::vector<platform::Touch>& touches) {
    if (canChange_ && qv_changeAlpha) dimmer_.press(*this);
    ImageView::touchesBegan(touches);
}

void QV_ZPImageView::touchesEnded(const std::vector<platform::Touch>& touches) {
    // The superview's handling may take the view away.
    const auto self = shared_from_this();
    ImageView::touchesEnded(touches);
    dimmer_.release(*this);
    // The guard is engaged before the selector is chosen, so taps and drag-outs share it: a
    // drag-out just after a handled tap sends nothing.
    if (!guard_.engage()) return;
    const ZPDelegateSelector& selector = ZPAnyTouchOutside(touches, *this) ? qv_didDragout : didTouch_;
    selector.performOnMainThread(qv_delegate.lock(), self);
}

void QV_ZPImageView::touchesCancelled(const std::vector<platform::Touch>& touches) {
    dimmer_.release(*this);
    ImageView::touchesCancelled(touches);
}

// ---- images and transitions

void QV_ZPImageView::setImage(platform::ImageRef image) {
    // The transition must start before the base class stores the new image, because addTransition
    // records the displayed image as the old one. In the other order it would blend the new image
    // with itself.
    if (qv_animationType == kAnimationFade) addAnimation(kImageTransitionSeconds);
    else if (qv_animationType == kAnimationPage) addAnimationPage(kImageTransitionSeconds);
    ImageView::setImage(std::move(image));
}

void QV_ZPImageView::addAnimation(int32_t seconds) {
    // A fade does not move, so the side given here has no effect.
    addTransition(TransitionKind::Fade, TransitionSide::FromLeft, seconds);
}

void QV_ZPImageView::addAnimationPage(int32_t seconds) {
    auto& random = imageTransitionRandom();
    static constexpr TransitionKind kinds[] = {TransitionKind::MoveIn, TransitionKind::Push, TransitionKind::Reveal,
                                               TransitionKind::Fade};
    // Both bounds are inclusive, matching the four entries. With the side drawn separately, a push
    // from the left, for example, comes up one time in eight.
    const TransitionKind kind = kinds[std::uniform_int_distribution<int>(0, 3)(random)];
    const TransitionSide side =
        std::uniform_int_distribution<int>(0, 1)(random) == 0 ? TransitionSide::FromLeft : TransitionSide::FromRight;
    addTransition(kind, side, seconds);
}

void QV_ZPImageView::addTransition(TransitionKind kind, TransitionSide side, double seconds) {
    // A duration of zero or less ends any running transition, and it also keeps draw() from
    // dividing by zero.
    if (seconds <= 0) {
        removeAnimation(kTransitionKey);
        transition_.reset();
        return;
    }
    // The stop handler of a replaced animation may run after its successor has started. If
    // transition 1 stops while number 2 is stored, the numbers differ and number 2 is left alone.
    const uint64_t generation = ++transitionGeneration_;
    transition_ = Transition{kind, side, seconds, platform::RunLoop::main().clock().monotonicNow(), displayedImage(),
                             generation};
    // A neutral animation keeps the view drawn while the transition runs,
    // and ends it.
    auto keepDrawing = platform::LayerAnimation::basic("opacity");
    keepDrawing.additive = true;
    keepDrawing.fromValue = 1.0;
    keepDrawing.toValue = 1.0;
    keepDrawing.duration = seconds;
    std::weak_ptr<View> weak = weak_from_this();
    keepDrawing.onStop = [weak, generation](bool) {
        auto view = std::static_pointer_cast<QV_ZPImageView>(weak.lock());
        if (!view || !view->transition_ || view->transition_->generation != generation) return;
        view->transition_.reset();
        view->setNeedsDisplay();
    };
    // Without an owning shared_ptr the stop handler could never reach the view, so no animation is
    // added.
    if (!weak.expired()) addAnimation(keepDrawing, kTransitionKey);
    setNeedsDisplay();
}

void QV_ZPImageView::draw(platform::Canvas& canvas, const platform::Rect& bounds) {
    if (!transition_) {
        ImageView::draw(canvas, bounds);
        return;
    }
    const double elapsed = platform::RunLoop::main().clock().monotonicNow() - transition_->start;
    // The clamp holds the final picture if a draw comes after the duration has passed but before
    // the stop handler has cleared the record.
    const double p = platform::TimingFunction::easeInEaseOut().valueAt(std::clamp(elapsed / transition_->seconds, 0.0, 1.0));
    // The new image is read at each draw and not stored, since it is normally set only after the
    // transition has started.
    const platform::ImageRef to = displayedImage();
    const platform::ImageRef& from = transition_->from;
    // Sliding images move by the width, from the side named.
    const double w = bounds.width() * (transition_->side == TransitionSide::FromLeft ? 1 : -1);
    auto shown = [&](const platform::ImageRef& image, double dx, double alpha) {
        if (!image || bounds.isEmpty()) return;
        canvas.drawImage(*image, bounds.offset(dx, 0), contentMode(), alpha);
    };
    canvas.save();
    // Sliding pictures are drawn partly beyond the view's bounds and must be cut off there.
    canvas.clipToRect(bounds);
    switch (transition_->kind) {
    case TransitionKind::Fade:
        shown(from, 0, 1 - p);
        shown(to, 0, p);
        break;
    case TransitionKind::MoveIn:
        shown(from, 0, 1);
        shown(to, -w * (1 - p), 1);
        break;
    // The two pictures stay edge to edge. With a width of 100, from the left and at p = 0.25, the
    // old one is drawn at 25 and the new one at -75, so they meet at 25.
    case TransitionKind::Push:
        shown(from, w * p, 1);
        shown(to, -w * (1 - p), 1);
        break;
    // The new picture is drawn first here, so that the old one slides away on top of it; MoveIn
    // uses the opposite order.
    case TransitionKind::Reveal:
        shown(to, 0, 1);
        shown(from, w * p, 1);
        break;
    }
    canvas.restore();
}
