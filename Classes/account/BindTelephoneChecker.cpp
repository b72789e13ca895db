/*
 * Turns the wallet's stored pay-password state, login kind and bound phone into one pushed screen.
 * nextStep() makes the decision without opening anything, checkBindPhoneWithViewController() acts
 * on it, and both pay-password cases end in the same push helper, which differs by type and entry
 * type.
 */
#include "BindTelephoneChecker.h"

#include "QV_ChangeTheBoundPhoneNumber_QVViewController.h"
#include "QV_ZPPayPassword_QVVC.h"
#include "QV_ZPUserObject.h"
#include "UserDefaults.h"
#include "ZPJsonRead.h"
#include "ZPNavigation.h"
#include "ZPPayPasswordFlag.h"
#include "ZPServer.h"
#include "ZPSettingsKeys.h"

namespace {

void bindTelephoneCheckerPushPayPassword(int64_t type, int64_t entertype) {
    auto screen = std::make_shared<QV_ZPPayPassword_QVVC>();
    // Both values are set before the push, so the screen has its mode by the time it is shown.
    screen->type = type;
    screen->enterType = entertype;
    ZPNavigation::push(screen);
}

} // namespace

BindTelephoneChecker::Step BindTelephoneChecker::nextStep() {
    // The flag is tested first: once a pay password is set, neither the login kind nor the phone
    // matters.
    if (ZPPayPasswordFlag::isSet()) return Step::ChangePayPassword;
    const auto& defaults = platform::UserDefaults::standard();
    const auto& me = ZPServer::sharedServer().myself;
    if (!defaults.boolValue(zpdefaults::kIsThirdPartyLogins)) return Step::SetPayPassword;
    // Without a signed-in user there is no phone to read, so a third-party login then goes to
    // binding, and the null test must precede profile().
    if (!me || ZPIsMissing(me->profile().phone)) return Step::BindPhone;
    return Step::SetPayPassword;
}

void BindTelephoneChecker::checkBindPhoneWithViewController(const platform::ViewControllerRef& viewController,
                                                            int64_t entertype) {
    switch (nextStep()) {
    case Step::ChangePayPassword:
        // The change returns to the security settings, or, with none
        // stacked, to the screen below it.
        bindTelephoneCheckerPushPayPassword(QV_ZPPayPassword_QVVC::kChange,
                                            QV_ZPPayPassword_QVVC::kEnterSecuritySettings);
        return;
    case Step::SetPayPassword: setPaypassForFirstTimeWithViewController(viewController, entertype); return;
    case Step::BindPhone: {
        auto screen = std::make_shared<QV_ChangeTheBoundPhoneNumber_QVViewController>();
        screen->topTitle = QV_ChangeTheBoundPhoneNumber_QVViewController::kSetModeTitle;
        ZPNavigation::push(screen);
        return;
    }
    }
}

void BindTelephoneChecker::setPaypassForFirstTimeWithViewController(const platform::ViewControllerRef&,
                                                                    int64_t entertype) {
    bindTelephoneCheckerPushPayPassword(QV_ZPPayPassword_QVVC::kSetNew, entertype);
}
