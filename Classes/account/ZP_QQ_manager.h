#pragma once

#include "QQLoginComponent.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <string>
#include <vector>

// One screen's QQ sign-in: starts an authorisation with the QQ app id of
// the server's configuration and hears how it ended (the QQ component's
// session delegate; the app's URL routing hands QQ's answer URLs to the
// component, which tells this object). A login with a token goes to
// loginCallBack with the OAuth object (token, open id). Authorisations are
// at least kLoginInterval apart: a tap sooner starts none and leaves the
// running one in place. Main thread only; make it with std::make_shared.
class ZP_QQ_manager : public platform::QQSessionDelegate, public std::enable_shared_from_this<ZP_QQ_manager> {
public:
    static constexpr double kLoginInterval = 3;

    // Wall-clock seconds (whole) of the last authorisation started; 0 before.
    double loginTime = 0;
    std::shared_ptr<platform::QQOAuth> tecentOauth;
    std::function<void(const std::shared_ptr<platform::QQOAuth>& oauth)> loginCallBack;
    // The QQ app id (the configuration's qqLoginAppId when empty).
    std::string appId;

    // Starts an authorisation unless one started less than kLoginInterval
    // ago; true when one started.
    bool QQ_login();
    // The permissions asked for, in order.
    static std::vector<std::string> getPermissions();

    void tencentDidLogin() override;
    void tencentDidNotLogin(bool cancelled) override;
    void tencentDidNotNetWork() override;
    void tencentFailedUpdate(int reason) { (void)reason; }
    void getUserInfoResponse(const nlohmann::json& response) override { (void)response; }
};
