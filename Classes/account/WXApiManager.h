#pragma once

#include "WeChatComponent.h"
#include "ZPAccountNotifications.h"

#include <memory>

// What a screen that asks WeChat for an authorisation is (the login screen
// sets itself as the manager's delegate); the manager never calls it.
class WXApiManagerDelegate {
public:
    virtual ~WXApiManagerDelegate() = default;
};

// Hears the WeChat component's answers for the app: the app's URL routing
// hands every opened URL to the component with this object as delegate.
// Each authorisation answer is posted as kWxSendAuthRespNotification and
// each other answer (a payment's) as kWxPayFinishNotification, the answer
// (std::shared_ptr<platform::WeChatResponse>, the authorisation as
// std::shared_ptr<platform::WeChatAuthResponse>) as the object. Screens
// that observe the authorisations take an answer only for the state they
// asked with, and mark it taken (isHandlerThirdLoginCallback) so that one
// answer starts at most one login. Main thread only.
class WXApiManager : public platform::WeChatDelegate {
public:
    static constexpr auto kWxSendAuthRespNotification = zpaccount::kWxSendAuthRespNotification;
    static constexpr auto kWxPayFinishNotification = zpaccount::kWxPayFinishNotification;

    static std::shared_ptr<WXApiManager> sharedManager();
    static void resetForTesting();

    void onResp(const std::shared_ptr<platform::WeChatResponse>& response) override;
    // Requests from WeChat: none is handled.
    void onReq() {}

    // The current authorisation answer has been taken by a screen; cleared
    // for each new answer.
    bool isHandlerThirdLoginCallback = false;
    std::weak_ptr<WXApiManagerDelegate> delegate;
};
