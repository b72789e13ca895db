/*
 * Keeps a stack of screens and moves their views to match it. A push, pop or dismissal edits the
 * stack at once and queues view steps that run in turn: `begin` places or slides views, and `end`,
 * where there is one, takes covered or removed views out later. An edge swipe does not go through
 * the queue but holds the same viewsBusy_ flag, so queued steps wait until it has settled. Closing
 * a screen tags its view before calling its actionQuit, so a dismissal asked for from there
 * returns early.
 */
#include "ZPNavigation.h"

#include "ImageView.h"
#include "PanGestureRecognizer.h"
#include "RunLoop.h"
#include "Screen.h"
#include "ScreenEdgePanGestureRecognizer.h"
#include "SharedSlot.h"
#include "TGBaseViewController.h"
#include "UIFactory.h"
#include "View.h"
#include "Window.h"
#include "ZPAppShellNotifications.h"
#include "ZPLabel.h"
#include "ZPServer.h"

#include <algorithm>
#include <utility>

namespace {

platform::Rect zpnavAtX(platform::Rect frame, double x) {
    frame.origin.x = x;
    return frame;
}

bool zpnavStacked(const std::vector<platform::ViewControllerRef>& stack, const platform::ViewControllerRef& screen) {
    return std::ranges::find(stack, screen) != stack.end();
}

// Slides the view to `frame` from one screen width to the side (-1 left,
// +1 right) of it.
void zpnavSlideIn(const std::shared_ptr<platform::View>& view, const platform::Rect& frame, int side) {
    // On a screen 320 wide, a frame at x 0 starts at -320 for side -1 and at 320 for +1. The start
    // position is set outside the animation block, so only the way to `frame` is animated.
    view->setFrame(zpnavAtX(frame, frame.x() + side * platform::Screen::width()));
    platform::View::animate(platform::ViewController::kTransitionDuration, [view, frame] { view->setFrame(frame); });
}

} // namespace

// The left-edge recogniser of a pushed screen, reporting to the navigator
// that installed it last.
class ZPNavigationSwipeBack : public platform::ScreenEdgePanGestureRecognizer {
public:
    ZPNavigationSwipeBack() : ScreenEdgePanGestureRecognizer(platform::kRectEdgeLeft) {}
    std::weak_ptr<ZPNavigation> navigator;
};

ZPNavigation::ZPNavigation() {
    setNavigationBarHidden(true);
    // The token goes with the navigator, and the observer with it.
    becameActive_ = platform::NotificationCenter::defaultCenter().addObserver(
        zpappshell::kApplicationDidBecomeActive, [this](const platform::Notification&) { applicationWillResignActive(); });
}

ZPNavigation::~ZPNavigation() = default;

std::shared_ptr<ZPNavigation> ZPNavigation::sharedInstance() {
    auto& slot = platform::sharedSlot<ZPNavigation>();
    if (!slot) slot = std::make_shared<ZPNavigation>();
    return slot;
}

void ZPNavigation::resetForTesting() { platform::sharedSlot<ZPNavigation>().reset(); }

// Needs a shared_ptr that already owns the navigator, so it must not be called from the
// constructor.
std::shared_ptr<ZPNavigation> ZPNavigation::self() {
    return std::static_pointer_cast<ZPNavigation>(shared_from_this());
}

void ZPNavigation::loadView() {
    std::shared_ptr<platform::View> container = makeRootView(platform::Screen::bounds());
    container->setBackgroundColor(UIFactory::sharedUIFactory().globalBgColor);
    setView(container);
}

// ---- the views, one transition after the other

void ZPNavigation::runViewSteps(ViewSteps steps) {
    pendingViewSteps_.push_back(std::move(steps));
    runPendingViewSteps();
}

