#include "QV_MineViewController.h"

#include "Button.h"
#include "QV_ZPConstant.h"
#include "QV_ZPUserObject.h"
#include "ScrollView.h"
#include "ZPServer.h"
#include "ZPXMPP.h"

void QV_MineViewController::init() {
    setTitle(localized("ZP_My"));
    qv_heightFooter = 0;
    createHeadAndFoot();
    const double width = qv_tableBody->bounds().width();
    logOutButton = std::make_shared<platform::Button>(platform::Rect(20, 40, width - 40, 44));
    logOutButton->setTitle(localized("ZPShell_LogOut"));
    logOutButton->setTitleColor(platform::Color::whiteColor());
    logOutButton->setBackgroundColor(platform::Color::fromRgb(0xEF3C34));
    logOutButton->setCornerRadius(6);
    logOutButton->setTag(kLogOutButtonTag);
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    logOutButton->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
        if (auto self = weak.lock()) static_cast<QV_MineViewController&>(*self).logOut();
    });
    qv_tableBody->addSubview(logOutButton);
}

void QV_MineViewController::logOut() {
    auto& server = ZPServer::sharedServer();
    server.logout(server.myself ? ZPServer::getString(server.myself->areaCode) : std::string(), {});
    auto& xmpp = ZPXMPP::sharedInstance();
    xmpp.setIsReconnect(false);
    xmpp.logout();
    server.isLogin = false;
    server.showLogin();
}
