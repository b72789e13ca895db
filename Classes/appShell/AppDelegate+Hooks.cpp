/*
 * Connects the app delegate with the rest of the app through callbacks. The first function
 * supplies lookups of the delegate's windows, main screen, meeting and navigator; the second
 * supplies actions such as alerts, progress, page changes and meeting control. The lambdas keep no
 * pointer to the delegate but ask for it when they are called, so they see its current fields, and
 * those that go through the main screen or the meeting object check for null first. Installing
 * runs none of them, so the main screen may be created later.
 */
#include "AppDelegate.h"

#include "AlertController.h"
#include "AppDelegateHooks.h"
#include "AppDelegateState.h"
#include "QV_ZPConstant.h"
#include "Application.h"
#include "QV_StrongReminderView.h"
#include "QV_ZPChat_QVViewController.h"
#include "QV_ZPMain_QVViewController.h"
#include "QV_ZPMeetingObject.h"
#include "QV_ZPMsg_QVViewController.h"
#include "QV_ZPProgressIndicator.h"
#include "QV_ZPTabMenuView.h"
#include "Screen.h"
#include "Toast.h"
#include "ZPMyTools.h"
#include "ZPNavigation.h"
#include "ZPXMPP.h"
#include "emojiViewController.h"

#include <optional>
#include <utility>

// Collects the entries in a local Sources and hands them over in a single move near the end. An
// entry assigned to the local after that move would not reach AppDelegateState.
void installAppDelegateSources() {
    AppDelegateState::Sources sources;
    sources.window = [] { return AppDelegate::shared().window; };
    sources.subWindow = [] { return AppDelegate::shared().subWindow(); };
    sources.dropSubWindow = [] { AppDelegate::shared().setSubWindow(nullptr); };
    sources.setDeviceLockShown = [](bool shown) { AppDelegate::shared().isShowDeviceLock = shown; };
    sources.hasPendingAuthRequest = [] { return AppDelegate::shared().hasPendingAuthRequest(); };
    sources.takePendingAuthRequest = [] { return AppDelegate::shared().takePendingAuthRequest(); };
    // A badge set while there is no main screen or tab bar is dropped, not remembered, so the text
    // has to be set again once the bar exists.
    sources.setMainTabBadge = [](int tab, const std::string& text) {
        const auto& main = AppDelegate::shared().mainVc;
        if (main && main->tb) main->tb->qv_setBadge(tab, text);
    };
    // The reference matters: reset() must clear the delegate's own mainVc, where a copy would
    // leave the delegate holding the screen. The view comes off its parent first, while the screen
    // can still be reached, and a view not yet loaded is left alone.
    sources.dropMainScreen = [] {
        auto& main = AppDelegate::shared().mainVc;
        if (!main) return;
        if (main->isViewLoaded()) main->view()->removeFromSuperview();
        main.reset();
    };
    // No value means there is no tab bar to search, which callers must keep apart from any number
    // the search itself returns.
    sources.findTabIndex = []() -> std::optional<int> {
        const auto& main = AppDelegate::shared().mainVc;
        if (!main || !main->tb) return std::nullopt;
        return static_cast<int>(main->findTabIndex());
    };
    sources.mainTabCount = [] {
        const auto& main = AppDelegate::shared().mainVc;
        return main && main->tb ? static_cast<int>(main->tb->qv_items.size()) : 0;
    };
    sources.reloadConversationRow = [](int row) {
        const auto& main = AppDelegate::shared().mainVc;
        const auto list = main ? main->msgVc : nullptr;
        // The row may be older than the list, so it is checked against the present size: with 3
        // conversations row 2 is reloaded and row 3 is ignored.
        if (list && !list->qv_array.empty() && list->tableView && row < static_cast<int>(list->qv_array.size()))
            list->tableView->QV_reloadRow(row, 0);
    };
    AppDelegateState::setSources(std::move(sources));
    // The sign-out in the core resets the tabs through the same source.
    ZPXMPP::setDropMainScreenSource([] { AppDelegateState::dropMainScreen(); });
    emojiViewController::setSharedPanelSource([] { return AppDelegate::shared().faceView; });
    QV_ZPMeetingObject::setAppMeetingSource([] { return AppDelegate::shared().meetingObject; });
    // Screens open screens on the app's navigator; before a delegate exists
    // (or after a test reset one) there is none, and none is made for it.
    ZPNavigation::setAppNavigatorSource([] {
        const auto current = AppDelegate::sharedIfMade();
        return current ? current->navigation : nullptr;
    });
}

