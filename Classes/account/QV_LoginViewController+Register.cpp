// The login screen's way into registration.

#include "QV_LoginViewController.h"

#include "AppDelegate.h"
#include "Log.h"
#include "UserDefaults.h"
#include "ZPNavigation.h"

namespace {

// Opens the registration screen for the kind (0 phone, 1 account name);
// `externalKind` is 2 after a WeChat login, 1 after a QQ one, 0 without.
void loginScreenOpenRegistration(int64_t registType, int externalKind) {
    ZPLOG_INFO("login: registration ({}, external {}) is not in this build yet", registType, externalKind);
}

} // namespace

void QV_LoginViewController::registMethod() {
    int externalKind = 0;
    if (platform::UserDefaults::standard().boolValue("isThirdPartyLogins")) externalKind = isWXLogin ? 2 : 1;
    loginScreenOpenRegistration(currentLoginType, externalKind);
}
