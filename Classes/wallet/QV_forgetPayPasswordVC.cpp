/*
 * Builds a one-card password form in a single pass when its view loads and blanks the typed
 * password when the screen quits. The vertical layout is a chain: the card starts below the header
 * strip, its rows are placed in the card's own coordinates, and the button is placed from the
 * card's finished frame, so the card has to be built first. The texts come from the keys of
 * QV_ForgetPayPsw_QVVC.
 */
#include "QV_forgetPayPasswordVC.h"

#include "Button.h"
#include "Font.h"
#include "Label.h"
#include "QV_ForgetPayPsw_QVVC.h"
#include "QV_ZPConstant.h"
#include "TextField.h"
#include "ZPWalletStyle.h"

using platform::Rect;

QV_forgetPayPasswordVC::QV_forgetPayPasswordVC() : TGBaseViewController(kScreenDefaults) {}
QV_forgetPayPasswordVC::~QV_forgetPayPasswordVC() = default;

void QV_forgetPayPasswordVC::viewDidLoad() {
    TGBaseViewController::viewDidLoad();
    createHeadAndFoot();
    setTitle(localized(QV_ForgetPayPsw_QVVC::kTitleKey));
    const double width = view()->bounds().width() - 2 * kCardInset;
    // Two rows and the one-point rule between them: 2 * 50 + 1 = 101 points, with the caption at 0
    // to 50, the rule at 50 to 51 and the field at 51 to 101.
    cardView = std::make_shared<platform::View>(Rect(kCardInset, qv_heightHeader + kCardTop, width, 2 * kRowHeight + 1));
    cardView->setBackgroundColor(platform::Color::whiteColor());
    cardView->setBorderColor(platform::Color::fromRgb(0xDDDDDD));
    cardView->setBorderWidth(1);
    cardView->setCornerRadius(kCornerRadius);
    cardView->setClipsToBounds(true);
    view()->addSubview(cardView);

    captionLabel = std::make_shared<platform::Label>(Rect(0, 0, width, kRowHeight));
    captionLabel->setText(localized(QV_ForgetPayPsw_QVVC::kCaptionKey));
    captionLabel->setFont(platform::Font::systemFont(16));
    captionLabel->setTextColor(ZPWalletStyle::kWalletDarkText);
    captionLabel->setTextAlignment(platform::TextAlignment::Center);
    cardView->addSubview(captionLabel);
    auto rule = std::make_shared<platform::View>(Rect(0, kRowHeight, width, 1));
    rule->setBackgroundColor(platform::Color::fromRgb(0xDDDDDD));
    cardView->addSubview(rule);
    passwordField = std::make_shared<platform::TextField>(Rect(QV_ForgetPayPsw_QVVC::kFieldInset, kRowHeight + 1,
                                                               width - 2 * QV_ForgetPayPsw_QVVC::kFieldInset, kRowHeight));
    passwordField->setPlaceholder(localized(QV_ForgetPayPsw_QVVC::kPlaceholderKey));
    passwordField->setSecureTextEntry(true);
    cardView->addSubview(passwordField);

    nextBtn = std::make_shared<platform::Button>(
        Rect(kCardInset, cardView->frame().maxY() + kButtonGap, width, kButtonHeight));
    nextBtn->setBackgroundColor(platform::Color::fromRgb(0x2F7BF6));
    nextBtn->setTitle(localized(QV_ForgetPayPsw_QVVC::kNextKey));
    nextBtn->setTitleColor(platform::Color::whiteColor());
    nextBtn->titleLabel()->setFont(platform::Font::systemFont(16));
    nextBtn->setCornerRadius(kCornerRadius);
    nextBtn->setClipsToBounds(true);
    // The screen owns the button and the button keeps this handler, so a strong pointer here would
    // form a cycle and the screen would never be freed.
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    nextBtn->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
        if (auto self = weak.lock()) static_cast<QV_forgetPayPasswordVC&>(*self).nextBtnClick();
    });
    view()->addSubview(nextBtn);
}

void QV_forgetPayPasswordVC::actionQuit() {
    // The field does not exist until viewDidLoad has run, so a quit before that must skip it.
    if (passwordField) passwordField->setText("");
    TGBaseViewController::actionQuit();
}
