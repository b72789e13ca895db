#pragma once

#include "TGBaseViewController.h"

#include <memory>

// A withdrawal from the balance to one of the user's own accounts, paid out
// by a person after review.
//
// Create with std::make_shared, init(), push. Main thread only.
class QV_WithdrawalToBackground_QVViewController : public TGBaseViewController {
public:
    QV_WithdrawalToBackground_QVViewController();
    ~QV_WithdrawalToBackground_QVViewController() override;

    void init();
};
