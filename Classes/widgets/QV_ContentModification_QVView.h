#pragma once

#include "Color.h"
#include "Utf16.h"
#include "View.h"
#include "ZPHouseStyle.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform {
class Button;
class Label;
class TextField;
} // namespace platform

// A rounded card for one short text: a title, a close button, a text field
// (edit mode) or a read-only text, optionally a prompt paragraph above it,
// and a Cancel and a Confirm button. Its owner shows it with the shared
// pop-up presenter and hides it again from the blocks it installs; the view
// never shows or hides itself. Main thread only.
class QV_ContentModification_QVView : public platform::View {
public:
    static constexpr double kCardCornerRadius = 15;
    static constexpr std::int64_t kDefaultLimit = 30;
    // How long a length warning blocks the next one.
    static constexpr double kWarningInterval = 1;
    static constexpr const char* kCloseImage = "QV_CloseBtn";
    static constexpr const char* kCancelKey = "ZP_Cencal";
    static constexpr const char* kConfirmKey = "ZP_Confirm";
    static constexpr const char* kLimitKey = "ZP_InputLimit";
    static constexpr const char* kEmptyKey = "ZPAlert_InputSomething";

    // Title and Cancel text (140, 154, 184), body text (58, 64, 76), the
    // input box (232, 232, 234), Confirm (239, 60, 52).
    static platform::Color titleColor() { return ZPHouseStyle::kCaptionGrey; }
    static platform::Color bodyColor() { return ZPHouseStyle::kBodyText; }
    static platform::Color boxColor() { return platform::Color::fromRgb(0xE8E8EA); }
    static platform::Color confirmColor() { return ZPHouseStyle::kHouseRed; }

    // The plain form. In edit mode `content` is the field's placeholder, in
    // read-only mode the text shown.
    static std::shared_ptr<QV_ContentModification_QVView> initWithFrameTitleContentIsEditIsLimit(
        const platform::Rect& frame, const std::string& title, const std::string& content, bool isEdit,
        bool isLimit);
    // The same with a prompt paragraph under the title rule.
    static std::shared_ptr<QV_ContentModification_QVView> initWithFrameTitlePromptContentContentIsEditIsLimit(
        const platform::Rect& frame, const std::string& title, const std::string& promptContent,
        const std::string& content, bool isEdit, bool isLimit);

    // Use the initialisers: the parts are added once the view is owned.
    explicit QV_ContentModification_QVView(const platform::Rect& frame);
    ~QV_ContentModification_QVView() override;
    std::string className() const override { return "QV_ContentModification_QVView"; }

    // Plain properties for the owner; the initialisers leave them empty.
    std::string title;
    std::string qv_content;
    // Confirm with an empty field is refused; the initialisers leave it off.
    bool isEdit = false;
    // The field's length is limited to qv_limitLen UTF-16 units.
    bool isLimit = false;
    // 0 or less means kDefaultLimit.
    std::int64_t qv_limitLen = 0;
    // A length warning is on screen (no other one for kWarningInterval).
    bool isShow = false;
    // The field, in edit mode only.
    std::shared_ptr<platform::TextField> qv_cTextField;
    std::int64_t contentType = 0;
    // The button's index (0 Cancel, 1 Confirm) and the field's text (none
    // in read-only mode).
    std::function<void(long index, const std::optional<std::string>& text)> selectActionBlock;
    std::function<void()> closeBlock;

    // The card's parts, for the owner and for tests.
    const std::shared_ptr<platform::View>& card() const { return card_; }
    const std::shared_ptr<platform::Label>& titleLabel() const { return titleLabel_; }
    const std::shared_ptr<platform::Button>& closeButton() const { return closeButton_; }
    // The prompt paragraph (null in the plain form).
    const std::shared_ptr<platform::Label>& promptLabel() const { return promptLabel_; }
    // The input box around the field (edit mode) or the read-only text.
    const std::shared_ptr<platform::View>& contentBox() const { return contentBox_; }
    const std::shared_ptr<platform::Button>& button(int index) const { return buttons_[index == 0 ? 0 : 1]; }

    // The close button's action: the field gives up the keyboard, then
    // closeBlock runs.
    void closeMethod();
    // Cancel (tag 0) and Confirm (tag 1): the field gives up the keyboard;
    // Confirm of an empty field while isEdit shows the "input something"
    // toast instead of calling the block.
    void buttonClickMethod(platform::Button& sender);
    // The field's return key: editing ends, no line break.
    bool textFieldShouldReturn(platform::TextField& textField);
    // The field's input rules: a line break ends editing and is refused;
    // with isLimit a change that would pass the limit is refused whole
    // (with one toast per kWarningInterval), deletions always pass.
    bool textField(platform::TextField& textField, platform::TextRange range, const std::string& replacement);

private:
    void build(const std::string& titleText, const std::optional<std::string>& promptContent,
               const std::string& content, bool editMode);
    void endEditing();
    void showLimitWarning();

    std::shared_ptr<platform::View> card_;
    std::shared_ptr<platform::Label> titleLabel_;
    std::shared_ptr<platform::Button> closeButton_;
    std::shared_ptr<platform::Label> promptLabel_;
    std::shared_ptr<platform::View> contentBox_;
    std::shared_ptr<platform::Button> buttons_[2];
};
