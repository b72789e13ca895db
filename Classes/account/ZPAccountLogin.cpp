/*
 * Turns a successful login reply into a signed-in app: values go from the reply to the defaults,
 * the server client takes over the record, and the main screen waits for one answer of the profile
 * fetch. The order counts, because the record gets its missing id from the reply before doLoginOK
 * receives it.
 */
#include "ZPAccountLogin.h"

#include "AppDelegateHooks.h"
#include "Log.h"
#include "QV_VersionManageTool.h"
#include "QV_ZPUserObject.h"
#include "UserDefaults.h"
#include "ZPServer.h"
#include "ZPSettingsKeys.h"

namespace zpaccount {

void completeUserLogin(const nlohmann::json& reply, const std::shared_ptr<QV_ZPUserObject>& user, int loginType,
                       std::function<void()> shown) {
    auto& defaults = platform::UserDefaults::standard();
    const nlohmann::json payPassword = ZPValueIn(reply, "payPassword");
    if (ZPIsMissing(payPassword))
        defaults.remove(zpdefaults::kPayPassword);
    else
        defaults.set(zpdefaults::kPayPassword, payPassword);
    defaults.set(zpdefaults::kThirdLoginAuto, false);
    defaults.set(zpdefaults::kAutoLogin, true);
    if (user) {
        const std::string loginName = loginType == 1 ? ZPStringOrEmpty(user->profile().account) : user->profile().telephone;
        defaults.set(zpdefaults::kMyUserLoginName, loginName);
        if (user->userId.empty())
            if (auto id = ZPIdText(ZPEntry(reply, "userId"))) user->userId = *id;
    }

    auto& server = ZPServer::sharedServer();
    server.doLoginOK(reply, user);
    defaults.set(zpdefaults::kIsThirdPartyLogins, false);
    if (server.config) server.config->setLastLoginType(loginType);
    defaults.synchronize();
    ZPLOG_INFO("sign-in: signed in as {}", server.myself ? server.myself->userId : std::string());

    auto finish = [shown = std::move(shown)] {
        AppDelegateHooks::shared().showMainUI();
        if (shown) shown();
    };
    // This is the shared record, which need not be the `user` passed in; its id alone decides
    // whether a profile can be fetched.
    auto shared = QV_ZPUserObject::sharedUserInstance();
    if (shared->userId.empty()) {
        // No id to fetch a profile for: the main screen fetches it later.
        finish();
        return;
    }
    // One answer only: a later profile fetch of the record must not show
    // the main screen again.
    std::weak_ptr<QV_ZPUserObject> weak = shared;
    // The record stores this callback, so the callback holds the record weakly; a strong pointer
    // would form a cycle.
    shared->setComplete([finish, weak](int, const nlohmann::json&, const ZPConnectionError*) {
        if (auto record = weak.lock()) record->setComplete(nullptr);
        finish();
    });
    // Started only after the callback is set, so that even an immediate answer finds it.
    shared->getCurrentUser();
}

} // namespace zpaccount
