#pragma once

#include "ViewController.h"

#include <cstdint>

// The gate every money action of the wallet passes while the user may have
// no pay password yet. From the stored pay-password flag ("payPassword" in
// the user defaults), the way the user logged in ("isThirdPartyLogins") and
// the bound phone of ZPServer::myself it opens the next screen:
// - a pay password is set: the pay-password screen changing it;
// - a phone or account login, or a WeChat or QQ login with a bound phone:
//   the pay-password screen setting a first one;
// - a WeChat or QQ login without a phone (missing, null or a nil text; the
//   empty text counts as bound): the bound-phone screen in set mode.
// The change screen gets the security settings' entry type, the set screen
// the caller's: the kind of screen each returns to
// (QV_ZPPayPassword_QVVC::enterType).
//
// Class operations only; everything pushes, animated, on the app
// delegate's navigation. Main thread only.
class BindTelephoneChecker {
public:
    enum class Step { ChangePayPassword, SetPayPassword, BindPhone };

    // Which screen comes next. Copies the "payPassword" flag into
    // ZPServer::myself (isPayPassword) first.
    static Step nextStep();
    // Opens the screen of nextStep(). The calling screen is not used.
    static void checkBindPhoneWithViewController(const platform::ViewControllerRef& viewController, int64_t entertype);
    // Pushes the pay-password screen that sets a first pay password, with
    // the given entry type. The calling screen is not used.
    static void setPaypassForFirstTimeWithViewController(const platform::ViewControllerRef& viewController,
                                                         int64_t entertype);
};
