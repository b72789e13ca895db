#pragma once

#include "AlertView.h"
#include "AlertViewDelegate.h"
#include "Geometry.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class View;
}

// The view layer's index-based alert with the app's skin over its parts:
// while it is presented it is its own delegate, runs the skin pass
// (willPresentAlertView) and hands the delegate role straight back, so the
// caller's delegate hears every button. Main thread only.
class QV_ConfirmView : public platform::AlertView, public platform::AlertViewDelegate {
public:
    static constexpr double kButtonHeight = 33;
    static constexpr double kButtonFontSize = 16;
    static constexpr double kImageCornerRadius = 8;

    static std::shared_ptr<QV_ConfirmView> make(std::string title, std::string message,
                                                std::weak_ptr<platform::AlertViewDelegate> delegate,
                                                std::string cancelButtonTitle,
                                                std::vector<std::string> otherButtonTitles);
    QV_ConfirmView(std::string title, std::string message, std::string cancelButtonTitle,
                   std::vector<std::string> otherButtonTitles);
    ~QV_ConfirmView() override;

    // Parks the delegate, becomes the delegate, presents the alert, then
    // runs willPresentAlertView().
    void show();
    // The skin pass over the presented alert's parts, then the parked
    // delegate becomes the alert's delegate again.
    void willPresentAlertView(platform::AlertView& alert);
    // The skin pass over the direct subviews of `alertView`: image views
    // get rounded corners and the paper pattern instead of their image;
    // buttons become 33 points high (bottom edge kept) with the app's
    // button images, a 16-point system font and a brown title; labels get
    // black text without shadow. Other views are left as they are.
    static void applySkin(platform::View& alertView);
    // The same with each button's frame given by `buttonFrame` (from the
    // frame it had).
    static void applySkin(platform::View& alertView,
                          const std::function<platform::Rect(const platform::Rect&)>& buttonFrame);
    // Where the skin pass puts a button: 33 points high, its bottom edge,
    // x and width kept.
    virtual platform::Rect skinnedButtonFrame(const platform::Rect& frame) const;

    // The caller's delegate, parked while the alert is being presented.
    std::shared_ptr<platform::AlertViewDelegate> qv_delegate;

    // ---- platform::AlertViewDelegate (only while presenting): passed on
    void alertViewClickedButtonAtIndex(platform::AlertView& alert, int buttonIndex) override;
    void alertViewDidDismissWithButtonIndex(platform::AlertView& alert, int buttonIndex) override;
};
