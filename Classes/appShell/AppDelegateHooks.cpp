/*
 * Holds the shared table of hooks and the services built on it: toasts, delayed alerts and the
 * copy of a user's database file. An alert is described here, shown by the registered presentAlert
 * entry, and answered through AppAlert::tap(), which leads back to the delegate.
 */
#include "AppDelegateHooks.h"

#include "AppInfo.h"
#include "AppPaths.h"
#include "FileSystem.h"
#include "Log.h"
#include "QV_ZPConstant.h"
#include "RunLoop.h"

#include <algorithm>
#include <cctype>

// The delegate is held weakly, so an answer that comes after it is gone does nothing. The alert
// itself must be owned by a shared_ptr for shared_from_this().
void AppAlert::tap(long buttonIndex) {
    if (auto d = delegate.lock()) d->alertView(shared_from_this(), buttonIndex);
}

AppDelegateHooks& AppDelegateHooks::shared() {
    // Allocated and not deleted, so the table stays usable while other statics are destroyed at
    // exit.
    static AppDelegateHooks* instance = new AppDelegateHooks();
    return *instance;
}

void AppDelegateHooks::resetForTesting() {
    auto& h = shared();
    h.toast = nullptr;
    h.presentAlert = nullptr;
    h.presentBlockingAlert = nullptr;
    h.showMessageOverlay = nullptr;
    h.setLoginScreenAsRoot = nullptr;
    h.rootIsLoginScreen = nullptr;
    h.hideSubTopWindow = nullptr;
    h.showWebPage = nullptr;
    h.openUrl = nullptr;
    h.isShowRedPacket = nullptr;
    h.isHaveTopWindow = false;
}

void AppDelegateHooks::showAlert(const std::string& text) {
    if (toast)
        toast(text);
    else
        ZPLOG_INFO("toast (no app shell): {}", text);
}

std::shared_ptr<AppAlert> AppDelegateHooks::showAlertDelegateTagOnlyConfirm(
    const std::string& message, std::weak_ptr<AppAlertDelegate> delegate, long tag,
    bool onlyConfirm) {
    auto alert = std::make_shared<AppAlert>();
    alert->title = platform::AppInfo::displayName();
    alert->message = message;
    alert->tag = tag;
    alert->delegate = std::move(delegate);
    auto& texts = QV_ZPConstant::sharedConstant();
    if (onlyConfirm)
        alert->buttons = {texts.LocalizedWithStr("ZP_Confirm")};
    else
        alert->buttons = {texts.LocalizedWithStr("ZP_Cencal"), texts.LocalizedWithStr("ZP_Confirm")};
    // The entry is looked up when the delay ends, not now, so one registered in between is used.
    // The caller already has the alert by then.
    platform::RunLoop::main().postAfter(0.5, [alert] {
        auto& hooks = AppDelegateHooks::shared();
        if (hooks.presentAlert)
            hooks.presentAlert(alert);
        else
            ZPLOG_INFO("alert (no app shell): {}", alert->message);
    });
    return alert;
}

void AppDelegateHooks::copyDbWithUserId(const std::string& userId) {
    std::string name = userId;
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    name += ".db";
    // "ab12" gives "AB12.db". An empty id gives just ".db" and is refused, as is an id with a
    // slash, which would lead into another folder.
    if (name.find('/') != std::string::npos || name == ".db") {
        ZPLOG_WARN("database copy refused for an unusable user id");
        return;
    }
    const std::string from = platform::AppPaths::documents() + "/" + name;
    const std::string to = platform::AppPaths::sharedContainer() + "/" + name;
    // Removed before the read, so a failed copy leaves no older database behind in the container.
    platform::FileSystem::removeItem(to);
    const auto bytes = platform::FileSystem::readFile(from);
    if (!bytes || !platform::FileSystem::writeAtomically(to, *bytes))
        ZPLOG_WARN("could not copy the user database into the shared container");
}
