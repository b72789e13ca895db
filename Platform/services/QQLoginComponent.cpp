/*
 * Runs a QQ login as a round trip through a URL: authorize() shows a consent, an "allow" leads to
 * a token request, and the outcome of either is packed into an answer URL rather than returned
 * directly. handleOpenURL() later unpacks that URL into the object that asked. The two halves meet
 * in one weak pointer shared by all objects, so at most one authorisation awaits an answer.
 */
#include "QQLoginComponent.h"

#include "Clock.h"
#include "Url.h"
#include "VendorConsent.h"
#include "VendorServices.h"

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <optional>
#include <utility>

namespace platform {

namespace {

// The object whose authorisation runs: the one answer URLs are for.
std::weak_ptr<QQOAuth>& runningQQAuthorization() {
    // Weak, so a waiting authorisation does not keep its object alive; once the object is gone,
    // its answer URL matches nothing.
    static std::weak_ptr<QQOAuth> running;
    return running;
}

std::string qqScheme(const std::string& appId) { return "tencent" + appId; }

void openQQAnswer(const std::string& appId, const HttpFields& fields) {
    VendorServices::openAnswer(qqScheme(appId), fields);
}

// The running authorisation when the URL is an answer for it.
std::shared_ptr<QQOAuth> qqAuthorizationFor(const std::optional<Url>& url) {
    auto running = runningQQAuthorization().lock();
    if (!running || !url || url->scheme() != qqScheme(running->appId()) || url->host() != "oauth") return nullptr;
    return running;
}

std::string joined(const std::vector<std::string>& items) {
    std::string text;
    for (const auto& item : items) text += (text.empty() ? "" : ",") + item;
    return text;
}

} // namespace

QQOAuth::QQOAuth(std::string appId, std::weak_ptr<QQSessionDelegate> delegate)
    : appId_(std::move(appId)), delegate_(std::move(delegate)) {}

std::shared_ptr<QQOAuth> QQOAuth::make(std::string appId, std::weak_ptr<QQSessionDelegate> delegate) {
    return std::shared_ptr<QQOAuth>(new QQOAuth(std::move(appId), std::move(delegate)));
}

bool QQOAuth::authorize(const std::vector<std::string>& permissions, bool inSafari) {
    (void)inSafari;
    if (authMode != 0 || appId_.empty()) return false;
    const std::string appId = appId_;
    const std::string scope = joined(permissions);
    // The handler captures copies of the id and the scope, not this object: the consent and the
    // request may outlive it, and the answer finds its way back by URL.
    auto consent = std::make_shared<VendorConsent>(
        Vendor::QQ, appId, permissions, std::string(),
        [appId, scope](VendorConsent::Answer answer, const std::string& account) {
            if (answer != VendorConsent::Answer::Allowed)
                return openQQAnswer(appId,
                                    {{"error", answer == VendorConsent::Answer::Refused ? "refused" : "cancelled"}});
            VendorServices::post("vendor/qq/oauth2.0/authorize",
                                 {{"client_id", appId}, {"account", account}, {"scope", scope}},
                                 [appId](bool reached, const nlohmann::json& answer) {
                                     if (!reached) return openQQAnswer(appId, {{"error", "network"}});
                                     const auto token = answer.is_object() ? answer.value("access_token", "") : "";
                                     const auto openId = answer.is_object() ? answer.value("openid", "") : "";
                                     const int64_t expiresIn =
                                         answer.is_object() ? answer.value("expires_in", int64_t{0}) : 0;
                                     // A reply lacking one of the three counts as a refusal: with
                                     // a token and an open id but no expires_in, expiresIn is 0
                                     // and the answer URL carries error=refused.
                                     if (token.empty() || openId.empty() || expiresIn <= 0)
                                         return openQQAnswer(appId, {{"error", "refused"}});
                                     openQQAnswer(appId, {{"access_token", token},
                                                          {"openid", openId},
                                                          {"expires_in", std::to_string(expiresIn)}});
                                 });
        });
    if (!VendorConsent::present(consent)) return false;
    // Soon enough even when the presenter answers at once, since openAnswer() delivers in a later
    // task. This replaces an earlier authorisation still waiting, whereas a present() that
    // returned false has left that one in place.
    runningQQAuthorization() = weak_from_this();
    return true;
}

bool QQOAuth::getUserInfo() {
    if (accessToken_.empty()) return false;
    std::weak_ptr<QQOAuth> weak = weak_from_this();
    VendorServices::get("vendor/qq/user/get_user_info",
                        {{"access_token", accessToken_}, {"oauth_consumer_key", appId_}, {"openid", openId_}},
                        [weak](bool, const nlohmann::json& answer) {
                            auto self = weak.lock();
                            if (!self) return;
                            if (auto delegate = self->delegate_.lock())
                                delegate->getUserInfoResponse(answer.is_object() ? answer
                                                                                 : nlohmann::json::object());
                        });
    return true;
}

bool QQOAuth::canHandleOpenURL(const std::string& url) { return qqAuthorizationFor(Url::parse(url)) != nullptr; }

bool QQOAuth::handleOpenURL(const std::string& url) {
    const auto parsed = Url::parse(url);
    auto running = qqAuthorizationFor(parsed);
    if (!running) return false;
    // Cleared before the delegate is told, so the same URL is not taken twice and an authorize()
    // made from the delegate's callback stays registered.
    runningQQAuthorization().reset();
    // A missing expires_in reads as "0" and std::atof gives 0 for text that is no number, so
    // neither can pass as a login.
    running->takeAnswer(parsed->queryValue("error").value_or(""), parsed->queryValue("access_token").value_or(""),
                        parsed->queryValue("openid").value_or(""),
                        std::atof(parsed->queryValue("expires_in").value_or("0").c_str()));
    return true;
}

void QQOAuth::takeAnswer(const std::string& error, const std::string& token, const std::string& openId,
                         double expiresIn) {
    auto delegate = delegate_.lock();
    // Token, open id and expiry change together and only here; a failure leaves those of an
    // earlier login untouched. With wallNow() at 1000 and expiresIn 7200 the expiry becomes 8200.
    if (error.empty() && !token.empty() && !openId.empty() && expiresIn > 0) {
        accessToken_ = token;
        openId_ = openId;
        expirationDate_ = wallNow() + expiresIn;
        if (delegate) delegate->tencentDidLogin();
    } else if (error == "network") {
        if (delegate) delegate->tencentDidNotNetWork();
    } else if (delegate) {
        delegate->tencentDidNotLogin(error == "cancelled");
    }
}

void QQOAuth::resetForTesting() { runningQQAuthorization().reset(); }

} // namespace platform
