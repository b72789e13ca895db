#pragma once

#include <memory>

namespace platform {
class Button;
class TextView;
class View;
class Window;
} // namespace platform

// An on-screen log panel: a read-only text view over the top half of the
// app's window with a clear button in its lower right corner. Both start
// out of sight above the window and slide down into view and back up.
// One shared instance. Main thread only.
class QV_PrintManager {
public:
    // How long the panel and the button take to slide.
    static constexpr double kSlideSeconds = 0.25;
    static constexpr double kButtonWidth = 44;
    static constexpr double kButtonHeight = 30;
    // The button's left and top edges lie this far from the panel's right
    // and bottom edges.
    static constexpr double kButtonInset = 50;

    static QV_PrintManager& shared();
    // Takes the panel and the button away; they are made again on next use.
    static void resetForTesting();

    // The panel, made on first use: at (0, 0), the screen's width and half
    // its height, black at half opacity with white text starting with the
    // log title ("ZP_RealTimeLog"), moved up by its height, in the window.
    const std::shared_ptr<platform::TextView>& logTextView();
    // The clear button, made on first use: 44 x 30 in the panel's lower
    // right corner, red at 0.3 opacity, rounded, white title "ZP_ClearLog",
    // clearing the panel; moved up by the panel's height, in the window.
    const std::shared_ptr<platform::Button>& clearButton();
    // Empties the panel's text.
    void clearText();
    // Slides the panel and the button down to their places.
    void showOutputLogPan();
    // Slides them back up by the panel's height.
    void hideOutputLogPan();
    // The app's window (the key window).
    platform::Window* keyWindow() const;
    // Does nothing.
    void showDragView();

    QV_PrintManager(const QV_PrintManager&) = delete;
    QV_PrintManager& operator=(const QV_PrintManager&) = delete;

private:
    QV_PrintManager();
    ~QV_PrintManager();
    // Puts the view into the app's window below any alert (a log line when
    // there is no window yet).
    void attach(const std::shared_ptr<platform::View>& view) const;
    void slide(bool intoView);

    std::shared_ptr<platform::TextView> logTextView_;
    std::shared_ptr<platform::Button> clearButton_;
};
