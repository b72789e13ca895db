#pragma once

#include "TGBaseViewController.h"

#include <string>

// The recharge screen in its least form: a plain screen titled
// "ZP_Recharge" with its back button and nothing else yet. The balance
// alert of the red-packet screen opens it when a recharge way is on.
//
// Create with std::make_shared, init(), push. Main thread only.
class QV_Recharge_QVViewController : public TGBaseViewController {
public:
    QV_Recharge_QVViewController();
    ~QV_Recharge_QVViewController() override;

    void init();
};
