#pragma once

#include "PresentationListItem.h"
#include "RunLoop.h"

#include <memory>
#include <string>

namespace platform {

class Label;
class View;
class Window;

// A busy indicator over the window: a dark rounded square in the centre
// with a spinner (or, when determinate, a ring filling up with the progress)
// and an optional text below it. While shown it takes every touch on the
// window, so the screen under it cannot be used.
class ProgressHud : public PresentationListItem, public std::enable_shared_from_this<ProgressHud> {
public:
    enum class Mode { Indeterminate, Determinate, TextOnly };

    // Shows a hud in the window (the key window when null).
    static std::shared_ptr<ProgressHud> show(std::string text = {}, Window* window = nullptr);

    ProgressHud();
    ~ProgressHud() override;
    void showIn(Window* window);

    const std::string& text() const { return text_; }
    void setText(std::string text);
    Mode mode() const { return mode_; }
    void setMode(Mode mode);
    // 0...1 (clamped); shown in Determinate mode.
    double progress() const { return progress_; }
    void setProgress(double progress);

    // Takes the hud away now, or after `delay` seconds on the clock.
    void hide();
    void hide(double afterDelay);
    bool isVisible() const { return isShown(); }

    // ---- PresentationListItem
    PresentationKind kind() const override { return PresentationKind::ProgressHud; }
    std::string message() const override { return text_; }
    bool answer(size_t) override { return false; }
    void dismiss() override { hide(); }

private:
    void relayout();

    std::string text_;
    Mode mode_ = Mode::Indeterminate;
    double progress_ = 0;
    TimerToken hideTimer_;
    std::shared_ptr<View> panel_;
    std::shared_ptr<View> indicator_;
    std::shared_ptr<Label> label_;
};

using ProgressHudRef = std::shared_ptr<ProgressHud>;

} // namespace platform
