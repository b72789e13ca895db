#pragma once

#include "PresentationListItem.h"
#include "RunLoop.h"

#include <memory>
#include <string>

namespace platform {

class Window;

// A short text on a dark rounded panel, centred near the bottom of the
// window above everything else, gone by itself after its duration (on the
// run loop's clock). It takes no touches: they reach the views under it.
class Toast : public PresentationListItem, public std::enable_shared_from_this<Toast> {
public:
    static constexpr double kDefaultDuration = 1.5;
    // How far the panel's bottom edge stays above the window's bottom safe
    // area.
    static constexpr double kBottomMargin = 80;

    // Shows `text` in the window (the key window when null).
    static std::shared_ptr<Toast> show(std::string text, double duration = kDefaultDuration,
                                       Window* window = nullptr);

    Toast(std::string text, double duration);
    ~Toast() override;

    const std::string& text() const { return text_; }
    double duration() const { return duration_; }
    void showIn(Window* window);

    // ---- PresentationListItem
    PresentationKind kind() const override { return PresentationKind::Toast; }
    std::string message() const override { return text_; }
    bool answer(size_t) override { return false; }
    void dismiss() override;

private:
    std::string text_;
    double duration_;
    TimerToken timer_;
};

using ToastRef = std::shared_ptr<Toast>;

} // namespace platform
