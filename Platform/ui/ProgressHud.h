#pragma once

#include "PresentationListItem.h"
#include "RunLoop.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform {

class Label;
class ProgressHud;
class View;
class Window;

// What a hud tells its owner. Every hook is optional.
struct ProgressHudDelegate {
    // After the hud was hidden (and taken out of its view, when it removes
    // itself on hiding).
    std::function<void(ProgressHud&)> hudWasHidden;
};

// A busy indicator over a view or a window: a rounded panel (dark unless
// given a colour) placed in the middle of the covered area, with an
// indicator (a spinner, a ring or a pie filling up with the progress, a
// horizontal bar, or a view of the owner's), an optional label and an
// optional detail label below it. The hud's own view covers the whole
// area, optionally dimmed, and takes every touch there, so what is under
// it cannot be used while it is shown.
//
// While shown the hud is in PresentationList::shared(), which keeps it
// alive. Hiding fades it out when animated; then it leaves the list, is
// taken out of its view when it removes itself on hiding (otherwise it
// stays there, hidden, until removeFromSuperview()), and tells its delegate.
// Everything runs on the main run loop's clock.
class ProgressHud : public PresentationListItem, public std::enable_shared_from_this<ProgressHud> {
public:
    enum class Mode {
        // A spinner.
        Indeterminate,
        // A ring filling up clockwise from 12 o'clock with the progress.
        Determinate,
        // A disc whose sector from 12 o'clock fills up with the progress.
        Pie,
        // A horizontal bar filling up from the left.
        HorizontalBar,
        // The owner's view (setCustomView) in place of an indicator.
        CustomView,
        // Only the labels.
        TextOnly,
    };

    // How long showing and hiding fade when animated.
    static constexpr double kAnimationDuration = 0.3;
    // The space between the panel's edge and its content, by default.
    static constexpr double kDefaultMargin = 20;
    // The space between the indicator and the labels.
    static constexpr double kPadding = 4;
    static constexpr double kIndicatorSize = 37;
    static constexpr double kBarWidth = 120;
    static constexpr double kBarHeight = 20;
    // The dark panel by default, and the dimmed background.
    static constexpr double kPanelAlpha = 0.8;
    static constexpr double kDimAlpha = 0.5;

    // Shows a hud with the text in the window (the key window when null),
    // not animated, on a square panel at least 100 points wide.
    static std::shared_ptr<ProgressHud> show(std::string text = {}, Window* window = nullptr);
    // Shows a new hud (a spinner) covering the view. Null without a view.
    static std::shared_ptr<ProgressHud> showOn(const std::shared_ptr<View>& view, bool animated);

    ProgressHud();
    ~ProgressHud() override;

    // Covers the window (the key window when null; only listed when there
    // is none), not animated.
    void showIn(Window* window);
    // Covers the view's bounds, fading in when animated; without a view
    // nothing is shown (a log line). A shown hud stays where it is, and a
    // hiding that is pending or fading is called off.
    void showInView(const std::shared_ptr<View>& view, bool animated = false);
    // Shows the hud over the view and runs the task, which calls the
    // function it is given once it is done; the hud then hides (animated
    // when shown animated) and, after hiding, `completion` runs. A task
    // finishing after the hud was hidden some other way changes nothing.
    using Task = std::function<void(std::function<void()> done)>;
    void showWhileExecuting(const std::shared_ptr<View>& view, Task task, bool animated,
                            std::function<void()> completion = {});

    // ---- content
    const std::string& text() const { return text_; }
    void setText(std::string text);
    const std::string& detailText() const { return detailText_; }
    void setDetailText(std::string text);
    Mode mode() const { return mode_; }
    void setMode(Mode mode);
    // 0...1 (clamped); shown by the ring, the pie and the bar.
    double progress() const { return progress_; }
    void setProgress(double progress);
    // Shown in CustomView mode at its own size.
    const std::shared_ptr<View>& customView() const { return customView_; }
    void setCustomView(std::shared_ptr<View> view);

    // ---- look and place
    // The panel's colour (dark by default).
    Color panelColor() const { return panelColor_; }
    void setPanelColor(Color color);
    // Dims the whole covered area behind the panel.
    bool dimsBackground() const { return dimsBackground_; }
    void setDimsBackground(bool dims);
    // The panel is at least this big.
    Size minSize() const { return minSize_; }
    void setMinSize(Size size);
    // The panel is as high as it is wide.
    bool isSquare() const { return square_; }
    void setSquare(bool square);
    // Moves the panel from the centre of the covered area.
    Point offset() const { return offset_; }
    void setOffset(Point offset);
    double margin() const { return margin_; }
    void setMargin(double margin);
    // Whether hiding takes the hud's view out of the covered view (true by
    // default).
    bool removesFromSuperviewOnHide() const { return removeOnHide_; }
    void setRemovesFromSuperviewOnHide(bool removes) { removeOnHide_ = removes; }

    ProgressHudDelegate& delegate() { return delegate_; }

    // ---- hiding
    // Takes the hud away now, or after `delay` seconds on the clock.
    void hide();
    void hide(double afterDelay);
    // Fades the hud out after `delay` seconds, then takes it away.
    void hideAnimated(double afterDelay = 0);
    bool isVisible() const { return isShown(); }
    // Takes the hud's view out of the view it covers (after hiding, when it
    // was left there).
    void removeFromSuperview();

    // The hud's own view (covering the area) and its panel.
    const std::shared_ptr<View>& hudView() const;
    const std::shared_ptr<View>& panel() const { return panel_; }
    const std::shared_ptr<Label>& label() const { return label_; }
    const std::shared_ptr<Label>& detailLabel() const { return detailLabel_; }
    // The spinner, ring, pie or bar (hidden in the other modes).
    const std::shared_ptr<View>& indicator() const { return indicator_; }

    // ---- PresentationListItem
    PresentationKind kind() const override { return PresentationKind::ProgressHud; }
    std::string message() const override { return detailText_.empty() ? text_ : text_ + "\n" + detailText_; }
    bool answer(size_t) override { return false; }
    void dismiss() override { hide(); }

private:
    void relayout();
    Size indicatorSize() const;
    void drawIndicator(Canvas& canvas, const Rect& bounds) const;
    void enterHost(const std::shared_ptr<View>& host, bool animated);
    void finishHiding();

    std::string text_;
    std::string detailText_;
    Mode mode_ = Mode::Indeterminate;
    double progress_ = 0;
    Color panelColor_;
    bool dimsBackground_ = false;
    Size minSize_;
    bool square_ = false;
    Point offset_;
    double margin_ = kDefaultMargin;
    bool removeOnHide_ = true;
    // Set while a fade-out runs; showing again cancels it.
    bool fadingOut_ = false;
    ProgressHudDelegate delegate_;
    std::function<void()> completion_;
    TimerToken hideTimer_;
    std::shared_ptr<View> hudView_;
    std::shared_ptr<View> panel_;
    std::shared_ptr<View> indicator_;
    std::shared_ptr<View> customView_;
    std::shared_ptr<Label> label_;
    std::shared_ptr<Label> detailLabel_;
};

using ProgressHudRef = std::shared_ptr<ProgressHud>;

} // namespace platform
