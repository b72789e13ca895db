/*
 * Keeps a tree of views: geometry, looks, order, layout, touches, animations and drawing. Setters
 * store the model value and mark what must be laid out or drawn again; inside an animation block
 * the animatable ones also record the change. A change is reported through one handler shared by
 * all views. layoutSubtree() later works down the marked branches. For a window's frame,
 * gatherWindowDamage() compares the views with what was last drawn and returns the areas to
 * redraw, and renderWindowRects() draws them. Gathering uses up the marks, so its result has to be
 * drawn.
 */
#include "View.h"

#include "GestureRecognizer.h"
#include "Log.h"
#include "Screen.h"
#include "ViewAnimation.h"
#include "Window.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// Maps a view's own coordinates to its superview's: the bounds centre is
// moved to the origin, the transform applied about it, and the result put
// at the view's centre.
AffineTransform toSuperviewTransform(const View& v) {
    // For bounds (0, 0, 100, 50), centre (200, 100) and no transform, the corner (0, 0) goes to
    // (-50, -25) and then to (150, 75).
    Rect b = v.bounds();
    return AffineTransform::translation(-(b.x() + b.width() / 2), -(b.y() + b.height() / 2))
        .concat(v.transform())
        .concat(AffineTransform::translation(v.center().x, v.center().y));
}

// From `v`'s coordinates to `ancestor`'s (null: the top of v's tree).
AffineTransform toAncestorTransform(const View* v, const View* ancestor) {
    AffineTransform m;
    for (const View* cur = v; cur && cur != ancestor;) {
        auto parent = cur->superview();
        // The top view's own placement is left out, so the result is in the top's own coordinates.
        if (!parent) break;
        m = m.concat(toSuperviewTransform(*cur));
        cur = parent.get();
    }
    return m;
}

const View* topOf(const View* v) {
    while (auto parent = v->superview()) v = parent.get();
    return v;
}

const View* commonAncestor(const View* a, const View* b) {
    // Goes up from `a`, itself included, so the first hit is the nearest shared ancestor. Null
    // means that the views are in separate trees.
    for (const View* x = a; x; x = x->superview().get()) {
        if (b->isDescendantOf(*x)) return x;
    }
    return nullptr;
}

// The transform from `from`'s coordinates to `to`'s (null: the window's,
// or the top of the tree for a view outside any window).
AffineTransform conversion(const View* from, const View* to) {
    if (!to) {
        const View* w = from->window();
        to = w ? w : topOf(from);
    }
    if (from == to) return {};
    const View* ancestor = commonAncestor(from, to);
    // The way runs up to the shared ancestor and then down by the inverse of the target's way up.
    // A flattened view on the downward side has no usable inverse.
    AffineTransform up = toAncestorTransform(from, ancestor);
    AffineTransform down = toAncestorTransform(to, ancestor).inverted();
    // Views of two separate trees: their tops are taken as one space.
    return up.concat(down);
}

double attributeValue(const Rect& r, LayoutAttribute a) {
    switch (a) {
    case LayoutAttribute::Left: return r.minX();
    case LayoutAttribute::Right: return r.maxX();
    case LayoutAttribute::Top: return r.minY();
    case LayoutAttribute::Bottom: return r.maxY();
    case LayoutAttribute::Width: return r.width();
    case LayoutAttribute::Height: return r.height();
    case LayoutAttribute::CenterX: return r.midX();
    case LayoutAttribute::CenterY: return r.midY();
    }
    return 0;
}

// One axis of a frame being solved from constraints: the position of an
// edge or the centre moves the view unless another position was already set
// in this pass, in which case the size follows and the first one stays.
struct AxisSolver {
    double origin;
    double size;
    enum Anchor { None, Min, Max, Mid } anchor = None;

    // The first kind of position set becomes the anchor and stays the anchor for the whole pass.
    // Setting the same kind again simply moves the view; a different kind changes the size.
    void setPosition(Anchor which, double v) {
        if (anchor == None || anchor == which) {
            if (which == Min) origin = v;
            else if (which == Max) origin = v - size;
            else origin = v - size / 2;
            anchor = which;
            return;
        }
        // Two positions: the earlier one stays, the size spans between them.
        double lo = origin, hi = origin + size, mid = origin + size / 2;
        // With the left edge set at 10, a right edge of 110 gives a size of 100. A centre of 60
        // gives the same, because the far edge goes to 10 + 2 * 50 = 110.
        if (anchor == Min) {
            if (which == Max) hi = v;
            else hi = lo + 2 * (v - lo);
        } else if (anchor == Max) {
            if (which == Min) lo = v;
            else lo = hi - 2 * (hi - v);
        } else { // the centre stays
            // The centre is fixed, so an edge sets half the size and the other edge mirrors it. A
            // centre of 50 and a right edge of 80 give 20 to 80.
            double half = which == Min ? mid - v : v - mid;
            lo = mid - half;
            hi = mid + half;
        }
        origin = lo;
        size = std::max(0.0, hi - lo);
    }
    // Resizes about the anchor. With the right edge fixed at 100 and a size of 40, a new size of
    // 60 moves the origin from 60 to 40. Without an anchor, or with the leading edge fixed, the
    // origin stays.
    void setSize(double v) {
        v = std::max(0.0, v);
        if (anchor == Max) origin += size - v;
        else if (anchor == Mid) origin += (size - v) / 2;
        size = v;
    }
};

// Shares `delta` among the flexible parts of one axis in proportion to
// their current lengths (evenly when they are all zero). Returns the
// changes of the leading margin and of the size.
std::pair<double, double> distribute(double delta, bool flexLead, bool flexSize, bool flexTrail, double lead,
                                     double size, double trail) {
    int count = int(flexLead) + int(flexSize) + int(flexTrail);
    // Leaving here when nothing is flexible also keeps the even split below from dividing by zero.
    if (count == 0 || delta == 0) return {0, 0};
    // With 30 to share, a flexible margin of 10 and a flexible size of 50, the total is 60 and the
    // changes are 5 and 25. Negative lengths count as 0 and get no share. The trailing margin's
    // change is not returned: it is whatever remains.
    double total = (flexLead ? std::max(0.0, lead) : 0) + (flexSize ? std::max(0.0, size) : 0) +
                   (flexTrail ? std::max(0.0, trail) : 0);
    auto share = [&](bool flexible, double part) {
        if (!flexible) return 0.0;
        return total > 0 ? delta * std::max(0.0, part) / total : delta / count;
    };
    return {share(flexLead, lead), share(flexSize, size)};
}

using Property = ViewAnimation::Property;

// A shadow of `r`'s drawing: moved by the offset (canvas points) and spread
// by the blur's reach at a scale of 1 or more, with a pixel to spare.
Rect withShadowAround(const Rect& r, Point offset, double blurRadius) {
    const double reach = 1.5 * blurRadius + 3;
    // The union keeps the drawing itself as well as its shadow. A blur radius of 4 reaches 9
    // points beyond the offset copy on each side.
    return r.unionWith(r.offset(offset.x, offset.y).inset(-reach, -reach));
}

bool intersectsAny(const Rect& r, const std::vector<Rect>& rects) {
    return std::any_of(rects.begin(), rects.end(), [&](const Rect& d) { return d.intersects(r); });
}

// Records an animated change when inside an animation block. `from` is what
// is on screen now (an animation in flight included).
void recordPoint(ViewAnimation& state, Property p, Point model, Point to) {
    ViewAnimation::Value m, t;
    m.point = model;
    t.point = to;
    state.record(p, state.present(p, m), t);
}
void recordRect(ViewAnimation& state, Property p, const Rect& model, const Rect& to) {
    ViewAnimation::Value m, t;
    m.rect = model;
    t.rect = to;
    state.record(p, state.present(p, m), t);
}

} // namespace

// A null view stands for the window's coordinates, which is where the touch was recorded.
Point Touch::locationIn(const View& view) const { return view.convertPointFrom(locationInWindow, nullptr); }

