/*
 * Shows a password prompt over the key window and passes the typed text to confirmBlock.
 * initWithTitle creates the view, puts it on screen and builds the card in one go. The text
 * reaches password when the field ends editing, so confirmAction ends editing before it reads the
 * value. Closing, cancelling and tapping outside the card all go through dismissAlert; confirming
 * leaves the prompt up, with tipsLabel handed to the block for its messages.
 */
#include "QV_VerifyPassAlertView.h"

#include "Button.h"
#include "Font.h"
#include "Label.h"
#include "Log.h"
#include "QV_SkinManage.h"
#include "QV_ZPConstant.h"
#include "Screen.h"
#include "TapGestureRecognizer.h"
#include "TextField.h"
#include "UIFactory.h"
#include "Window.h"
#include "ZPJsonRead.h"
#include "ZPMyTools.h"

#include <algorithm>

using platform::Rect;

namespace {

constexpr double kVerifyPassCloseSide = 14;
constexpr double kVerifyPassFieldMargin = 15;
constexpr double kVerifyPassRuleGap = 2;
constexpr double kVerifyPassButtonGap = 14;
// Each button is half the card's width less this, so 54 points are left to share out as gaps.
constexpr double kVerifyPassButtonShrink = 27;

} // namespace

QV_VerifyPassAlertView::QV_VerifyPassAlertView() : View(Rect()) {}

QV_VerifyPassAlertView::~QV_VerifyPassAlertView() = default;

// A factory rather than constructor work, because showing the prompt calls shared_from_this(),
// which needs an owning shared_ptr. The returned prompt is already on screen if there was a key
// window; the caller need not show it again.
std::shared_ptr<QV_VerifyPassAlertView> QV_VerifyPassAlertView::initWithTitle(const std::string& title) {
    auto prompt = std::make_shared<QV_VerifyPassAlertView>();
    prompt->setFrame(platform::Screen::bounds());
    prompt->setBackgroundColor(platform::Color::blackColor().withAlpha(kDim));
    prompt->loadSubViewsWithTitle(title);
    return prompt;
}

