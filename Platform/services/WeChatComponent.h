#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace platform {

// An authorisation request to WeChat.
struct WeChatAuthRequest {
    std::string scope; // "snsapi_userinfo", ...
    std::string state; // handed back unchanged with the answer
    std::string openId;
};

// An answer of the WeChat app.
struct WeChatResponse {
    // WeChat's error codes.
    static constexpr int kSuccess = 0;
    static constexpr int kCommon = -1;     // WeChat's server refused the request
    static constexpr int kUserCancel = -2;
    static constexpr int kSentFail = -3;   // WeChat's server could not be reached
    static constexpr int kAuthDeny = -4;

    virtual ~WeChatResponse() = default;
    int errorCode = kSuccess;
    std::string errorText;
};

// The answer to an authorisation request: on success the code that the
// app's server exchanges for the account's open id.
struct WeChatAuthResponse : WeChatResponse {
    std::string code;
    std::string state;
};

// A payment request to WeChat Pay: the order the app's server had WeChat
// Pay make ("prepayId") and signed for this app, as the server hands it
// over ("package" is "Sign=WXPay" for app payments).
struct PayReq {
    std::string partnerId; // the merchant at WeChat Pay
    std::string prepayId;
    std::string nonceStr;
    uint32_t timeStamp = 0;
    std::string package;
    std::string sign;
};

// The answer to a payment request: errorCode kSuccess when paid,
// kUserCancel when the person cancelled.
struct WeChatPayResponse : WeChatResponse {
    std::string returnKey;
};

// Told of WeChat's answers (the component's delegate).
class WeChatDelegate {
public:
    virtual ~WeChatDelegate() = default;
    virtual void onResp(const std::shared_ptr<WeChatResponse>& response) = 0;
};

// The WeChat component: the login and WeChat Pay. The app registers once
// with its WeChat app id (a setting); an authorisation request shows the
// WeChat app's consent (VendorConsent), whose "allow" has WeChat's server
// (the local stack, VendorServices::baseUrl) issue a code; the answer comes
// back as a URL opened in the app, whose scheme is the app id (WeChat app
// ids begin with "wx"): "<appid>://oauth?code=...&state=..." when allowed,
// else "<appid>://oauth?errCode=...&state=...". A payment request shows the
// WeChat app's payment consent, whose "pay" reports the signed order to
// WeChat Pay (the stack again), which takes the money and credits the
// order; its answer comes back as "<appid>://pay?ret=...&returnKey=". The
// app hands those URLs to handleOpenURL. Whether the WeChat app is there to
// ask is a setting of the app (setWXAppInstalled). Main thread only.
class WeChatComponent {
public:
    // False (and nothing registered) for an empty app id.
    static bool registerApp(const std::string& appId, const std::string& universalLink);
    static std::string registeredAppId();
    // Shows the consent; false when no app is registered or nothing shows
    // consents.
    static bool sendAuthReq(const WeChatAuthRequest& request);
    // Shows the payment consent for the order; false when no app is
    // registered, the WeChat app is not installed, the order names no
    // prepay id or nothing shows consents.
    static bool sendReq(const PayReq& request);
    // Whether the WeChat app is installed on this device (false until the
    // app says so).
    static bool isWXAppInstalled();
    static void setWXAppInstalled(bool installed);
    // Reads an answer URL of the registered app and tells the delegate;
    // false for any other URL.
    static bool handleOpenURL(const std::string& url, const std::shared_ptr<WeChatDelegate>& delegate);
    static void resetForTesting();
};

} // namespace platform
