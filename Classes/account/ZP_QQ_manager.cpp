/*
 * Runs one QQ sign-in at a time: QQ_login creates the OAuth object and starts it, and the
 * component later reports through one of the delegate methods. A login with a token goes to
 * loginCallBack, while a refusal, a cancellation or an unreachable server ends in an alert.
 */
#include "ZP_QQ_manager.h"

#include "AppDelegateHooks.h"
#include "Clock.h"
#include "Log.h"
#include "QV_VersionManageTool.h"
#include "QV_ZPConstant.h"
#include "ZPServer.h"

#include <cmath>

bool ZP_QQ_manager::QQ_login() {
    const double now = std::floor(platform::wallNow());
    // Both times are whole seconds: after a start at 100 a tap at 102 is refused and one at 103
    // goes through.
    if (loginTime > 0 && now - loginTime < kLoginInterval) {
        // The authorisation already running answers; a new object here
        // would leave its answer without a receiver.
        ZPLOG_INFO("QQ: an authorisation started {} s ago; none started", now - loginTime);
        return false;
    }
    std::string id = appId;
    if (id.empty()) {
        if (auto& config = ZPServer::sharedServer().config) id = config->qqLoginAppId;
    }
    tecentOauth = platform::QQOAuth::make(id, weak_from_this());
    tecentOauth->authMode = 0;
    if (!tecentOauth->authorize(getPermissions(), false)) {
        ZPLOG_WARN("QQ: the authorisation could not start (app id \"{}\")", id);
        return false;
    }
    // Set only after a successful start, so a failed one can be retried at once.
    loginTime = now;
    return true;
}

std::vector<std::string> ZP_QQ_manager::getPermissions() {
    return {"get_user_info", "get_simple_userinfo", "add_album", "add_topic", "check_page_fans", "get_info",
            "get_other_info", "list_album", "upload_pic", "get_vip_info", "get_vip_rich_info"};
}

void ZP_QQ_manager::tencentDidLogin() {
    if (!tecentOauth || tecentOauth->accessToken().empty()) {
        ZPLOG_INFO("QQ: signed in without a token; nothing to do");
        return;
    }
    // The local copy keeps the object alive for getUserInfo even if the callback replaces or
    // clears `tecentOauth`.
    auto oauth = tecentOauth;
    if (loginCallBack) loginCallBack(oauth);
    oauth->getUserInfo();
}

void ZP_QQ_manager::tencentDidNotLogin(bool cancelled) {
    ZPLOG_INFO("QQ: not signed in ({})", cancelled ? "cancelled" : "refused");
    AppDelegateHooks::shared().showAlert(localized(cancelled ? "ZPLogin_QQCancelled" : "ZPLogin_QQFailed"));
}

void ZP_QQ_manager::tencentDidNotNetWork() {
    ZPLOG_INFO("QQ: not signed in, QQ's server was not reached");
    AppDelegateHooks::shared().showAlert(localized("ZPLogin_QQNoNetwork"));
}
