#pragma once

#include "TGBaseViewController.h"

// The coin purchase: the buyer picks a pay type, types the coins wanted and
// the account paying, and goes on to the payment screen.
//
// Create with std::make_shared, init(), push. Main thread only.
class QV_NewRecharge_QVViewController : public TGBaseViewController {
public:
    QV_NewRecharge_QVViewController();
    ~QV_NewRecharge_QVViewController() override;

    void init();
};