// What the last gathering assumed about a view's place in the window. gatherDamage() compares the
// present state with it and then replaces it; it is absent for a view that has not been gathered
// or whose drawing was forgotten. The rectangles are in window coordinates, except for the bounds.
struct View::DrawnState {
    AffineTransform toWindow; // own coordinates to the window's, as presented
    Rect bounds;              // as presented
    Rect clip;                // the window's part its clipping superviews leave it
    Rect extent;              // assumed with a margin, in the window, within the clip
    Rect subtreeExtent;       // with the subviews' (and a shadow of them all)
    bool animating = false;
};

// ---- construction

View::View(Rect frame) : bounds_(Point{}, frame.size), center_(frame.center()) {}

View::~View() {
    // Recognizers and subviews may be held elsewhere and outlive this view, so their pointers back
    // to it are cleared.
    for (auto& r : gestureRecognizers_) r->attach(nullptr);
    for (auto& sub : subviews_) {
        sub->superview_.reset();
        sub->superviewRaw_ = nullptr;
    }
}

// ---- geometry

Rect View::frame() const {
    // The frame is worked out from bounds, centre and transform. A 100 by 40 view centred at (50,
    // 20) and scaled by 2 has the frame (-50, -20, 200, 80), while its bounds keep their size.
    Size s = bounds_.size;
    Rect local(-s.width / 2, -s.height / 2, s.width, s.height);
    if (!transform_.isIdentity()) local = transform_.apply(local);
    return local.offset(center_.x, center_.y);
}

void View::setFrame(const Rect& frame) { setFrameInternal(frame, true); }

// Layout code passes false for markSuperview: the superview is placing this view at that moment
// and must not be asked for another layout because of it. The given size goes straight to the
// bounds without undoing a transform, and the bounds origin, which is the scroll position, stays.
void View::setFrameInternal(const Rect& frame, bool markSuperview) {
    Rect oldFrame = this->frame();
    Rect oldBounds = bounds_;
    if (ViewAnimation::isCollecting()) {
        // Recorded before the members change, because the old model value is the starting point
        // when no animation is in flight.
        recordPoint(animationState(), Property::Center, center_, frame.center());
        recordRect(animationState(), Property::Bounds, bounds_, Rect(bounds_.origin, frame.size));
    }
    center_ = frame.center();
    bounds_.size = frame.size;
    geometryDidChange(oldFrame, oldBounds.size, oldBounds, markSuperview);
    // Runs last, when bounds, centre and marks already agree, so the hook can read or change the
    // view's geometry.
    if (onFrameChange && this->frame() != oldFrame) {
        // A copy: the hook may replace itself.
        auto hook = onFrameChange;
        hook(*this);
    }
}

void View::setBounds(const Rect& bounds) {
    Rect oldFrame = frame();
    Rect oldBounds = bounds_;
    if (ViewAnimation::isCollecting()) recordRect(animationState(), Property::Bounds, bounds_, bounds);
    bounds_ = bounds;
    geometryDidChange(oldFrame, oldBounds.size, oldBounds, true);
}

void View::setCenter(Point c) {
    Rect oldFrame = frame();
    if (ViewAnimation::isCollecting()) recordPoint(animationState(), Property::Center, center_, c);
    center_ = c;
    geometryDidChange(oldFrame, bounds_.size, bounds_, true);
}

void View::setTransform(const AffineTransform& t) {
    Rect oldFrame = frame();
    if (ViewAnimation::isCollecting()) {
        ViewAnimation::Value m, to;
        m.transform = transform_;
        to.transform = t;
        animationState().record(Property::Transform, animationState().present(Property::Transform, m), to);
    }
    // A transform can change while the frame stays equal, as with half a turn about the centre.
    // geometryDidChange() compares frames and would miss that, so the change is noted here.
    if (t != transform_) {
        invalidateShadowsFrom(superviewRaw_);
        noteChange();
    }
    transform_ = t;
    geometryDidChange(oldFrame, bounds_.size, bounds_, true);
}

// Called after the new values are stored, with the old ones passed in. A change of bounds alters
// what the view draws, and so its own shadows; a mere move alters only the shadows of the views
// that contain it.
void View::geometryDidChange(const Rect& oldFrame, Size oldSize, const Rect& oldBounds, bool markSuperview) {
    if (bounds_ != oldBounds || frame() != oldFrame) noteChange();
    if (bounds_ != oldBounds) {
        setNeedsLayout();
        // What draw() is given changed: its shadows are blurred again.
        shadowCache_.clear();
        invalidateShadowsFrom(superviewRaw_);
    } else if (frame() != oldFrame) {
        invalidateShadowsFrom(superviewRaw_);
    }
    if (bounds_.size != oldSize) {
        // Subviews are fitted to the new size before the size hook runs, so the hook sees them in
        // place and can still move them.
        if (autoresizesSubviews_) autoresizeSubviews(oldSize);
        boundsSizeDidChange(oldSize);
    }
    // The superview lays out again only if the frame really changed; setting an equal frame costs
    // no layout.
    if (markSuperview && superviewRaw_ && frame() != oldFrame) superviewRaw_->setNeedsLayout();
}

void View::boundsSizeDidChange(Size) {}

void View::autoresizeSubviews(Size oldSize) {
    double dw = bounds_.size.width - oldSize.width;
    double dh = bounds_.size.height - oldSize.height;
    // A copy, because setting a frame runs hooks that may add or remove subviews.
    auto subs = subviews_;
    for (auto& sub : subs) {
        unsigned m = sub->autoresizingMask_;
        if (m == kAutoresizingNone) continue;
        Rect f = sub->frame();
        // When the superview grows from 100 to 140, a subview at 20 with width 60, and with width
        // and right margin flexible, shares 40 over 60 + 20: the width grows by 30 and the margin
        // takes 10.
        auto [dx, dwidth] = distribute(dw, m & kFlexibleLeftMargin, m & kFlexibleWidth, m & kFlexibleRightMargin,
                                       f.x(), f.width(), oldSize.width - f.x() - f.width());
        auto [dy, dheight] = distribute(dh, m & kFlexibleTopMargin, m & kFlexibleHeight, m & kFlexibleBottomMargin,
                                        f.y(), f.height(), oldSize.height - f.y() - f.height());
        Rect nf(f.x() + dx, f.y() + dy, std::max(0.0, f.width() + dwidth), std::max(0.0, f.height() + dheight));
        if (!sub->transform_.isIdentity()) {
            // Keep the transform: move the centre, resize the bounds by the
            // change of the frame's size.
            Size s = sub->bounds_.size;
            nf = Rect(nf.midX() - (s.width + dwidth) / 2, nf.midY() - (s.height + dheight) / 2,
                      std::max(0.0, s.width + dwidth), std::max(0.0, s.height + dheight));
        }
        sub->setFrameInternal(nf, false);
    }
}

// ---- appearance

void View::setAlpha(double a) {
    // Recorded before the test for an equal value: the model may already hold the target while an
    // animation still shows something else.
    if (ViewAnimation::isCollecting()) {
        ViewAnimation::Value m, to;
        m.number = alpha_;
        to.number = std::clamp(a, 0.0, 1.0);
        animationState().record(Property::Alpha, animationState().present(Property::Alpha, m), to);
    }
    const double clamped = std::clamp(a, 0.0, 1.0);
    if (clamped == alpha_) return;
    alpha_ = clamped;
    // Opacity applies to the view with its subviews, so all of them are drawn again. Hiding,
    // corner radius, clipping, masks and shadows are marked in the same way, while the background
    // and border mark only the view.
    setNeedsDisplayOfSubtree();
}
void View::setHidden(bool h) {
    if (h == hidden_) return;
    hidden_ = h;
    setNeedsDisplayOfSubtree();
}
void View::setBackgroundColor(std::optional<Color> c) {
    if (ViewAnimation::isCollecting()) {
        ViewAnimation::Value m, to;
        m.color = backgroundColor_;
        to.color = c;
        animationState().record(Property::BackgroundColor, animationState().present(Property::BackgroundColor, m), to);
    }
    backgroundColor_ = c;
    setNeedsDisplay();
}
void View::setCornerRadius(double r) {
    cornerRadius_ = std::max(0.0, r);
    setNeedsDisplayOfSubtree();
}
void View::setBorderWidth(double w) {
    borderWidth_ = std::max(0.0, w);
    setNeedsDisplay();
}
void View::setBorderColor(Color c) {
    borderColor_ = c;
    setNeedsDisplay();
}
void View::setClipsToBounds(bool c) {
    clipsToBounds_ = c;
    setNeedsDisplayOfSubtree();
}
void View::setMaskImage(ImageRef mask, Rect maskFrame) {
    maskImage_ = std::move(mask);
    maskFrame_ = maskFrame;
    setNeedsDisplayOfSubtree();
}
void View::setMaskPath(std::function<void(Canvas&, const Rect&)> path) {
    maskPath_ = std::move(path);
    setNeedsDisplayOfSubtree();
}
void View::setShadow(Color color, Point offset, double radius, double opacity) {
    hasShadow_ = true;
    shadowColor_ = color;
    shadowOffset_ = offset;
    shadowRadius_ = std::max(0.0, radius);
    shadowOpacity_ = std::clamp(opacity, 0.0, 1.0);
    setNeedsDisplayOfSubtree();
}
void View::clearShadow() {
    hasShadow_ = false;
    setNeedsDisplayOfSubtree();
}
void View::setBackdropBlur(double radius) {
    backdropBlur_ = std::max(0.0, radius);
    setNeedsDisplay();
}