void ZPNavigation::runPendingViewSteps() {
    // Holds the navigator for the whole loop, since the steps call into screens that could drop
    // the last other reference to it.
    auto keep = self();
    while (!viewsBusy_ && !pendingViewSteps_.empty()) {
        ViewSteps steps = std::move(pendingViewSteps_.front());
        pendingViewSteps_.pop_front();
        // Busy while `begin` runs too: a transition it sets off waits.
        viewsBusy_ = true;
        // Ends left over from unanimated transitions must run before the new `begin`. After an
        // unanimated push of B over A, the waiting end takes A's view out; run after B's dismissal
        // had put A back, it would remove the view now on show.
        runDeferredEnds();
        if (steps.begin) steps.begin(*this);
        // Without an `end` the transition is over here, even when `moves` is set, and the loop
        // goes straight on to the next steps.
        if (!steps.end) {
            viewsBusy_ = false;
            continue;
        }
        // The timer and deferredEnds_ share this one function object. Whichever comes first
        // empties it, so the other finds nothing left to run.
        auto end = std::make_shared<ViewStep>(std::move(steps.end));
        std::weak_ptr<ZPNavigation> weak = keep;
        const bool moves = steps.moves;
        platform::RunLoop::main().postAfter(kTransitionDuration, [weak, end, moves] {
            auto navigation = weak.lock();
            if (!navigation) return;
            if (*end) std::exchange(*end, nullptr)(*navigation);
            if (moves) navigation->viewStepsEnded();
        });
        // Leaves viewsBusy_ set. The timer above clears it through viewStepsEnded, which then
        // takes up the queue again.
        if (moves) return;
        deferredEnds_.push_back(std::move(end));
        viewsBusy_ = false;
    }
}

void ZPNavigation::runDeferredEnds() {
    // The list is taken out before any end runs, so it can change during the calls without
    // disturbing this loop. Entries the timer has already emptied are dropped here too.
    auto ends = std::exchange(deferredEnds_, {});
    for (const auto& end : ends) {
        if (*end) std::exchange(*end, nullptr)(*this);
    }
}

void ZPNavigation::viewStepsEnded() {
    viewsBusy_ = false;
    runPendingViewSteps();
}

void ZPNavigation::adopt(const platform::ViewControllerRef& screen) {
    // Stacked again after it was closed: it can be closed once more.
    if (screen->isViewLoaded() && screen->view()->tag() == kClosedTag) screen->view()->setTag(0);
    // A screen that is already a child, such as one kept by cutStack, is not added a second time.
    if (screen->parentViewController().get() == this) return;
    addChildViewController(screen);
    screen->didMoveToParentViewController(this);
}

// The view goes even if the screen is still stacked, which is how a covered screen leaves the
// container. The parent link is cut only once the screen is off the stack, so callers must change
// the stack before they call this.
void ZPNavigation::letGo(const platform::ViewControllerRef& screen) {
    if (screen->isViewLoaded() && screen->view()->superview() == navigationView()) screen->view()->removeFromSuperview();
    if (zpnavStacked(viewControllers(), screen) || screen->parentViewController().get() != this) return;
    screen->willMoveToParentViewController(nullptr);
    screen->removeFromParentViewController();
}

void ZPNavigation::markClosed(platform::ViewController& screen) { screen.view()->setTag(kClosedTag); }

void ZPNavigation::runWayOut(platform::ViewController& screen) {
    // Base and list screens; other screens have no way out of their own.
    if (auto* base = dynamic_cast<TGBaseViewController*>(&screen)) base->actionQuit();
}

// ---- the stack

namespace {
// Null until setAppNavigatorSource is called; push() then drops the screen it was given.
ZPNavigation::NavigatorSource zpnavAppNavigatorSource = nullptr;
} // namespace

void ZPNavigation::setAppNavigatorSource(NavigatorSource source) { zpnavAppNavigatorSource = source; }

void ZPNavigation::push(platform::ViewControllerRef screen, bool animated) {
    if (!zpnavAppNavigatorSource) return;
    if (const auto navigation = zpnavAppNavigatorSource()) navigation->pushViewController(std::move(screen), animated);
}

