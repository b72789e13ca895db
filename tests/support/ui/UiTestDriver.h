#pragma once

#include "Geometry.h"
#include "View.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class PresentationListItem;
class TextInput;
class Window;
} // namespace platform

// Drives a window the way a person would: finds views, taps through the
// window's hit-testing, types into the first responder, and writes
// snapshots. Lookups walk the tree depth first in z-order (a view before its
// subviews, subviews from back to front) and include hidden views; tapping
// is what tells whether a view can be reached.
class UiTestDriver {
public:
    using ViewRef = std::shared_ptr<platform::View>;
    using Predicate = std::function<bool(const platform::View&)>;

    explicit UiTestDriver(platform::Window& window);

    platform::Window& window() const { return window_; }

    // ---- finding (the window itself included)
    ViewRef find(const Predicate& predicate) const;
    std::vector<ViewRef> findAll(const Predicate& predicate) const;
    ViewRef findByClass(const std::string& className) const;
    std::vector<ViewRef> findAllByClass(const std::string& className) const;
    ViewRef findByTag(int tag) const;
    std::vector<ViewRef> findAllByTag(int tag) const;
    ViewRef findByAccessibilityLabel(const std::string& label) const;
    std::vector<ViewRef> findAllByAccessibilityLabel(const std::string& label) const;
    // Views whose visibleText() is exactly `text`.
    ViewRef findByText(const std::string& text) const;
    std::vector<ViewRef> findAllByText(const std::string& text) const;
    // Views whose visibleText() contains `part`.
    ViewRef findByTextContaining(const std::string& part) const;

    // ---- touching
    // Taps the centre of the view's visible frame (its frame in the window,
    // cut by clipping ancestors and the window). The touch goes to whatever
    // the window hits there; returns whether that was the view or one of its
    // descendants. Nothing is tapped (false) when no part of it is on screen.
    bool tap(const platform::View& view);
    bool tap(const ViewRef& view) { return view && tap(*view); }
    // A tap at a point in window coordinates; returns the view it went to.
    ViewRef tapAt(platform::Point pointInWindow);
    // A drag from one point to another in `steps` moves.
    ViewRef drag(platform::Point from, platform::Point to, int steps = 5);

    // ---- gestures. The touches carry the run loop's time, and time moves
    // between steps: a manual clock is advanced (firing its timers), the
    // system clock is waited out while the loop runs.
    // Holds a finger still for `duration` seconds, then lifts it; returns
    // the view it went to.
    ViewRef longPress(platform::Point pointInWindow, double duration = 0.6);
    ViewRef longPress(const platform::View& view, double duration = 0.6);
    ViewRef longPress(const ViewRef& view, double duration = 0.6) {
        return view ? longPress(*view, duration) : nullptr;
    }
    // One finger from `from` to `to` over `duration` seconds in `steps`
    // even moves.
    ViewRef pan(platform::Point from, platform::Point to, double duration = 0.3, int steps = 10);
    // A quick 100-point stroke (shorter where the window ends) from the
    // centre of the view's visible frame, in a SwipeDirection (one bit).
    // Returns whether the touch went to the view or inside it.
    bool swipe(const platform::View& view, unsigned direction);
    bool swipe(const ViewRef& view, unsigned direction) { return view && swipe(*view, direction); }
    // Two fingers on a horizontal line through `center`, from
    // `startDistance` apart to `endDistance` apart.
    ViewRef pinch(platform::Point center, double startDistance, double endDistance, double duration = 0.3,
                  int steps = 10);
    // Lets `seconds` pass (see above).
    void wait(double seconds);
    // What a touch at the point would go to.
    ViewRef viewAt(platform::Point pointInWindow) const;
    // The part of the view a person can see, in window coordinates.
    platform::Rect visibleFrame(const platform::View& view) const;

    // ---- typing into the window's first responder (false when it is no
    // text input). Text is typed one character at a time through
    // insertText, so delegate hooks run for each; "\n" presses return.
    bool typeText(const std::string& text);
    bool pressReturn();
    bool deleteBackward(int times = 1);
    platform::TextInput* focusedInput() const;

    // ---- reading
    std::string textOf(const platform::View& view) const { return view.visibleText(); }
    std::string textOf(const ViewRef& view) const { return view ? view->visibleText() : std::string(); }
    platform::Rect frameInWindow(const platform::View& view) const { return view.frameInWindow(); }

    // Lays the window out (layoutIfNeeded); with the text-fit report on,
    // reports the texts it shows cut (TextFitReport::reportShownTexts).
    void layout();
    // Runs tasks the run loop has ready (and timers already due) until none
    // is left, without moving the clock.
    void settle();

    // Writes the window's snapshot as a PNG: <root>/<suite>/<test>.png, or
    // <test>-<name>.png with a name, where <root> is $ZPCHAT_TEST_OUTPUT or
    // test-output in the build folder. Returns the path ("" on failure).
    std::string writeSnapshot(const std::string& name = "");
    static std::string snapshotPath(const std::string& name);

    // ---- alerts, sheets, menus and toasts (PresentationList::shared())
    // The alerts, sheets and edit menus shown, in show order.
    std::vector<std::shared_ptr<platform::PresentationListItem>> alerts() const;
    // The last one shown, or null.
    std::shared_ptr<platform::PresentationListItem> topAlert() const;
    // Answers the top alert as a tap on its button would; false when there
    // is no alert or no such button.
    bool answerAlert(const std::string& buttonTitle);
    bool answerAlert(size_t buttonIndex);
    // The texts of the toasts shown now, in show order.
    std::vector<std::string> toastTexts() const;

private:
    void sendTap(platform::Point p);

    platform::Window& window_;
};
