/*
 * Lays out an editor card once and then relays its button and keyboard events to the blocks the
 * owner installs. Both initialisers create the view and then call build(), which makes an editable
 * field or a read-only label and wires handlers to it. Button taps end editing, check the text and
 * reach selectActionBlock; typed changes pass through textField(), which may refuse them and raise
 * a toast. isEdit, isLimit and qv_limitLen are read when an event arrives, so the owner can set
 * them after creation.
 */
#include "QV_ContentModification_QVView.h"

#include "AppDelegateHooks.h"
#include "Button.h"
#include "Label.h"
#include "QV_SkinManage.h"
#include "QV_ZPConstant.h"
#include "RunLoop.h"
#include "TextField.h"
#include "UIFactory.h"

namespace {

// The Top values count down from the card's upper edge, the FromEnd values up from its lower edge,
// so a taller card only widens the space between them. The plain edit form's box ends at 74.5 + 60
// = 134.5; with the lower rule at height - 73, the card has to be at least 207.5 high to keep the
// two apart.
constexpr double kEditorSideInset = 12;
constexpr double kEditorRuleTop = 54;
constexpr double kEditorBoxTop = 74.5;
constexpr double kEditorContentHeight = 60;
constexpr double kEditorBottomRuleFromEnd = 73;
constexpr double kEditorButtonsFromEnd = 59;
constexpr double kEditorButtonHeight = 44;
constexpr double kEditorButtonGap = 17;

std::shared_ptr<platform::View> editorRuleAt(double y, double width) {
    auto& factory = UIFactory::sharedUIFactory();
    auto rule = std::make_shared<platform::View>(platform::Rect(0, y, width, factory.cardBorderWithd));
    rule->setBackgroundColor(factory.cardBorderColor);
    return rule;
}

// A white label of body text for the prompt and the read-only content.
std::shared_ptr<platform::Label> editorBodyLabel(const platform::Rect& frame, const std::string& text,
                                           platform::LineBreakMode wrapping) {
    auto label = std::make_shared<platform::Label>(frame);
    label->setBackgroundColor(platform::Color::whiteColor());
    label->setText(text);
    label->setTextColor(QV_ContentModification_QVView::bodyColor());
    label->setFont(platform::Font::named("PingFangSC-Regular", 18));
    label->setNumberOfLines(0);
    label->setLineBreakMode(wrapping);
    return label;
}

} // namespace

QV_ContentModification_QVView::QV_ContentModification_QVView(const platform::Rect& frame) : platform::View(frame) {
    setBackgroundColor(platform::Color::clearColor());
}

QV_ContentModification_QVView::~QV_ContentModification_QVView() = default;

std::shared_ptr<QV_ContentModification_QVView> QV_ContentModification_QVView::initWithFrameTitleContentIsEditIsLimit(
    const platform::Rect& frame, const std::string& title, const std::string& content, bool isEdit, bool isLimit) {
    auto view = std::make_shared<QV_ContentModification_QVView>(frame);
    view->isLimit = isLimit;
    view->build(title, std::nullopt, content, isEdit);
    return view;
}

std::shared_ptr<QV_ContentModification_QVView>
QV_ContentModification_QVView::initWithFrameTitlePromptContentContentIsEditIsLimit(
    const platform::Rect& frame, const std::string& title, const std::string& promptContent,
    const std::string& content, bool isEdit, bool isLimit) {
    auto view = std::make_shared<QV_ContentModification_QVView>(frame);
    view->isLimit = isLimit;
    view->build(title, promptContent, content, isEdit);
    return view;
}

