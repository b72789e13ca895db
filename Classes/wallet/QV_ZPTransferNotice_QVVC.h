#pragma once

#include "TGBaseViewController.h"

// The payment notices of the payment account, in its least form: the
// header. The notices themselves come with the wallet screens.
// Create, init(), push. Main thread only.
class QV_ZPTransferNotice_QVVC : public TGBaseViewController {
public:
    QV_ZPTransferNotice_QVVC() : TGBaseViewController(kScreenDefaults) {}
    void init();
};
