#pragma once

#include "QV_ZPVerifyPay_QVVC.h"
#include "ZPMoneyAmount.h"
#include "RunLoop.h"
#include "ZPReply.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

class TGBaseViewController;

// The one order every money action of the wallet runs in, for the screen
// that owns it:
//   1. the screen checks its input; coversAmount() checks the amount against
//      the cached balance ("CREDIT_LOW" when it is more; an equal amount
//      passes);
//   2. open() copies the "payPassword" flag into the signed-in user record;
//      without a pay password it runs the gate
//      (BindTelephoneChecker::checkBindPhoneWithViewController) with the
//      screen's enter type, with one it lays a new pay-password sheet over
//      the screen (the screen is its delegate);
//   3. the screen hands the sheet's six digits to send(), which takes t
//      (ZPServer::signingTime()), has the screen's form make the digest and
//      post the request, and holds further digits back while it is out;
//   4. success: the sheet is emptied and removed, then the screen hears the
//      data dictionary once; a refusal stops the waiting indicator, lets the
//      API client show the server's message and empties the sheet 1 s later
//      on the run loop's clock; a connection error stops the indicator and
//      shows the network message, the sheet keeping its digits.
// The digits live only in the sheet's field and the digest call; the field
// is emptied when the flow ends (success, close, the screen leaving).
//
//     money.open(self, {QV_ZPVerifyPay_QVVC::kTypeTransfer, typed, {},
//                       &Screen::QV_didVerifyPay, &Screen::QV_dismiss_QVVerifyPayVC},
//                QV_ZPPayPassword_QVVC::kEnterTransfer);
//     ...
//     money.send(self, digits, digest, post, [this](const nlohmann::json& dict) { ... });
//
// Owned by its screen as a member. Main thread only.
class ZPMoneyAction {
public:
    static constexpr double kClearAfterSeconds = 1;

    // The sheet a money action shows.
    struct Sheet {
        int64_t type = QV_ZPVerifyPay_QVVC::kTypeWithdrawal;
        // The amount as the sheet shows it (qv_RMB).
        nlohmann::json amount;
        // An order's title (type 4).
        std::string title;
        QV_ZPVerifyPaySelector didVerifyPay;
        QV_ZPVerifyPayDismissSelector didDismissVC;
    };
    // Makes the request's "secret" from t and the six digits.
    using Digest = std::function<std::string(int64_t time, std::string_view payPassword)>;
    // Posts the request with its t, its secret and the reply to hand it.
    using Post = std::function<void(int64_t time, const std::string& secret, const ZPReplyBuilder& reply)>;
    // The request's data dictionary after success.
    using Done = std::function<void(const nlohmann::json& dict)>;

    ZPMoneyAction();
    ~ZPMoneyAction();
    ZPMoneyAction(const ZPMoneyAction&) = delete;
    ZPMoneyAction& operator=(const ZPMoneyAction&) = delete;

    // The balance the app last heard from the server.
    static ZPMoneyAmount cachedBalance();
    // Keeps a balance the server sent as the app's balance.
    static void storeBalance(ZPMoneyAmount balance);
    // Asks "user/getUserMoeny" for the balance and keeps it, so a money
    // screen checks against what the server holds rather than what the app
    // last heard; `reply` is the asking screen's (its answer is dropped once
    // the screen has gone). A failed or unreadable answer keeps the old
    // balance, quietly (logged).
    static void refreshBalance(ZPReplyBuilder reply);
    // Whether the cached balance covers `amount`; when not, the toast
    // "CREDIT_LOW".
    static bool coversAmount(ZPMoneyAmount amount);
    // Copies the user defaults' "payPassword" into the signed-in user's
    // isPayPassword and says whether a pay password is set.
    static bool payPasswordIsSet();

    // Step 2: the gate (nullptr) or a new sheet over `screen` (also kept as
    // sheet()); a sheet still up is removed first.
    std::shared_ptr<QV_ZPVerifyPay_QVVC> open(const std::shared_ptr<TGBaseViewController>& screen, Sheet sheet,
                                              int64_t enterType);
    // Step 3 and 4. Nothing is sent while an earlier request is out or
    // without a sheet.
    void send(const std::shared_ptr<TGBaseViewController>& screen, std::string_view payPassword,
              const Digest& digest, const Post& post, Done done);
    // Empties and removes the sheet (the close button, the screen leaving).
    void dismiss();

    const std::shared_ptr<QV_ZPVerifyPay_QVVC>& sheet() const { return sheet_; }
    bool isSending() const { return sending_; }

private:
    std::shared_ptr<QV_ZPVerifyPay_QVVC> sheet_;
    bool sending_ = false;
    platform::TimerToken clear_;
};