// Needs a view already held by a shared_ptr, since shared_from_this() fails during construction;
// hence the initialisers call it after make_shared. editMode only picks the content part and is
// not stored in isEdit, so an owner that wants empty input refused has to set isEdit itself.
void QV_ContentModification_QVView::build(const std::string& titleText,
                                          const std::optional<std::string>& promptContent,
                                          const std::string& content, bool editMode) {
    auto& factory = UIFactory::sharedUIFactory();
    const double w = bounds().width(), h = bounds().height();
    // The handlers live in buttons and a field that this view owns. A strong pointer in them would
    // form a cycle and keep the view alive for good.
    std::weak_ptr<QV_ContentModification_QVView> weak =
        std::static_pointer_cast<QV_ContentModification_QVView>(shared_from_this());

    card_ = std::make_shared<platform::View>(platform::Rect(0, 0, w, h));
    card_->setBackgroundColor(platform::Color::whiteColor());
    card_->setCornerRadius(kCardCornerRadius);
    card_->setClipsToBounds(true);
    addSubview(card_);

    titleLabel_ = std::make_shared<platform::Label>(platform::Rect(0, 10, w, 34));
    titleLabel_->setBackgroundColor(platform::Color::whiteColor());
    titleLabel_->setText(titleText);
    titleLabel_->setTextColor(titleColor());
    titleLabel_->setFont(platform::Font::named("PingFangSC-Medium", 18));
    titleLabel_->setTextAlignment(platform::TextAlignment::Center);
    card_->addSubview(titleLabel_);

    closeButton_ = std::make_shared<platform::Button>(platform::Rect(12, 14, 28, 28));
    const auto closeImage = QV_SkinManage::imageNamed(kCloseImage);
    closeButton_->setImage(closeImage, platform::ControlState::Normal);
    closeButton_->setImage(closeImage, platform::ControlState::Highlighted);
    closeButton_->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
        if (auto view = weak.lock()) view->closeMethod();
    });
    card_->addSubview(closeButton_);

    auto topRule = editorRuleAt(kEditorRuleTop, w);
    card_->addSubview(topRule);
    const double ruleBottom = topRule->frame().maxY();

    // A prompt overrides either start. With a rule 1 point thick, read-only text starts at 55 + 20
    // = 75; with a prompt the content starts at 55 + 15 + 70 + 20 = 160 in both modes.
    double contentTop = editMode ? kEditorBoxTop : ruleBottom + 20;
    if (promptContent) {
        promptLabel_ = editorBodyLabel(platform::Rect(20, ruleBottom + 15, w - 40, 70), *promptContent,
                                 platform::LineBreakMode::CharWrap);
        card_->addSubview(promptLabel_);
        contentTop = promptLabel_->frame().maxY() + 20;
    }
    const platform::Rect contentFrame(kEditorSideInset, contentTop, w - 2 * kEditorSideInset, kEditorContentHeight);
    if (editMode) {
        contentBox_ = std::make_shared<platform::View>(contentFrame);
        contentBox_->setBackgroundColor(boxColor());
        contentBox_->setCornerRadius(factory.cardCornerRadius);
        contentBox_->setClipsToBounds(true);
        card_->addSubview(contentBox_);

        qv_cTextField = std::make_shared<platform::TextField>(platform::Rect(10, 10, contentFrame.width() - 20, 40));
        // The content is only a hint here: until the user types, the field's text is empty, and
        // Confirm with isEdit on treats it so.
        qv_cTextField->setPlaceholder(content);
        qv_cTextField->setTextColor(bodyColor());
        qv_cTextField->setFont(platform::Font::named("PingFangSC-Medium", 17));
        qv_cTextField->setKeyboardType(platform::KeyboardType::Default);
        qv_cTextField->setReturnKeyType(platform::ReturnKeyType::Done);
        auto& hooks = qv_cTextField->delegate();
        // Once the view is gone, both hooks answer true and leave the field to itself.
        hooks.shouldReturn = [weak](platform::TextField& field) {
            auto view = weak.lock();
            return !view || view->textFieldShouldReturn(field);
        };
        hooks.shouldChangeCharactersInRange = [weak](platform::TextField& field, platform::TextRange range,
                                                     const std::string& replacement) {
            auto view = weak.lock();
            return !view || view->textField(field, range, replacement);
        };
        contentBox_->addSubview(qv_cTextField);
    } else {
        contentBox_ = editorBodyLabel(contentFrame, content, platform::LineBreakMode::WordWrap);
        card_->addSubview(contentBox_);
    }

    card_->addSubview(editorRuleAt(h - kEditorBottomRuleFromEnd, w));

    // 41 is both side insets and the gap, 12 + 17 + 12, so it has to change with those constants.
    // A card 301 wide gives buttons of 130 at x = 12 and x = 159, the second ending 12 short of
    // the edge.
    const double buttonWidth = (w - 41) / 2;
    for (int i = 0; i < 2; ++i) {
        const double x = kEditorSideInset + i * (buttonWidth + kEditorButtonGap);
        auto button = std::make_shared<platform::Button>(
            platform::Rect(x, h - kEditorButtonsFromEnd, buttonWidth, kEditorButtonHeight));
        button->setTitle(localized(i == 0 ? kCancelKey : kConfirmKey));
        if (i == 0) {
            button->setTitleColor(titleColor());
            button->setBackgroundColor(platform::Color::whiteColor());
            button->setBorderColor(factory.cardBorderColor);
            button->setBorderWidth(factory.cardBorderWithd);
        } else {
            button->setTitleColor(platform::Color::whiteColor());
            button->setBackgroundColor(confirmColor());
        }
        button->setCornerRadius(factory.cardCornerRadius);
        button->setClipsToBounds(true);
        // The tag becomes the index given to selectActionBlock, and buttonClickMethod() takes 1 as
        // Confirm, so the loop order fixes both place and meaning.
        button->setTag(i);
        button->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control& control) {
            if (auto view = weak.lock()) view->buttonClickMethod(static_cast<platform::Button&>(control));
        });
        card_->addSubview(button);
        buttons_[i] = button;
    }
}

