/*
 * Carries a payment from the pay-password sheet to the server's answer. Three members hold its
 * state: the sheet on show, a flag for a request that is out, and a timer that empties a refused
 * sheet. open() replaces the sheet and send() needs one; dismiss() ends the round on success and
 * also clears the way for a new sheet. The balance helpers are static and use none of this state.
 */
#include "ZPMoneyAction.h"

#include "AppDelegateHooks.h"
#include "BindTelephoneChecker.h"
#include "Log.h"
#include "QV_ZPConstant.h"
#include "QV_ZPUserObject.h"
#include "TGBaseViewController.h"
#include "UserDefaults.h"
#include "View.h"
#include "ZPPayPasswordFlag.h"
#include "ZPJsonRead.h"
#include "ZPServer+Wallet.h"
#include "ZPServer.h"

#include <nlohmann/json.hpp>


ZPMoneyAction::ZPMoneyAction() = default;

ZPMoneyAction::~ZPMoneyAction() {
    // This only empties the digits; taking the sheet's view off the screen is left to dismiss().
    if (sheet_) sheet_->QV_clearUpPassword();
}

ZPMoneyAmount ZPMoneyAction::cachedBalance() {
    return AppDelegateHooks::shared().myMoney();
}

void ZPMoneyAction::storeBalance(ZPMoneyAmount balance) {
    AppDelegateHooks::shared().setMyMoney(balance);
}

void ZPMoneyAction::refreshBalance(ZPReplyBuilder reply) {
    ZPServer::sharedServer().wallet().QV_getUserMoenyToView(
        std::move(reply)
            .onOk([](const nlohmann::json& dict) {
                if (const auto balance = ZPMoneyAmount::fromServer(ZPValueIn(dict, "balance")))
                    storeBalance(*balance);
                else
                    ZPLOG_WARN("wallet: a balance reply without a readable balance; the kept one stays");
            })
            .onFail([] { return 0; })
            .onError([] { return 0; }));
}

bool ZPMoneyAction::coversAmount(ZPMoneyAmount amount) {
    if (amount <= cachedBalance()) return true;
    AppDelegateHooks::shared().showAlert(localized("CREDIT_LOW"));
    return false;
}

bool ZPMoneyAction::payPasswordIsSet() {
    return ZPPayPasswordFlag::isSet();
}

std::shared_ptr<QV_ZPVerifyPay_QVVC> ZPMoneyAction::open(const std::shared_ptr<TGBaseViewController>& screen,
                                                         Sheet wanted, int64_t enterType) {
    if (!screen) return nullptr;
    if (!payPasswordIsSet()) {
        BindTelephoneChecker::checkBindPhoneWithViewController(screen, enterType);
        return nullptr;
    }
    // An earlier sheet goes first, along with its pending clear, so sheet_ keeps naming the sheet
    // on show.
    dismiss();
    auto sheet = std::make_shared<QV_ZPVerifyPay_QVVC>();
    sheet->type = wanted.type;
    sheet->qv_RMB = std::move(wanted.amount);
    sheet->qv_titleStr = std::move(wanted.title);
    // The delegate is null when the screen is not a ZPSelectorTarget.
    sheet->delegate = std::dynamic_pointer_cast<ZPSelectorTarget>(screen);
    sheet->didVerifyPay = std::move(wanted.didVerifyPay);
    sheet->didDismissVC = std::move(wanted.didDismissVC);
    sheet->init();
    sheet_ = sheet;
    screen->view()->addSubview(sheet->view());
    return sheet;
}

void ZPMoneyAction::send(const std::shared_ptr<TGBaseViewController>& screen, std::string_view payPassword,
                         const Digest& digest, const Post& post, Done done) {
    if (!screen || !sheet_ || !digest || !post) return;
    if (sending_) {
        ZPLOG_INFO("money: a request is out already; these digits wait for its answer");
        return;
    }
    // Digits entered again within a second of a refusal would otherwise be wiped by the earlier
    // refusal's timer.
    clear_.reset();
    // One time value goes into both the digest and the post, so the secret matches the time sent
    // with it.
    const int64_t time = ZPServer::sharedServer().signingTime();
    const std::string secret = digest(time, payPassword);
    sending_ = true;
    // A plain pointer, so a waiting reply does not keep the screen alive; the handlers count on
    // the reply being dropped once the screen has gone.
    TGBaseViewController* owner = screen.get();
    post(time, secret,
         screen->reply()
             .onStart([owner] { owner->startWaiting(); })
             .onOk([this, owner, done = std::move(done)](const nlohmann::json& dict) {
                 sending_ = false;
                 owner->stopWaiting();
                 dismiss();
                 // Runs last, when the flag, the indicator and the sheet are settled, so the
                 // screen can start another action from here.
                 if (done) done(dict);
             })
             .onFail([this, owner] {
                 sending_ = false;
                 owner->stopWaiting();
                 // Held weakly, so the timer neither keeps a removed sheet alive nor touches a
                 // newer one.
                 std::weak_ptr<QV_ZPVerifyPay_QVVC> refused = sheet_;
                 clear_ = platform::RunLoop::main().postAfter(kClearAfterSeconds, [refused] {
                     if (auto sheet = refused.lock()) sheet->QV_clearUpPassword();
                 });
                 return 1;
             })
             .onError([this, owner] {
                 sending_ = false;
                 owner->stopWaiting();
                 return 1;
             }));
}

void ZPMoneyAction::dismiss() {
    clear_.reset();
    if (!sheet_) return;
    // sheet_ is emptied before the view is removed, so a dismiss() called during the removal
    // returns early.
    auto sheet = std::move(sheet_);
    sheet_.reset();
    sheet->QV_clearUpPassword();
    sheet->view()->removeFromSuperview();
}
