#include "QV_FindViewController.h"

#include "Button.h"
#include "QV_WeiboViewControlle.h"
#include "QV_ZPConstant.h"
#include "QV_ZPLive_QVViewController.h"
#include "QV_ZPPublicNumber_QVVC.h"
#include "ScrollView.h"
#include "ZPNavigation.h"
#include "ZPServer.h"

namespace {

constexpr double kEntryHeight = 50;
constexpr double kEntryGap = 10;

} // namespace

void QV_FindViewController::init() {
    setTitle(localized("Quvo_ZPMain_QuvoViewController_Find"));
    qv_heightFooter = 0;
    createHeadAndFoot();
    const double width = qv_tableBody->bounds().width();
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    double y = 20;
    const auto makeEntry = [&](const char* textKey, int tag) {
        auto entry = std::make_shared<platform::Button>(platform::Rect(20, y, width - 40, kEntryHeight));
        entry->setTitle(localized(textKey));
        entry->setTitleColor(platform::Color::white(0.2));
        entry->setBackgroundColor(platform::Color::whiteColor());
        entry->setCornerRadius(6);
        entry->setTag(tag);
        entry->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control& control) {
            if (auto self = weak.lock()) static_cast<QV_FindViewController&>(*self).buttonClick(control.tag());
        });
        qv_tableBody->addSubview(entry);
        y += kEntryHeight + kEntryGap;
        return entry;
    };
    lifeCircleButton = makeEntry("Quvo_LifeCircle_Quvo", kLifeCircleTag);
    liveVideoButton = makeEntry("ZP_LiveVideo", kLiveVideoTag);
    publicNumberButton = makeEntry("ZP_PublicNumber", kPublicNumberTag);
}

void QV_FindViewController::buttonClick(int tag) {
    if (tag == kLifeCircleTag) {
        auto feed = std::make_shared<QV_WeiboViewControlle>();
        feed->user = ZPServer::sharedServer().myself;
        feed->init();
        ZPNavigation::push(feed);
    } else if (tag == kLiveVideoTag) {
        auto screen = std::make_shared<QV_ZPLive_QVViewController>();
        screen->init();
        ZPNavigation::push(screen);
    } else if (tag == kPublicNumberTag) {
        auto screen = std::make_shared<QV_ZPPublicNumber_QVVC>();
        screen->init();
        ZPNavigation::push(screen);
    }
}