namespace {
std::function<void()>& changeHandler() {
    static std::function<void()> handler;
    return handler;
}
// One flag for all views. After the first change the handler is not called again until
// acknowledgeChanges() clears the flag, so many changes between two frames cost one call.
bool changeNoted = false;
} // namespace

void View::setChangeHandler(std::function<void()> handler) {
    changeHandler() = std::move(handler);
    // Cleared so that the new handler hears of the next change even if the previous one had not
    // been acknowledged.
    changeNoted = false;
}

void View::acknowledgeChanges() { changeNoted = false; }

void View::noteChange() {
    if (changeNoted) return;
    // Set before the call, so changes that the handler itself makes do not call it again.
    changeNoted = true;
    if (const auto& handler = changeHandler()) handler();
}

// The view's own drawing is part of the shadows of the views above it, so their cached shadows go
// along with its own.
void View::setNeedsDisplay() {
    noteChange();
    needsDisplay_ = true;
    shadowCache_.clear();
    invalidateShadowsFrom(superviewRaw_);
}

void View::setNeedsDisplayOfSubtree() {
    subtreeNeedsDisplay_ = true;
    setNeedsDisplay();
}

void View::invalidateShadowsFrom(View* from) {
    // A view's own shadow is made of its whole subtree.
    for (View* v = from; v; v = v->superviewRaw_)
        if (v->hasShadow_) v->shadowCache_.clear();
}

// ---- hierarchy

Window* View::window() const {
    // The walk starts at the view itself, so a window is its own window.
    for (const View* v = this; v; v = v->superviewRaw_) {
        if (auto* w = dynamic_cast<const Window*>(v)) return const_cast<Window*>(w);
    }
    return nullptr;
}

void View::addSubview(const std::shared_ptr<View>& view) {
    // Adding a view that is already here only moves it to the front: no detaching, and no moved-to
    // hooks.
    if (view && view->superviewRaw_ == this) {
        bringSubviewToFront(view);
        return;
    }
    insertSubviewAt(view, subviews_.size());
}

void View::insertSubview(const std::shared_ptr<View>& view, size_t index) { insertSubviewAt(view, index); }

void View::insertSubviewAbove(const std::shared_ptr<View>& view, const std::shared_ptr<View>& sibling) {
    if (!view || view == sibling) return;
    // Without a usable sibling there is no place to aim at, so the view goes in front of all the
    // others.
    if (!sibling || sibling->superviewRaw_ != this) {
        addSubview(view);
        return;
    }
    if (view->superviewRaw_ == this) {
        // The view is taken out before the sibling is looked up, because the removal can shift the
        // sibling's position.
        subviews_.erase(std::find(subviews_.begin(), subviews_.end(), view));
        subviews_.insert(std::find(subviews_.begin(), subviews_.end(), sibling) + 1, view);
        setNeedsLayout();
        subviewOrderDidChange(*view);
        return;
    }
    size_t index = size_t(std::find(subviews_.begin(), subviews_.end(), sibling) - subviews_.begin());
    insertSubviewAt(view, index + 1);
}

void View::insertSubviewBelow(const std::shared_ptr<View>& view, const std::shared_ptr<View>& sibling) {
    if (!view || view == sibling) return;
    if (!sibling || sibling->superviewRaw_ != this) {
        addSubview(view);
        return;
    }
    if (view->superviewRaw_ == this) {
        subviews_.erase(std::find(subviews_.begin(), subviews_.end(), view));
        subviews_.insert(std::find(subviews_.begin(), subviews_.end(), sibling), view);
        setNeedsLayout();
        subviewOrderDidChange(*view);
        return;
    }
    size_t index = size_t(std::find(subviews_.begin(), subviews_.end(), sibling) - subviews_.begin());
    insertSubviewAt(view, index);
}

void View::insertSubviewAt(const std::shared_ptr<View>& view, size_t index) {
    if (!view) return;
    // A view counts as its own descendant, so this also refuses adding a view to itself. A loop in
    // the tree would make every walk up the superviews endless.
    if (isDescendantOf(*view)) {
        ZPLOG_WARN("View: refusing to add a view inside itself");
        return;
    }
    if (view->superviewRaw_ == this) { // reorder only
        // The index counts positions in the list without the view, and one past the end means the
        // front. Moving A in [A, B, C] to index 1 gives [B, A, C].
        subviews_.erase(std::find(subviews_.begin(), subviews_.end(), view));
        subviews_.insert(subviews_.begin() + std::ptrdiff_t(std::min(index, subviews_.size())), view);
        setNeedsLayout();
        subviewOrderDidChange(*view);
        return;
    }
    std::shared_ptr<View> keep = view;
    // Both windows are read before detaching, because window() follows the superview pointers that
    // detaching clears.
    Window* oldWindow = view->window();
    Window* newWindow = window();
    view->detachFromSuperview(oldWindow, newWindow);
    subviews_.insert(subviews_.begin() + std::ptrdiff_t(std::min(index, subviews_.size())), view);
    view->attachTo(this);
    setNeedsLayout();
    subviewsChanged_ = true;
    invalidateShadowsFrom(this);
    // The hooks run after the list and the back pointers are complete, so they may change the
    // tree. The window hook is skipped when the view stays in the same window.
    if (oldWindow != newWindow) view->notifyMovedToWindow();
    view->didMoveToSuperview();
}

// Takes the view out of its superview's list. When it leaves its window,
// a first responder inside it resigns first (while still in the window, so
// that it can report the keyboard going away).
void View::detachFromSuperview(Window* oldWindow, Window* newWindow) {
    // A move within one window leaves the first responder alone.
    if (oldWindow && oldWindow != newWindow) {
        if (View* responder = oldWindow->firstResponder(); responder && responder->isDescendantOf(*this)) {
            responder->resignFirstResponder();
            // An override of resignFirstResponder() need not clear the window's pointer, so it is
            // cleared here before the view leaves.
            if (oldWindow->firstResponder() == responder) oldWindow->setFirstResponder(nullptr);
        }
    }
    View* parent = superviewRaw_;
    if (!parent) return;
    // What it drew in its window is to be drawn over; wherever it goes next
    // it is new.
    const Rect drawn = forgetDrawn();
    if (oldWindow && !drawn.isEmpty()) oldWindow->addDamage(drawn);
    parent->subviewsChanged_ = true;
    invalidateShadowsFrom(parent);
    auto it = std::find_if(parent->subviews_.begin(), parent->subviews_.end(),
                           [this](const std::shared_ptr<View>& v) { return v.get() == this; });
    // The list may own the view; holding a reference past the erase keeps `this` valid for the
    // lines after it.
    std::shared_ptr<View> keep;
    if (it != parent->subviews_.end()) {
        keep = *it;
        parent->subviews_.erase(it);
    }
    superview_.reset();
    superviewRaw_ = nullptr;
    parent->setNeedsLayout();
}

