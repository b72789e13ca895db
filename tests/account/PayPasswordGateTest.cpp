// The pay-password gate on the app's navigation stack: which screen each
// pay-password flag, way of logging in and bound phone opens, the entry
// type each pay-password screen gets (the change the security settings',
// the set screen the caller's), and where that screen goes back to.
#include "SecuritySettingsTestSupport.h"

#include "BindTelephoneChecker.h"
#include "QV_ChangeTheBoundPhoneNumber_QVViewController.h"
#include "QV_ZPPayPassword_QVVC.h"
#include "TestRun.h"
#include "ZPLabel.h"

#include <vector>

namespace {

class PayPasswordGateTest : public SecuritySettingsTest {
protected:
    // The stored state the gate reads.
    void storeState(const nlohmann::json& payPassword, bool thirdParty, const nlohmann::json& phone) {
        auto& defaults = platform::UserDefaults::standard();
        if (payPassword.is_null()) defaults.remove("payPassword");
        else defaults.set("payPassword", payPassword);
        defaults.set("isThirdPartyLogins", thirdParty);
        server().myself->profile().phone = phone;
    }
    // A plain screen standing for the wallet screen that runs the gate.
    std::shared_ptr<TGBaseViewController> openCaller() {
        auto caller = std::make_shared<TGBaseViewController>();
        caller->createHeadAndFoot();
        AppDelegate::shared().navigation->pushViewController(caller, false);
        driver->layout();
        return caller;
    }
    // What the gate opened on top of the stack: "change <entry>",
    // "set <entry>", "bind <title>", or what else is there.
    std::string opened() const {
        if (auto pay = topScreen<QV_ZPPayPassword_QVVC>())
            return std::string(pay->type == QV_ZPPayPassword_QVVC::kChange ? "change " : pay->type == 0 ? "set " : "? ") +
                   std::to_string(pay->enterType);
        if (auto bind = topScreen<QV_ChangeTheBoundPhoneNumber_QVViewController>())
            return "bind " + bind->topTitle + (bind->isSetMode() ? " (set mode)" : "");
        return "other";
    }
};

} // namespace

ZPCHAT_TEST_TIME_LIMIT("PayPasswordGateTest", 90);

TEST_F(PayPasswordGateTest, TheFlagTheLoginAndThePhoneChooseTheScreenAndItsEntryType) {
    struct Case {
        nlohmann::json payPassword;
        bool thirdParty;
        nlohmann::json phone;
        // With the entry type appended for the pay-password screens: the
        // change screen's is the security settings', the set screen's the
        // caller's.
        std::string expected;
    };
    const std::string bind = "bind 设置手机号 (set mode)";
    const std::vector<Case> cases = {
        // A pay password is set: its change screen, whatever the login or the phone
        // (and whatever entry type the caller gave).
        {1, false, "13800138000", "change"},
        {true, true, "(null)", "change"},
        {"1", true, "", "change"},
        {"yes", false, nullptr, "change"},
        // None, and a phone or account login: a first pay password, no phone asked for.
        {nullptr, false, "(null)", "set"},
        {0, false, nullptr, "set"},
        {"0", false, "", "set"},
        {false, false, "13800138000", "set"},
        // None, and a WeChat or QQ login: the phone decides; "" counts as bound.
        {nullptr, true, "(null)", bind},
        {0, true, nullptr, bind},
        {nullptr, true, "NULL", bind},
        {nullptr, true, "<null>", bind},
        {nullptr, true, "", "set"},
        {false, true, "13800138000", "set"},
        {nullptr, true, 13800138000LL, "set"},
    };
    auto caller = openCaller();
    const size_t depth = stackDepth();
    for (const Case& c : cases) {
        for (int64_t entry : {0, 2, 3, 6, 7}) {
            SCOPED_TRACE(c.payPassword.dump() + " third " + std::to_string(c.thirdParty) + " phone " + c.phone.dump() +
                         " entry " + std::to_string(entry));
            storeState(c.payPassword, c.thirdParty, c.phone);
            server().myself->profile().isPayPassword = nullptr;
            BindTelephoneChecker::checkBindPhoneWithViewController(caller, entry);
            settleSlide();
            EXPECT_EQ(stackDepth(), depth + 1);
            const int64_t expectedEntry = c.expected == "change" ? QV_ZPPayPassword_QVVC::kEnterSecuritySettings : entry;
            const std::string expected = c.expected == bind ? bind : c.expected + " " + std::to_string(expectedEntry);
            EXPECT_EQ(opened(), expected);
            // The flag is copied into the user record as it was stored.
            EXPECT_EQ(server().myself->profile().isPayPassword, c.payPassword);
            if (auto top = topScreen<TGBaseViewController>()) closeScreen(*top);
            ASSERT_EQ(stackDepth(), depth);
        }
    }
}

TEST_F(PayPasswordGateTest, ThePayPasswordScreenGoesBackToTheScreenOfItsEntryType) {
    configure(0, 0, 0);
    storeState(1, false, "13800138000");
    auto settings = openSettings();
    auto caller = openCaller();

    // Opened for the security settings: back to them, past the caller.
    BindTelephoneChecker::checkBindPhoneWithViewController(caller, QV_ZPPayPassword_QVVC::kEnterSecuritySettings);
    settleSlide();
    auto change = topScreen<QV_ZPPayPassword_QVVC>();
    ASSERT_TRUE(change);
    EXPECT_EQ(driver->textOf(change->qv_headerTitle), "修改密码");
    change->QV_goBackToVC();
    settleSlide();
    EXPECT_EQ(topScreen<QV_ZPSecuritySetting_QVVC>(), settings);

    // Opened for the wallet page: the change still returns to the security
    // settings.
    caller = openCaller();
    BindTelephoneChecker::checkBindPhoneWithViewController(caller, QV_ZPPayPassword_QVVC::kEnterWallet);
    settleSlide();
    change = topScreen<QV_ZPPayPassword_QVVC>();
    ASSERT_TRUE(change);
    change->QV_goBackToVC();
    settleSlide();
    EXPECT_EQ(topScreen<QV_ZPSecuritySetting_QVVC>(), settings);

    // A first pay password for the wallet page, which is not stacked: back
    // to the screen below the flow.
    storeState(0, false, "13800138000");
    caller = openCaller();
    BindTelephoneChecker::checkBindPhoneWithViewController(caller, QV_ZPPayPassword_QVVC::kEnterWallet);
    settleSlide();
    auto first = topScreen<QV_ZPPayPassword_QVVC>();
    ASSERT_TRUE(first);
    first->QV_goBackToVC();
    settleSlide();
    EXPECT_EQ(topScreen<TGBaseViewController>(), caller);

    // A first pay password for the security settings with none of them open:
    // back to the screen below the flow.
    closeScreen(*caller);
    closeScreen(*settings);
    caller = openCaller();
    BindTelephoneChecker::setPaypassForFirstTimeWithViewController(caller, QV_ZPPayPassword_QVVC::kEnterSecuritySettingsForgot);
    settleSlide();
    auto set = topScreen<QV_ZPPayPassword_QVVC>();
    ASSERT_TRUE(set);
    EXPECT_EQ(set->type, QV_ZPPayPassword_QVVC::kSetNew);
    EXPECT_EQ(driver->textOf(set->qv_headerTitle), "设置支付密码");
    set->QV_goBackToVC();
    settleSlide();
    EXPECT_EQ(topScreen<TGBaseViewController>(), caller);
}
