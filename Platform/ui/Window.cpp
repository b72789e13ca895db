/*
 * Runs the root of a view tree: it routes touch sequences, tracks the first responder, redraws
 * damaged areas, swaps the root controller and sends the back key to the front layer. Touches go
 * from hit-testing into the gesture router, which keeps receiving them until the sequence ends.
 * Changes gather in a damage list through addDamage, and renderFrame turns that list, plus what
 * the view tree reports, into pixel moves and clipped redraws, then remembers the canvas and size
 * so the next frame can build on them. One file-wide pointer names the key window and is cleared
 * when that window is destroyed.
 */
#include "Window.h"

#include "GestureRecognizerRouter.h"
#include "PresentationList.h"
#include "Screen.h"
#include "ViewController.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace platform {

Window::Window(Rect frame)
    : View(frame.isEmpty() ? Screen::bounds() : frame), gestures_(std::make_shared<GestureRecognizerRouter>()) {}

namespace {
Window* gKeyWindow = nullptr;
} // namespace

Window::~Window() {
    // Keeps keyWindow() from returning a dangling pointer, since the pointer owns nothing.
    if (gKeyWindow == this) gKeyWindow = nullptr;
    // The subviews outlive the window only if someone else holds them; they
    // are then in no window.
    firstResponder_ = nullptr;
    firstResponderWeak_.reset();
    // The copy keeps the subviews alive until the last loop. Their parent links are cut before any
    // of them is notified, so a handler cannot climb back into the half-destroyed window.
    auto subs = subviews_;
    for (auto& sub : subs) {
        sub->superview_.reset();
        sub->superviewRaw_ = nullptr;
    }
    subviews_.clear();
    for (auto& sub : subs) sub->notifyMovedToWindow();
}

void Window::sendTouchesBegan(const std::vector<Touch>& touches) {
    if (touches.empty()) return;
    // More fingers (new ids) join the sequence in progress; otherwise a new
    // sequence replaces one that never ended.
    if (!touchActive_ || !gestures_->joins(touches)) {
        // Only the first touch is hit-tested. If it lands on nothing, touchActive_ stays false and
        // the later moves, ends and cancels are dropped until another Began.
        std::shared_ptr<View> view = hitTest(touches.front().locationInWindow);
        touchedView_ = view;
        touchActive_ = bool(view);
        gestures_->beginSequence(view);
    }
    if (touchActive_) gestures_->deliver(GestureRecognizerRouter::kBegan, touches);
}

void Window::sendTouchesMoved(const std::vector<Touch>& touches) {
    if (!touchActive_) return;
    gestures_->deliver(GestureRecognizerRouter::kMoved, touches);
}

void Window::sendTouchesEnded(const std::vector<Touch>& touches) {
    if (!touchActive_) return;
    gestures_->deliver(GestureRecognizerRouter::kEnded, touches);
    // Lifting one of two fingers leaves the sequence active, so the other finger's moves are still
    // delivered.
    touchActive_ = gestures_->hasTouchesDown();
}

void Window::sendTouchesCancelled(const std::vector<Touch>& touches) {
    if (!touchActive_) return;
    // Cleared before delivery, so a Began sent from within a cancel handler starts a new sequence
    // instead of joining this one.
    touchActive_ = false;
    gestures_->deliver(GestureRecognizerRouter::kCancelled, touches);
}

View* Window::firstResponder() const {
    if (!firstResponder_ || firstResponderWeak_.expired()) return nullptr;
    return firstResponder_;
}

void Window::setFirstResponder(View* responder) {
    firstResponder_ = responder;
    // The weak reference is what shows whether the raw pointer is still good. A responder not
    // owned by a shared_ptr yields an empty one, and firstResponder() then returns null.
    firstResponderWeak_ = responder ? responder->weak_from_this() : std::weak_ptr<View>();
}

Rect Window::keyboardFrameFor(const View& responder) const {
    const Size size = bounds().size;
    double height;
    if (auto input = responder.inputView()) {
        height = input->frame().height();
    } else {
        // With a keyboard height of 300 and a bottom inset of 34, an 800-point-high window gives a
        // frame at y 466, 334 high. A profile height of 0 gives an empty frame on the bottom edge,
        // without the inset.
        const ScreenProfile& screen = Screen::current();
        // A hardware keyboard leaves the whole window to the app.
        height = screen.keyboardHeight > 0 ? screen.keyboardHeight + screen.safeAreaInsets.bottom : 0;
    }
    return Rect(0, size.height - height, size.width, height);
}

ImageRef Window::snapshot(double scale) {
    layoutIfNeeded();
    return renderToImage(scale);
}

