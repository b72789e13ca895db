#pragma once

// Fixture of the top-up screens' tests: the transfer screens' fixture (the
// app launched on its window, a signed-in user, the Chinese texts, the API
// client on the loopback test server `http`, the manual clock) with toasts
// and alerts recorded, the WeChat component registered and installed, its
// payment consents kept for the test to answer, WeChat Pay's stand-in on
// `http` ("vendor/wechat/pay/confirm") and WeChat's answer URLs routed to
// the app's WXApiManager, as the app's URL routing does.

#include "TransferTestSupport.h"

#include "TypedNotification.h"
#include "VendorConsent.h"
#include "VendorServices.h"
#include "WXApiManager.h"
#include "WeChatComponent.h"
#include "ZPRechargePayment.h"

#include <any>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class RechargeScreensTest : public TransferScreensTest {
protected:
    static constexpr const char* kSignPath = "/user/recharge/getSign";
    static constexpr const char* kWeChatPayPath = "/vendor/wechat/pay/confirm";
    static constexpr const char* kAppId = "wx5566778899aabbcc";

    void SetUp() override {
        TransferScreensTest::SetUp();
        shell.install();
        platform::WeChatComponent::registerApp(kAppId, "");
        platform::WeChatComponent::setWXAppInstalled(true);
        platform::VendorServices::setBaseUrl(http.baseUrl() + "/");
        platform::VendorServices::setUrlOpener([](const std::string& url) {
            platform::WeChatComponent::handleOpenURL(url, WXApiManager::sharedManager());
        });
        platform::VendorConsent::setPresenter(
            [this](const std::shared_ptr<platform::VendorConsent>& consent) { consents.push_back(consent); });
        http.reply("POST", kWeChatPayPath, TestReply::json(R"({"errcode": 0})"));
        weChatAnswers = platform::observe(WXApiManager::kWxPayFinishNotification,
                                          [this](const std::shared_ptr<platform::WeChatResponse>&) { ++answered; });
        serveBalance("88.50");
    }
    void TearDown() override {
        platform::VendorConsent::setPresenter(nullptr);
        platform::VendorServices::resetForTesting();
        platform::WeChatComponent::resetForTesting();
        TransferScreensTest::TearDown();
    }

    // A WeChat order as the server signs one.
    static Json weChatOrder(const std::string& prepayId) {
        return {{"package", "Sign=WXPay"}, {"partnerId", "1900000109"}, {"prepayId", prepayId},
                {"nonceStr", "5K8264ILTKCH16CQ"}, {"timeStamp", "1700000123"}, {"sign", "C380BEC2BFD727A4"}};
    }
    void serveWeChatOrder(const std::string& prepayId = "wx201410272009395522657a690389285100") {
        http.reply("POST", kSignPath, ok(weChatOrder(prepayId)));
    }
    // Answers the one consent shown (pay or cancel) and lets WeChat's answer
    // come back.
    void answerConsent(bool pay) {
        ASSERT_EQ(consents.size(), 1u);
        auto consent = consents.front();
        consents.clear();
        if (pay) consent->allow("me-at-wechat");
        else consent->cancel();
        const int before = answered;
        ASSERT_TRUE(waitFor([&] { return answered > before; }));
        driver->settle();
    }
    // WeChat's answer to a payment, as WXApiManager posts it.
    static void postWeChatAnswer(int code) {
        auto response = std::make_shared<platform::WeChatPayResponse>();
        response->errorCode = code;
        platform::post(WXApiManager::kWxPayFinishNotification, std::shared_ptr<platform::WeChatResponse>(response));
    }
    static void postAlipayAnswer(const std::optional<Json>& result) {
        auto& center = platform::NotificationCenter::defaultCenter();
        if (result) center.post(ZPRechargePayment::kAlipayPaymentCallbackNotification, std::any(*result));
        else center.post(ZPRechargePayment::kAlipayPaymentCallbackNotification);
    }
    static std::string field(const RecordedRequest& request, const std::string& name) {
        for (const auto& f : request.form) {
            if (f.first == name) return f.second;
        }
        return "<none>";
    }
    void forgetMessages() {
        shell.toasts.clear();
        shell.alerts.clear();
    }
    // The success alert shown, if it is the only alert.
    std::shared_ptr<AppAlert> successAlert() {
        advance(0.6);
        driver->settle();
        if (shell.alerts.size() != 1) return nullptr;
        return shell.alerts[0]->tag == ZPRechargePayment::kSuccessAlertTag ? shell.alerts[0] : nullptr;
    }

    std::vector<std::shared_ptr<platform::VendorConsent>> consents;
    // WeChat's answers heard so far.
    int answered = 0;
    platform::ObserverToken weChatAnswers;
};