void ZPNavigation::pushViewController(platform::ViewControllerRef screen, bool animated) {
    auto& stack = mutableViewControllers();
    if (!screen || screen.get() == this || zpnavStacked(stack, screen)) return;
    // Taken before the push, as the old top is what the view steps must cover and later remove. It
    // stays null for the first screen.
    const platform::ViewControllerRef below = stack.empty() ? nullptr : stack.back();
    adopt(screen);
    stack.push_back(screen);
    // The first screen and unanimated pushes leave lastVC_ alone and get no edge recogniser here.
    if (animated && stack.size() >= 2) {
        lastVC_ = below;
        screenEdgePanGestureRecognizer(screen);
    }
    ViewSteps steps;
    // The screens are captured by shared pointer because the steps may run much later, when the
    // stack no longer holds them. The navigator comes in as an argument, so the queue it owns does
    // not hold it in turn.
    steps.begin = [screen, below, animated](ZPNavigation& navigation) {
        std::shared_ptr<platform::View> shown = screen->view();
        navigation.navigationView()->addSubview(shown);
        if (below) below->view()->setUserInteractionEnabled(false);
        if (animated) {
            zpnavSlideIn(shown, platform::Screen::bounds(), +1);
        } else {
            shown->setFrame(platform::Screen::bounds());
        }
    };
    // The first screen covers nothing, so it has no `end` and later steps need not wait for its
    // slide.
    if (below) {
        steps.end = [below](ZPNavigation& navigation) {
            // Undoes the block set in `begin`, so the screen below takes touches again when it is
            // next shown.
            below->view()->setUserInteractionEnabled(true);
            navigation.letGo(below);
        };
    }
    steps.moves = animated;
    runViewSteps(std::move(steps));
}

void ZPNavigation::QV_dismiss_QVViewController(const platform::ViewControllerRef& screen, bool animated) {
    if (!screen) return;
    // Has to come before the stack is searched: closed screens are tagged first and then asked to
    // quit, and a quit that leads back here must not remove anything a second time.
    if (screen->isViewLoaded() && screen->view()->tag() == kClosedTag) return;
    auto& stack = mutableViewControllers();
    const auto at = std::ranges::find(stack, screen);
    if (at == stack.end()) {
        // A screen on its way out: its own steps take its view away.
        if (screen->parentViewController().get() == this) return;
        if (screen->isViewLoaded()) screen->view()->removeFromSuperview();
        return;
    }
    // The only screen is never taken off. Popping to root keeps it, clears lastVC_ and sets its
    // view back to x 0.
    if (stack.size() < 2) {
        popToRootViewController();
        return;
    }
    // A covered screen leaves without a slide. With [A, B, C], dismissing B leaves [A, C] and
    // lastVC_ becomes A.
    if (screen != stack.back()) {
        stack.erase(at);
        if (stack.size() > 1) lastVC_ = stack[stack.size() - 2];
        runViewSteps({[screen](ZPNavigation& navigation) { navigation.letGo(screen); }, {}});
        return;
    }
    // Read before the pop. With [A, B, C], `below` is B, and after the pop lastVC_ moves on to A.
    const platform::ViewControllerRef below = stack[stack.size() - 2];
    stack.pop_back();
    if (stack.size() > 1) lastVC_ = stack[stack.size() - 2];
    ViewSteps steps;
    steps.begin = [screen, below, animated](ZPNavigation& navigation) {
        std::shared_ptr<platform::View> container = navigation.navigationView();
        std::shared_ptr<platform::View> leaving = screen->view();
        std::shared_ptr<platform::View> shown = below->view();
        leaving->setUserInteractionEnabled(false);
        // The returning view has to lie over the leaving one to cover it as it slides in. If the
        // leaving view is not in the container there is nothing to lie above, and it is simply
        // added.
        if (leaving->superview() == container) {
            container->insertSubviewAbove(shown, leaving);
        } else {
            container->addSubview(shown);
        }
        // The view may still be off to the side from an earlier move, so x is reset while y and
        // the size are kept.
        const platform::Rect frame = zpnavAtX(shown->frame(), 0);
        if (animated) {
            zpnavSlideIn(shown, frame, -1);
        } else {
            shown->setFrame(frame);
        }
    };
    steps.end = [screen](ZPNavigation& navigation) {
        // Touches are turned on again before the screen is let go, so it is usable if it is pushed
        // again later.
        screen->view()->setUserInteractionEnabled(true);
        navigation.letGo(screen);
    };
    steps.moves = animated;
    runViewSteps(std::move(steps));
}

