#include "QV_MineViewController.h"

#include "Button.h"
#include "QV_ZPConstant.h"
#include "QV_MyWallet_QVViewController.h"
#include "QV_ZPGroupMessagesSelectFriend_QVVC.h"
#include "QV_ZPSecuritySetting_QVVC.h"
#include "QV_ZPSettings_QVViewController.h"
#include "QV_forgetPwd_QVVC.h"
#include "QV_ZPUserObject.h"
#include "ScrollView.h"
#include "ZPNavigation.h"
#include "ZPServer.h"
#include "ZPXMPP.h"

void QV_MineViewController::init() {
    setTitle(localized("ZP_My"));
    qv_heightFooter = 0;
    createHeadAndFoot();
    const double width = qv_tableBody->bounds().width();
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    const auto row = [&](double y, const char* key, int tag, void (QV_MineViewController::*action)()) {
        auto button = std::make_shared<platform::Button>(platform::Rect(20, y, width - 40, 50));
        button->setTitle(localized(key));
        button->setTitleColor(platform::Color::white(0.2));
        button->setBackgroundColor(platform::Color::whiteColor());
        button->setCornerRadius(6);
        button->setTag(tag);
        button->addTarget(platform::ControlEvent::TouchUpInside, [weak, action](platform::Control&) {
            if (auto self = weak.lock()) (static_cast<QV_MineViewController&>(*self).*action)();
        });
        qv_tableBody->addSubview(button);
        return button;
    };
    securitySettingsRow = row(20, "ZP_SecuritySettings", kSecuritySettingsRowTag,
                              &QV_MineViewController::openSecuritySettings);
    changePasswordRow = row(80, "ZP_UpdatePassWord", kChangePasswordRowTag,
                            &QV_MineViewController::openChangePassword);
    groupMessagesRow = row(140, "ZP_GroupHair", kGroupMessagesRowTag, &QV_MineViewController::groupMessages);
    privacySettingsRow = row(200, "ZP_PrivacySettings", kPrivacySettingsRowTag,
                             &QV_MineViewController::openPrivacySettings);
    walletRow = row(260, "ZPWallet_Title", kWalletRowTag, &QV_MineViewController::openWallet);
    logOutButton = std::make_shared<platform::Button>(platform::Rect(20, 340, width - 40, 44));
    logOutButton->setTitle(localized("ZPShell_LogOut"));
    logOutButton->setTitleColor(platform::Color::whiteColor());
    logOutButton->setBackgroundColor(platform::Color::fromRgb(0xEF3C34));
    logOutButton->setCornerRadius(6);
    logOutButton->setTag(kLogOutButtonTag);
    logOutButton->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
        if (auto self = weak.lock()) static_cast<QV_MineViewController&>(*self).logOut();
    });
    qv_tableBody->addSubview(logOutButton);
}

void QV_MineViewController::openSecuritySettings() {
    ZPNavigation::push(std::make_shared<QV_ZPSecuritySetting_QVVC>());
}

void QV_MineViewController::openChangePassword() {
    auto screen = std::make_shared<QV_forgetPwd_QVVC>();
    screen->qv_isModify = true;
    screen->init();
    ZPNavigation::push(screen);
}

void QV_MineViewController::groupMessages() {
    auto screen = std::make_shared<QV_ZPGroupMessagesSelectFriend_QVVC>();
    screen->init();
    ZPNavigation::push(screen);
}

void QV_MineViewController::openPrivacySettings() {
    auto screen = std::make_shared<QV_ZPSettings_QVViewController>();
    screen->init();
    ZPNavigation::push(screen);
}

void QV_MineViewController::openWallet() {
    auto screen = std::make_shared<QV_MyWallet_QVViewController>();
    screen->init();
    ZPNavigation::push(screen);
}

void QV_MineViewController::logOut() {
    auto& server = ZPServer::sharedServer();
    server.logout(server.myself ? ZPServer::getString(server.myself->profile().areaCode) : std::string(), {});
    auto& xmpp = ZPXMPP::sharedInstance();
    xmpp.setIsReconnect(false);
    xmpp.logout();
    server.isLogin = false;
    server.showLogin();
}
