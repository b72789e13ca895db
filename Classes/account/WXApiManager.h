#pragma once

#include "WeChatComponent.h"

#include <functional>
#include <memory>

// Hears the WeChat component's answers for the app: the app's URL routing
// hands every opened URL to the component with this object as delegate.
// An authorisation answer goes to onAuthResponse (the sign-in screen sets
// it while it waits for one); without a listener it is dropped with a log
// line. Main thread only.
class WXApiManager : public platform::WeChatDelegate {
public:
    static std::shared_ptr<WXApiManager> sharedManager();
    static void resetForTesting();

    void onResp(const std::shared_ptr<platform::WeChatResponse>& response) override;

    std::function<void(const platform::WeChatAuthResponse& response)> onAuthResponse;
};