// Every entry of AppDelegateHooks is registered here, and only here.
void installDesktopAppDelegateHooks() {
    auto& hooks = AppDelegateHooks::shared();
    hooks.toast = [](const std::string& text) { ZPMyTools::showTipView(text); };
    hooks.showMessageOverlay = [](const std::string& text, double seconds) {
        platform::Toast::show(text, seconds);
    };
    hooks.presentAlert = [](const std::shared_ptr<AppAlert>& alert) {
        auto controller = platform::AlertController::make(alert->title, alert->message);
        // Cancel is recognised by its localized text, so an alert that words that button
        // differently gets no back action. If two buttons carry the text, the first one counts.
        const std::string cancel = localized("ZP_Cencal");
        // The order of alert->buttons decides what tap() receives: for OK and Cancel, Cancel sends
        // 1 and also becomes back action 1. The action shares ownership of the alert, which keeps
        // it alive until the person answers, and copies the index because the loop counter moves
        // on.
        for (std::size_t i = 0; i < alert->buttons.size(); ++i) {
            const long index = static_cast<long>(i);
            controller->addAction({alert->buttons[i], platform::AlertActionStyle::Default,
                                   [alert, index] { alert->tap(index); }});
            // The back key is the alert's Cancel, wherever it stands.
            if (alert->buttons[i] == cancel && !controller->backActionIndex()) controller->setBackActionIndex(i);
        }
        controller->show();
    };
    hooks.presentBlockingAlert = [](const std::string& title, const std::string& message) {
        platform::AlertController::make(title, message)->show();
    };
    // The shared progress indicator (the profile fetch, the XMPP reconnect).
    hooks.setProgressIndicatorVisible = [](bool visible) {
        if (visible)
            QV_ZPProgressIndicator::sharedInstance()->start();
        else
            QV_ZPProgressIndicator::sharedInstance()->stop();
    };
    // Works on the same shared indicator as the hook above, so setProgressIndicatorVisible(false)
    // ends this one too.
    hooks.showProgressIndicatorWithText = [](const std::string& text) {
        QV_ZPProgressIndicator::sharedInstance()->start(text);
    };

    // What the app delegate holds.
    hooks.setLoginScreenAsRoot = [] { AppDelegate::shared().showLoginUIPushEntering(); };
    hooks.rootIsLoginScreen = [] { return AppDelegate::shared().rootIsLoginScreen(); };
    hooks.hideSubTopWindow = [] { AppDelegate::shared().hideSubTopWindow(); };
    hooks.endCall = [] { AppDelegate::shared().endCall(); };
    hooks.showWebPage = [](const std::string& url, const std::string& title) {
        AppDelegate::shared().showWebPage(url, title);
    };
    hooks.showMainUI = [] { AppDelegate::shared().showMainUI(); };
    hooks.networkStatusChange = [] { AppDelegate::shared().networkStatusChange(); };
    hooks.hideWebOnWindow = [] { AppDelegate::shared().hideWebOnWindow(); };
    hooks.openUrl = [](const std::string& url) { platform::Application::shared().openURL(url); };
    hooks.QV_startMeeting = [] {
        if (auto& meeting = AppDelegate::shared().meetingObject) meeting->QV_startMeeting();
    };
    hooks.QV_stopMeeting = [] {
        if (auto& meeting = AppDelegate::shared().meetingObject) meeting->QV_stopMeeting();
    };
    hooks.applicationIconBadgeNumber = [] { return platform::Application::shared().applicationIconBadgeNumber(); };
    hooks.showStrongReminder = [](const std::string& name, const std::string& avatarUrl, const nlohmann::json& notice,
                                  const std::string& roomJid) {
        auto reminder = std::make_shared<QV_StrongReminderView>(platform::Screen::bounds());
        reminder->qv_name = name;
        reminder->qv_headUrl = avatarUrl;
        reminder->qv_notice = notice;
        // The callback copies roomJid because a tap comes after the hook's arguments are gone. It
        // takes the view as a parameter instead of capturing reminder, since a view that owned a
        // callback owning the view would not be released.
        reminder->entryGroupCallback = [roomJid](QV_StrongReminderView& view) {
            view.qv_close();
            QV_ZPChat_QVViewController::gotoChatViewController(roomJid);
        };
        reminder->setupUI();
        reminder->qv_show();
    };
}
