#include "UIView+CustomAlertView.h"

#include "Log.h"
#include "NotificationCenter.h"
#include "PresentationList.h"
#include "TapGestureRecognizer.h"
#include "View.h"
#include "Window.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <functional>
#include <optional>
#include <utility>

namespace {

using ViewRef = UIView_CustomAlertView::ViewRef;

// One shown pop-up: what it was shown with, its mask and its keyboard
// observation.
struct CustomAlertPopup {
    ViewRef popup;
    int64_t mode = UIView_CustomAlertView::kModeCentred;
    double maskAlpha = -1;
    bool blur = false;
    ViewRef parent;
    bool noTapDismissal = false;
    ViewRef mask;
    platform::ObserverToken keyboardWillShow;
    platform::ObserverToken keyboardWillHide;
};

// The pop-ups shown, oldest first. Never destroyed: a pop-up still shown
// when the program exits holds views whose animations unregister from
// tables that static destruction may already have taken down.
std::vector<std::unique_ptr<CustomAlertPopup>>& customAlertPopups() {
    static auto* popups = new std::vector<std::unique_ptr<CustomAlertPopup>>();
    return *popups;
}

CustomAlertPopup* customAlertPopupOf(const platform::View& view) {
    for (auto& entry : customAlertPopups())
        if (entry->popup.get() == &view) return entry.get();
    return nullptr;
}

// Takes the pop-up's entry off the stack (its keyboard observation ends with
// it) and hands it over.
std::unique_ptr<CustomAlertPopup> customAlertTakeEntry(const platform::View& view) {
    auto& popups = customAlertPopups();
    auto it = std::find_if(popups.begin(), popups.end(), [&](const auto& e) { return e->popup.get() == &view; });
    if (it == popups.end()) return nullptr;
    std::unique_ptr<CustomAlertPopup> entry = std::move(*it);
    popups.erase(it);
    entry->keyboardWillShow.reset();
    entry->keyboardWillHide.reset();
    return entry;
}

// Where the mask goes: the parent view, else the key window.
platform::View* customAlertMaskHost(const CustomAlertPopup& entry) {
    if (entry.parent) return entry.parent.get();
    return platform::Window::keyWindow();
}

// The window pop-ups of modes 1 and 2 (and of mode 0 without a parent) go
// into: the key window, else the parent's window.
platform::View* customAlertWindow(const CustomAlertPopup& entry) {
    if (platform::Window* key = platform::Window::keyWindow()) return key;
    return entry.parent ? entry.parent->window() : nullptr;
}

// Puts a mask or a pop-up on top of its host; in a window, below the
// alerts, sheets, toasts and progress indicators shown there.
void customAlertAddToHost(platform::View& host, const ViewRef& view) {
    if (auto* window = dynamic_cast<platform::Window*>(&host))
        platform::PresentationList::insertContentView(*window, view);
    else
        host.addSubview(view);
}

// The entry of a pop-up about to be shown by a mode step called on its own:
// the one it has, or a new one with that mode.
CustomAlertPopup& customAlertEntryForStep(const ViewRef& view, int64_t mode) {
    if (CustomAlertPopup* entry = customAlertPopupOf(*view)) return *entry;
    auto entry = std::make_unique<CustomAlertPopup>();
    entry->popup = view;
    entry->mode = mode;
    customAlertPopups().push_back(std::move(entry));
    return *customAlertPopups().back();
}

// The end of a dismissal: the mask and the pop-up leave (the pop-up only
// when it was not shown again meanwhile), and the pop-up is made whole for
// a later show.
void customAlertFinishDismissal(const ViewRef& popup, const ViewRef& mask) {
    if (mask) mask->removeFromSuperview();
    if (customAlertPopupOf(*popup)) return;
    popup->removeFromSuperview();
    platform::View::performWithoutAnimation([&] {
        popup->setTransform(platform::AffineTransform::identity());
        popup->setAlpha(1);
    });
}

// Starts a dismissal step: takes the entry off the stack. A pop-up that is
// no longer in a superview has nothing to animate: its mask goes at once
// and null comes back.
std::unique_ptr<CustomAlertPopup> customAlertBeginDismissal(const ViewRef& view) {
    if (!view) return nullptr;
    std::unique_ptr<CustomAlertPopup> entry = customAlertTakeEntry(*view);
    if (!entry) return nullptr;
    if (!view->superview()) {
        customAlertFinishDismissal(view, entry->mask);
        return nullptr;
    }
    return entry;
}

// The keyboard's end frame in a keyboard notification, if it has one.
std::optional<platform::Rect> customAlertKeyboardEndFrame(const platform::Notification& notification) {
    const nlohmann::json& info = notification.userInfo();
    if (!info.is_object()) return std::nullopt;
    auto frame = info.find("frameEnd");
    if (frame == info.end() || !frame->is_object()) return std::nullopt;
    auto number = [&](const char* key) {
        auto it = frame->find(key);
        return it != frame->end() && it->is_number() ? it->get<double>() : 0.0;
    };
    return platform::Rect(number("x"), number("y"), number("width"), number("height"));
}

// The spring's options: ease-in on the way in, ease-out on the way out.
platform::AnimationOptions customAlertCurve(platform::AnimationCurve curve) {
    platform::AnimationOptions options;
    options.curve = curve;
    return options;
}

// The common start of the show steps: the pop-up's entry (made with the
// mode when it has none), its mask faded in over `maskDuration`, and the
// pop-up on top of where it goes (the parent in mode 0 when there is one,
// else the window). Returns that place, or null when there is none.
platform::View* customAlertPlace(const ViewRef& view, int64_t mode, double maskDuration) {
    if (!view) return nullptr;
    CustomAlertPopup& entry = customAlertEntryForStep(view, mode);
    platform::View* host =
        mode == UIView_CustomAlertView::kModeCentred && entry.parent ? entry.parent.get() : customAlertWindow(entry);
    if (!host) {
        ZPLOG_INFO("pop-up presenter: no window to show a pop-up in");
        customAlertTakeEntry(*view);
        return nullptr;
    }
    view->removeFromSuperview();
    UIView_CustomAlertView::addViewInWindowWith(view, maskDuration);
    customAlertAddToHost(*host, view);
    // The back key is a tap on the mask: it dismisses the pop-up, or, where
    // the mask takes no taps, keeps the pop-up up and does nothing.
    if (!view->hasBackHandler()) {
        std::weak_ptr<platform::View> weak = view;
        view->setBackHandler([weak] {
            ViewRef popup = weak.lock();
            const CustomAlertPopup* shown = popup ? customAlertPopupOf(*popup) : nullptr;
            if (!shown) return false;
            if (!shown->noTapDismissal) UIView_CustomAlertView::tapBgView(popup);
            return true;
        });
    }
    return host;
}

// How a dismissal step animates: plainly, or on a spring with that
// damping.
struct CustomAlertExit {
    double duration;
    std::optional<double> damping;
    double velocity;
    platform::AnimationCurve curve;
};

// A dismissal step: `move` takes the pop-up where it goes (given its
// superview's height) while the mask fades out; at the end both leave.
void customAlertLeave(const ViewRef& view, const CustomAlertExit& exit,
                      const std::function<void(platform::View&, double height)>& move) {
    std::unique_ptr<CustomAlertPopup> entry = customAlertBeginDismissal(view);
    if (!entry) return;
    ViewRef mask = entry->mask;
    const double height = view->superview()->bounds().height();
    auto changes = [view, mask, height, move] {
        move(*view, height);
        if (mask) mask->setAlpha(0);
    };
    // The views are held weakly here: the completion lives in their own
    // animation state, and a strong hold would keep them alive in a cycle
    // if the animation never ended (the loop stopping before it).
    auto done = [weakView = std::weak_ptr<platform::View>(view), weakMask = std::weak_ptr<platform::View>(mask)](bool) {
        ViewRef shown = weakView.lock();
        ViewRef shownMask = weakMask.lock();
        if (shown) customAlertFinishDismissal(shown, shownMask);
        else if (shownMask) shownMask->removeFromSuperview();
    };
    if (exit.damping) {
        platform::View::animateWithSpring(exit.duration, 0, *exit.damping, exit.velocity, customAlertCurve(exit.curve),
                                          changes, done);
    } else {
        platform::View::animate(exit.duration, 0, customAlertCurve(exit.curve), changes, done);
    }
}

} // namespace

