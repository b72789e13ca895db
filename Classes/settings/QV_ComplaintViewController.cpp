/*
 * Builds the form once in init() and then reacts to three events: typing, the finish button and
 * the guide link. The typed text lives only in the text view: textViewDidChange() reads it to show
 * or hide the hint, and finishAction() reads it to choose between two alerts. The guide link
 * pushes a web page and leaves the form as it is. The handlers hold the screen weakly, so views
 * owned by the screen do not keep it alive in a cycle.
 */
#include "QV_ComplaintViewController.h"

#include "AppDelegateHooks.h"
#include "Button.h"
#include "Font.h"
#include "Label.h"
#include "QV_ZPConstant.h"
#include "QV_webpage_QVVC.h"
#include "Screen.h"
#include "ScrollView.h"
#include "TextView.h"
#include "UIFactory.h"
#include "ZPHouseStyle.h"
#include "ZPSettingsText.h"
#include "UIView+QV_HeaderRadius.h"
#include "ZPNavigation.h"
#include "ZPSmsCodeSupport.h"

namespace {

using platform::Rect;


} // namespace

QV_ComplaintViewController::QV_ComplaintViewController() : TGBaseViewController(kScreenDefaults) {}

QV_ComplaintViewController::~QV_ComplaintViewController() = default;

std::string QV_ComplaintViewController::guideUrl() { return zpsms::websiteAddress() + kGuidePath; }

void QV_ComplaintViewController::init() {
    // A second call would stack another set of views over the first, so it returns at once.
    if (initialised_) return;
    initialised_ = true;
    setTitle(localized("ZPComplaint_Title"));
    // Has to come before the views below: the body is used without a check, while the finish
    // button falls back to the root view when there is no header.
    createHeadAndFoot();
    qv_tableBody->setBackgroundColor(UIFactory::sharedUIFactory().globalBgColor);
    const double width = platform::Screen::width();
    // A status bar over 20 points moves the finish button down from y 26 to y 50.
    const bool tall = platform::Screen::statusBarHeight() > 20;
    // The screen must already be owned by a shared_ptr here; otherwise this pointer is empty and
    // the handlers silently do nothing.
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    const auto on = [weak](void (QV_ComplaintViewController::*action)()) {
        return [weak, action](platform::Control&) {
            if (auto self = std::static_pointer_cast<QV_ComplaintViewController>(weak.lock())) ((*self).*action)();
        };
    };

    finishBtn = std::make_shared<platform::Button>(Rect(width - 58, tall ? 50 : 26, 50, 31));
    finishBtn->setTitle(localized("ZP_Finish"));
    finishBtn->setTitle(localized("ZP_Finish"), platform::ControlState::Highlighted);
    finishBtn->setTitleColor(platform::Color::whiteColor());
    finishBtn->setBackgroundColor(ZPHouseStyle::kHouseRed); // 239, 60, 52
    finishBtn->setCornerRadius(31.0 / 2);
    finishBtn->setClipsToBounds(true);
    finishBtn->titleLabel()->setFont(platform::Font::systemFont(14));
    finishBtn->addTarget(platform::ControlEvent::TouchUpInside, on(&QV_ComplaintViewController::finishAction));
    (qv_tableHeader ? qv_tableHeader : view())->addSubview(finishBtn);

    bgView = std::make_shared<platform::View>(Rect(12, 10, width - 24, kCardHeight));
    bgView->setBackgroundColor(platform::Color::whiteColor());
    UIView_QV_HeaderRadius::radiusWithAngle(*bgView, 10);
    qv_tableBody->addSubview(bgView);

    const auto card = bgView->frame();
    // Measured inside the card: on a 375 point screen the card is 351 by 240 and the text box 335
    // by 226.
    textView = std::make_shared<platform::TextView>(Rect(8, 7, card.width() - 16, card.height() - 14));
    textView->setFont(platform::Font::systemFont(12));
    textView->setTextContainerInset({0, 0, 10, 0});
    textView->delegate().didChange = [weak](platform::TextView&) {
        if (auto self = std::static_pointer_cast<QV_ComplaintViewController>(weak.lock())) self->textViewDidChange();
    };
    bgView->addSubview(textView);

    placeHolderLabel = std::make_shared<platform::Label>(Rect(10, 13, 200, 21));
    placeHolderLabel->setFont(platform::Font::systemFont(12));
    placeHolderLabel->setTextColor(platform::Color::fromRgb(0x999999)); // 153, 153, 153
    placeHolderLabel->setText(localized("ZPComplaint_Placeholder"));
    // The hint lies over the text box as a sibling, so it must let touches through for a tap on it
    // to start editing.
    placeHolderLabel->setUserInteractionEnabled(false);
    bgView->addSubview(placeHolderLabel);

    // Placed in the body, below the card: 10 + 240 + 5 puts it at y 255.
    guideButton = std::make_shared<platform::Button>(Rect(10, card.maxY() + 5, card.width(), 21));
    guideButton->titleLabel()->setFont(platform::Font::systemFont(12));
    guideButton->setTitleColor(platform::Color::fromRgb(0x0097FF)); // 0, 151, 255
    guideButton->setContentHorizontalAlignment(platform::ControlContentHorizontalAlignment::Left);
    guideButton->setTitle(zpsettings::filled(localized("ZPComplaint_Guide"), localized("ZPComplaint_GuideName")));
    guideButton->addTarget(platform::ControlEvent::TouchUpInside, on(&QV_ComplaintViewController::guideAction));
    qv_tableBody->addSubview(guideButton);
}

// Any character hides the hint, even a space or line break; clearing the box brings it back.
void QV_ComplaintViewController::textViewDidChange() { placeHolderLabel->setHidden(!textView->text().empty()); }

void QV_ComplaintViewController::finishAction() {
    // Only a box with no characters counts as empty; a single space passes on to the second alert.
    if (textView->text().empty()) {
        AppDelegateHooks::shared().showAlert(localized("ZPComplaint_Empty"));
        return;
    }
    // No service takes complaints: the text stays for the user to keep.
    endEditingInKeyWindow();
    AppDelegateHooks::shared().showAlert(localized("ZPComplaint_CannotSend"));
}

void QV_ComplaintViewController::guideAction() {
    auto page = std::make_shared<QV_webpage_QVVC>();
    page->url = guideUrl();
    page->isSend = false;
    page->init();
    page->isGoBack = true;
    ZPNavigation::push(page, true);
}
