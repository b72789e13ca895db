#pragma once

#include "View.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class NavigationController;
class Window;

// A screen controller: owns a root view, loaded on first use, and hears
// about the view appearing and disappearing. Controllers are held by
// std::shared_ptr; a parent owns its children, a presenter the controller it
// presents, and both know the other side weakly. All calls belong to the
// main thread.
//
// Appearance: each controller goes Disappeared -> (viewWillAppear) ->
// Appearing -> (viewDidAppear) -> Appeared -> (viewWillDisappear) ->
// Disappearing -> (viewDidDisappear) -> Disappeared, each call made once.
// A controller forwards its appearance calls to the children whose views
// are inside its own view; a child whose view is added to a window under an
// appeared parent, or taken out of it, gets them on its own.
class ViewController : public std::enable_shared_from_this<ViewController> {
public:
    // The length of an animated presentation, dismissal, push or pop, on
    // the run loop's clock.
    static constexpr double kTransitionDuration = 0.3;

    ViewController();
    virtual ~ViewController();
    ViewController(const ViewController&) = delete;
    ViewController& operator=(const ViewController&) = delete;

    // ---- the root view
    // Loads the view first when needed (loadView, then viewDidLoad).
    std::shared_ptr<View> view();
    bool isViewLoaded() const { return bool(view_); }
    // Replaces the root view (null unloads it; the next view() loads again).
    void setView(std::shared_ptr<View> view);
    // Makes the root view; the default is a plain view of the screen's
    // bounds whose layout calls viewWillLayoutSubviews and
    // viewDidLayoutSubviews around its own. An override sets its own view
    // with setView (and gets the layout calls only if it uses
    // makeRootView).
    virtual void loadView();
    virtual void viewDidLoad() {}
    // A plain view like the default one, reporting its layout to this
    // controller.
    std::shared_ptr<View> makeRootView(Rect frame);

    // ---- appearance
    virtual void viewWillAppear(bool animated) { (void)animated; }
    virtual void viewDidAppear(bool animated) { (void)animated; }
    virtual void viewWillDisappear(bool animated) { (void)animated; }
    virtual void viewDidDisappear(bool animated) { (void)animated; }
    // Around the root view's layoutSubviews (before its constraints apply).
    virtual void viewWillLayoutSubviews() {}
    virtual void viewDidLayoutSubviews() {}
    enum class AppearanceState { Disappeared, Appearing, Appeared, Disappearing };
    AppearanceState appearanceState() const { return appearance_; }
    // Whether the controller is appearing or has appeared.
    bool isVisible() const {
        return appearance_ == AppearanceState::Appearing || appearance_ == AppearanceState::Appeared;
    }
    // Containers drive their children with these: begin calls
    // viewWillAppear or viewWillDisappear (nothing when already on the way
    // there), end the matching did call. Both forward to the children
    // whose views are inside this view.
    void beginAppearanceTransition(bool appearing, bool animated);
    void endAppearanceTransition();

    // ---- title
    const std::string& title() const { return title_; }
    void setTitle(std::string title);

    // ---- children
    // Adding calls the child's willMoveToParentViewController(this); the
    // caller adds the child's view and then calls
    // didMoveToParentViewController(this). Before removing, the caller calls
    // willMoveToParentViewController(nullptr); removal calls
    // didMoveToParentViewController(nullptr).
    void addChildViewController(const std::shared_ptr<ViewController>& child);
    void removeFromParentViewController();
    const std::vector<std::shared_ptr<ViewController>>& childViewControllers() const { return children_; }
    std::shared_ptr<ViewController> parentViewController() const { return parent_.lock(); }
    virtual void willMoveToParentViewController(ViewController* parent) { (void)parent; }
    virtual void didMoveToParentViewController(ViewController* parent) { (void)parent; }
    // The nearest navigation controller among this one and its parents.
    NavigationController* navigationController() const;

