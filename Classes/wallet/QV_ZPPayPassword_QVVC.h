#pragma once

#include "TGBaseViewController.h"

#include <cstdint>

// The pay-password screen. `type` kSetNew sets a first pay password (typed
// twice), kChange changes it (the old one verified first); `enterType`
// names the kind of screen that opened it, to which it goes back once the
// password is set (backToEnterScreen).
//
// For now the screen is its titled frame and the way back: the entry and
// the wallet requests come with the wallet's screens, and until those exist
// every kind but the security settings just closes it.
//
// Create with std::make_shared, set type and enterType, push.
class QV_ZPPayPassword_QVVC : public TGBaseViewController {
public:
    // type
    static constexpr int64_t kSetNew = 0;
    static constexpr int64_t kChange = 2;
    // enterType: the kinds of screen that open it.
    static constexpr int64_t kEnterWallet = 0;
    static constexpr int64_t kEnterWithdrawal = 1;
    static constexpr int64_t kEnterRedPacket = 2;
    static constexpr int64_t kEnterTransfer = 3;
    static constexpr int64_t kEnterAmountInput = 4;
    static constexpr int64_t kEnterWebPage = 5;
    static constexpr int64_t kEnterSecuritySettings = 6;
    static constexpr int64_t kEnterSecuritySettingsForgot = 7;

    static constexpr const char* kSetTitleKey = "ZPSecurity_SetPayPasswordTitle";
    static constexpr const char* kChangeTitleKey = "ZPSecurity_ChangePayPasswordTitle";

    QV_ZPPayPassword_QVVC();
    ~QV_ZPPayPassword_QVVC() override;

    int64_t type = kSetNew;
    int64_t enterType = kEnterWallet;

    // After success: back to the open screen of the enterType's kind (the
    // screens above it close), or, when none is open or the kind is none of
    // the above, this screen closes.
    void backToEnterScreen();

protected:
    void viewDidLoad() override;
};
