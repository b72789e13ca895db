#include "WeChatComponent.h"

#include "TextUtf8.h"
#include "Url.h"
#include "VendorConsent.h"
#include "VendorServices.h"

#include <nlohmann/json.hpp>

#include <cstdlib>

namespace platform {

namespace {

struct WeChatRegistration {
    std::string appId;
    std::string universalLink;
};

WeChatRegistration& weChatRegistration() {
    static WeChatRegistration registration;
    return registration;
}

void openWeChatFailure(const std::string& appId, int errorCode, const std::string& state) {
    VendorServices::openAnswer(appId, {{"errCode", std::to_string(errorCode)}, {"state", state}});
}

} // namespace

bool WeChatComponent::registerApp(const std::string& appId, const std::string& universalLink) {
    if (appId.empty()) return false;
    weChatRegistration() = {appId, universalLink};
    return true;
}

std::string WeChatComponent::registeredAppId() { return weChatRegistration().appId; }

bool WeChatComponent::sendAuthReq(const WeChatAuthRequest& request) {
    const std::string appId = weChatRegistration().appId;
    if (appId.empty()) return false;
    const std::string state = request.state;
    const std::string scope = request.scope;
    auto consent = std::make_shared<VendorConsent>(
        Vendor::WeChat, appId, std::vector<std::string>{scope}, state,
        [appId, scope, state](VendorConsent::Answer answer, const std::string& account) {
            if (answer != VendorConsent::Answer::Allowed)
                return openWeChatFailure(appId,
                                         answer == VendorConsent::Answer::Refused ? WeChatResponse::kAuthDeny
                                                                                  : WeChatResponse::kUserCancel,
                                         state);
            VendorServices::post("vendor/wechat/connect/authorize",
                                 {{"appid", appId}, {"account", account}, {"scope", scope}, {"state", state}},
                                 [appId, state](bool reached, const nlohmann::json& answer) {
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

bool WeChatComponent::handleOpenURL(const std::string& url, const std::shared_ptr<WeChatDelegate>& delegate) {
    const std::string appId = weChatRegistration().appId;
    const auto parsed = Url::parse(url);
    if (appId.empty() || !parsed || parsed->scheme() != asciiLowercase(appId) || parsed->host() != "oauth")
        return false;
    auto response = std::make_shared<WeChatAuthResponse>();
    response->code = parsed->queryValue("code").value_or("");
    response->state = parsed->queryValue("state").value_or("");
    if (const auto error = parsed->queryValue("errCode")) response->errorCode = std::atoi(error->c_str());
    if (response->errorCode == WeChatResponse::kSuccess && response->code.empty())
        response->errorCode = WeChatResponse::kCommon;
    if (delegate) delegate->onResp(response);
    return true;
}

void WeChatComponent::resetForTesting() { weChatRegistration() = {}; }

} // namespace platform
