#pragma once

#include "TGBaseViewController.h"

// The coin withdrawal to an outside address: the amount and the address,
// then the confirmation and the status.
//
// Create with std::make_shared, init(), push. Main thread only.
class NoVek_WithdrawCoin_NoVekVC : public TGBaseViewController {
public:
    NoVek_WithdrawCoin_NoVekVC();
    ~NoVek_WithdrawCoin_NoVekVC() override;

    void init();
};
