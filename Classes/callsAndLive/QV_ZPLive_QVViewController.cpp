#include "QV_ZPLive_QVViewController.h"

#include "AppDelegateHooks.h"
#include "Button.h"
#include "QV_SkinManage.h"
#include "QV_ZPConstant.h"
#include "QV_ZPUserObject.h"
#include "ZPNavigation.h"
#include "ZPServer.h"

QV_ZPLive_QVViewController::QV_ZPLive_QVViewController() : TGBaseViewController(kScreenDefaults) {}

void QV_ZPLive_QVViewController::init() {
    setTitle(localized("ZPLiveVC_Live"));
    createHeadAndFoot();
    const double width = view()->bounds().width();
    const double top = standardHeaderHeight() == kHeaderHeightTall ? 54 : 30;
    createButton = std::make_shared<platform::Button>(
        platform::Rect(width - kCreateButtonSide - 10, top, kCreateButtonSide, kCreateButtonSide));
    createButton->setImage(QV_SkinManage::imageNamed(kCreateImage));
    std::weak_ptr<QV_ZPLive_QVViewController> weak =
        std::static_pointer_cast<QV_ZPLive_QVViewController>(shared_from_this());
    createButton->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
        if (auto self = weak.lock()) self->createButtonAction();
    });
    qv_tableHeader->addSubview(createButton);
}

void QV_ZPLive_QVViewController::createButtonAction() {
    auto form = std::make_shared<QV_CreateLiveRoomNVVC>();
    const auto& me = ZPServer::sharedServer().myself;
    if (me) form->qv_userId = me->userId;
    form->delegate = std::static_pointer_cast<QV_ZPLive_QVViewController>(shared_from_this());
    form->init();
    ZPNavigation::push(form);
}

void QV_ZPLive_QVViewController::createLiveRoomDelegate(const std::string& name, const std::string& notice) {
    AppDelegateHooks::shared().showAlert(name + " : " + notice);
}
