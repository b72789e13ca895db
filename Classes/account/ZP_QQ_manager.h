#pragma once

#include "QQLoginComponent.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <string>
#include <vector>

// The QQ sign-in for the app: starts an authorisation with the QQ app id
// of the server's configuration and hears how it ended (the QQ
// component's session delegate; the app's URL routing hands QQ's answer
// URLs to the component, which tells this object). The outcome goes to
// onLogin: true with the authorisation's object (token, open id) or
// false. Main thread only.
class ZP_QQ_manager : public platform::QQSessionDelegate, public std::enable_shared_from_this<ZP_QQ_manager> {
public:
    static std::shared_ptr<ZP_QQ_manager> sharedManager();
    static void resetForTesting();

    // False when the component cannot start one (see QQOAuth::authorize).
    bool authorize(const std::string& appId, const std::vector<std::string>& permissions);
    const std::shared_ptr<platform::QQOAuth>& oauth() const { return oauth_; }

    std::function<void(bool loggedIn, const std::shared_ptr<platform::QQOAuth>& oauth)> onLogin;

    void tencentDidLogin() override;
    void tencentDidNotLogin(bool cancelled) override;
    void tencentDidNotNetWork() override;

private:
    void report(bool loggedIn);
    std::shared_ptr<platform::QQOAuth> oauth_;
};
