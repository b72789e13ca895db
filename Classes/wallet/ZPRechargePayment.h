#pragma once

#include "ZPAccountNotifications.h"
#include "ZPMoneyAmount.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "RunLoop.h"
#include "WeChatComponent.h"

class TGBaseViewController;

// The top-up through the vendor apps that the recharge screens share: the
// signed order ("user/recharge/getSign"), handed to WeChat Pay (payType 2,
// a reply whose "package" is "Sign=WXPay") or to the Alipay step (any
// other reply, its "orderInfo"), and the apps' answers
// ("kWxPayFinish_QVNotification", "kAlipayPaymentCallbackNotification").
//
// One payment is in flight per screen: from the sign request until its
// answer a second start() sends nothing, and an answer counts only while
// this screen waits for that app's answer (another screen's answer, or one
// without an order of ours out, changes nothing). WeChat's cancel ends the
// payment silently; any other failure shows "ZPMoney_PayFailed" through the
// screen's `failed`. A success shows the alert "ZPMoney_PaySuccess"
// (confirm only, tag kSuccessAlertTag, the screen as its delegate) and
// tells the screen (`succeeded`); the screen hands the alert's confirm to
// successConfirmed(), which asks for the balance 0.6 s later and, once it
// has arrived, stores it, posts "kUpdateUser_QVNotifaction" and closes the
// screen. Main thread only.
class ZPRechargePayment {
public:
    static constexpr long kSuccessAlertTag = 1001;
    static constexpr int kPayTypeAlipay = 1;
    static constexpr int kPayTypeWeChat = 2;
    static constexpr double kBalanceDelaySeconds = 0.6;
    static constexpr const auto& kAlipayPaymentCallbackNotification = zpaccount::kAlipayPaymentCallbackNotification;

    struct Hooks {
        std::function<void()> succeeded;
        std::function<void()> failed;
    };

    // The WeChat pay request of a sign reply's data; nullopt when the reply
    // is no WeChat order ("package" other than "Sign=WXPay").
    static std::optional<platform::PayReq> weChatOrderOf(const nlohmann::json& data);
    // The amount a recharge field's text stands for, in fen: decimal yuan
    // ("12.50", "0.53", "8."), rounded to the fen; 0 for an empty, unreadable
    // or lone-point text.
    static ZPMoneyAmount amountOfText(const std::string& text);

    // Starts observing the apps' answers for `screen` (owned by a
    // shared_ptr); the observations go with the screen's actionQuit().
    void observe(TGBaseViewController& screen, Hooks hooks);
    // Sends the sign request with the price as typed; false (nothing sent)
    // while a payment is in flight.
    bool start(TGBaseViewController& screen, const std::string& price, int payType);
    bool isPending() const { return state_ != State::Idle; }
    // The success alert's confirm.
    void successConfirmed(TGBaseViewController& screen);
    // Drops the balance timer (the screen is going).
    void stop() { balanceTimer_.reset(); }

private:
    enum class State { Idle, Signing, AwaitingWeChat, AwaitingAlipay };

    void orderSigned(TGBaseViewController& screen, const nlohmann::json& data);
    void weChatAnswered(TGBaseViewController& screen, const std::shared_ptr<platform::WeChatResponse>& response);
    void alipayAnswered(TGBaseViewController& screen, const nlohmann::json* result);
    void succeed(TGBaseViewController& screen);
    void fail();

    State state_ = State::Idle;
    Hooks hooks_;
    platform::TimerToken balanceTimer_;
};