// ---- showing

void UIView_CustomAlertView::showInWindowWithModeInViewBgAlphaNeedEffectView(const ViewRef& view, int64_t mode,
                                                                             const ViewRef& inView, double bgAlpha,
                                                                             bool needEffectView) {
    showInWindowWithModeInViewBgAlphaNeedEffectViewCancelGestur(view, mode, inView, bgAlpha, needEffectView, false);
}

void UIView_CustomAlertView::showInWindowWithModeInViewBgAlphaNeedEffectViewCancelGestur(
    const ViewRef& view, int64_t mode, const ViewRef& inView, double bgAlpha, bool needEffectView, bool cancelGestur) {
    if (!view) return;
    if (mode < kModeCentred || mode > kModeBottomSheet) {
        ZPLOG_INFO("pop-up presenter: no presentation mode {}, nothing shown", mode);
        return;
    }
    // Shown again: the earlier showing (its mask included) gives way.
    if (auto earlier = customAlertTakeEntry(*view)) {
        if (earlier->mask) earlier->mask->removeFromSuperview();
    }
    auto entry = std::make_unique<CustomAlertPopup>();
    entry->popup = view;
    entry->mode = mode;
    entry->maskAlpha = bgAlpha;
    entry->blur = needEffectView;
    entry->parent = inView;
    entry->noTapDismissal = cancelGestur;
    customAlertPopups().push_back(std::move(entry));
    keyBoardListen(view);
    switch (mode) {
    case kModeCentred: showInWindow(view); break;
    case kModeFromTop: upToDownShowInWindow(view); break;
    default: shareViewShowInWindow(view); break;
    }
}

