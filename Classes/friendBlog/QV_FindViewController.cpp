#include "QV_FindViewController.h"

#include "Button.h"
#include "QV_ZPConstant.h"
#include "QV_ZPPublicNumber_QVVC.h"
#include "ScrollView.h"
#include "ZPNavigation.h"

void QV_FindViewController::init() {
    setTitle(localized("Quvo_ZPMain_QuvoViewController_Find"));
    qv_heightFooter = 0;
    createHeadAndFoot();
    const double width = qv_tableBody->bounds().width();
    publicNumberButton = std::make_shared<platform::Button>(platform::Rect(20, 20, width - 40, 50));
    publicNumberButton->setTitle(localized("ZP_PublicNumber"));
    publicNumberButton->setTitleColor(platform::Color::white(0.2));
    publicNumberButton->setBackgroundColor(platform::Color::whiteColor());
    publicNumberButton->setCornerRadius(6);
    publicNumberButton->setTag(kPublicNumberTag);
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    publicNumberButton->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control& control) {
        if (auto self = weak.lock()) static_cast<QV_FindViewController&>(*self).buttonClick(control.tag());
    });
    qv_tableBody->addSubview(publicNumberButton);
}

void QV_FindViewController::buttonClick(int tag) {
    if (tag != kPublicNumberTag) return;
    auto screen = std::make_shared<QV_ZPPublicNumber_QVVC>();
    screen->init();
    ZPNavigation::push(screen);
}
