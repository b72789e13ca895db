#pragma once

// Fixture of the pay-password tests: the security settings' fixture (the app
// launched on its window, a user signed in, the Chinese texts, the API client
// on a loopback test server, the manual clock) with a plain screen that opens
// the pay-password sheet and records what the sheet hands it.

#include "SecuritySettingsTestSupport.h"

#include "QV_VersionManageTool.h"
#include "QV_ZPVerifyPay_QVVC.h"
#include "ZPSelector.h"

#include <memory>
#include <string>
#include <vector>

// A money screen as the sheet sees it: the sheet's delegate, taking the
// digits and, asked to close the sheet, taking its view away.
class PayPasswordSheetOpener : public TGBaseViewController, public ZPSelectorTarget {
public:
    PayPasswordSheetOpener() : TGBaseViewController(kScreenDefaults) {}
    void viewDidLoad() override {
        TGBaseViewController::viewDidLoad();
        createHeadAndFoot();
    }
    void QV_didVerifyPay(const std::string& digits) { received.push_back(digits); }
    void QV_dismiss_QVVerifyPayVC(QV_ZPVerifyPay_QVVC& sheet) {
        ++dismissed;
        if (sheet.isViewLoaded()) sheet.view()->removeFromSuperview();
        verVC.reset();
    }

    std::shared_ptr<QV_ZPVerifyPay_QVVC> verVC;
    std::vector<std::string> received;
    int dismissed = 0;
};

class PayPasswordTest : public SecuritySettingsTest {
protected:
    // The opener, pushed and laid out.
    std::shared_ptr<PayPasswordSheetOpener> openOpener() {
        auto opener = std::make_shared<PayPasswordSheetOpener>();
        AppDelegate::shared().navigation->pushViewController(opener, false);
        driver->layout();
        driver->settle();
        return opener;
    }
    // A sheet configured as an opener does, initialised and laid over the
    // opener's view.
    std::shared_ptr<QV_ZPVerifyPay_QVVC> showSheet(PayPasswordSheetOpener& opener, int64_t type,
                                                  const nlohmann::json& amount, const std::string& title = "") {
        auto sheet = std::make_shared<QV_ZPVerifyPay_QVVC>();
        sheet->type = type;
        sheet->qv_RMB = amount;
        sheet->qv_titleStr = title;
        sheet->delegate = std::static_pointer_cast<PayPasswordSheetOpener>(opener.shared_from_this());
        sheet->didVerifyPay = &PayPasswordSheetOpener::QV_didVerifyPay;
        sheet->didDismissVC = &PayPasswordSheetOpener::QV_dismiss_QVVerifyPayVC;
        sheet->init();
        opener.verVC = sheet;
        opener.view()->addSubview(sheet->view());
        driver->layout();
        driver->settle();
        return sheet;
    }
    static size_t shownDots(const QV_ZPVerifyPay_QVVC& sheet) {
        size_t shown = 0;
        for (const auto& dot : sheet.dotArray) shown += dot->isHidden() ? 0 : 1;
        return shown;
    }
};
