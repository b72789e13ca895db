/*
 * Carries one top-up from the sign request to the vendor app's answer, with state_ deciding what
 * is accepted at each step. start() moves from Idle to Signing, and orderSigned() picks WeChat or
 * Alipay from the reply and moves to the matching waiting state. The answers arrive separately,
 * through the observers set up in observe(), and end in succeed() or fail(), or in a silent reset
 * for a WeChat cancel. So observe() must run before start(), or no answer would be heard. The
 * balance is fetched later, after the success alert is confirmed.
 */
#include "ZPRechargePayment.h"

#include "AppDelegateHooks.h"
#include "Log.h"
#include "NotificationCenter.h"
#include "QV_ZPConstant.h"
#include "TGBaseViewController.h"
#include "TypedNotification.h"
#include "ZPAccountNotifications.h"
#include "ZPAlipayStep.h"
#include "ZPJsonRead.h"
#include "ZPServer+Wallet.h"

#include <limits>

namespace {

constexpr const char* kRechargePaymentWeChatPackage = "Sign=WXPay";

} // namespace

// The package text alone decides the route: orderSigned() takes nullopt as its cue to go on to
// Alipay.
std::optional<platform::PayReq> ZPRechargePayment::weChatOrderOf(const nlohmann::json& data) {
    if (ZPTextOrEmpty(ZPEntry(data, "package")) != kRechargePaymentWeChatPackage) return std::nullopt;
    platform::PayReq request;
    request.partnerId = ZPTextOrEmpty(ZPEntry(data, "partnerId"));
    request.prepayId = ZPTextOrEmpty(ZPEntry(data, "prepayId"));
    request.nonceStr = ZPTextOrEmpty(ZPEntry(data, "nonceStr"));
    const int64_t stamp = ZPInteger(ZPValueIn(data, "timeStamp"));
    // The request holds a 32-bit stamp, so a value outside 0 to 4294967295 becomes 0 instead of
    // wrapping. A plain cast would turn 4294967297 into 1.
    request.timeStamp = stamp < 0 || stamp > std::numeric_limits<uint32_t>::max() ? 0 : static_cast<uint32_t>(stamp);
    request.package = kRechargePaymentWeChatPackage;
    request.sign = ZPTextOrEmpty(ZPEntry(data, "sign"));
    return request;
}

// Unreadable text and any amount that is not positive end in the same default amount, so callers
// have one case to test.
ZPMoneyAmount ZPRechargePayment::amountOfText(const std::string& text) {
    const auto amount = ZPMoneyAmount::fromDecimalText(text);
    return amount && amount->isPositive() ? *amount : ZPMoneyAmount();
}

// Both handlers keep plain pointers to this object and to the screen, so both must live as long as
// the observations do.
void ZPRechargePayment::observe(TGBaseViewController& screen, Hooks hooks) {
    hooks_ = std::move(hooks);
    TGBaseViewController* owner = &screen;
    screen.qv_addObserver(zpaccount::kWxPayFinishNotification,
                          [this, owner](const std::shared_ptr<platform::WeChatResponse>& response) {
                              weChatAnswered(*owner, response);
                          });
    // By its text: the answer may come without its dictionary.
    screen.qv_addObserver(std::string(kAlipayPaymentCallbackNotification),
                          [this, owner](const platform::Notification& n) {
                              alipayAnswered(*owner, n.objectAs<nlohmann::json>());
                          });
}

bool ZPRechargePayment::start(TGBaseViewController& screen, const std::string& price, int payType) {
    if (state_ != State::Idle) {
        ZPLOG_INFO("recharge: a payment is in flight; the tap sends nothing");
        return false;
    }
    // Set before the request goes out, so a second tap is refused while the signature is on its
    // way, and a reply that moves the state on is not overwritten afterwards.
    state_ = State::Signing;
    TGBaseViewController* owner = &screen;
    ZPServer::sharedServer().wallet().QV_getPaySignWithPrice(
        price, payType,
        screen.reply()
            .onStart([owner] { owner->startWaiting(); })
            .onOk([this, owner](const nlohmann::json& dict) {
                owner->stopWaiting();
                orderSigned(*owner, dict);
            })
            .onFail([this, owner] {
                owner->stopWaiting();
                // A failed sign request only frees the state for another try; hooks_.failed is not
                // called on this path or in onError.
                state_ = State::Idle;
                return 1;
            })
            .onError([this, owner] {
                owner->stopWaiting();
                state_ = State::Idle;
                return 0;
            }));
    // True means that the sign request was handed over, not that anything was paid.
    return true;
}

