#include "WXApiManager.h"

#include "Log.h"
#include "SharedSlot.h"

std::shared_ptr<WXApiManager> WXApiManager::sharedManager() {
    auto& slot = platform::sharedSlot<WXApiManager>();
    if (!slot) slot = std::make_shared<WXApiManager>();
    return slot;
}

void WXApiManager::resetForTesting() { platform::sharedSlot<WXApiManager>().reset(); }

void WXApiManager::onResp(const std::shared_ptr<platform::WeChatResponse>& response) {
    const auto auth = std::dynamic_pointer_cast<platform::WeChatAuthResponse>(response);
    if (!auth) {
        ZPLOG_INFO("WeChat: an answer that is no authorisation (error {}), dropped", response ? response->errorCode : 0);
        return;
    }
    if (!onAuthResponse) {
        ZPLOG_INFO("WeChat: an authorisation answer (error {}) with nobody waiting for it", auth->errorCode);
        return;
    }
    onAuthResponse(*auth);
}