void QV_ContentModification_QVView::endEditing() {
    if (qv_cTextField) qv_cTextField->resignFirstResponder();
}

void QV_ContentModification_QVView::closeMethod() {
    endEditing();
    if (closeBlock) closeBlock();
}

void QV_ContentModification_QVView::buttonClickMethod(platform::Button& sender) {
    endEditing();
    if (!selectActionBlock) return;
    const long index = sender.tag();
    // Stays without a value when there is no field, which lets the block tell that case from an
    // empty field. Cancel hands over the text as well and skips the empty check, which applies to
    // index 1 alone.
    std::optional<std::string> text;
    if (qv_cTextField) text = qv_cTextField->text();
    if (index == 1 && isEdit && (!text || text->empty())) {
        AppDelegateHooks::shared().showAlert(localized(kEmptyKey));
        return;
    }
    // The block may drop the last reference to the view.
    auto keepAlive = shared_from_this();
    // The copy is what runs, because the block may replace or clear selectActionBlock, and that
    // would destroy a function still executing.
    auto block = selectActionBlock;
    block(index, text);
}

bool QV_ContentModification_QVView::textFieldShouldReturn(platform::TextField& textField) {
    textField.resignFirstResponder();
    return true;
}

bool QV_ContentModification_QVView::textField(platform::TextField& textField, platform::TextRange range,
                                              const std::string& replacement) {
    if (replacement == "\n") {
        endEditing();
        return false;
    }
    if (!isLimit) return true;
    // The default is written back, so the owner reads 30 here after the first limited change.
    if (qv_limitLen <= 0) qv_limitLen = kDefaultLimit;
    // The field still holds the old text, so the new length is worked out: 28 units with 2
    // selected and 5 typed gives 26 + 5 = 31, over a limit of 30. The min() keeps the unsigned
    // subtraction from wrapping when the range is longer than the text.
    const std::size_t length = platform::utf16Length(textField.text());
    const std::size_t kept = length - std::min(range.length, length);
    const std::size_t after = kept + platform::utf16Length(replacement);
    if (after <= static_cast<std::size_t>(qv_limitLen)) return true;
    // Matters when the text is already over the limit, as after the owner lowers it: a deletion
    // that still ends above the limit has to pass, or the user could not shorten the text step by
    // step.
    if (replacement.empty()) return true;
    showLimitWarning();
    return false;
}

// isShow works as a gate: the first refused change closes it and the timer opens it again. Changes
// over the limit are still refused in between, just without another toast. The timer holds the
// view weakly, so it does not keep a dismissed card alive.
void QV_ContentModification_QVView::showLimitWarning() {
    if (isShow) return;
    isShow = true;
    AppDelegateHooks::shared().showAlert(localized(kLimitKey));
    std::weak_ptr<QV_ContentModification_QVView> weak =
        std::static_pointer_cast<QV_ContentModification_QVView>(shared_from_this());
    platform::RunLoop::main().postAfter(kWarningInterval, [weak] {
        if (auto view = weak.lock()) view->isShow = false;
    });
}