void ZPRechargePayment::orderSigned(TGBaseViewController&, const nlohmann::json& data) {
    if (const auto order = weChatOrderOf(data)) {
        // The state changes before the app is called because weChatAnswered() drops an answer that
        // finds any other state.
        state_ = State::AwaitingWeChat;
        if (!platform::WeChatComponent::sendReq(*order)) {
            ZPLOG_WARN("recharge: WeChat took no pay request");
            // With no request taken there is no answer to wait for, so the payment is ended here;
            // otherwise start() would go on refusing.
            fail();
        }
        return;
    }
    state_ = State::AwaitingAlipay;
    zpalipay::tuningAlipayWithOrder(ZPTextOrEmpty(ZPEntry(data, "orderInfo")));
}

void ZPRechargePayment::weChatAnswered(TGBaseViewController& screen,
                                       const std::shared_ptr<platform::WeChatResponse>& response) {
    if (state_ != State::AwaitingWeChat) return;
    // A missing response is read as the common error and so ends in fail().
    const int code = response ? response->errorCode : platform::WeChatResponse::kCommon;
    if (code == platform::WeChatResponse::kUserCancel) {
        state_ = State::Idle;
        return;
    }
    if (code == platform::WeChatResponse::kSuccess) return succeed(screen);
    fail();
}

void ZPRechargePayment::alipayAnswered(TGBaseViewController& screen, const nlohmann::json* result) {
    if (state_ != State::AwaitingAlipay) return;
    // Only 9000 counts as paid. A null result, one that is no object, or another status such as
    // 6001 goes to fail(); there is no silent branch like the one for WeChat's cancel.
    const bool paid = result && result->is_object() && ZPInteger(ZPValueIn(*result, "resultStatus")) == 9000;
    if (paid) return succeed(screen);
    fail();
}

void ZPRechargePayment::succeed(TGBaseViewController& screen) {
    // Idle comes first, so the succeeded hook already finds isPending() false and may start
    // another payment.
    state_ = State::Idle;
    // shared_from_this() needs a screen owned by a shared_ptr. The cast gives null for a screen
    // that is not an AppAlertDelegate, and the alert is then shown with a null delegate.
    auto delegate = std::dynamic_pointer_cast<AppAlertDelegate>(screen.shared_from_this());
    AppDelegateHooks::shared().showAlertDelegateTagOnlyConfirm(localized("ZPMoney_PaySuccess"), delegate,
                                                               kSuccessAlertTag, true);
    if (hooks_.succeeded) hooks_.succeeded();
}

void ZPRechargePayment::fail() {
    state_ = State::Idle;
    if (hooks_.failed) hooks_.failed();
}

void ZPRechargePayment::successConfirmed(TGBaseViewController& screen) {
    std::weak_ptr<platform::ViewController> weak = screen.weak_from_this();
    // The timer holds the screen weakly, so a screen that is gone by the time it fires is left
    // alone. The token is kept in balanceTimer_ so that stop() can drop the wait.
    balanceTimer_ = platform::RunLoop::main().scheduleTimer(kBalanceDelaySeconds, false, [weak] {
        auto alive = weak.lock();
        if (!alive) return;
        auto* owner = static_cast<TGBaseViewController*>(alive.get());
        ZPServer::sharedServer().wallet().QV_getUserMoenyToView(
            owner->reply()
                .onStart([owner] { owner->startWaiting(); })
                .onOk([owner](const nlohmann::json& dict) {
                    owner->stopWaiting();
                    // The balance is stored before the notification is posted, so observers that
                    // read it find the new value. If storing reports false, nothing is posted and
                    // the screen stays open.
                    if (!AppDelegateHooks::shared().storeBalanceReply(dict)) return;
                    platform::post(zpaccount::kUpdateUserNotification, nullptr);
                    owner->actionQuit();
                })
                .onFail([owner] {
                    owner->stopWaiting();
                    return 1;
                })
                .onError([owner] {
                    owner->stopWaiting();
                    return 0;
                }));
    });
}
