/*
 * Shows views over dimming masks and hides them again, keeping a record of each in one shared
 * stack. A show adds a mask and a record, then builds a list of animation steps that are played
 * one after another. A hide marks the newest record that is not yet hiding, plays its closing
 * steps, runs its hide block and removes view, mask and record. The show and hide operations take
 * no record but look up the top one, so a record must be on the stack before they are called.
 */
#include "UIView+Animation.h"

#include "AppDelegateHooks.h"
#include "Control.h"
#include "Log.h"
#include "PresentationList.h"
#include "View.h"
#include "Window.h"

#include <algorithm>
#include <set>
#include <utility>

namespace {

using ViewRef = UIView_Animation::ViewRef;
using InfoRef = std::shared_ptr<ViewInfo>;
using platform::AffineTransform;

// The views shown, oldest first, and those of them on their way out.
struct UIViewAnimationStack {
    std::vector<InfoRef> shown;
    // Raw pointers serve as identity only. removeMaskViewAndDisplay takes a record out of both
    // containers together, so a later record at the same address is not mistaken for one that is
    // hiding.
    std::set<const ViewInfo*> hiding;
};

UIViewAnimationStack& uiViewAnimationStack() {
    static UIViewAnimationStack stack;
    return stack;
}

bool uiViewAnimationIsHiding(const InfoRef& info) { return uiViewAnimationStack().hiding.count(info.get()) > 0; }

// The record the show and hide operations act on: the newest one not on its
// way out (null when there is none).
InfoRef uiViewAnimationTop() {
    // With A, B and C shown and C on its way out, this gives B.
    const auto& shown = uiViewAnimationStack().shown;
    for (auto it = shown.rbegin(); it != shown.rend(); ++it)
        if (!uiViewAnimationIsHiding(*it)) return *it;
    return nullptr;
}

bool uiViewAnimationKnownType(int32_t type) {
    return type == UIView_Animation::kTypeTV || type == UIView_Animation::kTypePopping;
}

// Puts a mask or a shown view on top of the top view; in a window, below
// the alerts, sheets and toasts shown there.
void uiViewAnimationAddOnTop(platform::View& top, const ViewRef& view) {
    if (auto* window = dynamic_cast<platform::Window*>(&top))
        platform::PresentationList::insertContentView(*window, view);
    else
        top.addSubview(view);
}

struct UIViewAnimationStep {
    double duration;
    std::function<void()> changes;
};

// Runs the steps one after another, each when the previous one has ended,
// while `goOn` says so; `done` gets the end flag of the last step run.
void uiViewAnimationRunSteps(std::shared_ptr<const std::vector<UIViewAnimationStep>> steps, size_t index,
                             std::function<bool()> goOn, std::function<void(bool)> done) {
    // The list must hold at least one step, since the first is read unchecked. The shared pointer
    // keeps it alive from one callback to the next.
    const UIViewAnimationStep& step = (*steps)[index];
    platform::View::animate(step.duration, step.changes,
                            [steps, index, goOn = std::move(goOn), done = std::move(done)](bool finished) mutable {
                                // An empty `goOn` lets the steps run to the end. A false end flag
                                // does not stop them; it is only passed on if this was the last
                                // step. When a popping view starts to hide during its first step,
                                // this ends the show with that step's flag, and the other two do
                                // not run.
                                if (index + 1 == steps->size() || (goOn && !goOn())) {
                                    if (done) done(finished);
                                    return;
                                }
                                uiViewAnimationRunSteps(steps, index + 1, std::move(goOn), std::move(done));
                            });
}

// The common start of a show: the top record's view at its rectangle in
// front of the top view, shrunk to a dot; then the steps, and the show block.
void uiViewAnimationShow(std::vector<UIViewAnimationStep> steps) {
    InfoRef info = uiViewAnimationTop();
    if (!info || !info->displayView) return;
    platform::View* top = UIView_Animation::getTopView();
    if (!top) {
        ZPLOG_INFO("view animation: no window to show a view in");
        return;
    }
    const ViewRef view = info->displayView;
    // The transform goes back to the identity first, so that the rectangle is set on the unscaled
    // view. The dot scale then makes a width of 300 points 2.1. Without animation, because these
    // are the values the first step starts from.
    platform::View::performWithoutAnimation([&] {
        view->setTransform(AffineTransform::identity());
        view->setFrame(info->displayRect);
        view->setTransform(AffineTransform::scaling(UIView_Animation::kDotScale, UIView_Animation::kDotScale));
    });
    uiViewAnimationAddOnTop(*top, view);
    uiViewAnimationRunSteps(
        std::make_shared<const std::vector<UIViewAnimationStep>>(std::move(steps)), 0,
        // A view that started to hide goes no further in.
        [info] { return !uiViewAnimationIsHiding(info); },
        [info](bool finished) {
            if (info->showBlock) info->showBlock(finished);
        });
}

// The common hide: the top record is on its way out; after the steps its
// hide block, then it leaves.
void uiViewAnimationHide(std::vector<UIViewAnimationStep> (*stepsFor)(const ViewInfo&)) {
    InfoRef info = uiViewAnimationTop();
    if (!info) return;
    // Marked before the steps start. From here on uiViewAnimationTop skips this record, so another
    // tap acts on the next older view, and a show still running stops after its current step.
    uiViewAnimationStack().hiding.insert(info.get());
    // The empty `goOn` means that a closing animation is not cut short by the stack's state.
    uiViewAnimationRunSteps(std::make_shared<const std::vector<UIViewAnimationStep>>(stepsFor(*info)), 0, {},
                            [info](bool finished) {
                                // The hide block runs while the record is still listed and the
                                // view still in place. The captured record stays alive even if the
                                // stack is cleared meanwhile.
                                if (info->hideBlock) info->hideBlock(finished);
                                UIView_Animation::removeMaskViewAndDisplay(info);
                            });
}

// The view's scale change and the mask's alpha of one step (either may be
// missing).
std::function<void()> uiViewAnimationChange(const ViewInfo& info, double sx, double sy, double maskAlpha = -1) {
    ViewRef view = info.displayView;
    std::shared_ptr<platform::Control> mask = info.maskView;
    return [view, mask, sx, sy, maskAlpha] {
        // Scales are absolute, not multiplied onto the previous step's.
        if (view) view->setTransform(AffineTransform::scaling(sx, sy));
        // The default of -1 leaves the mask as it is, while 0 is a real target that fades it out;
        // hence the test for >= 0.
        if (mask && maskAlpha >= 0) mask->setAlpha(maskAlpha);
    };
}

std::vector<UIViewAnimationStep> uiViewAnimationTVHideSteps(const ViewInfo& info) {
    using A = UIView_Animation;
    // The height collapses first: a view 200 points high becomes a line of 1.4 in 0.2 s with the
    // mask unchanged. Then the width follows and the mask fades out in 0.3 s.
    return {{A::kTVLineDuration, uiViewAnimationChange(info, 1, A::kDotScale)},
            {A::kTVWholeDuration, uiViewAnimationChange(info, A::kDotScale, A::kDotScale, 0)}};
}

std::vector<UIViewAnimationStep> uiViewAnimationPopHideSteps(const ViewInfo& info) {
    using A = UIView_Animation;
    return {{A::kPopOutDuration, uiViewAnimationChange(info, A::kDotScale, A::kDotScale, 0)}};
}

} // namespace