void UIView_CustomAlertView::showInWindow(const ViewRef& view) {
    platform::View* host = customAlertPlace(view, kModeCentred, kCentredMaskDuration);
    if (!host) return;
    // The middle of the parent as the pop-up sees it (its own bounds).
    view->setCenter(host->bounds().center());
    view->setAlpha(0);
    view->setTransform(view->transform().scaled(kZoomScale, kZoomScale));
    platform::View::animate(kZoomDuration, [view] {
        view->setTransform(platform::AffineTransform::identity());
        view->setAlpha(1);
    });
}

void UIView_CustomAlertView::upToDownShowInWindow(const ViewRef& view) {
    platform::View* window = customAlertPlace(view, kModeFromTop, kFromTopMaskDuration);
    if (!window) return;
    const platform::Rect area = window->bounds();
    const platform::Size size = view->bounds().size;
    view->setFrame(platform::Rect((area.width() - size.width) * 0.5, -size.height, size.width, size.height));
    platform::View::animateWithSpring(kSpringDuration, 0, kShowDamping, kSpringVelocity,
                                      customAlertCurve(platform::AnimationCurve::EaseIn),
                                      [view, area] { view->setCenter(area.center()); });
}

void UIView_CustomAlertView::shareViewShowInWindow(const ViewRef& view) {
    platform::View* window = customAlertPlace(view, kModeBottomSheet, kBottomSheetMaskDuration);
    if (!window) return;
    const double height = window->bounds().height();
    const platform::Size size = view->bounds().size;
    view->setFrame(platform::Rect(0, height, size.width, size.height));
    platform::View::animateWithSpring(
        kSpringDuration, 0, kShowDamping, kSpringVelocity, customAlertCurve(platform::AnimationCurve::EaseIn),
        [view, height, size] {
            view->setFrame(platform::Rect(0, height - size.height + kSheetOverhang, size.width, size.height));
        });
}

// ---- dismissing

void UIView_CustomAlertView::tapBgView(const ViewRef& view) {
    if (!view) return;
    const CustomAlertPopup* entry = customAlertPopupOf(*view);
    if (!entry) return;
    switch (entry->mode) {
    case kModeCentred: hide(view); break;
    case kModeFromTop: dropDown(view); break;
    case kModeBottomSheet: hideShareView(view); break;
    default: break;
    }
}

