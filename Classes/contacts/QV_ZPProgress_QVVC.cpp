#include "QV_ZPProgress_QVVC.h"

#include "Label.h"
#include "Log.h"
#include "NotificationCenter.h"
#include "ProgressView.h"
#include "QV_ZPConstant.h"
#include "QV_ZPUserObject.h"
#include "ScrollView.h"
#include "ZPContactsNotifications.h"
#include "ZPStoreNotifications.h"
#include "ZPXMPP.h"

QV_ZPProgress_QVVC::QV_ZPProgress_QVVC() = default;

QV_ZPProgress_QVVC::~QV_ZPProgress_QVVC() = default;

void QV_ZPProgress_QVVC::init() {
    setTitle(localized("ZPShell_SyncingFriends"));
    qv_heightFooter = 0;
    createHeadAndFoot();
    const double width = qv_tableBody->bounds().width();
    progressView = std::make_shared<platform::ProgressView>(platform::Rect(30, 120, width - 60, 4));
    qv_tableBody->addSubview(progressView);
    if (dataArray.is_array() && dataArray.size() <= kStoreInInit) storeAll();
}

void QV_ZPProgress_QVVC::viewDidAppear(bool animated) {
    TGBaseViewController::viewDidAppear(animated);
    shown_ = true;
    storeAll();
    // Shown after the work is done: nothing left to watch.
    if (navigationController()) actionQuit();
}

void QV_ZPProgress_QVVC::storeAll() {
    if (done_) return;
    done_ = true;
    const size_t total = dataArray.is_array() ? dataArray.size() : 0;
    for (size_t i = 0; i < total; ++i) {
        const nlohmann::json& entry = dataArray[i];
        if (!entry.is_object()) continue;
        auto user = std::make_shared<QV_ZPUserObject>();
        user->QV_getDataFromDictSmall(entry);
        if (user->userId.size() <= 5) continue;
        if (user->insertFriend()) ++progressCount;
        if (progressView) progressView->setProgress(static_cast<double>(i + 1) / static_cast<double>(total));
    }
    ZPLOG_INFO("friend sync: {} of {} friends stored ({} before)", progressCount, total, dbFriends);
    ZPXMPP::sharedInstance().login();
    auto& center = platform::NotificationCenter::defaultCenter();
    center.post(zpstore::kNewFriendNotification);
    center.post(zpcontacts::kChatViewDisappearNotification);
}