void View::attachTo(View* superview) {
    // The plain and the weak pointer change together. The plain one serves the quick walks up the
    // tree; the weak one gives callers an owned superview and stays empty if no shared_ptr owns
    // the superview.
    superviewRaw_ = superview;
    superview_ = superview ? superview->weak_from_this() : std::weak_ptr<View>();
    // A new superview lays this view out again (constraints, autoresizing).
    needsLayout_ = true;
    subtreeNeedsLayout_ = true;
    // Starts at the superview because the marking stops at the first marked view. Starting here,
    // where the mark has just been set, would never reach the new superviews.
    if (superview) superview->noteSubtreeNeedsLayout();
}

void View::notifyMovedToWindow() {
    // What was recorded as drawn belongs to the window the view left, so the next gathering takes
    // it as new.
    drawn_.reset();
    didMoveToWindow();
    auto subs = subviews_;
    for (auto& sub : subs) sub->notifyMovedToWindow();
}

void View::removeFromSuperview() {
    if (!superviewRaw_) return;
    // Lets the hooks below run even when the superview held the last reference. An unowned view
    // gives an empty pointer and no error.
    std::shared_ptr<View> keep = weak_from_this().lock();
    Window* oldWindow = window();
    detachFromSuperview(oldWindow, nullptr);
    // Outside a window nothing about the window changes, so only the superview hook runs.
    if (oldWindow) notifyMovedToWindow();
    didMoveToSuperview();
}

void View::bringSubviewToFront(const std::shared_ptr<View>& view) {
    auto it = std::find(subviews_.begin(), subviews_.end(), view);
    if (it == subviews_.end()) return;
    // Keeps the order of the others: B in [A, B, C, D] gives [A, C, D, B].
    std::rotate(it, it + 1, subviews_.end());
    subviewOrderDidChange(*view);
}

void View::sendSubviewToBack(const std::shared_ptr<View>& view) {
    auto it = std::find(subviews_.begin(), subviews_.end(), view);
    if (it == subviews_.end()) return;
    // The views before it move up by one: C in [A, B, C, D] gives [C, A, B, D].
    std::rotate(subviews_.begin(), it, it + 1);
    subviewOrderDidChange(*view);
}

void View::subviewOrderDidChange(View& moved) {
    // It now lies over (or under) other views: all of it is drawn again.
    moved.setNeedsDisplayOfSubtree();
    subviewsChanged_ = true;
}

void View::removeAllSubviews() {
    // Each removal edits subviews_, so the loop runs over a copy.
    auto subs = subviews_;
    for (auto& sub : subs) sub->removeFromSuperview();
}

bool View::isDescendantOf(const View& ancestor) const {
    for (const View* v = this; v; v = v->superviewRaw_) {
        if (v == &ancestor) return true;
    }
    return false;
}

std::shared_ptr<View> View::viewWithTag(int tag) {
    // The view itself comes before its subviews, and each branch is searched to its end before the
    // next, so with repeated tags the first in that order answers.
    if (tag_ == tag) return shared_from_this();
    for (auto& sub : subviews_) {
        if (auto found = sub->viewWithTag(tag)) return found;
    }
    return nullptr;
}

// ---- layout

void View::setNeedsLayout() {
    needsLayout_ = true;
    noteSubtreeNeedsLayout();
}

void View::noteSubtreeNeedsLayout() {
    noteChange();
    // Superviews already marked have theirs marked too.
    for (View* v = this; v && !v->subtreeNeedsLayout_; v = v->superviewRaw_) v->subtreeNeedsLayout_ = true;
}

void View::layoutIfNeeded() { layoutSubtree(); }

void View::layoutSubtree() {
    // A subtree where nothing asked for layout is left as it is.
    if (!needsLayout_ && !subtreeNeedsLayout_) return;
    std::shared_ptr<View> keep = weak_from_this().lock();
    if (needsLayout_) {
        needsLayout_ = false;
        layoutSubviews();
        // Constraints come after layoutSubviews(), so for a constrained subview they have the last
        // word on the frame.
        applyConstraintsToSubviews();
        // Frames set by this pass belong to it, not to the next one.
        needsLayout_ = false;
    }
    auto subs = subviews_;
    for (auto& sub : subs) {
        // A hook may have moved a subview elsewhere since the copy was made; its new superview is
        // then in charge of it.
        if (sub->superviewRaw_ == this) sub->layoutSubtree();
    }
    // What asked for layout during the pass, below a view already passed,
    // waits for the next one.
    subtreeNeedsLayout_ = std::any_of(subviews_.begin(), subviews_.end(), [](const std::shared_ptr<View>& sub) {
        return sub->needsLayout_ || sub->subtreeNeedsLayout_;
    });
}

// Solves each subview in list order and each constraint in the order it was added, in one pass. A
// constraint on a sibling further down the list therefore reads the frame that sibling had before
// its own constraints were applied.
void View::applyConstraintsToSubviews() {
    const Rect container(Point{}, bounds_.size);
    auto subs = subviews_;
    for (auto& sub : subs) {
        if (sub->constraints_.empty()) continue;
        Rect f = sub->frame();
        // Solving starts from the present frame, so whatever no constraint mentions stays as it
        // is.
        AxisSolver x{f.x(), f.width()}, y{f.y(), f.height()};
        for (const LayoutConstraint& c : sub->constraints_) {
            double value;
            if (c.isConstant) {
                value = c.constant;
            } else {
                Rect source;
                if (auto other = c.other.lock()) {
                    if (other == sub) {
                        // A constraint on the view itself reads the values solved so far, not the
                        // stored frame. With Width set to 200 first, Height at 0.5 times its own
                        // Width becomes 100.
                        source = Rect(x.origin, y.origin, x.size, y.size);
                    } else if (other->superviewRaw_ == this) {
                        source = other->frame();
                    } else {
                        source = other->convertRectTo(other->bounds(), this);
                    }
                } else if (c.toSuperview) {
                    source = container;
                } else {
                    continue; // the other view is gone
                }
                // A right edge pinned to a superview 320 wide with a constant of -16 gives 320 * 1
                // - 16 = 304.
                value = attributeValue(source, c.otherAttribute) * c.multiplier + c.constant;
            }
            switch (c.attribute) {
            case LayoutAttribute::Left: x.setPosition(AxisSolver::Min, value); break;
            case LayoutAttribute::Right: x.setPosition(AxisSolver::Max, value); break;
            case LayoutAttribute::CenterX: x.setPosition(AxisSolver::Mid, value); break;
            case LayoutAttribute::Width: x.setSize(value); break;
            case LayoutAttribute::Top: y.setPosition(AxisSolver::Min, value); break;
            case LayoutAttribute::Bottom: y.setPosition(AxisSolver::Max, value); break;
            case LayoutAttribute::CenterY: y.setPosition(AxisSolver::Mid, value); break;
            case LayoutAttribute::Height: y.setSize(value); break;
            }
        }
        sub->setFrameInternal(Rect(x.origin, y.origin, x.size, y.size), false);
    }
}

// The default answers with the present size, so sizeToFit() changes nothing unless a subclass
// measures its content.
Size View::sizeThatFits(Size) const { return bounds_.size; }

void View::sizeToFit() {
    Size s = sizeThatFits(bounds_.size);
    // Without a transform the top left corner stays put. With one, the frame's size is not the
    // bounds' size, so the bounds are set and the centre stays.
    if (transform_.isIdentity()) {
        Rect f = frame();
        setFrame(Rect(f.origin, s));
    } else {
        setBounds(Rect(bounds_.origin, s));
    }
}

void View::addConstraint(const LayoutConstraint& c) {
    constraints_.push_back(c);
    setNeedsLayout();
    // Constraints are applied by the superview's layout pass, so marking this view alone would not
    // bring them into effect.
    if (superviewRaw_) superviewRaw_->setNeedsLayout();
}

void View::removeAllConstraints() {
    constraints_.clear();
    if (superviewRaw_) superviewRaw_->setNeedsLayout();
}

void View::pin(LayoutAttribute attribute, const std::shared_ptr<View>& other, LayoutAttribute otherAttribute,
               double constant, double multiplier) {
    LayoutConstraint c;
    c.attribute = attribute;
    c.other = other;
    // A null view means the superview. The flag is stored apart from the weak pointer, so a view
    // that has since gone away is not mistaken for the superview.
    c.toSuperview = !other;
    c.otherAttribute = otherAttribute;
    c.constant = constant;
    c.multiplier = multiplier;
    addConstraint(c);
}

