#pragma once

#include "TGBaseViewController.h"

#include <memory>

namespace platform {
class Button;
}

// The other settings in their least form: the password change, the mass
// send and the sign-out button, which signs out of the server and the chat
// connection and returns to the sign-in screen. Create, init(), push.
// Main thread only.
class QV_ZPSetting_QVVC : public TGBaseViewController {
public:
    static constexpr int kChangePasswordRowTag = 303;
    static constexpr int kGroupMessagesRowTag = 304;
    static constexpr int kLogOutButtonTag = 301;

    QV_ZPSetting_QVVC();
    ~QV_ZPSetting_QVVC() override;

    void init();
    void logOut();
    // Push the password change, and the mass-send receiver picker.
    void openChangePassword();
    void groupMessages();

    std::shared_ptr<platform::Button> changePasswordRow;
    std::shared_ptr<platform::Button> groupMessagesRow;
    std::shared_ptr<platform::Button> logOutButton;

private:
    bool initialised_ = false;
};
