#pragma once

#include "TGBaseViewController.h"

// The base of the short-video screens: a bare screen (no header or footer
// bar of the base screen; each screen draws what it needs over its view)
// whose view is white. Main thread only.
class QV_GKDYBase_QVViewController : public TGBaseViewController {
public:
    QV_GKDYBase_QVViewController();
    void viewDidLoad() override;
};
