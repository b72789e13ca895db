#pragma once

#include "Geometry.h"
#include "NavigationController.h"
#include "NotificationCenter.h"

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <typeinfo>
#include <vector>

namespace platform {
class GestureRecognizer;
class View;
} // namespace platform

// The app's own stack of screens. It shows no bar: each screen draws its
// own header (TGBaseViewController), and every screen's view fills the
// container, navigationView(), whose background is the page background
// (UIFactory's globalBgColor). The screens are the navigator's children, so
// a screen finds it with navigationController(); the window that shows the
// app has the navigator as its root controller.
//
// The stack (subViews()) changes at once, so a caller reads the new top
// straight after a push or a pop. The views follow in turn: a pushed
// screen slides in from the right over the one below; when the top screen
// is dismissed, or on a pop to a screen class, the screen below slides in
// from the left over it. Each slide takes kTransitionDuration on the run
// loop's clock, during which the covered view takes no touches; then only
// the top screen's view is left in the container. A transition asked for
// while another one moves the views starts when that one has ended, with
// the screens it was given.
//
// A screen pushed with animation on a stack that is not empty can be
// swiped back from the left edge: released past half the screen width, or
// flicked faster than kSwipeBackVelocity, it closes (its view gets
// kClosedTag, its requests are cancelled and its actionQuit runs, which
// then dismisses nothing); otherwise both views go back.
//
// Pop to root, pop to a class and a new root close the screens they cut
// off the same way (tag, then actionQuit, top-down). The platform's stack
// calls (through a NavigationController&) take these paths too. Main
// thread only.
class ZPNavigation : public platform::NavigationController {
public:
    // On a screen's view: the screen was closed (a finished swipe, or cut
    // off the stack); a dismiss of it does nothing.
    static constexpr int kClosedTag = 10000;
    // Horizontal speed (points per second) above which a released swipe
    // closes the screen whatever its distance.
    static constexpr double kSwipeBackVelocity = 1000;

    ZPNavigation();
    ~ZPNavigation() override;

    // A navigator made on first use and kept until resetForTesting().
    static std::shared_ptr<ZPNavigation> sharedInstance();
    static void resetForTesting();

    // ---- accessors
    // The container of the screens' views; a view added to it directly lies
    // above the current screen.
    std::shared_ptr<platform::View> navigationView() { return view(); }
    // The stacked screens, bottom first; the last one is the top.
    const std::vector<platform::ViewControllerRef>& subViews() const { return viewControllers(); }
    // Replaces the stack as it stands: the new top's view is shown, the
    // views of the screens left out go (their screens run no way out).
    void setSubViews(std::vector<platform::ViewControllerRef> screens) { setViewControllers(std::move(screens), false); }
    // The screen below the top while the top can be swiped back.
    const platform::ViewControllerRef& lastVC() const { return lastVC_; }
    void setLastVC(platform::ViewControllerRef screen) { lastVC_ = std::move(screen); }
    // The screen last given to setRootViewController.
    const platform::ViewControllerRef& rootViewController() const { return rootViewController_; }
    // The navigator's own header bar, beneath the root screen (built by
    // setRootViewController).
    const std::shared_ptr<platform::View>& qv_tableHeader() const { return qv_tableHeader_; }
    void setQv_tableHeader(std::shared_ptr<platform::View> header) { qv_tableHeader_ = std::move(header); }

    // ---- the stack
    // The one line that opens a screen: pushes it on the app's navigator
    // (the app delegate's), animated unless told; nothing without one.
    static void push(platform::ViewControllerRef screen, bool animated = true);
    // How push() finds the app's navigator: the app delegate names its own
    // when it is made (the floor cannot reach the app delegate itself).
    using NavigatorSource = std::shared_ptr<ZPNavigation> (*)();
    static void setAppNavigatorSource(NavigatorSource source);
    // Puts the screen on top and shows it; animated, on a stack that is not
    // empty, it slides in and can be swiped back. A screen already stacked
    // is not pushed again.
    void pushViewController(platform::ViewControllerRef screen, bool animated) override;
    // Takes the screen off the stack: the top one with the slide of the one
    // below, a lower one at once. The only screen of the stack stays; a
    // closed screen (kClosedTag) stays where it is; a screen that is not
    // stacked only loses its view's place.
    void QV_dismiss_QVViewController(const platform::ViewControllerRef& screen, bool animated);
    // Keeps only the bottom screen, at once.
    void popToRootViewController();
    // Back to the screen nearest the top whose class is exactly K (a
    // subclass does not match); nothing without one.
    template <class K>
    void popToViewController(bool animated) {
        popToViewController(typeid(K), animated);
    }
    void popToViewController(const std::type_info& screenClass, bool animated);
    // The screen becomes the only one and the navigator the root of its
    // window (the key window while the container is in none), made key and
    // visible.
    void setRootViewController(platform::ViewControllerRef screen);
    // Dismisses the top screen, animated.
    void actionQuit();