void View::pinToSuperview(LayoutAttribute attribute, double constant) { pin(attribute, nullptr, attribute, constant); }

void View::pinEdgesToSuperview(EdgeInsets insets) {
    pinToSuperview(LayoutAttribute::Left, insets.left);
    // The constant is added to the superview's edge, so an inset from the right or the bottom has
    // to be negative.
    pinToSuperview(LayoutAttribute::Right, -insets.right);
    pinToSuperview(LayoutAttribute::Top, insets.top);
    pinToSuperview(LayoutAttribute::Bottom, -insets.bottom);
}

void View::setConstantSize(LayoutAttribute widthOrHeight, double value) {
    LayoutConstraint c;
    c.attribute = widthOrHeight;
    c.isConstant = true;
    c.toSuperview = false;
    c.constant = value;
    addConstraint(c);
}

// ---- hit-testing and coordinates

std::shared_ptr<View> View::hitTest(Point p) {
    if (hidden_ || !userInteractionEnabled_ || alpha_ < 0.01) return nullptr;
    // Views on the move take no touches unless their animation allows it.
    if (animation_ && animation_->blocksInteraction()) return nullptr;
    if (!pointInside(p)) return nullptr;
    auto subs = subviews_;
    // The last subview is drawn on top, so it is asked first.
    for (auto it = subs.rbegin(); it != subs.rend(); ++it) {
        View& sub = **it;
        AffineTransform toSub = toSuperviewTransform(sub);
        // A subview flattened by its transform covers no area and has no inverse to bring the
        // point into its coordinates.
        if (!toSub.isInvertible()) continue;
        if (auto hit = sub.hitTest(toSub.inverted().apply(p))) return hit;
    }
    return shared_from_this();
}

bool View::pointInside(Point p) const { return bounds_.contains(p); }

Point View::convertPointTo(Point p, const View* other) const { return conversion(this, other).apply(p); }

Point View::convertPointFrom(Point p, const View* other) const {
    // A null view cannot be the start of a conversion, so the way from here to the window is
    // worked out and inverted.
    if (!other) return conversion(this, nullptr).inverted().apply(p);
    return conversion(other, this).apply(p);
}

Rect View::convertRectTo(const Rect& r, const View* other) const { return conversion(this, other).apply(r); }

Rect View::convertRectFrom(const Rect& r, const View* other) const {
    if (!other) return conversion(this, nullptr).inverted().apply(r);
    return conversion(other, this).apply(r);
}

// ---- touches

void View::touchesBegan(const std::vector<Touch>& touches) {
    // A handler ends the journey: the superview hears of the touches only if this view has none.
    // The other three phases work in the same way, each looking at its own handler.
    if (onTouchesBegan) onTouchesBegan(touches);
    else if (auto parent = superview()) parent->touchesBegan(touches);
}

void View::touchesMoved(const std::vector<Touch>& touches) {
    if (onTouchesMoved) onTouchesMoved(touches);
    else if (auto parent = superview()) parent->touchesMoved(touches);
}

void View::touchesEnded(const std::vector<Touch>& touches) {
    if (onTouchesEnded) onTouchesEnded(touches);
    else if (auto parent = superview()) parent->touchesEnded(touches);
}

void View::touchesCancelled(const std::vector<Touch>& touches) {
    if (onTouchesCancelled) onTouchesCancelled(touches);
    else if (auto parent = superview()) parent->touchesCancelled(touches);
}

// ---- gesture recognisers

void View::addGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer) {
    if (!recognizer) return;
    // A recognizer serves one view at a time, so the former owner lets it go first, which cancels
    // a gesture in progress.
    if (View* owner = recognizer->view(); owner && owner != this) owner->removeGestureRecognizer(recognizer);
    if (std::find(gestureRecognizers_.begin(), gestureRecognizers_.end(), recognizer) != gestureRecognizers_.end())
        return;
    gestureRecognizers_.push_back(recognizer);
    recognizer->attach(this);
}

void View::removeGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer) {
    auto it = std::find(gestureRecognizers_.begin(), gestureRecognizers_.end(), recognizer);
    if (it == gestureRecognizers_.end()) return;
    std::shared_ptr<GestureRecognizer> keep = *it;
    gestureRecognizers_.erase(it);
    // A gesture under way is ended while the recognizer still knows its view; it is detached only
    // afterwards. The local reference keeps it alive through both steps.
    if (keep->state() == GestureRecognizer::State::Began || keep->state() == GestureRecognizer::State::Changed)
        keep->transition(GestureRecognizer::State::Cancelled);
    keep->attach(nullptr);
}

// ---- animation

ViewAnimation& View::animationState() {
    // Made on first use. For a view without this object, the presentation getters return the model
    // values at once.
    if (!animation_) animation_ = std::make_unique<ViewAnimation>(*this);
    return *animation_;
}

void View::animate(double duration, double delay, AnimationOptions options, const std::function<void()>& changes,
                   std::function<void(bool)> completion) {
    ViewAnimation::run(duration, delay, options, std::nullopt, changes, std::move(completion));
}

void View::animate(double duration, const std::function<void()>& changes, std::function<void(bool)> completion) {
    ViewAnimation::run(duration, 0, AnimationOptions(), std::nullopt, changes, std::move(completion));
}

void View::animateWithSpring(double duration, double delay, double damping, double initialVelocity,
                             AnimationOptions options, const std::function<void()>& changes,
                             std::function<void(bool)> completion) {
    ViewAnimation::run(duration, delay, options, ViewAnimation::Spring{damping, initialVelocity}, changes,
                       std::move(completion));
}

void View::performWithoutAnimation(const std::function<void()>& changes) { ViewAnimation::runWithoutAnimation(changes); }

// The model value is handed in and the value on screen comes back. Centre, transform and alpha
// also pass through applyLayer(); bounds and background colour do not.
Point View::presentationCenter() const {
    if (!animation_) return center_;
    ViewAnimation::Value m;
    m.point = center_;
    return animation_->applyLayer(animation_->present(Property::Center, m).point);
}

Rect View::presentationBounds() const {
    if (!animation_) return bounds_;
    ViewAnimation::Value m;
    m.rect = bounds_;
    return animation_->present(Property::Bounds, m).rect;
}

AffineTransform View::presentationTransform() const {
    if (!animation_) return transform_;
    ViewAnimation::Value m;
    m.transform = transform_;
    return animation_->applyLayer(animation_->present(Property::Transform, m).transform);
}

double View::presentationAlpha() const {
    if (!animation_) return alpha_;
    ViewAnimation::Value m;
    m.number = alpha_;
    return animation_->applyLayer(animation_->present(Property::Alpha, m).number);
}

std::optional<Color> View::presentationBackgroundColor() const {
    if (!animation_) return backgroundColor_;
    ViewAnimation::Value m;
    m.color = backgroundColor_;
    return animation_->present(Property::BackgroundColor, m).color;
}

// Same construction as frame(), from the values on screen instead of the model ones.
Rect View::presentationFrame() const {
    if (!animation_) return frame();
    Size s = presentationBounds().size;
    Rect local(-s.width / 2, -s.height / 2, s.width, s.height);
    AffineTransform t = presentationTransform();
    if (!t.isIdentity()) local = t.apply(local);
    Point c = presentationCenter();
    return local.offset(c.x, c.y);
}

// The state object can exist with nothing running in it, so both tests are needed.
bool View::hasAnimations() const { return animation_ && !animation_->isEmpty(); }

void View::addAnimation(const LayerAnimation& animation, const std::string& key) {
    animationState().addLayerAnimation(animation, key);
    setNeedsDisplay();
}

void View::removeAnimation(const std::string& key) {
    if (animation_) animation_->removeLayerAnimation(key);
    setNeedsDisplay();
}

void View::removeAllAnimations() {
    if (animation_) animation_->removeAll();
    setNeedsDisplay();
}

const LayerAnimation* View::animationForKey(const std::string& key) const {
    return animation_ ? animation_->layerAnimation(key) : nullptr;
}

