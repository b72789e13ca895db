#include "QV_ZPSetting_QVVC.h"

#include "Button.h"
#include "QV_ZPConstant.h"
#include "QV_ZPGroupMessagesSelectFriend_QVVC.h"
#include "QV_ZPUserObject.h"
#include "QV_forgetPwd_QVVC.h"
#include "ScrollView.h"
#include "UIFactory.h"
#include "ZPNavigation.h"
#include "ZPServer.h"
#include "ZPXMPP.h"

QV_ZPSetting_QVVC::QV_ZPSetting_QVVC() : TGBaseViewController(kScreenDefaults) {}
QV_ZPSetting_QVVC::~QV_ZPSetting_QVVC() = default;

void QV_ZPSetting_QVVC::init() {
    if (initialised_) return;
    initialised_ = true;
    qv_isGotoBack = true;
    qv_heightHeader = standardHeaderHeight();
    qv_heightFooter = 0;
    setTitle(localized("Quvo_OtherSetting_Quvo"));
    (void)view();
    createHeadAndFoot();
    qv_tableBody->setBackgroundColor(UIFactory::sharedUIFactory().globalBgColor);
    const double width = qv_tableBody->bounds().width();
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    const auto row = [&](double y, const char* key, int tag, void (QV_ZPSetting_QVVC::*action)()) {
        auto button = std::make_shared<platform::Button>(platform::Rect(20, y, width - 40, 50));
        button->setTitle(localized(key));
        button->setTitleColor(platform::Color::white(0.2));
        button->setBackgroundColor(platform::Color::whiteColor());
        button->setCornerRadius(6);
        button->setTag(tag);
        button->addTarget(platform::ControlEvent::TouchUpInside, [weak, action](platform::Control&) {
            if (auto self = weak.lock()) (static_cast<QV_ZPSetting_QVVC&>(*self).*action)();
        });
        qv_tableBody->addSubview(button);
        return button;
    };
    changePasswordRow = row(20, "ZP_UpdatePassWord", kChangePasswordRowTag, &QV_ZPSetting_QVVC::openChangePassword);
    groupMessagesRow = row(80, "ZP_GroupHair", kGroupMessagesRowTag, &QV_ZPSetting_QVVC::groupMessages);
    logOutButton = std::make_shared<platform::Button>(platform::Rect(20, 160, width - 40, 44));
    logOutButton->setTitle(localized("ZPShell_LogOut"));
    logOutButton->setTitleColor(platform::Color::whiteColor());
    logOutButton->setBackgroundColor(platform::Color::fromRgb(0xEF3C34));
    logOutButton->setCornerRadius(6);
    logOutButton->setTag(kLogOutButtonTag);
    logOutButton->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
        if (auto self = weak.lock()) static_cast<QV_ZPSetting_QVVC&>(*self).logOut();
    });
    qv_tableBody->addSubview(logOutButton);
}

void QV_ZPSetting_QVVC::openChangePassword() {
    auto screen = std::make_shared<QV_forgetPwd_QVVC>();
    screen->qv_isModify = true;
    screen->init();
    ZPNavigation::push(screen);
}

void QV_ZPSetting_QVVC::groupMessages() {
    auto screen = std::make_shared<QV_ZPGroupMessagesSelectFriend_QVVC>();
    screen->init();
    ZPNavigation::push(screen);
}

void QV_ZPSetting_QVVC::logOut() {
    auto& server = ZPServer::sharedServer();
    server.logout(server.myself ? ZPServer::getString(server.myself->profile().areaCode) : std::string(), {});
    auto& xmpp = ZPXMPP::sharedInstance();
    xmpp.setIsReconnect(false);
    xmpp.logout();
    server.isLogin = false;
    server.showLogin();
}
