// The login screen's way into registration.

#include "QV_LoginViewController.h"

#include "QV_RegisterViewController.h"
#include "UserDefaults.h"
#include "ZPNavigation.h"
#include "ZPSettingsKeys.h"

void QV_LoginViewController::registMethod() {
    const auto nav = ZPNavigation::appNavigator();
    if (!nav) return;
    auto registration = std::make_shared<QV_RegisterViewController>();
    registration->registType = static_cast<int>(currentLoginType);
    // After an external login the registration records its kind.
    if (platform::UserDefaults::standard().boolValue(zpdefaults::kIsThirdPartyLogins)) registration->iswWxinLogin = isWXLogin ? 2 : 1;
    registration->init();
    nav->pushViewController(registration, true);
}
