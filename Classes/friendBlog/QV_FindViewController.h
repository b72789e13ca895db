#pragma once

#include "TGBaseViewController.h"

// The find tab of the main screen. Create, then init().
class QV_FindViewController : public TGBaseViewController {
public:
    void init();
};
