#pragma once

// Fixture of the pay-password tests: the security settings' fixture (the app
// launched on its window, a user signed in, the Chinese texts, the API client
// on a loopback test server, the manual clock) with a plain screen that opens
// the pay-password sheet and records what the sheet hands it.

#include "SecuritySettingsTestSupport.h"

#include "QV_VersionManageTool.h"
#include "QV_ZPPayPassword_QVVC.h"
#include "QV_ZPVerifyPay_QVVC.h"
#include "ZPSelector.h"

#include <map>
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

// The pay-password flows: steps pushed on the app's stack, digits typed the
// way a person does, the canned replies of the three requests and what was
// sent.
class PayPasswordFlowTest : public PayPasswordTest {
protected:
    static constexpr const char* kOk = R"({"resultCode":1,"data":{"payPassword":1}})";

    // A first step, pushed as an opener pushes it.
    std::shared_ptr<QV_ZPPayPassword_QVVC> openStep(int64_t type, int64_t enterType, const std::string& oldPsw = "") {
        auto step = std::make_shared<QV_ZPPayPassword_QVVC>();
        step->type = type;
        step->enterType = enterType;
        step->qv_oldPsw = oldPsw;
        ZPNavigation::push(step);
        settleSlide();
        return step;
    }
    std::shared_ptr<QV_ZPPayPassword_QVVC> topStep() const { return topScreen<QV_ZPPayPassword_QVVC>(); }
    // Types into the top step's field and lets what it starts run.
    void typeDigits(const std::string& digits) {
        ASSERT_TRUE(topStep());
        ASSERT_TRUE(topStep()->textField->isFirstResponder());
        ASSERT_TRUE(driver->typeText(digits));
        settleSlide();
    }
    void serve(const std::string& path, const std::string& body) { http.reply("POST", path, TestReply::json(body)); }
    // The form of the one request sent to the path, as a map; fails unless
    // exactly one went.
    std::map<std::string, std::string> sentOnce(const std::string& path) {
        std::map<std::string, std::string> out;
        EXPECT_TRUE(waitFor([&] { return !http.requestsTo(path).empty(); })) << path;
        const auto sent = http.requestsTo(path);
        EXPECT_EQ(sent.size(), 1u) << path;
        if (sent.empty()) return out;
        for (const auto& [name, value] : sent.front().form) out[name] = value;
        return out;
    }
    // Waits for the request's reply to be handled (the wait indicator stops
    // and what it starts has slid in).
    void settleReply(const std::string& text) {
        EXPECT_TRUE(waitFor([&] { return said(text); })) << text;
        settleSlide();
    }
    std::vector<std::shared_ptr<QV_ZPPayPassword_QVVC>> stackedSteps() const {
        std::vector<std::shared_ptr<QV_ZPPayPassword_QVVC>> out;
        for (const auto& screen : AppDelegate::shared().navigation->subViews())
            if (auto step = std::dynamic_pointer_cast<QV_ZPPayPassword_QVVC>(screen)) out.push_back(step);
        return out;
    }
    // Nothing of the digits is left on a step.
    static void expectEmptied(const QV_ZPPayPassword_QVVC& step) {
        EXPECT_EQ(step.textField->text(), "");
        EXPECT_EQ(step.qv_lastPsw, "");
        EXPECT_EQ(step.qv_oldPsw, "");
    }
};