std::vector<std::string> View::animationKeys() const {
    return animation_ ? animation_->layerAnimationKeys() : std::vector<std::string>();
}

// ---- first responder

bool View::becomeFirstResponder() {
    if (!canBecomeFirstResponder()) return false;
    Window* w = window();
    if (!w) return false;
    View* current = w->firstResponder();
    if (current == this) return true;
    // The present first responder may refuse, and then nothing changes. Only after it agrees does
    // the window get the new one.
    if (current && !current->resignFirstResponder()) return false;
    w->setFirstResponder(this);
    return true;
}

bool View::resignFirstResponder() {
    Window* w = window();
    if (w && w->firstResponder() == this) w->setFirstResponder(nullptr);
    return true;
}

bool View::isFirstResponder() const {
    Window* w = window();
    return w && w->firstResponder() == this;
}

// ---- the back key

bool View::handleBack() {
    if (!backHandler_) return false;
    // The handler may take itself away while it runs.
    const std::function<bool()> handler = *backHandler_;
    return handler();
}

void View::setBackHandler(std::function<bool()> handler) {
    // An empty function clears the handler, so handleBack() answers false without calling
    // anything.
    backHandler_ = handler ? std::make_unique<std::function<bool()>>(std::move(handler)) : nullptr;
}

// ---- drawing

void View::draw(Canvas& canvas, const Rect& bounds) {
    if (onDraw) onDraw(canvas, bounds);
}

void View::render(Canvas& canvas) { render(canvas, nullptr); }

// Places the view in its superview's coordinates and leaves the drawing to renderContent().
// Without a pass nothing is left out.
void View::render(Canvas& canvas, const FramePass* pass) {
    // What is drawn is the presentation: animations in flight applied.
    const AffineTransform transform = animation_ ? presentationTransform() : transform_;
    const double alpha = animation_ ? presentationAlpha() : alpha_;
    // A transform that flattens the view (a zero scale) leaves nothing to see.
    if (hidden_ || alpha <= 0 || !transform.isInvertible()) return;
    // A frame that draws part of a window leaves out what lies wholly
    // outside that part (as its last gathering placed it).
    if (pass && pass->cull && drawn_ && !intersectsAny(drawn_->subtreeExtent, *pass->rects)) return;
    canvas.save();
    if (animation_) {
        // The same mapping as toSuperviewTransform(), made from the values on screen.
        const Rect b = presentationBounds();
        const Point c = presentationCenter();
        canvas.concat(AffineTransform::translation(-(b.x() + b.width() / 2), -(b.y() + b.height() / 2))
                          .concat(transform)
                          .concat(AffineTransform::translation(c.x, c.y)));
    } else {
        canvas.concat(toSuperviewTransform(*this));
    }
    renderContent(canvas, pass);
    canvas.restore();
}

// Draws in the view's own coordinates, back to front: backdrop blur, background, own drawing,
// subviews, border. The mask wraps all but the blur, the transparency layer lies outside the
// shadow, and each begin or save is closed in reverse order. The caller has already set the canvas
// to these coordinates.
void View::renderContent(Canvas& canvas, const FramePass* pass) {
    // A view on the move looks different in every frame, and so do the
    // shadows it is part of; so does it once more when it stops.
    const bool animating = animation_ && !animation_->isEmpty();
    if (animating || renderedAnimating_) {
        shadowCache_.clear();
        invalidateShadowsFrom(superviewRaw_);
    }
    renderedAnimating_ = animating;
    const double alpha = animation_ ? presentationAlpha() : alpha_;
    if (hidden_ || alpha <= 0) return;
    const Rect b = animation_ ? presentationBounds() : bounds_;
    const std::optional<Color> background = animation_ ? presentationBackgroundColor() : backgroundColor_;
    const bool rounded = cornerRadius_ > 0;
    // While this view draws, the canvas uses its shadow cache; the previous one is handed back at
    // the end, so nested views each get their own.
    ShadowCache* outerCache = canvas.lendShadowCache(&shadowCache_);
    canvas.save();

    // What lies behind is blurred before anything of this view is drawn.
    if (backdropBlur_ > 0) {
        canvas.save();
        if (rounded) canvas.clipToRoundedRect(b, cornerRadius_);
        else canvas.clipToRect(b);
        canvas.blurRegion(b, backdropBlur_);
        canvas.restore();
    }

    // A mask shapes everything the view draws, its subviews included.
    if (maskImage_) {
        canvas.clipToMask(*maskImage_, maskFrame_.isEmpty() ? b : maskFrame_);
    } else if (maskPath_) {
        canvas.beginPath();
        maskPath_(canvas, b);
        canvas.clipToPath();
    }

    // A layer fades the finished picture as a whole. Fading each part separately would let a
    // background show through the subviews on top of it.
    const bool layer = alpha < 1;
    if (layer) canvas.beginTransparencyLayer(alpha);
    // As on the phone, a view that clips casts no shadow.
    const bool shadow = hasShadow_ && shadowOpacity_ > 0 && !clipsToBounds_;
    if (shadow) canvas.beginShadow(shadowColor_.withAlpha(shadowColor_.alpha * shadowOpacity_), shadowOffset_,
                                   shadowRadius_);

    if (background && !background->isClear()) {
        if (rounded) canvas.fillRoundedRect(b, cornerRadius_, *background);
        else canvas.fillRect(b, *background);
    }

    // This inner save confines the clip to the drawing and the subviews, so the border is stroked
    // without it.
    canvas.save();
    if (clipsToBounds_) {
        if (rounded) canvas.clipToRoundedRect(b, cornerRadius_);
        else canvas.clipToRect(b);
    }
    draw(canvas, b);
    // A shadow is made of the whole subtree: nothing of it is left out.
    FramePass whole;
    const FramePass* subviewPass = pass;
    if (shadow && pass && pass->cull) {
        whole = *pass;
        whole.cull = false;
        subviewPass = &whole;
    }
    auto subs = subviews_;
    for (auto& sub : subs) sub->render(canvas, subviewPass);
    canvas.restore();

    // The border lies on top of the subviews, inside the bounds.
    if (borderWidth_ > 0 && !borderColor_.isClear()) {
        // A stroke lies half on each side of its path. A border 4 wide is drawn on a path 2 points
        // in, and a corner radius of 10 becomes 8 there.
        Rect r = b.inset(borderWidth_ / 2, borderWidth_ / 2);
        if (rounded)
            canvas.strokeRoundedRect(r, std::max(0.0, cornerRadius_ - borderWidth_ / 2), borderColor_, borderWidth_);
        else canvas.strokeRect(r, borderColor_, borderWidth_);
    }

    if (shadow) canvas.endShadow();
    if (layer) canvas.endTransparencyLayer();
    canvas.restore();
    canvas.restoreShadowCache(outerCache);

    // Where the shadows fell, for the next frames' damage; a frame that
    // assumed less draws the rest again.
    shadowSpill_ = shadowCache_.shadowBounds();
    // Applies to a window's frame only. If the shadows fell outside the area this frame counted
    // on, that area was clipped away or not redrawn, so it is handed back in `late` to be drawn
    // again.
    if (pass && pass->late && drawn_ && !shadowSpill_.isEmpty()) {
        const Rect spill = drawn_->toWindow.apply(shadowSpill_).intersection(drawn_->clip);
        if (!spill.isEmpty() && !drawn_->extent.contains(spill)) {
            pass->late->push_back(spill.inset(-kDrawingMargin, -kDrawingMargin).intersection(drawn_->clip));
            // The assumed area grows with it, so drawing again does not report the same spill a
            // second time.
            drawn_->extent = drawn_->extent.unionWith(pass->late->back());
        }
    }
}

// ---- the window's frames

Rect View::forgetDrawn() {
    if (!drawn_) return {};
    const Rect was = drawn_->subtreeExtent;
    drawn_.reset();
    // A subview is only drawn where its superview is.
    for (auto& sub : subviews_) sub->forgetDrawn();
    return was;
}

