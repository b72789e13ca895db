#pragma once

#include "Color.h"
#include "View.h"

#include <functional>
#include <memory>
#include <string>

namespace platform {
class Button;
class Label;
} // namespace platform

// A bottom sheet asking the user to confirm one action: a message over a
// white card whose upper corners are rounded, a Cancel and a coloured OK
// button titled with fixed Chinese words. The parts are laid out by the
// screen's width, whatever width the sheet has; a message that needs more
// lines than its area holds makes the sheet taller by the difference. Its
// owner shows it with the shared pop-up presenter and hides it again from
// the blocks it installs.
// Main thread only.
class QV_CustomActionSheetView : public platform::View {
public:
    static constexpr double kCornerRadius = 15;
    static constexpr double kButtonCornerRadius = 10;
    static constexpr double kButtonHeight = 44;
    static constexpr const char* kCancelTitle = "ZP_Cencal";
    static constexpr const char* kOkTitle = "ZP_Confirm";

    // The message and Cancel text and the button borders are the editor's
    // title and input-box colours (QV_ContentModification_QVView); the
    // default OK fill is (237, 99, 80), the panel's rule (232, 232, 232).
    static platform::Color defaultOkColor() { return platform::Color::fromRgb(0xED6350); }
    static platform::Color ruleColor() { return platform::Color::fromRgb(0xE8E8E8); }

    // The sheet with the message and the OK button in the default red.
    static std::shared_ptr<QV_CustomActionSheetView> initWithFrameWithTitle(const platform::Rect& frame,
                                                                            const std::string& title);
    // A taller message area and an OK button bordered and filled with
    // `sureBtnColor`.
    static std::shared_ptr<QV_CustomActionSheetView> initWithFrameWithTitleSureBtnColor(
        const platform::Rect& frame, const std::string& title, platform::Color sureBtnColor);

    // Use the initialisers: the parts are added once the sheet is owned.
    explicit QV_CustomActionSheetView(const platform::Rect& frame);
    ~QV_CustomActionSheetView() override;
    std::string className() const override { return "QV_CustomActionSheetView"; }

    std::function<void()> qv_okActionBlock;
    std::function<void()> qv_cancelActionBlock;

    void cancelBtnAction();
    void okBtnAction();

    const std::shared_ptr<platform::View>& card() const { return card_; }
    const std::shared_ptr<platform::Label>& messageLabel() const { return message_; }
    const std::shared_ptr<platform::View>& buttonPanel() const { return panel_; }
    const std::shared_ptr<platform::Button>& cancelButton() const { return cancel_; }
    const std::shared_ptr<platform::Button>& okButton() const { return ok_; }

private:
    // The two forms differ in the card's and the message's heights, where
    // the button panel starts and the OK button's colours.
    void build(const std::string& title, platform::Color okColor, platform::Color okBorder, double cardHeight,
               double messageHeight, double panelTop);

    std::shared_ptr<platform::View> card_;
    std::shared_ptr<platform::Label> message_;
    std::shared_ptr<platform::View> panel_;
    std::shared_ptr<platform::Button> cancel_;
    std::shared_ptr<platform::Button> ok_;
};