void UIView_CustomAlertView::hideView(const ViewRef& view) {
    removeKeyBoardListen(view);
    tapBgView(view);
}

void UIView_CustomAlertView::hide(const ViewRef& view) {
    customAlertLeave(view, {kZoomDuration, std::nullopt, 0, platform::AnimationCurve::EaseInOut},
                     [](platform::View& popup, double) {
                         popup.setTransform(popup.transform().scaled(kZoomScale, kZoomScale));
                         popup.setAlpha(0);
                     });
}

void UIView_CustomAlertView::dropDown(const ViewRef& view) {
    customAlertLeave(view, {kSpringDuration, kHideDamping, kSpringVelocity, platform::AnimationCurve::EaseOut},
                     [](platform::View& popup, double height) {
                         platform::Rect frame = popup.frame();
                         frame.origin.y = height;
                         popup.setFrame(frame);
                     });
}

void UIView_CustomAlertView::hideShareView(const ViewRef& view) {
    customAlertLeave(view, {kSpringDuration, kHideDamping, 0, platform::AnimationCurve::EaseOut},
                     [](platform::View& popup, double height) {
                         const platform::Size size = popup.bounds().size;
                         popup.setFrame(platform::Rect(0, height, size.width, size.height));
                     });
}

void UIView_CustomAlertView::hideAnimationFinish(const ViewRef& view) {
    customAlertLeave(view, {kFadeOutDuration, std::nullopt, 0, platform::AnimationCurve::EaseInOut},
                     [](platform::View&, double) {});
}

// ---- parts

ViewRef UIView_CustomAlertView::addViewInWindowWith(const ViewRef& view, double duration) {
    if (!view) return nullptr;
    CustomAlertPopup* entry = customAlertPopupOf(*view);
    if (!entry) return nullptr;
    platform::View* host = customAlertMaskHost(*entry);
    if (!host) return nullptr;
    if (entry->mask) entry->mask->removeFromSuperview();
    platform::Window* key = platform::Window::keyWindow();
    auto mask = std::make_shared<platform::View>(key ? key->bounds() : host->bounds());
    mask->setTag(kMaskTag);
    mask->setAccessibilityLabel("UIView_CustomAlertView.mask");
    mask->setAutoresizingMask(platform::kFlexibleWidth | platform::kFlexibleHeight);
    if (!entry->noTapDismissal) addGuesture(view, mask);
    const double alpha = entry->maskAlpha == -1 ? kDefaultMaskAlpha : entry->maskAlpha;
    mask->setBackgroundColor(platform::Color::blackColor().withAlpha(std::clamp(alpha, 0.0, 1.0)));
    if (entry->blur) {
        // The platform's dark frosted glass.
        auto effect = std::make_shared<platform::View>(mask->bounds());
        effect->setAutoresizingMask(platform::kFlexibleWidth | platform::kFlexibleHeight);
        effect->setBackdropBlur(kBlurRadius);
        effect->setBackgroundColor(platform::Color::blackColor().withAlpha(0.3));
        effect->setAlpha(kBlurAlpha);
        effect->setUserInteractionEnabled(false);
        mask->addSubview(effect);
    }
    customAlertAddToHost(*host, mask);
    entry->mask = mask;
    mask->setAlpha(0);
    platform::View::animate(duration, [mask] { mask->setAlpha(1); });
    return mask;
}

void UIView_CustomAlertView::addGuesture(const ViewRef& view, const ViewRef& mask) {
    if (!view || !mask) return;
    mask->setUserInteractionEnabled(true);
    auto tap = std::make_shared<platform::TapGestureRecognizer>();
    std::weak_ptr<platform::View> weak = view;
    tap->addTarget([weak](platform::GestureRecognizer&) {
        if (auto popup = weak.lock()) tapBgView(popup);
    });
    mask->addGestureRecognizer(tap);
}