// Works out which screens drop out, swaps the stack, closes those screens if asked and then queues
// the view work. `slide` is only passed together with `delayed`: without an `end` the queue would
// not wait for the slide.
std::vector<platform::ViewControllerRef> ZPNavigation::cutStack(std::vector<platform::ViewControllerRef> stack,
                                                                bool close, bool slide, bool delayed) {
    auto& current = mutableViewControllers();
    std::vector<platform::ViewControllerRef> removed;
    // Has to be computed before `current` is replaced. `removed` also keeps the dropped screens
    // alive until their views are gone.
    std::ranges::copy_if(current, std::back_inserter(removed), [&](const auto& s) { return !zpnavStacked(stack, s); });
    for (const auto& screen : stack) adopt(screen);
    current = std::move(stack);
    if (close) {
        // Two passes, so that every dropped screen is tagged before the first way out runs.
        // Cutting [A, B, C] to [A] tags C and B, then quits C and B; if C's quit tries to dismiss
        // B, nothing happens.
        for (auto it = removed.rbegin(); it != removed.rend(); ++it) markClosed(**it);
        for (auto it = removed.rbegin(); it != removed.rend(); ++it) runWayOut(**it);
    }
    // Read after the ways out have run, as they may have changed the stack. An empty stack gives
    // null, and then views are only removed.
    const platform::ViewControllerRef top = current.empty() ? nullptr : current.back();
    ViewSteps steps;
    steps.begin = [top, removed, slide, delayed](ZPNavigation& navigation) {
        if (top) {
            std::shared_ptr<platform::View> shown = top->view();
            navigation.navigationView()->addSubview(shown);
            const platform::Rect frame = zpnavAtX(shown->frame(), 0);
            if (slide) {
                zpnavSlideIn(shown, frame, -1);
            } else {
                shown->setFrame(frame);
            }
        }
        // The dropped views stay beneath the arriving one until `end`, so the slide does not
        // uncover an empty container.
        if (delayed) return;
        for (const auto& screen : removed) navigation.letGo(screen);
    };
    if (delayed) {
        steps.end = [removed](ZPNavigation& navigation) {
            for (const auto& screen : removed) navigation.letGo(screen);
        };
    }
    steps.moves = slide;
    runViewSteps(std::move(steps));
    return removed;
}

void ZPNavigation::popToRootViewController() { popToRootViewController(false); }

// The flag is ignored: the cut is made without a slide. A stack that already holds one screen
// still goes through cutStack, which puts its view back in place.
std::vector<platform::ViewControllerRef> ZPNavigation::popToRootViewController(bool) {
    const auto& stack = viewControllers();
    if (stack.empty()) return {};
    lastVC_.reset();
    return cutStack({stack.front()}, true, false, false);
}

std::vector<platform::ViewControllerRef> ZPNavigation::popToIndex(size_t index, bool animated) {
    const auto& stack = viewControllers();
    // Covers the top index, an index past the end and an empty stack, where there is nothing to
    // cut. With four screens, index 1 keeps two, closes two and sets lastVC_ to the bottom one.
    if (index + 1 >= stack.size()) return {};
    std::vector<platform::ViewControllerRef> kept(stack.begin(), stack.begin() + static_cast<std::ptrdiff_t>(index) + 1);
    lastVC_ = kept.size() < 2 ? nullptr : kept[kept.size() - 2];
    return cutStack(std::move(kept), true, animated, true);
}

void ZPNavigation::popToViewController(const std::type_info& screenClass, bool animated) {
    const auto& stack = viewControllers();
    // Counts down from the top; testing before the decrement keeps the unsigned index from
    // wrapping below zero. If the top screen itself matches, popToIndex has nothing to cut and
    // lower matches are not tried.
    for (size_t i = stack.size(); i-- > 0;) {
        const platform::ViewController& screen = *stack[i];
        if (typeid(screen) != screenClass) continue;
        popToIndex(i, animated);
        return;
    }
}

std::vector<platform::ViewControllerRef> ZPNavigation::popToViewController(const platform::ViewControllerRef& screen,
                                                                           bool animated) {
    const auto& stack = viewControllers();
    const auto at = std::ranges::find(stack, screen);
    if (at == stack.end()) return {};
    return popToIndex(static_cast<size_t>(at - stack.begin()), animated);
}

