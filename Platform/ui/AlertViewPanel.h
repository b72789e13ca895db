#pragma once

#include "View.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class Button;
class Label;
class TextField;

// How an alert's button is drawn: a cancel button in bold (apart, at the
// bottom of a sheet), a destructive one in red.
enum class AlertActionStyle { Default, Cancel, Destructive };

struct AlertViewPanelButton {
    std::string title;
    AlertActionStyle style = AlertActionStyle::Default;
};

// The drawn form of alerts and sheets: a dimmed backdrop filling its
// superview with a rounded panel on it holding the title, the message, the
// text fields and one button per choice. An alert's panel is centred, two
// buttons side by side and more stacked; a sheet's sits at the bottom, the
// cancel button on a panel of its own below the others. The backdrop takes
// every touch that misses the buttons.
class AlertViewPanel : public View {
public:
    enum class Layout { Alert, Sheet };
    static constexpr double kAlertWidth = 270;
    static constexpr double kButtonHeight = 44;
    static constexpr double kSheetButtonHeight = 57;

    static std::shared_ptr<AlertViewPanel> make(Layout layout, std::string title, std::string message,
                                                std::vector<AlertViewPanelButton> buttons,
                                                std::vector<std::shared_ptr<TextField>> textFields = {});
    // Use make(): the subviews are added once the panel is owned.
    AlertViewPanel(Layout layout, std::vector<AlertViewPanelButton> buttons,
                   std::vector<std::shared_ptr<TextField>> textFields);
    ~AlertViewPanel() override;
    std::string className() const override { return "AlertViewPanel"; }

    // Called with the button's index when one is tapped.
    std::function<void(size_t index)> onButton;

    Layout layout() const { return layout_; }
    const std::vector<std::shared_ptr<Button>>& buttons() const { return buttons_; }
    std::shared_ptr<Label> titleLabel() const { return titleLabel_; }
    std::shared_ptr<Label> messageLabel() const { return messageLabel_; }
    // The rounded panel holding title, message, fields and buttons (for a
    // sheet: all but the cancel button).
    std::shared_ptr<View> panel() const { return panel_; }

    void layoutSubviews() override;

private:
    void build(std::string title, std::string message);
    void layoutAlert();
    void layoutSheet();
    double layoutTexts(double width, double top);

    Layout layout_;
    std::vector<AlertViewPanelButton> specs_;
    std::shared_ptr<View> panel_;
    std::shared_ptr<View> cancelPanel_;
    std::shared_ptr<Label> titleLabel_;
    std::shared_ptr<Label> messageLabel_;
    std::vector<std::shared_ptr<TextField>> textFields_;
    std::vector<std::shared_ptr<Button>> buttons_;
    std::vector<std::shared_ptr<View>> separators_;
};

} // namespace platform
