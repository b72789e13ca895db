#pragma once

#include "TGBaseViewController.h"

#include <memory>

namespace platform {
class Button;
}

// The me tab of the main screen: for now the rows to the security settings,
// to the password change, to the mass send, to the privacy settings and to
// the wallet, and
// the sign-out button, which signs out of
// the server and the chat connection and returns to the sign-in screen.
// Create, then init().
class QV_MineViewController : public TGBaseViewController {
public:
    static constexpr int kLogOutButtonTag = 301;
    static constexpr int kSecuritySettingsRowTag = 302;
    static constexpr int kChangePasswordRowTag = 303;
    static constexpr int kGroupMessagesRowTag = 304;
    static constexpr int kPrivacySettingsRowTag = 305;
    static constexpr int kWalletRowTag = 306;
    void init();
    void logOut();
    // Push the security settings, and the password change.
    void openSecuritySettings();
    void openChangePassword();
    // Push the mass-send receiver picker.
    void groupMessages();
    // Push the privacy settings.
    void openPrivacySettings();
    // Push the wallet home.
    void openWallet();
    std::shared_ptr<platform::Button> securitySettingsRow;
    std::shared_ptr<platform::Button> changePasswordRow;
    std::shared_ptr<platform::Button> groupMessagesRow;
    std::shared_ptr<platform::Button> privacySettingsRow;
    std::shared_ptr<platform::Button> walletRow;
    std::shared_ptr<platform::Button> logOutButton;
};
