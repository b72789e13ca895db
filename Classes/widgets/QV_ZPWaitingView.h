#pragma once

#include "View.h"

#include <memory>
#include <optional>
#include <string>

namespace platform {
class ActivityIndicatorView;
class ImageView;
class Label;
} // namespace platform

// A full-screen loading overlay over the key window: a dim backdrop, a
// 200-point panel 60 points from the left edge with a large white spinner
// and a caption. One shared instance. Main thread only.
class QV_ZPWaitingView : public platform::View {
public:
    static constexpr double kPanelX = 60;
    static constexpr double kPanelSide = 200;
    static constexpr double kSpinnerSide = 38;
    static constexpr double kDimAlpha = 0.3;
    static constexpr const char* kPanelImage = "alertView-bg";
    static constexpr const char* kLoadingKey = "ZP_Loading";

    // The shared overlay, made on first use with no caption over the key
    // window's bounds (the screen's when there is no key window yet).
    static QV_ZPWaitingView& sharedInstance();
    static void resetForTesting();

    static std::shared_ptr<QV_ZPWaitingView> initWithTitle(const std::optional<std::string>& title);
    // Use initWithTitle(): the parts are added once the view is owned.
    explicit QV_ZPWaitingView(const platform::Rect& frame);
    ~QV_ZPWaitingView() override;
    std::string className() const override { return "QV_ZPWaitingView"; }

    // Shows the overlay in the key window with the caption, or the loading
    // text ("ZP_Loading") when there is none, and starts the spinner.
    void qv_start(const std::optional<std::string>& caption);
    // Takes the overlay away, hides it and stops the spinner.
    void qv_stop();
    bool qv_isShowing() const { return qv_isShowing_; }

    const std::shared_ptr<platform::ActivityIndicatorView>& aiv() const { return _aiv; }
    const std::shared_ptr<platform::ImageView>& panel() const { return _iv; }
    const std::shared_ptr<platform::Label>& caption() const { return _title; }

private:
    void build(const std::optional<std::string>& title);

    std::shared_ptr<platform::ActivityIndicatorView> _aiv;
    std::shared_ptr<platform::ImageView> _iv;
    std::shared_ptr<platform::Label> _title;
    bool qv_isShowing_ = false;
};
