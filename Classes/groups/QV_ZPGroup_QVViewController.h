#pragma once

#include "TGBaseViewController.h"

// The list of the person's groups; the main screen makes one and keeps it.
// Create, then init().
class QV_ZPGroup_QVViewController : public TGBaseViewController {
public:
    QV_ZPGroup_QVViewController() : TGBaseViewController(kScreenDefaults) {}
    void init();
};
