#pragma once

#include "TGBaseViewController.h"

// The forgotten-pay-password screen: the login password is verified first,
// then a new pay password is set. For now the screen is its titled frame;
// the steps come with the wallet's screens.
//
// Create with std::make_shared, push.
class QV_ForgetPayPsw_QVVC : public TGBaseViewController {
public:
    static constexpr const char* kTitleKey = "ZPSecurity_ForgetPayPasswordTitle";

    QV_ForgetPayPsw_QVVC();
    ~QV_ForgetPayPsw_QVVC() override;

protected:
    void viewDidLoad() override;
};
