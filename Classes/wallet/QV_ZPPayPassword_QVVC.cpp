#include "QV_ZPPayPassword_QVVC.h"

#include "QV_ZPConstant.h"
#include "QV_ZPSecuritySetting_QVVC.h"
#include "ZPNavigation.h"

#include <algorithm>
#include <typeinfo>

QV_ZPPayPassword_QVVC::QV_ZPPayPassword_QVVC() : TGBaseViewController(kScreenDefaults) {}
QV_ZPPayPassword_QVVC::~QV_ZPPayPassword_QVVC() = default;

void QV_ZPPayPassword_QVVC::viewDidLoad() {
    TGBaseViewController::viewDidLoad();
    setTitle(localized(type == kChange ? kChangeTitleKey : kSetTitleKey));
    createHeadAndFoot();
}

void QV_ZPPayPassword_QVVC::backToEnterScreen() {
    const auto navigation = ZPNavigation::appNavigator();
    if (navigation && (enterType == kEnterSecuritySettings || enterType == kEnterSecuritySettingsForgot)) {
        const auto& stack = navigation->subViews();
        const bool open = std::any_of(stack.begin(), stack.end(), [](const platform::ViewControllerRef& screen) {
            if (!screen) return false;
            const platform::ViewController& stacked = *screen;
            return typeid(stacked) == typeid(QV_ZPSecuritySetting_QVVC);
        });
        if (open) {
            navigation->popToViewController<QV_ZPSecuritySetting_QVVC>(true);
            return;
        }
    }
    actionQuit();
}