AppDelegateHooks& UIView_Animation::getAppDelegate() { return AppDelegateHooks::shared(); }

platform::View* UIView_Animation::getTopView() { return platform::Window::keyWindow(); }

// ---- showing

void UIView_Animation::showViewAnimateTypeFinalRectCompletion(const ViewRef& view, int32_t type,
                                                              platform::Rect finalRect, Block completion) {
    if (!view) return;
    // Type and window are checked before anything is created, so a refused show leaves no mask and
    // no record behind.
    if (!uiViewAnimationKnownType(type)) {
        ZPLOG_INFO("view animation: no animation type {}, nothing shown", type);
        return;
    }
    platform::View* top = getTopView();
    if (!top) {
        ZPLOG_INFO("view animation: no window to show a view in");
        return;
    }
    auto info = std::make_shared<ViewInfo>();
    info->aType = type;
    info->displayView = view;
    info->displayRect = finalRect;

    auto mask = std::make_shared<platform::Control>(top->bounds());
    mask->setAccessibilityLabel("UIView_Animation.mask");
    mask->setBackgroundColor(platform::Color::blackColor());
    // The mask keeps covering the top view when that changes size.
    mask->setAutoresizingMask(platform::kFlexibleWidth | platform::kFlexibleHeight);
    platform::View::performWithoutAnimation([&] { mask->setAlpha(0); });
    // Added before the view, which uiViewAnimationShow then puts in front of it.
    uiViewAnimationAddOnTop(*top, mask);
    info->maskView = mask;
    info->showBlock = std::move(completion);
    // Must come before the calls below: setTopMaskViewCanTouch and the show operations find this
    // record through uiViewAnimationTop.
    uiViewAnimationStack().shown.push_back(info);
    setTopMaskViewCanTouch(true);
    if (type == kTypeTV)
        showTV();
    else
        showPopping();
}

void UIView_Animation::showViewAnimateTypeFinalRect(const ViewRef& view, int32_t type, platform::Rect finalRect) {
    showViewAnimateTypeFinalRectCompletion(view, type, finalRect, {});
}

