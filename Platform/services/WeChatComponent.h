#pragma once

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

// Told of WeChat's answers (the component's delegate).
class WeChatDelegate {
public:
    virtual ~WeChatDelegate() = default;
    virtual void onResp(const std::shared_ptr<WeChatResponse>& response) = 0;
};

// The WeChat login component. The app registers once with its WeChat app
// id (a setting); an authorisation request shows the WeChat app's consent
// (VendorConsent), whose "allow" has WeChat's server (the local stack,
// VendorServices::baseUrl) issue a code; the answer comes back as a URL
// opened in the app, whose scheme is the app id (WeChat app ids begin with
// "wx"): "<appid>://oauth?code=...&state=..." when allowed, else
// "<appid>://oauth?errCode=...&state=...". The app hands that URL to
// handleOpenURL. Main thread only.
class WeChatComponent {
public:
    // False (and nothing registered) for an empty app id.
    static bool registerApp(const std::string& appId, const std::string& universalLink);
    static std::string registeredAppId();
    // Shows the consent; false when no app is registered or nothing shows
    // consents.
    static bool sendAuthReq(const WeChatAuthRequest& request);
    // Reads an answer URL of the registered app and tells the delegate;
    // false for any other URL.
    static bool handleOpenURL(const std::string& url, const std::shared_ptr<WeChatDelegate>& delegate);
    static void resetForTesting();
};

} // namespace platform
