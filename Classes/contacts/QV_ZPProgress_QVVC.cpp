/*
 * Shows how far the storing of a friend list has got and runs the follow-up work once it ends.
 * init() builds the views and then starts ZPFriendListStore, whose three callbacks drive the rest:
 * progress updates the bar and label, completion runs finish(), and replacement just closes. The
 * flags started_, done_ and replaced_ keep each stage from repeating and let viewDidAppear close a
 * screen whose work ended before it appeared.
 */
#include "QV_ZPProgress_QVVC.h"

#include "Font.h"
#include "Label.h"
#include "Log.h"
#include "NotificationCenter.h"
#include "ProgressView.h"
#include "QV_ZPConstant.h"
#include "QV_ZPProgressIndicator.h"
#include "QV_ZPUserObject.h"
#include "Screen.h"
#include "ScrollView.h"
#include "ZPContactsNotifications.h"
#include "ZPFriendListStore.h"
#include "ZPStoreNotifications.h"
#include "ZPXMPP.h"

#include <string>

QV_ZPProgress_QVVC::QV_ZPProgress_QVVC() : TGBaseViewController(kScreenDefaults) {}

QV_ZPProgress_QVVC::~QV_ZPProgress_QVVC() = default;

void QV_ZPProgress_QVVC::init() {
    setTitle(localized("Quvo_ZPProgress_QuvoVC_SnyFriend"));
    createHeadAndFoot();
    createProgressView();
    customView();
    // Comes last because the progress callback writes to the bar and label created above.
    dealWithFriendData(dataArray);
}

void QV_ZPProgress_QVVC::createProgressView() {
    const double width = platform::Screen::width();
    panelView = std::make_shared<platform::View>(platform::Rect(50, 50, width - 100, 80));
    panelView->setBackgroundColor(platform::Color::whiteColor());
    panelView->setCornerRadius(10);
    qv_tableBody->addSubview(panelView);
    // The bar is inset 5 points on both sides of the panel: on a width of 375 the panel is 275
    // wide and the bar 265.
    progressView = std::make_shared<platform::ProgressView>(platform::Rect(5, 40, width - 110, 5));
    panelView->addSubview(progressView);
    progressLabel = std::make_shared<platform::Label>(platform::Rect(0, 50, width - 100, 20));
    progressLabel->setFont(platform::Font::systemFont(12));
    progressLabel->setTextAlignment(platform::TextAlignment::Center);
    panelView->addSubview(progressLabel);
}

void QV_ZPProgress_QVVC::customView() {
    const double width = platform::Screen::width();
    sysCountLabel = std::make_shared<platform::Label>(platform::Rect(width / 2 - 100, 200, 200, 30));
    sysCountLabel->setFont(platform::Font::systemFont(13));
    sysCountLabel->setTextAlignment(platform::TextAlignment::Center);
    // Anything but a JSON array is shown as a count of 0.
    const size_t total = dataArray.is_array() ? dataArray.size() : 0;
    sysCountLabel->setText(localized("Quvo_ZPProgress_QuvoVC_SFriendCount") + std::to_string(total));
    qv_tableBody->addSubview(sysCountLabel);
}

void QV_ZPProgress_QVVC::dealWithFriendData(const nlohmann::json& list) {
    // A second call is ignored, even with a different list.
    if (started_) return;
    started_ = true;
    if (progressView) progressView->setProgress(0);
    // The screen keeps the store, so callbacks that owned the screen could keep both alive. Each
    // callback locks the pointer and does nothing if the screen is gone.
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    auto self = [weak] { return std::static_pointer_cast<QV_ZPProgress_QVVC>(weak.lock()); };
    store = ZPFriendListStore::start(
        list, listIsComplete,
        [self](size_t handled, size_t total) {
            auto screen = self();
            if (!screen) return;
            screen->progressCount = static_cast<int64_t>(handled);
            // The test avoids dividing by zero, and the casts avoid integer division: 50 of 200
            // gives 0.25, not 0.
            if (screen->progressView && total > 0)
                screen->progressView->setProgress(static_cast<double>(handled) / static_cast<double>(total), true);
            if (screen->progressLabel)
                screen->progressLabel->setText(std::to_string(handled) + "/" + std::to_string(total));
        },
        [self] {
            if (auto screen = self()) screen->finish();
        },
        [self] {
            if (auto screen = self()) {
                // Set before the close attempt, so that a screen not yet in a navigation
                // controller is still closed by viewDidAppear.
                screen->replaced_ = true;
                screen->closeIfShown();
            }
        });
}

void QV_ZPProgress_QVVC::finish() {
    if (done_) return;
    // Set before the login and the notifications, so a repeated call made during them returns at
    // once.
    done_ = true;
    ++finishCount;
    auto indicator = QV_ZPProgressIndicator::sharedInstance();
    indicator->start(localized("Quvo_ZPProgress_QuvoVC_SnyFriend"));
    // store is still null if completion is reported from inside start(), before its result is
    // assigned.
    ZPLOG_INFO("friend sync: {} items handled, {} stored ({} before)", progressCount,
               store ? store->storedCount() : 0, dbFriends);
    ZPXMPP::sharedInstance().login();
    platform::post(zpstore::kNewFriendNotification, nullptr);
    platform::post(zpcontacts::kChatViewDisappearNotification);
    indicator->hide();
    closeIfShown();
}

void QV_ZPProgress_QVVC::closeIfShown() {
    // Without a navigation controller the screen was never pushed, or has already left, and there
    // is nothing to close.
    if (navigationController()) actionQuit();
}

void QV_ZPProgress_QVVC::viewDidAppear(bool animated) {
    TGBaseViewController::viewDidAppear(animated);
    shown_ = true;
    // Stored while it was coming on screen: nothing left to watch.
    if (done_ || replaced_) actionQuit();
}