// What one walk over the tree collects, in window coordinates: areas to draw, the areas of views
// that blur their background, and regions whose pixels can be moved instead of drawn.
struct View::GatherPass {
    std::vector<Rect> damage;
    std::vector<Rect> backdrops;
    std::vector<FrameShift> shifts;
    double scale = 1;
};

namespace {

bool isPureTranslation(const AffineTransform& t) { return t.a == 1 && t.b == 0 && t.c == 0 && t.d == 1; }

// Equal but for the rounding of sums of offsets.
bool nearlySameTransform(const AffineTransform& x, const AffineTransform& y) {
    constexpr double e = 1e-9;
    return std::fabs(x.a - y.a) < e && std::fabs(x.b - y.b) < e && std::fabs(x.c - y.c) < e &&
           std::fabs(x.d - y.d) < e && std::fabs(x.tx - y.tx) < e && std::fabs(x.ty - y.ty) < e;
}

// With 2 pixels to a point, 10.5 is whole (21 pixels); with 1 it is not. The tolerance takes up
// rounding in the sums.
bool isOnWholePixel(double v, double scale) { return std::fabs(v * scale - std::round(v * scale)) < 1e-6; }

} // namespace

void View::damageOverShifts(std::vector<Rect>& damage, const std::vector<FrameShift>& shifts, const Rect& was,
                            const Rect& now) {
    for (const auto& s : shifts) {
        if (!was.isEmpty()) {
            // Moving a region's pixels drags along the image of whatever lay over it. A bar at y
            // 100 over content moved by -20 leaves a copy at 80, so that place is drawn, and so is
            // the bar's present place.
            const Rect ghost = was.offset(s.by.x, s.by.y).intersection(s.rect);
            if (!ghost.isEmpty()) damage.push_back(ghost);
        }
        const Rect here = now.intersection(s.rect);
        if (!here.isEmpty()) damage.push_back(here);
    }
}

// Brings the record in line with the pixels after a move. The comparison in gatherDamage() then
// finds content that only scrolled unchanged and does not draw it again. Parts moved out of the
// region are cut off. The caller checks that there is a record.
void View::shiftDrawn(const FrameShift& shift) {
    const Point by = shift.by;
    drawn_->toWindow = drawn_->toWindow.concat(AffineTransform::translation(by.x, by.y));
    drawn_->clip = drawn_->clip.offset(by.x, by.y).intersection(shift.rect);
    drawn_->extent = drawn_->extent.offset(by.x, by.y).intersection(drawn_->clip);
    drawn_->subtreeExtent = drawn_->subtreeExtent.offset(by.x, by.y).intersection(shift.rect);
}

// Decides whether the last frame's pixels can be moved instead of drawn, and returns the region
// and the distance. Each test is needed: a failed one means that a moved pixel could differ from a
// drawn one, and the view is then drawn in the normal way.
std::optional<View::FrameShift> View::scrollShift(const GatherPass& pass, const AffineTransform& toWindow,
                                                  const Rect& b, const Rect& clip) const {
    // Only the scroll changed: the view stays where it was, its content
    // moves by whole pixels.
    if (!drawn_ || drawn_->bounds.size != b.size || drawn_->bounds.origin == b.origin || drawn_->clip != clip) {
        return std::nullopt;
    }
    if (!isPureTranslation(toWindow) || !isPureTranslation(drawn_->toWindow)) return std::nullopt;
    // Content moves against the scroll: going from an origin y of 0 to 30 gives -30, upwards.
    const Point moved{drawn_->bounds.x() - b.x(), drawn_->bounds.y() - b.y()};
    // The mapping to the window contains the bounds origin, so a scroll alone changes it by
    // exactly this distance. Any other difference means that the view itself moved too.
    if (std::fabs(toWindow.tx - drawn_->toWindow.tx - moved.x) > 1e-9 ||
        std::fabs(toWindow.ty - drawn_->toWindow.ty - moved.y) > 1e-9) {
        return std::nullopt;
    }
    const double scale = pass.scale;
    if (!isOnWholePixel(moved.x, scale) || !isOnWholePixel(moved.y, scale)) return std::nullopt;
    // Its background covers every pixel of it before anything it holds is
    // drawn, all of which it clips; nothing of it is drawn on top of that
    // but the subviews, and nothing around it shapes or blends it.
    if (!clipsToBounds_ || cornerRadius_ > 0 || borderWidth_ > 0 || maskImage_ || maskPath_ || backdropBlur_ > 0)
        return std::nullopt;
    if (!backgroundColor_ || backgroundColor_->alpha < 1) return std::nullopt;
    // Superviews are tested as well, since an animation, blending, border, mask or shadow of
    // theirs reaches into this region.
    for (const View* v = superviewRaw_; v; v = v->superviewRaw_) {
        if (v->hasAnimations() || v->alpha_ < 1 || v->borderWidth_ > 0 || v->maskImage_ || v->maskPath_ ||
            (v->hasShadow_ && v->shadowOpacity_ > 0))
            return std::nullopt;
    }
    const Rect rect = toWindow.apply(b).intersection(clip);
    if (rect.isEmpty()) return std::nullopt;
    for (const double edge : {rect.minX(), rect.minY(), rect.maxX(), rect.maxY()})
        if (!isOnWholePixel(edge, scale)) return std::nullopt;
    // Two moves over the same pixels would disturb each other, so the first one found keeps its
    // region.
    for (const FrameShift& other : pass.shifts)
        if (other.rect.intersects(rect)) return std::nullopt;
    return FrameShift{rect, Point{std::round(moved.x * scale) / scale, std::round(moved.y * scale) / scale}};
}