namespace {

// Past this many rectangles the two whose union adds least are merged.
constexpr size_t kMaxDamageRects = 8;
// Past this share of the window a frame is drawn whole.
constexpr double kWholeFrameShare = 0.6;

double areaOf(const Rect& r) { return r.isEmpty() ? 0 : r.width() * r.height(); }

bool overlapsOrTouches(const Rect& a, const Rect& b) {
    return a.minX() <= b.maxX() && b.minX() <= a.maxX() && a.minY() <= b.maxY() && b.minY() <= a.maxY();
}

// Whether two rectangles that overlap or touch are drawn as one: when the
// one around both covers little more than they do (a thin strip along the
// edge of a large one is kept apart from it).
bool mergesWith(const Rect& a, const Rect& b) {
    if (!overlapsOrTouches(a, b)) return false;
    // Two 10x10 squares side by side merge: the union is 200 against a limit of 251. A 200x2 strip
    // under a 100x100 square does not: the union is 20400 against 13001.
    return areaOf(a.unionWith(b)) <= (areaOf(a) + areaOf(b)) * 1.25 + 1;
}

// Out to whole pixels of the scale.
Rect onWholePixels(const Rect& r, double scale) {
    // At scale 2, a span from 0.3 to 1.2 becomes 0 to 1.5, which is pixels 0 to 3.
    const double x0 = std::floor(r.minX() * scale) / scale, y0 = std::floor(r.minY() * scale) / scale;
    return Rect(x0, y0, std::ceil(r.maxX() * scale) / scale - x0, std::ceil(r.maxY() * scale) / scale - y0);
}

} // namespace

void Window::addDamage(const Rect& rect) {
    Rect r = rect.intersection(Rect(Point{}, bounds().size));
    if (r.isEmpty()) return;
    noteChange();
    // Overlapping rectangles become one, which may overlap another.
    for (size_t i = 0; i < damage_.size();) {
        if (mergesWith(damage_[i], r)) {
            r = r.unionWith(damage_[i]);
            damage_.erase(damage_.begin() + static_cast<std::ptrdiff_t>(i));
            // The grown rectangle may now merge with ones already passed over, so the scan starts
            // again. It ends because each merge removes an entry.
            i = 0;
        } else {
            ++i;
        }
    }
    damage_.push_back(r);
    if (damage_.size() <= kMaxDamageRects) return;
    size_t bestI = 0, bestJ = 1;
    double bestGrowth = -1;
    for (size_t i = 0; i < damage_.size(); ++i)
        for (size_t j = i + 1; j < damage_.size(); ++j) {
            double growth = areaOf(damage_[i].unionWith(damage_[j])) - areaOf(damage_[i]) - areaOf(damage_[j]);
            if (bestGrowth < 0 || growth < bestGrowth) {
                bestGrowth = growth;
                bestI = i;
                bestJ = j;
            }
        }
    Rect merged = damage_[bestI].unionWith(damage_[bestJ]);
    // bestJ is the larger index, so erasing it first leaves bestI valid. Seven entries remain of
    // nine, so the addDamage call below cannot overflow the list again.
    damage_.erase(damage_.begin() + static_cast<std::ptrdiff_t>(bestJ));
    damage_.erase(damage_.begin() + static_cast<std::ptrdiff_t>(bestI));
    addDamage(merged);
}

