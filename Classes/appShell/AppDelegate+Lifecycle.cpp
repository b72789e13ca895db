/*
 * Moves the app between front, background and shutdown, and follows the network. Going to the
 * background signs the chat out, writes the shared database copy and starts a background task with
 * a repeating timer; coming back ends that task and signs the chat in again if the account is
 * signed in. Network changes drive the same chat connection. The callbacks registered here hold
 * the delegate weakly, so they do nothing once it is gone.
 */
#include "AppDelegate.h"

#include "Log.h"
#include "QV_LoginViewController.h"
#include "QV_VersionManageTool.h"
#include "QV_ZPMain_QVViewController.h"
#include "QV_ZPMeetingObject.h"
#include "QV_ZPMsg_QVViewController.h"
#include "QV_ZPUserObject.h"
#include "SecureStore.h"
#include "ZPAppShellNotifications.h"
#include "ZPNetworkMonitor.h"
#include "ZPServer+User.h"
#include "ZPSharedDatabaseCopy.h"
#include "ZPXMPP.h"

// Needs a delegate already owned by a shared pointer, or the weak pointer is empty and the
// handlers do nothing. Call it once: a second call adds a second set of observers, and each step
// would run twice.
void AppDelegate::observeApplication() {
    auto& center = platform::NotificationCenter::defaultCenter();
    std::weak_ptr<AppDelegate> weak = weak_from_this();
    auto on = [&](const char* name, void (AppDelegate::*handler)()) {
        observers_.push_back(center.addObserver(name, [weak, handler](const platform::Notification&) {
            if (auto self = weak.lock()) ((*self).*handler)();
        }));
    };
    on(platform::kApplicationDidEnterBackgroundNotification, &AppDelegate::applicationDidEnterBackground);
    on(platform::kApplicationWillEnterForegroundNotification, &AppDelegate::applicationWillEnterForeground);
    on(platform::kApplicationDidBecomeActiveNotification, &AppDelegate::applicationDidBecomeActive);
    on(platform::kApplicationWillResignActiveNotification, &AppDelegate::applicationWillResignActive);
}

void AppDelegate::applicationDidEnterBackground() {
    platform::post(zpappshell::kApplicationDidEnterBackground);
    platform::post(zpappshell::kAllVideoPlayerStop);
    platform::post(zpappshell::kAllAudioPlayerStop);
    auto& server = ZPServer::sharedServer();
    if (server.isLogin) server.outTime({});
    auto& xmpp = ZPXMPP::sharedInstance();
    // Both flags are set before logout(), so code that reacts to the sign-out already finds them
    // in place.
    xmpp.setIsCloseStream(true);
    xmpp.setIsReconnect(false);
    xmpp.logout();
    if (meetingObject) meetingObject->QV_meetingDidEnterBackground(platform::Application::shared());
    if (hasDeviceLockCode()) showDeviceLock();
    // The extensions read the shared copy while the app is away: the last
    // writes go into it now.
    ZPSharedDatabaseCopy::shared().flush();
    // endCall() can run these steps again during one stay in the background. The check keeps the
    // task already running; a second begin would overwrite its id, and the first could no longer
    // be ended.
    if (taskId == platform::Application::kInvalidBackgroundTask) {
        std::weak_ptr<AppDelegate> weak = weak_from_this();
        taskId = platform::Application::shared().beginBackgroundTask([weak] {
            if (auto self = weak.lock()) self->endTask();
        });
        timer = platform::RunLoop::main().scheduleTimer(kBackgroundTimerSeconds, true, [weak] {
            if (auto self = weak.lock()) self->longTimeTask();
        });
    }
}

// The timer doubles as the sign that a task is running, so a second call returns at once.
// Restoring the invalid id is what lets the next trip to the background begin a new task.
void AppDelegate::endTask() {
    if (!timer) return;
    timer->invalidate();
    timer.reset();
    platform::Application::shared().endBackgroundTask(taskId);
    taskId = platform::Application::kInvalidBackgroundTask;
}

// The VoIP push handler also runs this while the app is still in the background, to get the chat
// signed in, so these steps cannot count on the app being in front.
void AppDelegate::applicationWillEnterForeground() {
    // Back in front: the next trip to the background gets a task of its own.
    endTask();
    auto& server = ZPServer::sharedServer();
    if (server.config) server.config->showDisableUse();
    platform::post(zpappshell::kApplicationWillEnterForeground);
    if (server.isLogin) {
        ZPXMPP::sharedInstance().login();
        if (meetingObject) meetingObject->QV_meetingWillEnterForeground(platform::Application::shared());
    }
    QV_ZPUserObject::sharedUserInstance()->QV_deleteUserChatRecordTimeOutMsg();
}

void AppDelegate::applicationDidBecomeActive() {
    platform::post(zpappshell::kApplicationDidBecomeActive);
}

void AppDelegate::applicationWillTerminate() {
    auto& server = ZPServer::sharedServer();
    if (server.isLogin) {
        server.outTime({});
        server.users().QV_userChangeMsgNum(platform::Application::shared().applicationIconBadgeNumber(), {});
        if (server.myself) server.myself->saveCurrentUser(server.myself->toDictionary());
    }
    if (meetingObject) meetingObject->QV_doTerminate();
    endCall();
    // If endCall() found the app in the background, the copy was written there already; otherwise
    // this is the write that carries the last changes.
    ZPSharedDatabaseCopy::shared().flush();
}

void AppDelegate::applicationDidReceiveMemoryWarning() {
    if (meetingObject) meetingObject->clearMemory();
}

// Hangs nothing up itself: in the background it repeats the background steps, which signs the chat
// out again after a push had signed it in. In other states it does nothing.
void AppDelegate::endCall() {
    if (platform::Application::shared().state() == platform::ApplicationState::Background)
        applicationDidEnterBackground();
}

void AppDelegate::networkStatusChange() {
    auto& monitor = ZPNetworkMonitor::shared();
    std::weak_ptr<AppDelegate> weak = weak_from_this();
    monitor.setStatusHandler([weak](int status) {
        if (auto self = weak.lock()) self->onNetworkStatus(status);
    });
    monitor.startMonitoring();
}

void AppDelegate::onNetworkStatus(int status) {
    auto& xmpp = ZPXMPP::sharedInstance();
    auto msgVc = mainVc ? mainVc->msgVc : nullptr;
    if (status == ZPNetworkMonitor::kNotReachable) {
        ZPLOG_INFO("network: gone; the chat connection signs out");
        // A waiting reconnect is cancelled first, or its timer could fire after the sign-out while
        // there is still no network.
        if (xmpp.reconnectTimer) xmpp.reconnectTimer->invalidate();
        xmpp.reconnectTimer.reset();
        xmpp.setIsReconnect(false);
        xmpp.logout();
        if (msgVc) msgVc->setQv_isShowTopPromptV(true);
        return;
    }
    ZPLOG_INFO("network: status {}", status);
    // isLogin is the account's state, isLogined the chat connection's. With the account signed in
    // and isLogined at 0, the old connection is closed before a new login; at 1, a change between
    // two reachable statuses leaves the session alone.
    if (ZPServer::sharedServer().isLogin && xmpp.isLogined != 1) {
        xmpp.logout();
        xmpp.login();
    }
    if (msgVc) msgVc->setQv_isShowTopPromptV(false);
}