platform::ViewControllerRef ZPNavigation::popViewController(bool animated) {
    const auto& stack = viewControllers();
    if (stack.size() < 2) return nullptr;
    // Copied out of the stack, because the dismissal removes that element and the screen is still
    // returned to the caller.
    platform::ViewControllerRef top = stack.back();
    QV_dismiss_QVViewController(top, animated);
    return top;
}

void ZPNavigation::setViewControllers(std::vector<platform::ViewControllerRef> screens, bool) {
    std::vector<platform::ViewControllerRef> stack;
    for (auto& screen : screens) {
        // Drops nulls, the navigator itself and repeats, keeping the first place of each screen:
        // [A, null, B, A] becomes [A, B].
        if (screen && screen.get() != this && !zpnavStacked(stack, screen)) stack.push_back(std::move(screen));
    }
    cutStack(std::move(stack), false, false, false);
}

void ZPNavigation::setRootViewController(platform::ViewControllerRef screen) {
    if (!screen || screen.get() == this) return;
    rootViewController_ = screen;
    lastVC_.reset();
    platform::Window* window = navigationView()->window();
    // A container already in a window keeps that window. Otherwise the key window takes the
    // navigator as its root; with no window at all the stack is still set up.
    if (!window) {
        window = platform::Window::keyWindow();
        if (window) window->setRootViewController(self());
    }
    if (window) window->makeKeyAndVisible();
    // Queued ahead of the cut, so the header is in the container before the new screen's view is
    // added over it.
    runViewSteps({[](ZPNavigation& navigation) { navigation.createHeaderView(); }, {}});
    cutStack({std::move(screen)}, true, false, false);
}

void ZPNavigation::actionQuit() {
    const auto& stack = viewControllers();
    if (!stack.empty()) QV_dismiss_QVViewController(stack.back(), true);
}

// ---- swipe back

void ZPNavigation::screenEdgePanGestureRecognizer(const platform::ViewControllerRef& screen) {
    if (!screen) return;
    std::shared_ptr<platform::View> target = screen->view();
    // A screen pushed again still has its recogniser. Pointing that one at this navigator avoids a
    // second recogniser reporting the same swipe.
    for (const auto& installed : target->gestureRecognizers()) {
        if (auto* swipeBack = dynamic_cast<ZPNavigationSwipeBack*>(installed.get())) {
            swipeBack->navigator = self();
            return;
        }
    }
    auto edge = std::make_shared<ZPNavigationSwipeBack>();
    edge->navigator = self();
    // Captures nothing and reads the navigator from the recogniser at each event, so the change of
    // navigator above takes effect. The weak link means a screen's view does not keep the
    // navigator alive.
    edge->addTarget([](platform::GestureRecognizer& recognizer) {
        if (auto navigation = static_cast<ZPNavigationSwipeBack&>(recognizer).navigator.lock()) {
            navigation->screenPanAction(recognizer);
        }
    });
    edge->shouldBegin = [](platform::GestureRecognizer& recognizer) {
        auto navigation = static_cast<ZPNavigationSwipeBack&>(recognizer).navigator.lock();
        return navigation && navigation->canSwipeBack(recognizer);
    };
    // The body of a base screen scrolls by raw touches: a swipe that
    // begins cancels them, so the body gives way without waiting.
    target->addGestureRecognizer(edge);
}

bool ZPNavigation::canSwipeBack(const platform::GestureRecognizer& recognizer) const {
    const auto& stack = viewControllers();
    // No swipe starts while views move, while another is followed, or with nothing below to return
    // to. The view test below also rules out a recogniser on a covered screen.
    if (viewsBusy_ || swipe_ || stack.size() < 2) return false;
    const platform::ViewControllerRef& top = stack.back();
    return top->isViewLoaded() && recognizer.view() == top->view().get() && top->view()->tag() != kClosedTag;
}