void UIView_Animation::showTV() {
    InfoRef info = uiViewAnimationTop();
    if (!info) return;
    // The width opens first while the height stays at the dot scale, with the mask at 0.1 after
    // 0.2 s; then the height opens and the mask reaches 0.2 after 0.5 s in all.
    uiViewAnimationShow({{kTVLineDuration, uiViewAnimationChange(*info, 1, kDotScale, kMaskHalfAlpha)},
                         {kTVWholeDuration, uiViewAnimationChange(*info, 1, 1, kMaskShownAlpha)}});
}

void UIView_Animation::showPopping() {
    InfoRef info = uiViewAnimationTop();
    if (!info) return;
    // A view 200 points wide grows to 210, shrinks to 190 and settles at 200, in 0.7 s altogether.
    // The mask reaches its full alpha in the first step, and the later ones leave it alone.
    uiViewAnimationShow({{kPopGrowDuration, uiViewAnimationChange(*info, kPopGrowScale, kPopGrowScale, kMaskShownAlpha)},
                         {kPopShrinkDuration, uiViewAnimationChange(*info, kPopShrinkScale, kPopShrinkScale)},
                         {kPopSettleDuration, uiViewAnimationChange(*info, 1, 1)}});
}

// ---- hiding

void UIView_Animation::maskViewTouch() {
    InfoRef info = uiViewAnimationTop();
    if (!info) return;
    if (info->aType == kTypePopping)
        hidePopping();
    else if (info->aType == kTypeTV)
        hideTV();
}

// The steps are chosen by the operation called, not by the record's type, so a direct call closes
// a popping view the TV way too.
void UIView_Animation::hideTV() { uiViewAnimationHide(uiViewAnimationTVHideSteps); }

void UIView_Animation::hidePopping() { uiViewAnimationHide(uiViewAnimationPopHideSteps); }

void UIView_Animation::hideViewByCompletion(Block completion) {
    InfoRef info = uiViewAnimationTop();
    if (!info) return;
    // Set before maskViewTouch, which starts the hide and so makes another record the top one. An
    // empty block leaves an earlier hide block in place.
    if (completion) info->hideBlock = std::move(completion);
    maskViewTouch();
}

void UIView_Animation::hideView() { hideViewByCompletion({}); }

void UIView_Animation::hideViewByTypeCompletion(int32_t type, Block completion) {
    InfoRef info = uiViewAnimationTop();
    if (!info) return;
    // Changing the record's type is enough, since maskViewTouch picks the animation by it: a TV
    // view given type 1 closes the popping way.
    if (uiViewAnimationKnownType(type))
        info->aType = type;
    else
        ZPLOG_INFO("view animation: no animation type {}, the view hides its own way", type);
    if (completion) info->hideBlock = std::move(completion);
    maskViewTouch();
}

void UIView_Animation::hideViewByType(int32_t type) { hideViewByTypeCompletion(type, {}); }

// ---- the mask

void UIView_Animation::setTopMaskViewCanTouch(bool canTouch) {
    InfoRef info = uiViewAnimationTop();
    if (!info || !info->maskView) return;
    // One action at most, however often it is allowed.
    info->maskView->removeTargets(platform::ControlEvent::TouchUpInside);
    // The action hides whichever record is on top at the time of the tap; it is not tied to the
    // record this mask belongs to.
    if (canTouch) info->maskView->addTarget(platform::ControlEvent::TouchUpInside, [](platform::Control&) {
        maskViewTouch();
    });
}

void UIView_Animation::removeMaskViewAndDisplay(const std::shared_ptr<ViewInfo>& info) {
    if (!info) return;
    if (info->displayView) {
        if (uiViewAnimationKnownType(info->aType)) {
            // The closing steps leave the view at the dot scale; without this reset it would still
            // be tiny when its owner uses it again.
            platform::View::performWithoutAnimation(
                [&] { info->displayView->setTransform(AffineTransform::identity()); });
        }
        info->displayView->removeFromSuperview();
    }
    if (info->maskView) info->maskView->removeFromSuperview();
    auto& stack = uiViewAnimationStack();
    // Erasing finds nothing if the record has already left the stack, so a second removal does no
    // harm.
    stack.shown.erase(std::remove(stack.shown.begin(), stack.shown.end(), info), stack.shown.end());
    stack.hiding.erase(info.get());
}

// ---- reading the state

std::vector<std::shared_ptr<ViewInfo>> UIView_Animation::shownViews() { return uiViewAnimationStack().shown; }

// Animations under way hold their own records, so their blocks still run and a hide still takes
// its view and mask away.
void UIView_Animation::resetForTesting() {
    auto& stack = uiViewAnimationStack();
    stack.shown.clear();
    stack.hiding.clear();
}
