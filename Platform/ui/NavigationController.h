#pragma once

#include "ViewController.h"

#include <memory>
#include <string>
#include <vector>

namespace platform {

class Button;
class Label;

// A stack of screens: the top one's view fills the area under a navigation
// bar (the status bar's height plus kBarHeight, with the top screen's title
// and, below the root, a back button that pops). Every controller on the
// stack is a child. Pushing or popping while the navigation controller is
// visible gives the leaving screen viewWillDisappear, the arriving one
// viewWillAppear, then (at once, or after kTransitionDuration on the clock
// when animated) the leaving one viewDidDisappear and the arriving one
// viewDidAppear. A push or pop asked for during a transition runs after it.
// The stack operations are virtual: a subclass that moves the screens its
// own way (the app's navigator) keeps the same stack, reached through these
// calls and mutableViewControllers().
class NavigationController : public ViewController {
public:
    static constexpr double kBarHeight = 44;

    NavigationController();
    // A navigation controller with `root` at the bottom of its stack.
    static std::shared_ptr<NavigationController> make(std::shared_ptr<ViewController> root);
    ~NavigationController() override;

    const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return stack_; }
    std::shared_ptr<ViewController> topViewController() const;
    // The top one, or what the top one presents on top of the chain.
    std::shared_ptr<ViewController> visibleViewController();

    virtual void pushViewController(std::shared_ptr<ViewController> controller, bool animated);
    // Returns the controller taken off (null at the root).
    virtual std::shared_ptr<ViewController> popViewController(bool animated);
    // Returns the controllers taken off, bottom to top.
    virtual std::vector<std::shared_ptr<ViewController>> popToViewController(
        const std::shared_ptr<ViewController>& controller, bool animated);
    virtual std::vector<std::shared_ptr<ViewController>> popToRootViewController(bool animated);
    // Replaces the stack; the new top appears as after a push.
    virtual void setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers, bool animated);

    // ---- the bar
    std::shared_ptr<View> navigationBar();
    std::shared_ptr<Label> titleLabel();
    std::shared_ptr<Button> backButton();
    bool isNavigationBarHidden() const { return barHidden_; }
    void setNavigationBarHidden(bool hidden);
    // The bar's height (status bar included), 0 while hidden.
    double navigationBarHeight() const;
    // Where the top controller's view goes, in this view's coordinates.
    Rect contentFrame();

    void loadView() override;
    void viewDidLayoutSubviews() override;

    // The back key: a view laid over the top screen in this view (in front
    // of it, the bar aside) is the layer that gets it (handleBackOfLayer)
    // and keeps it whatever it answers; else the top screen gets it, and
    // when that closes nothing the top screen is popped (animated). At the
    // root, a presented stack dismisses itself.
    bool handleBack() override;

protected:
    void childTitleDidChange(ViewController& child) override;
    // The stack itself, for a subclass that changes it its own way.
    std::vector<std::shared_ptr<ViewController>>& mutableViewControllers() { return stack_; }

private:
    void transition(std::vector<std::shared_ptr<ViewController>> newStack, bool animated);
    void updateBar();

    std::vector<std::shared_ptr<ViewController>> stack_;
    std::shared_ptr<View> bar_;
    std::shared_ptr<Label> titleLabel_;
    std::shared_ptr<Button> backButton_;
    bool barHidden_ = false;
};

using NavigationControllerRef = std::shared_ptr<NavigationController>;

} // namespace platform