void ZPNavigation::screenPanAction(platform::GestureRecognizer& recognizer) {
    auto* pan = dynamic_cast<platform::PanGestureRecognizer*>(&recognizer);
    if (!pan) return;
    using State = platform::GestureRecognizer::State;
    if (!swipe_) {
        if (recognizer.state() != State::Began || !canSwipeBack(recognizer)) return;
        const auto& stack = viewControllers();
        const platform::ViewControllerRef& below = stack[stack.size() - 2];
        // The frame of the view below is saved before placeSwipe moves it, so swipeWentBack can
        // restore it.
        swipe_ = Swipe{stack.back(), below, recognizer.weak_from_this(), below->view()->frame()};
        lastVC_ = swipe_->below;
        viewsBusy_ = true;
        // An end waiting from an unanimated push would take the view below out of the container in
        // mid-swipe, so it runs before that view is put in.
        runDeferredEnds();
    } else if (swipe_->released || swipe_->recognizer.lock().get() != &recognizer) {
        return;
    }
    const platform::View* topView = swipe_->top->view().get();
    const double dx = pan->translationInView(topView).x;
    placeSwipe(dx);
    switch (recognizer.state()) {
    case State::Ended:
        swipe_->released = true;
        // On a screen 320 wide, letting go at 161 closes and at 160 does not, unless the rightward
        // speed is above kSwipeBackVelocity.
        releaseSwipe(dx > platform::Screen::width() / 2 || pan->velocityInView(topView).x > kSwipeBackVelocity);
        break;
    case State::Cancelled:
    case State::Failed:
        swipe_->released = true;
        releaseSwipe(false);
        break;
    default: break;
    }
}

void ZPNavigation::placeSwipe(double dx) {
    std::shared_ptr<platform::View> container = navigationView();
    std::shared_ptr<platform::View> topView = swipe_->top->view();
    std::shared_ptr<platform::View> belowView = swipe_->below->view();
    // Beside the top screen's view, so the top one stays in front.
    if (belowView->superview() != container) container->insertSubviewBelow(belowView, topView);
    topView->setUserInteractionEnabled(false);
    belowView->setUserInteractionEnabled(false);
    const double width = platform::Screen::width();
    topView->setFrame(platform::Rect(dx, 0, width, platform::Screen::height()));
    // Keeps the two views edge to edge: with a width of 320 and dx 100, the view below sits at
    // -220 and its right edge meets the top view at 100.
    belowView->setFrame(zpnavAtX(belowView->frame(), dx - width));
}

void ZPNavigation::releaseSwipe(bool closes) {
    // A copy, so the completion holds both screens and the saved frame itself and does not depend
    // on swipe_.
    const Swipe swipe = *swipe_;
    std::shared_ptr<platform::View> topView = swipe.top->view();
    std::shared_ptr<platform::View> belowView = swipe.below->view();
    // Closing, the top view goes off to the right and the one below into
    // place; otherwise both go back.
    const double width = platform::Screen::width();
    // With a width of 320, closing ends with the top view at 320 and the one below at 0; going
    // back ends with them at 0 and -320.
    const double topX = closes ? width : 0;
    std::weak_ptr<ZPNavigation> weak = self();
    platform::View::animate(
        kTransitionDuration,
        [topView, belowView, topX, width] {
            topView->setFrame(platform::Rect(topX, 0, width, topView->frame().height()));
            belowView->setFrame(zpnavAtX(belowView->frame(), topX - width));
        },
        [weak, swipe, closes](bool) {
            auto navigation = weak.lock();
            if (!navigation) return;
            if (closes) {
                navigation->swipeClosed(swipe.top, swipe.below);
            } else {
                navigation->swipeWentBack(swipe.top, swipe.below, swipe.belowFrame);
            }
        });
}

void ZPNavigation::swipeClosed(const platform::ViewControllerRef& top, const platform::ViewControllerRef& below) {
    ZPServer::sharedServer().stopConnection(std::weak_ptr<const void>(top));
    std::shared_ptr<platform::View> container = navigationView();
    if (platform::Window* window = container->window()) {
        platform::View* responder = window->firstResponder();
        if (responder && responder->isDescendantOf(*container)) responder->resignFirstResponder();
    }
    top->view()->setUserInteractionEnabled(true);
    below->view()->setUserInteractionEnabled(true);
    // The tag has to be set before the way out. viewsBusy_ is also still set here, so transitions
    // the way out asks for wait until the swipe is finished.
    markClosed(*top);
    runWayOut(*top);
    auto& stack = mutableViewControllers();
    // Size and position are looked up afresh, since the way out may have changed the stack. The
    // erase comes before letGo, which keeps a stacked screen as a child.
    if (stack.size() >= 2) {
        if (const auto at = std::ranges::find(stack, top); at != stack.end()) {
            stack.erase(at);
            if (stack.size() > 1) lastVC_ = stack[stack.size() - 2];
        }
        letGo(top);
    }
    // Cleared before the queue resumes, so the next steps do not run with a finished swipe still
    // recorded.
    swipe_.reset();
    viewStepsEnded();
}

