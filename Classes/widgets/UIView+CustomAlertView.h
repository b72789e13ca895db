#pragma once

#include "Color.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace platform {
class View;
struct Notification;
} // namespace platform

// The pop-up presenter: any view shows itself as a pop-up over a dimming
// mask and goes again (class operations taking the pop-up first).
//
// The back key (View::handleBack) is a tap on the mask: it dismisses the
// pop-up unless the mask takes no taps (a pop-up of a class that answers the
// back key itself keeps its own way).
//
// Three modes: 0 zooms the pop-up in at the centre, 1 drops it from above
// the window onto the centre on a spring, 2 slides it up from the bottom
// edge as a sheet whose last 5 points stay below the edge. The mask is
// black at the mask alpha (-1: 0.5), optionally with a dark frosted layer,
// and, unless the caller forbids it, dismisses the pop-up when tapped.
// While a pop-up is shown it moves above the keyboard, and comes back to
// its mode's resting place when the keyboard goes.
//
// Pop-ups stack: each one shown is kept with its own mode, mask and
// keyboard observation, so a second pop-up leaves the first one and its
// mask where they are, and dismissing the top one uncovers the first. A
// pop-up's mask is the one the presenter made for it. Every dismissal (a
// button calling hideView, or a tap on the mask) ends the pop-up's keyboard
// observation. Showing a pop-up that is already shown starts it afresh.
//
// Main thread only; animations run on the run loop's clock.
class UIView_CustomAlertView {
public:
    using ViewRef = std::shared_ptr<platform::View>;

    static constexpr int64_t kModeCentred = 0;
    static constexpr int64_t kModeFromTop = 1;
    static constexpr int64_t kModeBottomSheet = 2;

    // The mask's tag (a mark for people reading the tree; the presenter
    // finds a mask by its own reference, never by the tag).
    static constexpr int kMaskTag = 3333;
    static constexpr double kDefaultMaskAlpha = 0.5;
    static constexpr double kBlurAlpha = 0.6;
    static constexpr double kBlurRadius = 20;
    // Mask fade-in per mode.
    static constexpr double kCentredMaskDuration = 0.3;
    static constexpr double kFromTopMaskDuration = 0.25;
    static constexpr double kBottomSheetMaskDuration = 0.15;
    // The centred zoom in and out, and its starting scale.
    static constexpr double kZoomDuration = 0.3;
    static constexpr double kZoomScale = 0.1;
    // The springs of modes 1 and 2, in and out.
    static constexpr double kSpringDuration = 0.5;
    static constexpr double kShowDamping = 0.7;
    static constexpr double kHideDamping = 1.0;
    static constexpr double kSpringVelocity = 5;
    // What of a bottom sheet stays below the window's bottom edge.
    static constexpr double kSheetOverhang = 5;
    // Keyboard avoidance: the move, and the gap left above the keyboard.
    static constexpr double kKeyboardDuration = 0.5;
    static constexpr double kKeyboardGap = 10;
    // hideAnimationFinish's fade of the mask.
    static constexpr double kFadeOutDuration = 0.2;

    // ---- showing
    // Shows the pop-up by mode over a new mask in the key window (or in
    // `inView`: the mask, and in mode 0 the pop-up too), tap dismissal
    // allowed. A mode other than 0, 1 and 2 shows nothing.
    static void showInWindowWithModeInViewBgAlphaNeedEffectView(const ViewRef& view, int64_t mode,
                                                                const ViewRef& inView, double bgAlpha,
                                                                bool needEffectView);
    // The same; with `cancelGestur` a tap on the mask does nothing.
    static void showInWindowWithModeInViewBgAlphaNeedEffectViewCancelGestur(const ViewRef& view, int64_t mode,
                                                                            const ViewRef& inView, double bgAlpha,
                                                                            bool needEffectView, bool cancelGestur);
    // The show steps of modes 0, 1 and 2 (a pop-up not shown yet gets that
    // mode, a 0.5 mask and no parent).
    static void showInWindow(const ViewRef& view);
    static void upToDownShowInWindow(const ViewRef& view);
    static void shareViewShowInWindow(const ViewRef& view);

    // ---- dismissing
    // Dismisses the pop-up by its mode; a view not shown by the presenter is
    // left alone.
    static void tapBgView(const ViewRef& view);
    // The way the pop-up's own buttons close it: ends its keyboard
    // observation, then tapBgView.
    static void hideView(const ViewRef& view);
    // The dismiss steps of modes 0 (zoom out), 1 (drop through the bottom)
    // and 2 (slide down). The mask fades with the pop-up; both leave at the
    // end. A pop-up that is no longer in a superview takes its mask away at
    // once.
    static void hide(const ViewRef& view);
    static void dropDown(const ViewRef& view);
    static void hideShareView(const ViewRef& view);
    // Fades the mask out and then takes the mask and the pop-up away.
    static void hideAnimationFinish(const ViewRef& view);

    // ---- parts
    // Builds the shown pop-up's mask and fades it in over `duration`;
    // returns it (null when the pop-up is not shown or there is nowhere to
    // put it).
    static ViewRef addViewInWindowWith(const ViewRef& view, double duration);
    // Makes the mask take touches and dismiss the pop-up on a single tap.
    static void addGuesture(const ViewRef& view, const ViewRef& mask);
    // Edge lines of `width` in `color` along the flagged edges of `target`
    // (null: the receiver), inside its bounds.
    static void setBorderWithView(const ViewRef& view, const ViewRef& target, bool top, bool left, bool bottom,
                                  bool right, platform::Color color, double width);

    // ---- the keyboard
    static void keyBoardListen(const ViewRef& view);
    static void removeKeyBoardListen(const ViewRef& view);
    // Moves the pop-up up to 10 points above the keyboard's end frame when
    // its bottom edge reaches the keyboard.
    static void keyboardWillShow(const ViewRef& view, const platform::Notification& notification);
    // Brings the pop-up back to its mode's resting place: the centre for
    // modes 0 and 1, the bottom edge for a sheet.
    static void keyboardWillHide(const ViewRef& view, const platform::Notification& notification);

    // ---- reading the state
    // The pop-ups shown, oldest first (one on its way out is no longer
    // listed).
    static std::vector<ViewRef> presentedViews();
    static bool isPresented(const platform::View& view);
    static ViewRef maskOf(const platform::View& view);
    static std::optional<int64_t> modeOf(const platform::View& view);
    static bool isListeningToKeyboard(const platform::View& view);

    // Forgets every pop-up (their views stay where they are).
    static void resetForTesting();
};
