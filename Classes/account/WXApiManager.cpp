/*
 * Sorts WeChat's answers by their dynamic type and posts each as a notification that carries the
 * answer, through one shared manager made on first use.
 */
#include "WXApiManager.h"

#include "Log.h"
#include "NotificationCenter.h"
#include "SharedSlot.h"

std::shared_ptr<WXApiManager> WXApiManager::sharedManager() {
    auto& slot = platform::sharedSlot<WXApiManager>();
    if (!slot) slot = std::make_shared<WXApiManager>();
    return slot;
}

void WXApiManager::resetForTesting() { platform::sharedSlot<WXApiManager>().reset(); }

void WXApiManager::onResp(const std::shared_ptr<platform::WeChatResponse>& response) {
    if (!response) return;
    if (auto auth = std::dynamic_pointer_cast<platform::WeChatAuthResponse>(response)) {
        // Cleared before the post, because clearing it afterwards could wipe out the mark a screen
        // sets while taking this answer.
        isHandlerThirdLoginCallback = false;
        ZPLOG_INFO("WeChat: an authorisation answer (error {})", auth->errorCode);
        platform::post(kWxSendAuthRespNotification, auth);
        return;
    }
    ZPLOG_INFO("WeChat: a payment answer (error {})", response->errorCode);
    platform::post(kWxPayFinishNotification, response);
}
