/*
 * Bodies of the calls the core makes on the app shell, working on one shared object whose hooks
 * the shell fills in. Alerts are built here, handed to the presentAlert hook after a delay and
 * answered through tap(). Balance replies pass through storeBalanceReply to setMyMoney, which
 * posts the change.
 */
#include "AppDelegateHooks.h"

#include "AppInfo.h"
#include "Log.h"
#include "QV_ZPConstant.h"
#include "RunLoop.h"
#include "ZPJsonRead.h"
#include "ZPSharedDatabaseCopy.h"

#include <optional>

// The alert must be owned by a shared_ptr, because shared_from_this() throws otherwise. A delegate
// that has gone in the meantime makes the tap a no-op.
void AppAlert::tap(long buttonIndex) {
    if (auto d = delegate.lock()) d->alertView(shared_from_this(), buttonIndex);
}

void AppShellHookBase::logUnregisteredCall() const {
    if (logged_) return;
    logged_ = true;
    ZPLOG_INFO("app shell: {} called with nothing registered; such calls do nothing", name_);
}

AppDelegateHooks& AppDelegateHooks::shared() {
    // Allocated once and not deleted, so the hooks stay usable while other statics are being
    // destroyed at exit.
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
    h.setProgressIndicatorVisible = nullptr;
    h.QV_startMeeting = nullptr;
    h.QV_stopMeeting = nullptr;
    h.showProgressIndicatorWithText = nullptr;
    h.applicationIconBadgeNumber = nullptr;
    h.showStrongReminder = nullptr;
    h.showMainUI = nullptr;
    h.networkStatusChange = nullptr;
    h.hideWebOnWindow = nullptr;
    // This one is a JSON value, not a hook, so it becomes JSON null.
    h.isShowRedPacket = nullptr;
    h.isHaveTopWindow = false;
    // Written directly instead of through setMyMoney, so a reset posts no notification.
    h.myMoney_ = ZPMoneyAmount();
}

void AppDelegateHooks::setMyMoney(ZPMoneyAmount value) {
    // The old value has to be captured before the overwrite, and the new one stored before the
    // post, so an observer that reads myMoney() already sees it.
    const MyMoneyChange change{myMoney_, value};
    myMoney_ = value;
    platform::post(zpappshell::kMyMoneyChangedNotification, change);
}

bool AppDelegateHooks::storeBalanceReply(const nlohmann::json& data) {
    const nlohmann::json* balance = data.is_object() ? ZPEntry(data, "balance") : nullptr;
    const auto amount = balance ? ZPMoneyAmount::fromServer(*balance) : std::nullopt;
    if (!amount) {
        ZPLOG_WARN("wallet: the balance reply holds no readable balance");
        return false;
    }
    setMyMoney(*amount);
    return true;
}

void AppDelegateHooks::showAlert(const std::string& text) { toast(text); }

std::shared_ptr<AppAlert> AppDelegateHooks::showAlertDelegateTagOnlyConfirm(
    const std::string& message, std::weak_ptr<AppAlertDelegate> delegate, long tag,
    bool onlyConfirm) {
    auto alert = std::make_shared<AppAlert>();
    alert->title = platform::AppInfo::displayName();
    alert->message = message;
    alert->tag = tag;
    alert->delegate = std::move(delegate);
    auto& texts = QV_ZPConstant::sharedConstant();
    // The confirm button has index 0 when it stands alone and index 1 beside cancel, so a delegate
    // must know which form it asked for.
    if (onlyConfirm)
        alert->buttons = {texts.LocalizedWithStr("ZP_Confirm")};
    else
        alert->buttons = {texts.LocalizedWithStr("ZP_Cencal"), texts.LocalizedWithStr("ZP_Confirm")};
    // The capture keeps the alert alive through the wait. The hook is looked up when the timer
    // fires, so one registered in the meantime is used.
    platform::RunLoop::main().postAfter(0.5, [alert] { AppDelegateHooks::shared().presentAlert(alert); });
    return alert;
}

void AppDelegateHooks::showStrongReminderView(const std::string& name, const std::string& avatarUrl,
                                              const nlohmann::json& notice, const std::string& roomJid) {
    showStrongReminder(name, avatarUrl, notice, roomJid);
}

void AppDelegateHooks::copyDbWithUserId(const std::string& userId) {
    ZPSharedDatabaseCopy::shared().requestCopy(userId);
}