    // ---- modal presentation
    // Shows `controller` over the whole window. The presentation is made by
    // the top-most ancestor (parent of parent...) of this controller, or by
    // the controller that ancestor presents when it already presents one
    // (the top of the chain). Appearance calls, in order:
    // controller.viewWillAppear, presenter.viewWillDisappear, then (at once,
    // or after kTransitionDuration on the clock when animated)
    // controller.viewDidAppear, presenter.viewDidDisappear, completion.
    // Animated, the controller's view slides up from below the window's
    // bottom edge over that time (View::animate, the default curve).
    // A call made while a transition is running waits for it to end.
    void presentViewController(const std::shared_ptr<ViewController>& controller, bool animated,
                               std::function<void()> completion = {});
    // On a presenter: dismisses what it presents (with everything presented
    // over that). On a presented controller (or a child of one): asks its
    // presenter. Calls: presented.viewWillDisappear,
    // presenter.viewWillAppear, then presented.viewDidDisappear,
    // presenter.viewDidAppear, completion. Animated, the presented views
    // slide down past the window's bottom edge before they go. Nothing to
    // dismiss: the completion runs at once.
    void dismissViewController(bool animated, std::function<void()> completion = {});
    std::shared_ptr<ViewController> presentedViewController() const { return presented_; }
    std::shared_ptr<ViewController> presentingViewController() const { return presenting_.lock(); }
    // The top of the chain of presented controllers starting here (this
    // one when it presents nothing).
    std::shared_ptr<ViewController> topPresentedViewController();
    bool isTransitioning() const { return transitioning_; }

    // The window the root view is in, or null.
    Window* viewWindow() const;

    // ---- the back key
    // The person asks to go back (Escape or Alt+Left on the desktop) and
    // this controller is on top: presented at the top of the chain, the
    // top screen of a navigation stack, or the front layer of a window or
    // a container. Returns whether it took the key: something closed, or
    // it keeps the key; false lets a navigation stack pop this screen. The
    // default closes the front-most layer inside the root view
    // (closeLayerInView); else a presented controller dismisses itself,
    // animated; else it returns false. A controller with a way out of its
    // own (a close that tells its delegate, a slide) takes that way; one
    // that must not close returns true doing nothing.
    virtual bool handleBack();
    // Gives the back key to the layer `view`: to the controller whose root
    // view it is (the view loadView or makeRootView made), else to the
    // view's own handleBack. Returns what that answers.
    static bool handleBackOfLayer(View& view);
    // Whether the back key can reach a view: shown (not hidden, not
    // transparent) and taking touches.
    static bool isBackKeyLayer(const View& view);

protected:
    // The front-most view inside the root view (not the root view itself)
    // that the back key reaches and whose handleBack takes it: subviews
    // before their view, the front first. Returns whether one did.
    bool closeLayerInView();
    // A child's title changed (containers show it).
    virtual void childTitleDidChange(ViewController& child) { (void)child; }
    // Runs `op` now, or when the running transition of this controller
    // ends.
    void whenNotTransitioning(std::function<void()> op);
    // Marks a transition as running, or ended: then the calls that waited
    // run, in order.
    void setTransitioning(bool transitioning);

private:
    class RootView;
    friend class RootView;
    void rootViewMovedToWindow();
    std::shared_ptr<ViewController> rootAncestor();
    void forwardAppearance(bool begin, bool appearing, bool animated);

    std::shared_ptr<View> view_;
    std::string title_;
    AppearanceState appearance_ = AppearanceState::Disappeared;
    bool lastAnimated_ = false;
    std::vector<std::shared_ptr<ViewController>> children_;
    std::weak_ptr<ViewController> parent_;
    std::shared_ptr<ViewController> presented_;
    std::weak_ptr<ViewController> presenting_;
    bool transitioning_ = false;
    std::vector<std::function<void()>> pending_;
};

using ViewControllerRef = std::shared_ptr<ViewController>;

} // namespace platform
