#pragma once

#include "TableViewCell.h"

#include <functional>
#include <memory>
#include <string>

namespace platform {
class Button;
} // namespace platform

// A table row holding one wide button: inset by the style's edge inset on
// both sides, 44 high, centred vertically; red, with a white 16-point title
// and the card corner radius. A tap calls onClickButton with the cell and
// the button. The row's background is clear. Main thread only.
class QV_BtnInCenter_QVCell : public platform::TableViewCell {
public:
    static constexpr double kButtonHeight = 44;

    static std::shared_ptr<QV_BtnInCenter_QVCell> initWithStyle(platform::TableViewCellStyle style,
                                                                const std::string& reuseIdentifier);
    QV_BtnInCenter_QVCell(platform::TableViewCellStyle style, std::string reuseIdentifier);
    ~QV_BtnInCenter_QVCell() override;
    std::string className() const override { return "QV_BtnInCenter_QVCell"; }

    std::shared_ptr<platform::Button> button;
    std::function<void(QV_BtnInCenter_QVCell&, platform::Button&)> onClickButton;

    void setupUI();
    void clickButton();

    void layoutSubviews() override;
};
