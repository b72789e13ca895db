// The friend picker's label question: after confirming with isShowAlert,
// whether the picks are to be saved as a label.

#include "QV_ZPSelectFriends_QVVC.h"

#include "AlertView.h"
#include "QV_ZPConstant.h"

void QV_ZPSelectFriends_QVVC::askToSaveLabel() {
    auto alert = platform::AlertView::make(localized("ZP_SaveLabelNextTime"), "",
                                           std::static_pointer_cast<QV_ZPSelectFriends_QVVC>(shared_from_this()),
                                           localized("ZP_DepositAsLabel"), {localized("ZP_Ignore")});
    alert->setTag(kLabelAlertTag);
    alert->show();
}

void QV_ZPSelectFriends_QVVC::alertViewClickedButtonAtIndex(platform::AlertView& alert, int buttonIndex) {
    if (alert.tag() != kLabelAlertTag) return;
    auto keep = shared_from_this();
    if (buttonIndex == 0) {
        // The label screen the opener shows closes the picker once saved.
        if (delegate.lock() && alertAction) alertAction(*this);
        return;
    }
    if (didSelect) didSelect(*this);
    actionQuit();
}
