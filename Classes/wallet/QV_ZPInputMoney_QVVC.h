#pragma once

#include "TGBaseViewController.h"

#include <memory>
#include <string>

namespace platform {
class Label;
}

// The amount screen of a scanned code, so far in its least form: the header
// bar (type 1 "receive", type 2 "pay") over the code's fields. Charging a
// payer's payment code and paying a receiving code come with the wallet
// screens. Create it with std::make_shared, set `type` and the fields,
// init(), push. Main thread only.
class QV_ZPInputMoney_QVVC : public TGBaseViewController {
public:
    // Charge a scanned payment code, and pay a scanned receiving code.
    static constexpr int kTypePaymentCode = 1;
    static constexpr int kTypeReceivingCode = 2;

    QV_ZPInputMoney_QVVC();
    ~QV_ZPInputMoney_QVVC() override;

    int type = kTypePaymentCode;
    // The 20-digit payment code (type 1).
    std::string qv_paymentCode;
    // The receiving code's fields (type 2); money and description may be empty.
    std::string qv_userId;
    std::string qv_userName;
    std::string qv_money;
    std::string qv_desStr;

    void init();

    // The payee's name or the code, the amount and the description.
    std::shared_ptr<platform::Label> payeeLabel;
    std::shared_ptr<platform::Label> moneyLabel;
    std::shared_ptr<platform::Label> descriptionLabel;
};
