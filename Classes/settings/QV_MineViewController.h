#pragma once

#include "TGBaseViewController.h"

#include <memory>

namespace platform {
class Button;
}

// The me tab of the main screen: for now the sign-out button, which signs
// out of the server and the chat connection and returns to the sign-in
// screen. Create, then init().
class QV_MineViewController : public TGBaseViewController {
public:
    static constexpr int kLogOutButtonTag = 301;
    void init();
    void logOut();
    std::shared_ptr<platform::Button> logOutButton;
};
