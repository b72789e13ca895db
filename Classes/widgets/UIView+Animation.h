#pragma once

#include "Geometry.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class AppDelegateHooks;

namespace platform {
class Control;
class View;
} // namespace platform

// One view shown by UIView_Animation: how it animates, where it rests, the
// mask under it and the blocks told when its show and its hide end.
class ViewInfo {
public:
    int32_t aType = 0; // UIView_Animation::kTypeTV or kTypePopping
    std::shared_ptr<platform::View> displayView;
    platform::Rect displayRect; // its final frame in the top view
    std::shared_ptr<platform::Control> maskView;
    std::function<void(bool finished)> showBlock;
    std::function<void(bool finished)> hideBlock;
};

// Any view shown on top of the whole window over a dimming mask, with one
// of two animations, and hidden again with its animation (class operations
// of the view class).
//
// Shown views stack: each show puts a new black mask (alpha 0, rising to
// 0.2) over the window and the view above it, so a newer mask covers the
// older views; a tap on the top mask, or a hide operation, hides the newest
// view that is not already on its way out, with its type's animation, and
// takes the view and its mask away at the end.
//
// Type 0 (TV style) opens from a dot to a horizontal line to the whole
// view, and closes the same way back; type 1 (popping style) grows from a
// dot past its size, shrinks below it and settles, and closes back to a dot.
// Every step starts when the previous one ends; the show block and the
// hide block hear the end flag of the last step, and the hide block runs
// before the view leaves. A view that starts to hide while it is still
// coming in goes no further in: its show block hears the end flag of the
// step that was running.
//
// The top view is the app's key window. Main thread only; animations run on
// the run loop's clock.
class UIView_Animation {
public:
    using ViewRef = std::shared_ptr<platform::View>;
    using Block = std::function<void(bool finished)>;

    static constexpr int32_t kTypeTV = 0;
    static constexpr int32_t kTypePopping = 1;

    // The scale of a view shrunk to a dot (or, along one axis, to a line).
    static constexpr double kDotScale = 0.007;
    // The mask's alpha half-way in (type 0) and when shown.
    static constexpr double kMaskHalfAlpha = 0.1;
    static constexpr double kMaskShownAlpha = 0.2;
    // Type 0: the line step and the whole step, in and out.
    static constexpr double kTVLineDuration = 0.2;
    static constexpr double kTVWholeDuration = 0.3;
    // Type 1: growing past the size, shrinking below it, settling; and the
    // way out.
    static constexpr double kPopGrowDuration = 0.3;
    static constexpr double kPopShrinkDuration = 0.2;
    static constexpr double kPopSettleDuration = 0.2;
    static constexpr double kPopOutDuration = 0.3;
    static constexpr double kPopGrowScale = 1.05;
    static constexpr double kPopShrinkScale = 0.95;

    // The application's delegate (the app shell's services).
    static AppDelegateHooks& getAppDelegate();
    // Where views are shown: the key window, or null when there is none.
    static platform::View* getTopView();

    // ---- showing
    // Shows the view at `finalRect` of the top view over a new mask with the
    // type's animation; `completion` (may be empty) is the show block.
    // Nothing is shown for a null view, without a top view, or for a type
    // other than 0 and 1 (a log line says so).
    static void showViewAnimateTypeFinalRectCompletion(const ViewRef& view, int32_t type, platform::Rect finalRect,
                                                       Block completion);
    static void showViewAnimateTypeFinalRect(const ViewRef& view, int32_t type, platform::Rect finalRect);
    // The show steps for the top record: its view at its rectangle in front
    // of the top view, then the animation of type 0 or 1.
    static void showTV();
    static void showPopping();

    // ---- hiding (each does nothing when no view is shown)
    // What a tap on the mask does: hides the top view by its type.
    static void maskViewTouch();
    // The hide steps of type 0 and 1 for the top record; at the end the hide
    // block, then the view and its mask leave.
    static void hideTV();
    static void hidePopping();
    // Hides the top view by its type; a given block becomes its hide block.
    static void hideViewByCompletion(Block completion);
    static void hideView();
    // Hides the top view the other type's way, or its own: the type becomes
    // its type (one other than 0 and 1 is refused with a log line, and the
    // view hides its own way); a given block becomes its hide block.
    static void hideViewByTypeCompletion(int32_t type, Block completion);
    static void hideViewByType(int32_t type);

    // ---- the mask
    // Whether a tap on the top view's mask hides it (a mask refuses touches
    // either way, so the views below never get them).
    static void setTopMaskViewCanTouch(bool canTouch);
    // Takes the record's view (its transform back to the identity) and its
    // mask away, and the record off the stack.
    static void removeMaskViewAndDisplay(const std::shared_ptr<ViewInfo>& info);

    // ---- reading the state
    // The records of the views shown, oldest first (a view on its way out
    // stays listed until it has gone).
    static std::vector<std::shared_ptr<ViewInfo>> shownViews();
    // Forgets every record (their views and masks stay where they are).
    static void resetForTesting();
};