void ZPNavigation::swipeWentBack(const platform::ViewControllerRef& top, const platform::ViewControllerRef& below,
                                 const platform::Rect& belowFrame) {
    std::shared_ptr<platform::View> belowView = below->view();
    // Taken out first, so restoring the saved frame is not seen on screen. The caller has already
    // brought the top view back to x 0.
    if (belowView->superview() == navigationView()) belowView->removeFromSuperview();
    belowView->setFrame(belowFrame);
    top->view()->setUserInteractionEnabled(true);
    belowView->setUserInteractionEnabled(true);
    swipe_.reset();
    viewStepsEnded();
}

void ZPNavigation::applicationWillResignActive() {
    const double width = platform::Screen::width();
    if (swipe_ && !swipe_->released) {
        // Set before the reset, so that screenPanAction ignores any event the recogniser reports
        // because of it.
        swipe_->released = true;
        if (auto recognizer = swipe_->recognizer.lock()) recognizer->reset();
        // Copies, as swipeWentBack takes references and clears swipe_ before it returns.
        const platform::ViewControllerRef top = swipe_->top;
        const platform::ViewControllerRef below = swipe_->below;
        const platform::Rect belowFrame = swipe_->belowFrame;
        top->view()->setFrame(zpnavAtX(top->view()->frame(), 0));
        swipeWentBack(top, below, belowFrame);
        return;
    }
    // A running transition puts its own views in place.
    if (viewsBusy_) return;
    const auto& stack = viewControllers();
    // With no transition running, the top view goes back to x 0 and the one below is parked one
    // width to the left, out of the container. Nothing is moved if lastVC_ is the top itself.
    if (stack.empty() || stack.back() == lastVC_) return;
    std::shared_ptr<platform::View> topView = stack.back()->view();
    topView->setFrame(zpnavAtX(topView->frame(), 0));
    topView->setUserInteractionEnabled(true);
    if (!lastVC_ || !lastVC_->isViewLoaded()) return;
    std::shared_ptr<platform::View> belowView = lastVC_->view();
    belowView->setFrame(zpnavAtX(belowView->frame(), -width));
    if (belowView->superview() == navigationView()) belowView->removeFromSuperview();
    belowView->setUserInteractionEnabled(true);
}

// ---- the header bar

void ZPNavigation::createHeaderView() {
    // The old bar is removed first, so repeated calls do not pile up headers in the container.
    if (qv_tableHeader_) {
        qv_tableHeader_->removeFromSuperview();
        qv_tableHeader_.reset();
    }
    const double width = platform::Screen::width();
    const platform::Rect bar(0, 0, width, TGBaseViewController::standardHeaderHeight());
    auto header = std::make_shared<platform::View>(bar);
    auto background = std::make_shared<platform::ImageView>(bar);
    background->setBackgroundColor(UIFactory::sharedUIFactory().navigatorBgColor());
    background->setUserInteractionEnabled(true);
    header->addSubview(background);
    // Nothing handles a tap on the title; it has no text.
    auto title = std::make_shared<ZPLabel>(
        platform::Rect(40, platform::Screen::statusBarHeight() > 20 ? 56 : 32, width - 80, 20));
    // The title sits at y 32 under a status bar of up to 20 points and at 56 under a taller one.
    // Its 40-point margins leave 295 of a 375 width.
    title->setBackgroundColor(platform::Color::clearColor());
    title->setTextAlignment(platform::TextAlignment::Center);
    title->setTextColor(UIFactory::sharedUIFactory().navigatorTitleColor);
    title->setFont(UIFactory::sharedUIFactory().navigatorTitleFont());
    title->setUserInteractionEnabled(true);
    header->addSubview(title);
    navigationView()->addSubview(header);
    qv_tableHeader_ = std::move(header);
}
