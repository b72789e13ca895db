#include "ZP_QQ_manager.h"

#include "Log.h"
#include "SharedSlot.h"

std::shared_ptr<ZP_QQ_manager> ZP_QQ_manager::sharedManager() {
    auto& slot = platform::sharedSlot<ZP_QQ_manager>();
    if (!slot) slot = std::make_shared<ZP_QQ_manager>();
    return slot;
}

void ZP_QQ_manager::resetForTesting() { platform::sharedSlot<ZP_QQ_manager>().reset(); }

bool ZP_QQ_manager::authorize(const std::string& appId, const std::vector<std::string>& permissions) {
    oauth_ = platform::QQOAuth::make(appId, weak_from_this());
    return oauth_->authorize(permissions, false);
}

void ZP_QQ_manager::tencentDidLogin() { report(true); }

void ZP_QQ_manager::tencentDidNotLogin(bool cancelled) {
    ZPLOG_INFO("QQ: not signed in ({})", cancelled ? "cancelled" : "refused");
    report(false);
}

void ZP_QQ_manager::tencentDidNotNetWork() {
    ZPLOG_INFO("QQ: not signed in, QQ's server was not reached");
    report(false);
}

void ZP_QQ_manager::report(bool loggedIn) {
    if (onLogin) onLogin(loggedIn, oauth_);
}