std::vector<Rect> Window::renderFrame(Canvas& canvas) {
    layoutIfNeeded();
    const double scale = canvas.scale();
    // What was to be drawn again before this frame lies where the scrolls
    // below move it, too.
    const std::vector<Rect> pending = damage_;
    // The copy is taken before this frame's damage is added. A stale area at y 100 to 120 under a
    // scroll of -30 has its old pixels carried to 70 to 90, so both places must be redrawn.
    std::vector<FrameShift> shifts;
    for (const Rect& r : gatherWindowDamage(scale, shifts)) addDamage(r);
    for (const FrameShift& shift : shifts)
        for (const Rect& r : pending) addDamage(r.offset(shift.by.x, shift.by.y).intersection(shift.rect));
    const Rect whole(Point{}, bounds().size);
    double share = 0;
    // Overlapping rectangles count twice here, so the share can exceed what is really covered. The
    // tiny floor avoids dividing by zero in an empty window.
    for (const Rect& r : damage_) share += areaOf(r) / std::max(1e-9, areaOf(whole));
    const bool everything = fullRedraw_ || canvas.serial() != frameCanvas_ || whole.size != frameSize_ ||
                            share >= kWholeFrameShare;
    std::vector<Rect> rects;
    if (everything) {
        rects.push_back(whole);
    } else {
        // Scrolled views move what they showed; only what that leaves
        // uncovered, and what changed, is drawn.
        for (const FrameShift& shift : shifts) {
            // The moves come before any drawing, because they must carry the last frame's pixels
            // and not new ones.
            canvas.movePixels(static_cast<int>(std::lround(shift.rect.minX() * scale)),
                              static_cast<int>(std::lround(shift.rect.minY() * scale)),
                              static_cast<int>(std::lround(shift.rect.width() * scale)),
                              static_cast<int>(std::lround(shift.rect.height() * scale)),
                              static_cast<int>(std::lround(shift.by.x * scale)),
                              static_cast<int>(std::lround(shift.by.y * scale)));
        }
        for (const Rect& r : damage_) rects.push_back(onWholePixels(r, scale).intersection(whole));
    }
    // Emptied before drawing, so whatever is in the list afterwards was added during this frame
    // and goes to the second pass below.
    damage_.clear();
    fullRedraw_ = false;
    frameCanvas_ = canvas.serial();
    frameSize_ = whole.size;
    if (rects.empty()) return rects;
    // Shadows found larger than their views assumed are drawn at once (a
    // whole frame has drawn them already).
    const std::vector<Rect> grown = renderWindowRects(canvas, rects, everything);
    if (!everything)
        for (const Rect& r : grown)
            if (std::none_of(rects.begin(), rects.end(), [&](const Rect& d) { return d.contains(r); })) addDamage(r);
    if (!damage_.empty()) {
        std::vector<Rect> late;
        for (const Rect& r : damage_) late.push_back(onWholePixels(r, canvas.scale()).intersection(whole));
        damage_.clear();
        // Growth found in this second pass waits for the next frame, which limits a frame to one
        // extra pass.
        for (const Rect& r : renderWindowRects(canvas, late, false)) addDamage(r);
        rects.insert(rects.end(), late.begin(), late.end());
    }
    if (!everything)
        for (const FrameShift& shift : shifts) rects.push_back(shift.rect);
    return rects;
}

void Window::setRootViewController(std::shared_ptr<ViewController> controller) {
    if (controller == rootViewController_) return;
    // The local reference keeps the old controller alive through its disappearance calls, during
    // which rootViewController() already returns the new one.
    std::shared_ptr<ViewController> old = std::move(rootViewController_);
    rootViewController_ = controller;
    if (old) {
        old->beginAppearanceTransition(false, false);
        // The loaded check stops view() from creating a view just to remove it, and the superview
        // check leaves alone a view that has since been moved elsewhere.
        if (old->isViewLoaded() && old->view()->superview().get() == this) old->view()->removeFromSuperview();
        old->endAppearanceTransition();
    }
    if (controller) {
        std::shared_ptr<View> root = controller->view();
        root->setFrame(bounds());
        root->setAutoresizingMask(kFlexibleWidth | kFlexibleHeight);
        // The view is loaded and sized before viewWillAppear, and is inserted between the will and
        // did calls.
        controller->beginAppearanceTransition(true, false);
        insertSubview(root, 0);
        controller->endAppearanceTransition();
    }
}

bool Window::handleBack() {
    View* responder = firstResponder();
    const std::shared_ptr<View> keyboard = responder ? responder->inputView() : nullptr;
    const std::vector<PresentationListItemRef> items = PresentationList::shared().items();
    // Held as a copy, so a handler can remove its own layer while it is still running.
    const std::vector<std::shared_ptr<View>> layers = subviews();
    for (auto it = layers.rbegin(); it != layers.rend(); ++it) {
        if (*it == keyboard || !ViewController::isBackKeyLayer(**it)) continue;
        const auto item = std::find_if(items.rbegin(), items.rend(),
                                       [&](const PresentationListItemRef& i) { return i->presentationView() == *it; });
        if (item != items.rend()) {
            if ((*item)->kind() == PresentationKind::Toast) continue;
            // The answer is final even when it is false: layers beneath are not asked.
            return (*item)->handleBack();
        }
        // Walks from the root controller up the presented chain to find whose view this layer is,
        // skipping controllers with no loaded view so that the search loads none.
        for (std::shared_ptr<ViewController> c = rootViewController_; c; c = c->presentedViewController()) {
            if (c->isViewLoaded() && c->view() == *it) return c->handleBack();
        }
        return ViewController::handleBackOfLayer(**it);
    }
    return false;
}

std::shared_ptr<ViewController> Window::topViewController() const {
    return rootViewController_ ? rootViewController_->topPresentedViewController() : nullptr;
}

void Window::makeKeyAndVisible() {
    setHidden(false);
    // The previous key window loses that status but is not hidden.
    gKeyWindow = this;
}

bool Window::isKeyWindow() const { return gKeyWindow == this; }

Window* Window::keyWindow() { return gKeyWindow; }

} // namespace platform
