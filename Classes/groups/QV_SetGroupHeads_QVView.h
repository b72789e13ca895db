#pragma once

#include "View.h"
#include "ZPHouseStyle.h"

#include <functional>
#include <memory>
#include <vector>

namespace platform {
class Button;
}

// The bottom sheet that asks where a new picture comes from: take a photo,
// choose a photo, or cancel. It only reports the choice (0, 1, 2) through
// qv_selectActionBlock; its owner opens the camera or the library and hides
// the sheet. A white panel with rounded upper corners, the three buttons
// stacked on it with separators between them; on a screen with a home
// indicator the lowest 34 points stay free.
//
// Make it with initWithFrame (the full width and the sheet's height), show
// it with UIView_CustomAlertView's bottom-sheet mode. Main thread only.
class QV_SetGroupHeads_QVView : public platform::View {
public:
    static constexpr double kHomeIndicatorInset = 34;
    static constexpr double kPanelCornerRadius = 15;
    static platform::Color titleColor() { return ZPHouseStyle::kCaptionGrey; }
    static platform::Color separatorColor() { return platform::Color::fromRgb(0xE8E8E8); }

    static std::shared_ptr<QV_SetGroupHeads_QVView> initWithFrame(const platform::Rect& frame);
    explicit QV_SetGroupHeads_QVView(const platform::Rect& frame) : View(frame) {}
    std::string className() const override { return "QV_SetGroupHeads_QVView"; }

    // Called with the tapped button's index: 0 take photo, 1 choose photo,
    // 2 cancel.
    std::function<void(int index)> qv_selectActionBlock;
    void buttonClickMethod(platform::Button& button);

    // Each button's height for a sheet of that height.
    static double buttonHeight(double sheetHeight, bool homeIndicator);

    std::shared_ptr<platform::View> panel;
    std::vector<std::shared_ptr<platform::Button>> buttons;
};
