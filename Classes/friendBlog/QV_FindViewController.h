#pragma once

#include "TGBaseViewController.h"

#include <memory>

namespace platform {
class Button;
}

// The find tab of the main screen; for now the entries to the friend circle,
// the live rooms and the followed public accounts. Create, then init().
class QV_FindViewController : public TGBaseViewController {
public:
    static constexpr int kLifeCircleTag = 1;
    static constexpr int kLiveVideoTag = 4;
    static constexpr int kPublicNumberTag = 6;
    void init();
    // The entry of that tag: 1 opens the signed-in user's friend circle, 4
    // the live rooms, 6 the public accounts.
    void buttonClick(int tag);
    std::shared_ptr<platform::Button> lifeCircleButton;
    std::shared_ptr<platform::Button> liveVideoButton;
    std::shared_ptr<platform::Button> publicNumberButton;
};
