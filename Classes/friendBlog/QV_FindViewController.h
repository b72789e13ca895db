#pragma once

#include "TGBaseViewController.h"

#include <memory>

namespace platform {
class Button;
}

// The find tab of the main screen; for now the entry to the followed public
// accounts. Create, then init().
class QV_FindViewController : public TGBaseViewController {
public:
    static constexpr int kPublicNumberTag = 6;
    void init();
    // The entry of that tag: 6 opens the public accounts.
    void buttonClick(int tag);
    std::shared_ptr<platform::Button> publicNumberButton;
};
