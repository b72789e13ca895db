/*
 * Runs the life of a view controller: loading its view on demand, sending appearance callbacks,
 * keeping parent and child links, routing the back key, and presenting or dismissing controllers
 * modally. Appearance changes come in begin and end pairs, which are passed on to children whose
 * views sit inside this controller's view. Modal controllers form a chain in which each strongly
 * holds the one it presents and refers weakly to its presenter. While a transition runs, the
 * controllers taking part are marked, and further requests wait in a queue until the mark is
 * cleared. Controllers must be owned by a shared_ptr, because presenting and dismissing take
 * shared references to them.
 */
#include "ViewController.h"

#include "NavigationController.h"
#include "PresentationList.h"
#include "RunLoop.h"
#include "Screen.h"
#include "Window.h"

#include <algorithm>

namespace platform {

// The default root view: reports its layout and its moves between windows
// to the controller.
class ViewController::RootView : public View {
public:
    RootView(Rect frame, ViewController* owner) : View(frame), owner_(owner) {}
    void layoutSubviews() override {
        ViewController* owner = owner_;
        if (owner) owner->viewWillLayoutSubviews();
        View::layoutSubviews();
        // Reads owner_ again instead of using the local copy, because laying out may have detached
        // this view from its controller.
        if (owner_) owner_->viewDidLayoutSubviews();
    }
    void didMoveToWindow() override {
        if (owner_) owner_->rootViewMovedToWindow();
    }
    void detach() { owner_ = nullptr; }
    ViewController* owner() const { return owner_; }

private:
    // A plain pointer, valid because the controller calls detach() when it is destroyed or given
    // another view.
    ViewController* owner_;
};

ViewController::ViewController() = default;

ViewController::~ViewController() {
    // The view may be held by a window or a superview and outlive the controller, so its way back
    // has to be cut here.
    if (auto* root = dynamic_cast<RootView*>(view_.get())) root->detach();
    for (auto& child : children_) child->parent_.reset();
}

std::shared_ptr<View> ViewController::view() {
    if (!view_) {
        // Loading happens on first use. view_ is set before viewDidLoad() runs, so calling view()
        // from there returns the view instead of loading again. The check after loadView() covers
        // an override that sets no view.
        loadView();
        if (!view_) view_ = makeRootView(Screen::bounds());
        viewDidLoad();
    }
    return view_;
}

void ViewController::setView(std::shared_ptr<View> view) {
    if (view_ == view) return;
    // The outgoing root view must stop reporting layout and window moves for a controller it no
    // longer belongs to.
    if (auto* root = dynamic_cast<RootView*>(view_.get())) root->detach();
    view_ = std::move(view);
}

void ViewController::loadView() { setView(makeRootView(Screen::bounds())); }

std::shared_ptr<View> ViewController::makeRootView(Rect frame) { return std::make_shared<RootView>(frame, this); }

// ---- appearance

void ViewController::beginAppearanceTransition(bool appearing, bool animated) {
    if (appearing) {
        // Repeated calls in the same direction send no second callback. The state is stored before
        // the callback, so code run from it sees the new one.
        if (isVisible()) return;
        appearance_ = AppearanceState::Appearing;
        lastAnimated_ = animated;
        viewWillAppear(animated);
    } else {
        if (!isVisible()) return;
        appearance_ = AppearanceState::Disappearing;
        lastAnimated_ = animated;
        viewWillDisappear(animated);
    }
    forwardAppearance(true, appearing, animated);
}

// Does nothing unless a begin is outstanding, so an end that follows an ignored begin is harmless.
// The `animated` flag comes from that begin.
void ViewController::endAppearanceTransition() {
    if (appearance_ == AppearanceState::Appearing) {
        appearance_ = AppearanceState::Appeared;
        viewDidAppear(lastAnimated_);
        forwardAppearance(false, true, lastAnimated_);
    } else if (appearance_ == AppearanceState::Disappearing) {
        appearance_ = AppearanceState::Disappeared;
        viewDidDisappear(lastAnimated_);
        forwardAppearance(false, false, lastAnimated_);
    }
}

void ViewController::forwardAppearance(bool begin, bool appearing, bool animated) {
    if (!view_) return;
    // Iterates over a copy, since an appearance callback may add or remove children.
    auto children = children_;
    for (auto& child : children) {
        // Tests the stored view rather than calling view(), so forwarding does not load a child's
        // view. A child whose view is not in this hierarchy is left out.
        if (!child->view_ || !child->view_->isDescendantOf(*view_)) continue;
        if (begin) {
            child->beginAppearanceTransition(appearing, animated);
        } else {
            child->endAppearanceTransition();
        }
    }
}

void ViewController::rootViewMovedToWindow() {
    auto parent = parent_.lock();
    // Only for children, whose views can be added or removed while the parent is on screen; a
    // controller without a parent gets its appearance calls elsewhere.
    if (!parent || !view_) return;
    const bool inWindow = view_->window() != nullptr;
    // Requires the parent to have fully appeared. Both halves are then sent at once, without
    // animation.
    if (inWindow && appearance_ == AppearanceState::Disappeared &&
        parent->appearance_ == AppearanceState::Appeared) {
        beginAppearanceTransition(true, false);
        endAppearanceTransition();
    } else if (!inWindow && appearance_ == AppearanceState::Appeared) {
        beginAppearanceTransition(false, false);
        endAppearanceTransition();
    }
}

// ---- title and children

void ViewController::setTitle(std::string title) {
    if (title == title_) return;
    title_ = std::move(title);
    if (auto parent = parent_.lock()) parent->childTitleDidChange(*this);
}

void ViewController::addChildViewController(const std::shared_ptr<ViewController>& child) {
    if (!child || child.get() == this) return;
    // Adding an existing child again changes nothing, so it cannot be listed twice. A child of
    // another controller leaves that one first. Only the controller link is made here; the child's
    // view is not added to any view.
    if (child->parent_.lock().get() == this) return;
    if (child->parent_.lock()) child->removeFromParentViewController();
    child->willMoveToParentViewController(this);
    children_.push_back(child);
    child->parent_ = weak_from_this();
}

void ViewController::removeFromParentViewController() {
    auto parent = parent_.lock();
    if (!parent) return;
    std::shared_ptr<ViewController> keep;
    auto& siblings = parent->children_;
    auto it = std::find_if(siblings.begin(), siblings.end(), [this](const auto& c) { return c.get() == this; });
    if (it != siblings.end()) {
        // The parent's list may hold the last reference to this object. Without this copy, the
        // erase could destroy it while the lines below still use it.
        keep = *it;
        siblings.erase(it);
    }
    parent_.reset();
    didMoveToParentViewController(nullptr);
}

// The search starts with this controller itself, so a navigation controller finds itself.
NavigationController* ViewController::navigationController() const {
    for (const ViewController* c = this; c;) {
        if (auto* nav = dynamic_cast<NavigationController*>(const_cast<ViewController*>(c))) return nav;
        auto parent = c->parent_.lock();
        c = parent.get();
    }
    return nullptr;
}

Window* ViewController::viewWindow() const { return view_ ? view_->window() : nullptr; }

// ---- the back key

namespace {

// The front-most layer in `view`'s subtree that takes the back key.
bool viewControllerCloseLayerIn(View& view) {
    // A copy of the list, because a handler may remove views while the loop runs; it also keeps
    // them alive. Walking it backwards starts at the front-most view.
    const std::vector<std::shared_ptr<View>> subviews = view.subviews();
    for (auto it = subviews.rbegin(); it != subviews.rend(); ++it) {
        View& sub = **it;
        if (!ViewController::isBackKeyLayer(sub)) continue;
        // Inner layers come before the view that contains them, so one press closes the innermost
        // open layer and stops there.
        if (viewControllerCloseLayerIn(sub) || sub.handleBack()) return true;
    }
    return false;
}

} // namespace

// An open layer inside the view goes first, and only then is the controller itself dismissed.
// False means that the key was not used.
bool ViewController::handleBack() {
    if (closeLayerInView()) return true;
    if (!presentingViewController()) return false;
    dismissViewController(true);
    return true;
}

bool ViewController::closeLayerInView() {
    // Holds the view for the whole search, as a handler may replace view_. An unloaded view has no
    // layers and is not loaded for this.
    const std::shared_ptr<View> root = view_;
    return root && viewControllerCloseLayerIn(*root);
}

bool ViewController::handleBackOfLayer(View& view) {
    if (const auto* root = dynamic_cast<const RootView*>(&view); root && root->owner()) {
        // A controller's root view hands the key to its controller, so dismissal applies too. The
        // locked reference keeps the controller alive while it handles the key.
        if (std::shared_ptr<ViewController> owner = root->owner()->weak_from_this().lock()) return owner->handleBack();
    }
    return view.handleBack();
}

bool ViewController::isBackKeyLayer(const View& view) {
    return !view.isHidden() && view.alpha() > 0.01 && view.isUserInteractionEnabled();
}

// ---- transitions

void ViewController::whenNotTransitioning(std::function<void()> op) {
    if (transitioning_) {
        pending_.push_back(std::move(op));
    } else {
        op();
    }
}

void ViewController::setTransitioning(bool transitioning) {
    transitioning_ = transitioning;
    if (transitioning) return;
    // Queued operations run in order until one starts a new transition; the rest then wait for the
    // next call with false. Each is taken off the queue before it runs, because it may queue more
    // or come back into this function.
    while (!pending_.empty() && !transitioning_) {
        auto op = std::move(pending_.front());
        pending_.erase(pending_.begin());
        op();
    }
}

std::shared_ptr<ViewController> ViewController::rootAncestor() {
    std::shared_ptr<ViewController> c = shared_from_this();
    while (auto parent = c->parent_.lock()) c = parent;
    return c;
}

std::shared_ptr<ViewController> ViewController::topPresentedViewController() {
    std::shared_ptr<ViewController> c = shared_from_this();
    while (c->presented_) c = c->presented_;
    return c;
}

// ---- modal presentation

void ViewController::presentViewController(const std::shared_ptr<ViewController>& controller, bool animated,
                                           std::function<void()> completion) {
    if (!controller || controller->presenting_.lock() || controller->parent_.lock()) return;
    // The controller that really presents is the top of the chain, whichever one was asked: if A
    // already shows B, asking A to present C puts C on B.
    std::shared_ptr<ViewController> host = rootAncestor()->topPresentedViewController();
    if (host == controller) return;
    if (host->transitioning_) {
        auto self = shared_from_this();
        // Starts over from the original controller instead of keeping this host, since the chain
        // may look different once the transition has ended.
        host->whenNotTransitioning([self, controller, animated, completion = std::move(completion)]() mutable {
            self->presentViewController(controller, animated, std::move(completion));
        });
        return;
    }

    host->presented_ = controller;
    controller->presenting_ = host;
    Window* window = host->viewWindow();
    if (!window) window = Window::keyWindow();
    std::shared_ptr<View> presentedView = controller->view();

    host->setTransitioning(true);
    controller->setTransitioning(true);
    controller->beginAppearanceTransition(true, animated);
    host->beginAppearanceTransition(false, animated);
    // Without a window the controllers are still linked and get their appearance calls; only the
    // view is not inserted.
    if (window) {
        const Rect bounds = window->bounds();
        presentedView->setFrame(bounds);
        presentedView->setAutoresizingMask(kFlexibleWidth | kFlexibleHeight);
        PresentationList::insertContentView(*window, presentedView);
        if (animated) {
            // Up from below the window's bottom edge.
            presentedView->setFrame(Rect(bounds.x(), bounds.maxY(), bounds.width(), bounds.height()));
            // The start position is set outside the block and the final frame inside it, so only
            // the upward slide is animated.
            View::animate(kTransitionDuration, [presentedView, bounds] { presentedView->setFrame(bounds); });
        }
    }
    auto finish = [host, controller, completion = std::move(completion)] {
        controller->endAppearanceTransition();
        host->endAppearanceTransition();
        // Runs while both controllers are still marked, so a present or dismiss made from the
        // completion is queued and starts when the marks are cleared below.
        if (completion) completion();
        controller->setTransitioning(false);
        host->setTransitioning(false);
    };
    if (animated) {
        // The end is timed with the same duration as the slide, not taken from the animation's own
        // completion, so the end callbacks also come when there is no window to slide in.
        RunLoop::main().postAfter(kTransitionDuration, std::move(finish));
    } else {
        finish();
    }
}

void ViewController::dismissViewController(bool animated, std::function<void()> completion) {
    std::shared_ptr<ViewController> self = rootAncestor();
    // A controller that presents something dismisses all that lies above it; otherwise it is
    // dismissed itself. With A showing B showing C, calling this on A removes B and C, while on B
    // or C it removes only C.
    std::shared_ptr<ViewController> presenter = self->presented_ ? self : self->presenting_.lock();
    if (!presenter || !presenter->presented_) {
        if (completion) completion();
        return;
    }
    std::shared_ptr<ViewController> top = presenter->topPresentedViewController();
    // One running transition anywhere in the chain delays the whole dismissal, since all of these
    // controllers are about to be marked.
    for (auto c = presenter; c; c = c->presented_) {
        if (!c->transitioning_) continue;
        // Waits for the running transition.
        c->whenNotTransitioning([presenter, animated, completion = std::move(completion)]() mutable {
            presenter->dismissViewController(animated, std::move(completion));
        });
        return;
    }

    // Holds every dismissed controller until the end, as clearing the presented_ links below may
    // drop the last other reference.
    std::vector<std::shared_ptr<ViewController>> chain;
    for (auto c = presenter->presented_; c; c = c->presented_) chain.push_back(c);

    presenter->setTransitioning(true);
    for (auto& c : chain) c->setTransitioning(true);
    // Only the top one disappears: those between it and the presenter already did when they were
    // covered.
    top->beginAppearanceTransition(false, animated);
    presenter->beginAppearanceTransition(true, animated);
    if (animated) {
        // Down past the bottom edge of the window they are in.
        View::animate(kTransitionDuration, [&chain] {
            for (auto& c : chain) {
                if (!c->view_) continue;
                // A view outside any window has nowhere to slide from and is skipped, though its
                // controller is still unlinked at the end.
                const Window* window = c->view_->window();
                if (!window) continue;
                const Rect frame = c->view_->frame();
                c->view_->setFrame(Rect(frame.x(), window->bounds().maxY(), frame.width(), frame.height()));
            }
        });
    }
    auto finish = [presenter, top, chain, completion = std::move(completion)] {
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            // The views leave before the end callbacks, while the top controller is still
            // Disappearing. Children that are disappearing with it are then not in the Appeared
            // state, so rootViewMovedToWindow() does not send them a second disappearance.
            if ((*it)->view_) (*it)->view_->removeFromSuperview();
        }
        top->endAppearanceTransition();
        presenter->endAppearanceTransition();
        // The links are cleared before the completion, so it finds the chain already closed; the
        // marks go last, which makes requests to the presenter from the completion wait.
        presenter->presented_.reset();
        for (auto& c : chain) {
            c->presented_.reset();
            c->presenting_.reset();
        }
        if (completion) completion();
        for (auto& c : chain) c->setTransitioning(false);
        presenter->setTransitioning(false);
    };
    if (animated) {
        RunLoop::main().postAfter(kTransitionDuration, std::move(finish));
    } else {
        finish();
    }
}

} // namespace platform