// Compares this view with its record, adds what must be drawn to the pass and goes on to the
// subviews. It returns whether anything changed, which a superview with a shadow needs to know.
// `force` comes from a superview whose change affects its whole subtree; `shift` is set when the
// view lies in a region already being moved.
bool View::gatherDamage(GatherPass& pass, const AffineTransform& toWindow, const Rect& clip, bool force,
                        const FrameShift* shift) {
    std::vector<Rect>& damage = pass.damage;
    // Inside a region that moved, what the last frame drew lies where it
    // was moved to.
    if (shift && drawn_) shiftDrawn(*shift);
    const bool animating = hasAnimations();
    const double alpha = animation_ ? presentationAlpha() : alpha_;
    const bool wasAnimating = drawn_ && drawn_->animating;
    // A view whose animation has just ended is drawn once more, so that the last frame shows its
    // final state.
    const bool forceSubtree = force || subtreeNeedsDisplay_ || animating || wasAnimating;
    const bool ownChanged = forceSubtree || needsDisplay_;
    const bool subviewsChanged = subviewsChanged_;
    // Copied above and cleared here, so a change made after this point is kept for the next frame.
    needsDisplay_ = subtreeNeedsDisplay_ = subviewsChanged_ = false;
    if (hidden_ || alpha <= 0) {
        const Rect was = forgetDrawn();
        if (!was.isEmpty()) damage.push_back(was);
        if (!shift) damageOverShifts(damage, pass.shifts, was, Rect());
        return !was.isEmpty();
    }

    const Rect b = animation_ ? presentationBounds() : bounds_;
    // A scroll alone moves what was drawn of the subviews instead.
    std::optional<FrameShift> scrolled;
    // A view that must be drawn anyway gains nothing from a move, and one inside a moved region
    // must not start a second.
    if (!shift && !ownChanged) scrolled = scrollShift(pass, toWindow, b, clip);
    const bool moved =
        !scrolled && (!drawn_ || !nearlySameTransform(drawn_->toWindow, toWindow) || drawn_->bounds != b);
    const bool shadow = hasShadow_ && shadowOpacity_ > 0 && !clipsToBounds_;
    // The bounds and where its shadows fell last time, with a margin.
    Rect extent = toWindow.apply(b.unionWith(shadowSpill_)).inset(-kDrawingMargin, -kDrawingMargin);
    if (shadow) extent = withShadowAround(extent, shadowOffset_, shadowRadius_);
    extent = extent.intersection(clip);
    bool changed = ownChanged || moved || subviewsChanged;
    if (ownChanged || moved) {
        // Both the old and the new place are damaged: the first to remove the old image, the
        // second to draw the new one.
        if (drawn_) damage.push_back(drawn_->extent);
        damage.push_back(extent);
    }
    // A view outside the moved region may still lie over it, so the copy of it that the move
    // leaves behind is cleared up.
    if (!shift) damageOverShifts(damage, pass.shifts, drawn_ ? drawn_->extent : Rect(), extent);
    if (backdropBlur_ > 0) pass.backdrops.push_back(extent);
    if (scrolled) {
        pass.shifts.push_back(*scrolled);
        // What the move leaves uncovered is drawn.
        const Rect& r = scrolled->rect;
        const Point by = scrolled->by;
        // A move by -30 in a region from 0 to 400 uncovers 370 to 400. Moves longer than the
        // region are limited to its size.
        if (by.y > 0) damage.push_back(Rect(r.minX(), r.minY(), r.width(), std::min(by.y, r.height())));
        if (by.y < 0) damage.push_back(Rect(r.minX(), std::max(r.minY(), r.maxY() + by.y), r.width(), std::min(-by.y, r.height())));
        if (by.x > 0) damage.push_back(Rect(r.minX(), r.minY(), std::min(by.x, r.width()), r.height()));
        if (by.x < 0) damage.push_back(Rect(std::max(r.minX(), r.maxX() + by.x), r.minY(), std::min(-by.x, r.width()), r.height()));
    }
    // The subviews' region moves with this view's scroll or with the one it
    // lies in (a copy: the shifts may grow below).
    const std::optional<FrameShift> subShift = scrolled ? scrolled : shift ? std::optional(*shift) : std::nullopt;

    // Subviews of a clipping view count only within its bounds, so parts hidden by it add no
    // damage.
    const Rect subviewClip = clipsToBounds_ ? clip.intersection(toWindow.apply(b)) : clip;
    Rect subtree = extent;
    for (auto& sub : subviews_) {
        const AffineTransform t = sub->animation_ ? sub->presentationTransform() : sub->transform_;
        if (!t.isInvertible()) {
            // The record is moved first, so that the area forgotten next is where the old image
            // lies after the shift.
            if (subShift && sub->drawn_) sub->shiftDrawn(*subShift);
            const Rect was = sub->forgetDrawn();
            if (!was.isEmpty()) damage.push_back(was);
            if (!subShift) damageOverShifts(damage, pass.shifts, was, Rect());
            changed = changed || !was.isEmpty();
            continue;
        }
        const Rect sb = sub->animation_ ? sub->presentationBounds() : sub->bounds_;
        const Point sc = sub->animation_ ? sub->presentationCenter() : sub->center_;
        const AffineTransform subToWindow = AffineTransform::translation(-(sb.x() + sb.width() / 2),
                                                                         -(sb.y() + sb.height() / 2))
                                                .concat(t)
                                                .concat(AffineTransform::translation(sc.x, sc.y))
                                                .concat(toWindow);
        // The call stands before the `||` on purpose: the other way round, a change already found
        // would skip the remaining subviews and leave their marks and records untouched.
        changed = sub->gatherDamage(pass, subToWindow, subviewClip, forceSubtree,
                                    subShift ? &*subShift : nullptr) ||
                  changed;
        if (sub->drawn_) subtree = subtree.unionWith(sub->drawn_->subtreeExtent);
    }
    if (shadow) {
        // The shadow follows the whole subtree.
        subtree = withShadowAround(subtree, shadowOffset_, shadowRadius_).intersection(clip);
        // A change anywhere below alters the shadow's shape, so its old and new reach are drawn
        // and the cached blur is dropped.
        if (changed) {
            if (drawn_) damage.push_back(drawn_->subtreeExtent);
            damage.push_back(subtree);
            shadowCache_.clear();
        }
    }
    // Stored only now, because everything above compares with the previous frame.
    if (!drawn_) drawn_ = std::make_unique<DrawnState>();
    *drawn_ = DrawnState{toWindow, b, clip, extent, subtree, animating};
    return changed;
}

std::vector<Rect> View::gatherWindowDamage(double scale, std::vector<FrameShift>& shifts) {
    GatherPass pass;
    pass.scale = scale;
    // A window's coordinates start at its bounds origin, so that origin is taken off before its
    // subviews are placed.
    gatherDamage(pass, AffineTransform::translation(-bounds_.x(), -bounds_.y()), Rect(Point{}, bounds_.size), false,
                 nullptr);
    std::vector<Rect>& damage = pass.damage;
    std::vector<Rect>& backdrops = pass.backdrops;
    // A frosted view blurs what lies behind it over all its bounds: touched
    // at all, it is drawn again whole (which may touch another).
    for (bool grew = !backdrops.empty(); grew;) {
        grew = false;
        for (Rect& backdrop : backdrops) {
            // The extra point on each side also catches damage that only touches the edge of the
            // view.
            if (backdrop.isEmpty() || !intersectsAny(backdrop.inset(-1, -1), damage)) continue;
            damage.push_back(backdrop);
            // Emptied once used, so each backdrop is added at most one time and the loop ends.
            backdrop = Rect();
            grew = true;
        }
    }
    shifts = std::move(pass.shifts);
    return damage;
}

// Draws the given areas of the window, or all of it when `everything` is set, and returns the
// areas where shadows fell outside what was planned. The caller draws those in a further call.
std::vector<Rect> View::renderWindowRects(Canvas& canvas, const std::vector<Rect>& rects, bool everything) {
    std::vector<Rect> late;
    FramePass pass;
    pass.rects = &rects;
    pass.cull = !everything;
    pass.late = &late;
    canvas.save();
    if (!everything) {
        canvas.beginPath();
        for (const Rect& r : rects) canvas.addRect(r);
        canvas.clipToPath();
    }
    // Clearing is skipped when the window is known to cover every pixel itself. Otherwise old
    // pixels would show through; the clip above limits the clearing to the given areas.
    if (!coversWindowOpaque(canvas.scale())) canvas.clear(Color::clearColor());
    canvas.translate(-bounds_.x(), -bounds_.y());
    // Calls renderContent() and not render(), so the window's own centre and transform do not
    // shift the picture.
    renderContent(canvas, &pass);
    canvas.restore();
    return late;
}

bool View::coversWindowOpaque(double scale) const {
    // Each of these could leave pixels untouched or only partly covered. The answer is no in
    // doubtful cases, which costs a clearing but not a wrong picture.
    if (animation_ || hidden_ || alpha_ < 1 || cornerRadius_ > 0) return false;
    if (maskImage_ || maskPath_ || hasShadow_ || backdropBlur_ > 0) return false;
    // A size that ends within a pixel leaves that pixel only partly covered, so it does not count
    // as opaque.
    const auto whole = [scale](double v) { return std::fabs(v * scale - std::round(v * scale)) < 1e-9; };
    if (!whole(bounds_.width()) || !whole(bounds_.height())) return false;
    if (backgroundColor_ && backgroundColor_->alpha >= 1) return true;
    // Otherwise its first subview, lying exactly over it, may cover it (what
    // the view draws before that cannot show either): a window holding a
    // screen.
    if (subviews_.empty()) return false;
    const View& first = *subviews_.front();
    // The same question goes down the chain of first subviews, as long as each lies exactly over
    // the one holding it.
    return first.transform_.isIdentity() && first.frame() == bounds_ && first.coversWindowOpaque(scale);
}

ImageRef View::renderToImage(double scale) const {
    // A scale of 0 or less means the screen's own scale.
    double s = scale > 0 ? scale : Screen::scale();
    Canvas canvas(bounds_.size, s);
    canvas.translate(-bounds_.x(), -bounds_.y());
    // Drawing updates the views' shadow caches, hence the cast. Without a pass the whole subtree
    // is drawn, and the window's record of what it last drew is not touched.
    const_cast<View*>(this)->renderContent(canvas);
    return canvas.makeImage();
}

// The same drawing as renderToImage(), written to a file; the result is the canvas's own report of
// success.
bool View::writePng(const std::string& path, double scale) const {
    double s = scale > 0 ? scale : Screen::scale();
    Canvas canvas(bounds_.size, s);
    canvas.translate(-bounds_.x(), -bounds_.y());
    const_cast<View*>(this)->renderContent(canvas);
    return canvas.writePng(path);
}

} // namespace platform
