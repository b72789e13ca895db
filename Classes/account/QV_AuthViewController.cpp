#include "QV_AuthViewController.h"

#include "AppDelegateHooks.h"
#include "Button.h"
#include "ImageView.h"
#include "Label.h"
#include "Log.h"
#include "QV_ZPConstant.h"
#include "ScrollView.h"

QV_AuthViewController::QV_AuthViewController() = default;

QV_AuthViewController::~QV_AuthViewController() = default;

std::string QV_AuthViewController::partnerName() const {
    if (infoDic.is_object()) {
        const auto it = infoDic.find("appName");
        if (it != infoDic.end() && it->is_string() && !it->get<std::string>().empty()) return it->get<std::string>();
    }
    return fromSchema;
}

void QV_AuthViewController::init() {
    setTitle(localized("ZPAuth_Title"));
    qv_isGotoBack = true;
    qv_heightFooter = 0;
    createHeadAndFoot();
    const double width = qv_tableBody->bounds().width();

    iconView = std::make_shared<platform::ImageView>(platform::Rect((width - 64) / 2, 40, 64, 64));
    iconView->setImage(sdkImage);
    iconView->setCornerRadius(12);
    iconView->setClipsToBounds(true);
    qv_tableBody->addSubview(iconView);

    promptLabel = std::make_shared<platform::Label>(platform::Rect(20, 124, width - 40, 48));
    promptLabel->setNumberOfLines(0);
    promptLabel->setTextAlignment(platform::TextAlignment::Center);
    promptLabel->setText(partnerName() + " " + localized("ZPAuth_Prompt"));
    qv_tableBody->addSubview(promptLabel);

    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    agreeButton = std::make_shared<platform::Button>(platform::Rect(30, 200, width - 60, 46));
    agreeButton->setTitle(localized("ZPAuth_Agree"));
    agreeButton->setTitleColor(platform::Color::whiteColor());
    agreeButton->setBackgroundColor(platform::Color::fromRgb(0xEF3C34));
    agreeButton->setCornerRadius(6);
    agreeButton->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
        if (auto self = weak.lock()) static_cast<QV_AuthViewController&>(*self).agree();
    });
    qv_tableBody->addSubview(agreeButton);

    cancelButton = std::make_shared<platform::Button>(platform::Rect(30, 258, width - 60, 46));
    cancelButton->setTitle(localized("ZP_Cencal"));
    cancelButton->setTitleColor(platform::Color::darkGrayColor());
    cancelButton->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
        if (auto self = weak.lock()) static_cast<QV_AuthViewController&>(*self).actionQuit();
    });
    qv_tableBody->addSubview(cancelButton);
}

void QV_AuthViewController::agree() {
    ZPLOG_INFO("partner sign-in: agreed for {}; the open platform's authorisation is not built", partnerName());
    AppDelegateHooks::shared().showAlert(localized("ZPAuth_NotAvailable"));
    actionQuit();
}