void UIView_CustomAlertView::setBorderWithView(const ViewRef& view, const ViewRef& target, bool top, bool left,
                                               bool bottom, bool right, platform::Color color, double width) {
    const ViewRef& edged = target ? target : view;
    if (!edged || width <= 0) return;
    const platform::Size size = edged->bounds().size;
    auto addLine = [&](const platform::Rect& frame) {
        auto line = std::make_shared<platform::View>(frame);
        line->setBackgroundColor(color);
        line->setUserInteractionEnabled(false);
        edged->addSubview(line);
    };
    if (top) addLine(platform::Rect(0, 0, size.width, width));
    if (left) addLine(platform::Rect(0, 0, width, size.height));
    if (bottom) addLine(platform::Rect(0, size.height - width, size.width, width));
    if (right) addLine(platform::Rect(size.width - width, 0, width, size.height));
}

// ---- the keyboard

void UIView_CustomAlertView::keyBoardListen(const ViewRef& view) {
    if (!view) return;
    CustomAlertPopup* entry = customAlertPopupOf(*view);
    if (!entry) return;
    std::weak_ptr<platform::View> weak = view;
    auto& center = platform::NotificationCenter::defaultCenter();
    entry->keyboardWillShow =
        center.addObserver(platform::kKeyboardWillShowNotification, [weak](const platform::Notification& n) {
            if (auto popup = weak.lock()) keyboardWillShow(popup, n);
        });
    entry->keyboardWillHide =
        center.addObserver(platform::kKeyboardWillHideNotification, [weak](const platform::Notification& n) {
            if (auto popup = weak.lock()) keyboardWillHide(popup, n);
        });
}

void UIView_CustomAlertView::removeKeyBoardListen(const ViewRef& view) {
    if (!view) return;
    if (CustomAlertPopup* entry = customAlertPopupOf(*view)) {
        entry->keyboardWillShow.reset();
        entry->keyboardWillHide.reset();
    }
}

void UIView_CustomAlertView::keyboardWillShow(const ViewRef& view, const platform::Notification& notification) {
    if (!view) return;
    ViewRef superview = view->superview();
    if (!superview) return;
    const std::optional<platform::Rect> keyboard = customAlertKeyboardEndFrame(notification);
    if (!keyboard) return;
    // The keyboard's top edge where the pop-up stands.
    const double top = superview->convertPointFrom(platform::Point(0, keyboard->y()), nullptr).y;
    platform::Rect frame = view->frame();
    if (frame.maxY() < top) return;
    frame.origin.y = top - frame.height() - kKeyboardGap;
    platform::View::animate(kKeyboardDuration, [view, frame] { view->setFrame(frame); });
}

void UIView_CustomAlertView::keyboardWillHide(const ViewRef& view, const platform::Notification&) {
    if (!view) return;
    ViewRef superview = view->superview();
    if (!superview) return;
    const CustomAlertPopup* entry = customAlertPopupOf(*view);
    const platform::Rect area = superview->bounds();
    if (entry && entry->mode == kModeBottomSheet) {
        const platform::Size size = view->bounds().size;
        const platform::Rect rest(0, area.height() - size.height + kSheetOverhang, size.width, size.height);
        platform::View::animate(kKeyboardDuration, [view, rest] { view->setFrame(rest); });
        return;
    }
    platform::View::animate(kKeyboardDuration, [view, area] { view->setCenter(area.center()); });
}

// ---- reading the state

std::vector<ViewRef> UIView_CustomAlertView::presentedViews() {
    std::vector<ViewRef> views;
    for (const auto& entry : customAlertPopups()) views.push_back(entry->popup);
    return views;
}

bool UIView_CustomAlertView::isPresented(const platform::View& view) { return customAlertPopupOf(view) != nullptr; }

ViewRef UIView_CustomAlertView::maskOf(const platform::View& view) {
    const CustomAlertPopup* entry = customAlertPopupOf(view);
    return entry ? entry->mask : nullptr;
}

std::optional<int64_t> UIView_CustomAlertView::modeOf(const platform::View& view) {
    const CustomAlertPopup* entry = customAlertPopupOf(view);
    if (!entry) return std::nullopt;
    return entry->mode;
}

bool UIView_CustomAlertView::isListeningToKeyboard(const platform::View& view) {
    const CustomAlertPopup* entry = customAlertPopupOf(view);
    return entry && entry->keyboardWillShow.isActive() && entry->keyboardWillHide.isActive();
}

void UIView_CustomAlertView::resetForTesting() { customAlertPopups().clear(); }