    // ---- swipe back
    // Puts the left-edge recogniser on the screen's view (once).
    void screenEdgePanGestureRecognizer(const platform::ViewControllerRef& screen);
    // Follows the swipe and, when it ends, closes the top screen or puts
    // both views back.
    void screenPanAction(platform::GestureRecognizer& recognizer);
    // Puts a half-done swipe back at once; runs each time the app becomes
    // active.
    void applicationWillResignActive();

    // Rebuilds the navigator's header bar at the back of the container.
    void createHeaderView();

    // ---- the platform's stack calls, on the paths above
    platform::ViewControllerRef popViewController(bool animated) override;
    std::vector<platform::ViewControllerRef> popToViewController(const platform::ViewControllerRef& screen,
                                                                 bool animated) override;
    std::vector<platform::ViewControllerRef> popToRootViewController(bool animated) override;
    void setViewControllers(std::vector<platform::ViewControllerRef> screens, bool animated) override;

    void loadView() override;
    void viewDidLayoutSubviews() override {}

private:
    using ViewStep = std::function<void(ZPNavigation&)>;
    // One transition's work on the views: `begin` when the transitions
    // before it have ended, `end` kTransitionDuration later (none: it is
    // over at once). A transition whose views do not move (`moves` false)
    // holds up no other: its `end` runs early when the next one begins.
    struct ViewSteps {
        ViewStep begin;
        ViewStep end;
        bool moves = false;
    };
    // The swipe being followed.
    struct Swipe {
        platform::ViewControllerRef top;
        platform::ViewControllerRef below;
        std::weak_ptr<platform::GestureRecognizer> recognizer;
        // Where the view below was before, to leave it there again.
        platform::Rect belowFrame;
        bool released = false;
    };

    std::shared_ptr<ZPNavigation> self();
    void runViewSteps(ViewSteps steps);
    void runPendingViewSteps();
    void viewStepsEnded();
    // Runs the ends still due of transitions that moved nothing.
    void runDeferredEnds();

    // Makes the screen a child of the navigator, no longer marked closed.
    void adopt(const platform::ViewControllerRef& screen);
    // Takes the screen's view out of the container and lets the screen go,
    // unless it is stacked again.
    void letGo(const platform::ViewControllerRef& screen);
    // Makes `stack` the stack; the screens that leave it are closed when
    // `close`. The new top comes to the front (from the left when `slide`)
    // and the views of the screens that left go, at once or, when
    // `delayed`, after kTransitionDuration.
    std::vector<platform::ViewControllerRef> cutStack(std::vector<platform::ViewControllerRef> stack, bool close,
                                                      bool slide, bool delayed);
    std::vector<platform::ViewControllerRef> popToIndex(size_t index, bool animated);
    // The way out of a screen: marked closed, then its own actionQuit.
    static void markClosed(platform::ViewController& screen);
    static void runWayOut(platform::ViewController& screen);

    bool canSwipeBack(const platform::GestureRecognizer& recognizer) const;
    void placeSwipe(double dx);
    // Closes the top screen, or puts both views back.
    void releaseSwipe(bool closes);
    void swipeClosed(const platform::ViewControllerRef& top, const platform::ViewControllerRef& below);
    void swipeWentBack(const platform::ViewControllerRef& top, const platform::ViewControllerRef& below,
                       const platform::Rect& belowFrame);

    platform::ViewControllerRef lastVC_;
    platform::ViewControllerRef rootViewController_;
    std::shared_ptr<platform::View> qv_tableHeader_;
    std::deque<ViewSteps> pendingViewSteps_;
    // Views move (a slide or a swipe): the next steps wait.
    bool viewsBusy_ = false;
    // Each emptied once it has run.
    std::vector<std::shared_ptr<ViewStep>> deferredEnds_;
    std::optional<Swipe> swipe_;
    platform::ObserverToken becameActive_;
};
