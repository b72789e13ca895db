#pragma once

#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <string>
#include <vector>

namespace platform {

// Told how a QQ authorisation ended (the QQ component's session delegate).
class QQSessionDelegate {
public:
    virtual ~QQSessionDelegate() = default;
    // The OAuth object now holds the access token, open id and expiry.
    virtual void tencentDidLogin() = 0;
    virtual void tencentDidNotLogin(bool cancelled) = 0;
    virtual void tencentDidNotNetWork() = 0;
    // QQ's answer to getUserInfo ("ret" 0 on success; an empty object when
    // QQ's server was not reached).
    virtual void getUserInfoResponse(const nlohmann::json& response) { (void)response; }
};

// The QQ login component's OAuth object: one authorisation of this app at
// QQ, by its QQ app id (from the server's configuration). authorize() shows
// the QQ app's consent (VendorConsent), whose "allow" has QQ's server (the
// local stack, VendorServices::baseUrl) issue an access token; the answer
// comes back as a URL opened in the app, "tencent<appid>://oauth?
// access_token=...&openid=...&expires_in=..." when allowed, else
// "tencent<appid>://oauth?error=cancelled|refused|network". The app hands
// that URL to handleOpenURL, which fills the object whose authorisation
// runs and tells its delegate. Main thread only.
class QQOAuth : public std::enable_shared_from_this<QQOAuth> {
public:
    static std::shared_ptr<QQOAuth> make(std::string appId, std::weak_ptr<QQSessionDelegate> delegate);

    const std::string& appId() const { return appId_; }
    // 0: the token is handed to the app (the only mode offered).
    int authMode = 0;
    // Shows the consent and makes this the running authorisation; false for
    // another mode, an empty app id, or nothing that shows consents. The
    // consent is the QQ app's own screen, so `inSafari` changes nothing.
    bool authorize(const std::vector<std::string>& permissions, bool inSafari);

    const std::string& accessToken() const { return accessToken_; }
    const std::string& openId() const { return openId_; }
    // Seconds since 1970 when the token expires; 0 before a login.
    double expirationDate() const { return expirationDate_; }

    // Asks QQ's server for the account's profile, which also checks the
    // token; the answer goes to the delegate's getUserInfoResponse. False
    // without a token.
    bool getUserInfo();

    // Whether the URL is an answer for the running authorisation.
    static bool canHandleOpenURL(const std::string& url);
    // Takes such an answer into the running authorisation's object and
    // tells its delegate; false for any other URL.
    static bool handleOpenURL(const std::string& url);
    // Forgets the running authorisation.
    static void resetForTesting();

private:
    QQOAuth(std::string appId, std::weak_ptr<QQSessionDelegate> delegate);
    void takeAnswer(const std::string& error, const std::string& token, const std::string& openId,
                    double expiresIn);

    std::string appId_;
    std::weak_ptr<QQSessionDelegate> delegate_;
    std::string accessToken_;
    std::string openId_;
    double expirationDate_ = 0;
};

} // namespace platform