void QV_VerifyPassAlertView::loadSubViewsWithTitle(const std::string& title) {
    // Adds the still empty prompt to the window first; the views made below then join a view
    // already in place.
    showAlert();
    // A tap on the dim outside the card dismisses; the card's own touches
    // never reach this recogniser.
    auto outside = std::make_shared<platform::TapGestureRecognizer>();
    // The touch is converted to the card's own coordinates, so it can be tested against the card's
    // bounds wherever the card stands. Without a card any touch counts as outside.
    outside->shouldReceiveTouch = [this](platform::GestureRecognizer&, const platform::Touch& touch) {
        return !cardView || !cardView->bounds().contains(touch.locationIn(*cardView));
    };
    // Captures plain this, as the handlers below do: the prompt owns the recogniser and its
    // buttons, and a shared pointer would form a cycle that keeps it alive after dismissal.
    outside->addTarget([this](platform::GestureRecognizer&) { dismissAlert(); });
    addGestureRecognizer(outside);

    const auto& factory = UIFactory::sharedUIFactory();
    const Rect screen = platform::Screen::bounds();
    const double width = std::max(0.0, screen.width() - 2 * kCardInset);
    // The card starts a quarter of the way down, at 199.5 on a screen 800 high.
    cardView = std::make_shared<platform::View>(Rect(kCardInset, screen.height() / 4 - 0.5, width, kCardHeight));
    cardView->setBackgroundColor(platform::Color::whiteColor());
    cardView->setCornerRadius(kCardCornerRadius);
    cardView->setClipsToBounds(true);
    addSubview(cardView);

    closeButton = std::make_shared<platform::Button>(Rect(12, 14, kVerifyPassCloseSide, kVerifyPassCloseSide));
    closeButton->setImage(QV_SkinManage::imageNamed("QV_CloseBtn"));
    closeButton->addTarget(platform::ControlEvent::TouchUpInside, [this](platform::Control&) { dismissAlert(); });

    const double inner = std::max(0.0, width - 2 * kInnerInset);
    titleLabel = std::make_shared<platform::Label>(Rect(kInnerInset, 0, inner, kTitleHeight));
    titleLabel->setText(title);
    titleLabel->setFont(platform::Font::mediumSystemFont(18));
    titleLabel->setTextColor(kTitleColor);
    titleLabel->setTextAlignment(platform::TextAlignment::Center);
    titleLabel->setLineBreakMode(platform::LineBreakMode::TruncateTail);
    cardView->addSubview(titleLabel);
    // Added after the title so that it lies on top and gets the touch where the two overlap.
    cardView->addSubview(closeButton);

    auto rule = std::make_shared<platform::View>(Rect(0, kTitleHeight, width, factory.cardBorderWithd));
    rule->setBackgroundColor(factory.cardBorderColor);
    cardView->addSubview(rule);

    textField = std::make_shared<platform::TextField>(Rect(kInnerInset, kFieldTop, inner, kFieldHeight));
    textField->setBackgroundColor(kFieldColor);
    textField->setCornerRadius(10);
    textField->setTextColor(platform::Color::darkGrayColor());
    textField->setFont(platform::Font::systemFont(16));
    textField->setBorderStyle(platform::TextBorderStyle::None);
    textField->setSecureTextEntry(true);
    // An empty view as left padding: it keeps the text 15 points from the field's rounded edge.
    textField->setLeftView(std::make_shared<platform::View>(Rect(0, 0, kVerifyPassFieldMargin, kFieldHeight)));
    textField->setLeftViewMode(platform::TextFieldViewMode::Always);
    // The one place that fills password; without it confirmAction would find no text.
    textField->delegate().didEndEditing = [this](platform::TextField& field) { textFieldDidEndEditing(field); };
    cardView->addSubview(textField);

    const double tipsTop = kFieldTop + kFieldHeight + 2;
    // Starts without text; its height is reserved so that the buttons do not move when a message
    // appears.
    tipsLabel = std::make_shared<platform::Label>(
        Rect(kTipsInset, tipsTop, std::max(0.0, width - 2 * kTipsInset), kTipsHeight));
    tipsLabel->setFont(platform::Font::systemFont(15));
    tipsLabel->setTextColor(kTipsColor);
    cardView->addSubview(tipsLabel);

    const double ruleTop = tipsTop + kTipsHeight + kVerifyPassRuleGap;
    auto lowerRule = std::make_shared<platform::View>(Rect(0, ruleTop, width, 0.5));
    lowerRule->setBackgroundColor(factory.cardBorderColor);
    cardView->addSubview(lowerRule);

    const double buttonTop = ruleTop + 0.5 + kVerifyPassButtonGap;
    const double buttonWidth = std::max(0.0, width / 2 - kVerifyPassButtonShrink);
    // Three equal gaps: left, between and right. For a card 300 wide each button is 150 - 27 = 123
    // and each gap (300 - 246) / 3 = 18, so the second button starts at 2 * 18 + 123 = 159 and
    // ends 18 short of the edge.
    const double side = (width - 2 * buttonWidth) / 3;
    cancelButton = std::make_shared<platform::Button>(Rect(side, buttonTop, buttonWidth, kButtonHeight));
    cancelButton->setTitle(localized("ZP_Cencal"));
    cancelButton->setTitleColor(kTitleColor);
    cancelButton->setBackgroundColor(platform::Color::whiteColor());
    cancelButton->setBorderColor(factory.cardBorderColor);
    cancelButton->setBorderWidth(factory.cardBorderWithd);
    cancelButton->setCornerRadius(factory.cardCornerRadius);
    cancelButton->titleLabel()->setFont(platform::Font::mediumSystemFont(16));
    cancelButton->addTarget(platform::ControlEvent::TouchUpInside, [this](platform::Control&) { cancelAction(); });
    cardView->addSubview(cancelButton);

    confirmButton =
        std::make_shared<platform::Button>(Rect(2 * side + buttonWidth, buttonTop, buttonWidth, kButtonHeight));
    confirmButton->setTitle(localized("ZP_Send"));
    confirmButton->setTitleColor(platform::Color::whiteColor());
    confirmButton->setBackgroundColor(kSendColor);
    confirmButton->setCornerRadius(factory.cardCornerRadius);
    confirmButton->titleLabel()->setFont(platform::Font::mediumSystemFont(16));
    confirmButton->addTarget(platform::ControlEvent::TouchUpInside, [this](platform::Control&) { confirmAction(); });
    cardView->addSubview(confirmButton);
}

void QV_VerifyPassAlertView::showAlert() {
    platform::Window* key = platform::Window::keyWindow();
    // Without a key window the prompt is still built and returned, but it is not on screen.
    if (!key) {
        ZPLOG_WARN("password prompt: no window to show it on");
        return;
    }
    // The window's view tree now holds a reference, so the prompt lives on even if the caller
    // drops its own.
    key->addSubview(shared_from_this());
}

void QV_VerifyPassAlertView::dismissAlert() {
    // Ends editing first so that the keyboard goes with the prompt. The removal comes last because
    // it may release the last owner, and no member is touched after it.
    if (textField) textField->resignFirstResponder();
    removeFromSuperview();
}

// Cancelling does not call confirmBlock, so the caller gets no word of it.
void QV_VerifyPassAlertView::cancelAction() { dismissAlert(); }

void QV_VerifyPassAlertView::textFieldDidEndEditing(platform::TextField& field) { password = field.text(); }

void QV_VerifyPassAlertView::confirmAction() {
    // Ending editing runs textFieldDidEndEditing, which stores what was typed. It has to come
    // before the check below, or password would still hold the text from the previous time editing
    // ended.
    if (textField) textField->resignFirstResponder();
    // With nothing entered a tip is shown and the prompt stays open for another try. The check
    // also has to pass before password is dereferenced below.
    if (ZPIsAbsentText(password)) {
        ZPMyTools::showTipView(localized("ZP_InputPassWord"));
        return;
    }
    // The prompt is not dismissed here: the block can write a message into tipsLabel and let the
    // user try again, or call dismissAlert when it is done.
    if (confirmBlock) confirmBlock(*password, tipsLabel);
}
