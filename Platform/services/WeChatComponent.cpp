/*
 * Carries login and payment requests from a consent prompt, through a post to the vendor server,
 * to an answer that returns as a URL. sendAuthReq and sendReq read one process-wide registration,
 * copy what they need into the consent's callback and report the outcome through
 * VendorServices::openAnswer. handleOpenURL is the other end: it parses such a URL and builds the
 * response for the delegate. registerApp has to come first, since without an app id both requests
 * and handleOpenURL return false; a payment also needs setWXAppInstalled(true).
 */
#include "WeChatComponent.h"

#include "Log.h"
#include "TextUtf8.h"
#include "Url.h"
#include "VendorConsent.h"
#include "VendorServices.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cstdlib>
#include <optional>
#include <system_error>

namespace platform {

namespace {

// `installed` is set apart from the other two, so registering again leaves it as it was.
struct WeChatRegistration {
    std::string appId;
    std::string universalLink;
    bool installed = false;
};

WeChatRegistration& weChatRegistration() {
    static WeChatRegistration registration;
    return registration;
}

// Carries errCode in place of a code, which is how handleOpenURL tells a failed login; `state`
// lets the asker match the answer to its request.
void openWeChatFailure(const std::string& appId, int errorCode, const std::string& state) {
    VendorServices::openAnswer(appId, {{"errCode", std::to_string(errorCode)}, {"state", state}});
}

// Used for a paid order as well as a failed one: ret 0 means paid. "pay" is the host handleOpenURL
// looks for.
void openWeChatPayAnswer(const std::string& appId, int errorCode) {
    VendorServices::openAnswer(appId, {{"ret", std::to_string(errorCode)}, {"returnKey", ""}}, "pay");
}

// A whole number in decimal ("-2"); nullopt for anything else.
std::optional<int> weChatAnswerNumber(const std::string& text) {
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [at, error] = std::from_chars(text.data(), end, value);
    // from_chars stops at the first character it cannot use, so `at != end` turns away "12x", and
    // `error` turns away a number too large for int.
    if (text.empty() || error != std::errc() || at != end) return std::nullopt;
    return value;
}

} // namespace

bool WeChatComponent::registerApp(const std::string& appId, const std::string& universalLink) {
    if (appId.empty()) return false;
    auto& registration = weChatRegistration();
    registration.appId = appId;
    registration.universalLink = universalLink;
    return true;
}

std::string WeChatComponent::registeredAppId() { return weChatRegistration().appId; }

bool WeChatComponent::sendAuthReq(const WeChatAuthRequest& request) {
    // The callbacks keep this copy, so registering another app while the consent is up does not
    // change whom the answer goes to.
    const std::string appId = weChatRegistration().appId;
    if (appId.empty()) return false;
    const std::string state = request.state;
    const std::string scope = request.scope;
    auto consent = std::make_shared<VendorConsent>(
        Vendor::WeChat, appId, std::vector<std::string>{scope}, state,
        [appId, scope, state](VendorConsent::Answer answer, const std::string& account) {
            // Refused becomes kAuthDeny (-4); whatever else is not Allowed counts as a cancel
            // (-2).
            if (answer != VendorConsent::Answer::Allowed)
                return openWeChatFailure(appId,
                                         answer == VendorConsent::Answer::Refused ? WeChatResponse::kAuthDeny
                                                                                  : WeChatResponse::kUserCancel,
                                         state);
            VendorServices::post("vendor/wechat/connect/authorize",
                                 {{"appid", appId}, {"account", account}, {"scope", scope}, {"state", state}},
                                 [appId, state](bool reached, const nlohmann::json& answer) {
                                     // An answer that is no object gives end(), just like a
                                     // missing key, so the one comparison below covers both.
                                     const auto code = answer.is_object() ? answer.find("code") : answer.end();
                                     if (!reached || code == answer.end() || !code->is_string())
                                         return openWeChatFailure(
                                             appId, reached ? WeChatResponse::kCommon : WeChatResponse::kSentFail,
                                             state);
                                     VendorServices::openAnswer(appId, {{"code", code->get<std::string>()}, {"state", state}});
                                 });
        });
    return VendorConsent::present(consent);
}

bool WeChatComponent::sendReq(const PayReq& request) {
    const WeChatRegistration registration = weChatRegistration();
    // A false here comes before any consent is made, so no answer URL follows it.
    if (registration.appId.empty() || !registration.installed || request.prepayId.empty()) return false;
    const std::string appId = registration.appId;
    HttpFields order = {{"appid", appId},
                        {"partnerid", request.partnerId},
                        {"prepayid", request.prepayId},
                        {"noncestr", request.nonceStr},
                        {"timestamp", std::to_string(request.timeStamp)},
                        {"package", request.package},
                        {"sign", request.sign}};
    auto consent = std::make_shared<VendorConsent>(
        VendorConsent::Purpose::Payment, Vendor::WeChat, appId, std::vector<std::string>{}, request.prepayId,
        [appId, order = std::move(order)](VendorConsent::Answer answer, const std::string& account) mutable {
            // Unlike the login, a refusal has no code of its own here: Cancelled gives -2 and the
            // rest give -1.
            if (answer != VendorConsent::Answer::Allowed)
                return openWeChatPayAnswer(appId, answer == VendorConsent::Answer::Cancelled
                                                      ? WeChatResponse::kUserCancel
                                                      : WeChatResponse::kCommon);
            // The account is known only once the consent is answered, so the order is completed
            // here; that is why the lambda is mutable.
            order.emplace_back("account", account);
            // WeChat Pay takes the money and credits the order; its
            // answer is {"errcode": 0} once the order is paid.
            VendorServices::post("vendor/wechat/pay/confirm", std::move(order),
                                 [appId](bool reached, const nlohmann::json& answer) {
                                     const auto code = answer.is_object() ? answer.find("errcode") : answer.end();
                                     // Each condition must hold: a missing errcode, or "0" sent as
                                     // a string, counts as not paid.
                                     const bool paid = reached && code != answer.end() && code->is_number_integer() &&
                                                       code->get<int64_t>() == 0;
                                     if (reached && !paid) ZPLOG_INFO("WeChat: WeChat Pay refused the payment");
                                     openWeChatPayAnswer(appId, paid      ? WeChatResponse::kSuccess
                                                                : reached ? WeChatResponse::kCommon
                                                                          : WeChatResponse::kSentFail);
                                 });
        });
    return VendorConsent::present(consent);
}

bool WeChatComponent::isWXAppInstalled() { return weChatRegistration().installed; }

void WeChatComponent::setWXAppInstalled(bool installed) { weChatRegistration().installed = installed; }

bool WeChatComponent::handleOpenURL(const std::string& url, const std::shared_ptr<WeChatDelegate>& delegate) {
    const std::string appId = weChatRegistration().appId;
    const auto parsed = Url::parse(url);
    // URL schemes ignore case while app ids may hold capitals, hence the lowercase comparison.
    if (appId.empty() || !parsed || parsed->scheme() != asciiLowercase(appId)) return false;
    if (parsed->host() == "pay") {
        // A payment's answer always says how it ended.
        const auto ret = weChatAnswerNumber(parsed->queryValue("ret").value_or(""));
        // A missing or malformed ret ("abc") leaves the URL unhandled, and the delegate hears
        // nothing.
        if (!ret) return false;
        auto response = std::make_shared<WeChatPayResponse>();
        response->errorCode = *ret;
        response->returnKey = parsed->queryValue("returnKey").value_or("");
        if (delegate) delegate->onResp(response);
        return true;
    }
    if (parsed->host() != "oauth") return false;
    auto response = std::make_shared<WeChatAuthResponse>();
    response->code = parsed->queryValue("code").value_or("");
    response->state = parsed->queryValue("state").value_or("");
    // Without errCode the default kSuccess stays. Text that is no number reads as 0 too, so the
    // next check still applies to it.
    if (const auto error = parsed->queryValue("errCode")) response->errorCode = std::atoi(error->c_str());
    // Success must come with a code: "oauth?state=x" has errorCode 0 and an empty code, and so
    // becomes kCommon (-1).
    if (response->errorCode == WeChatResponse::kSuccess && response->code.empty())
        response->errorCode = WeChatResponse::kCommon;
    if (delegate) delegate->onResp(response);
    return true;
}

// Clears the app id, the link and the installed flag together.
void WeChatComponent::resetForTesting() { weChatRegistration() = {}; }

} // namespace platform
