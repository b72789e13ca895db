// The development switch (zpchat --open-screen NAME): its names and their
// screens, unknown names refused; armed, the sign-in through the form
// brings the main tabs up with the named screen pushed on them once, and a
// later sign-in in the same run does it again; unarmed, nothing is pushed.

#include "ShellTestSupport.h"

#include "Md5.h"
#include "NoVek_WithdrawCoin_NoVekVC.h"
#include "QV_LoginTextField.h"
#include "QV_LoginViewController.h"
#include "QV_MyOrderList_QVViewController.h"
#include "QV_NewRecharge_QVViewController.h"
#include "QV_ComplaintViewController.h"
#include "QV_OrganizTree_QVViewController.h"
#include "QV_UserInfoViewController.h"
#include "QV_ZPAbout_QVVC.h"
#include "QV_ZPConstant.h"
#include "QV_ZPMain_QVViewController.h"
#include "QV_ZPMoneyMenu_QVViewController.h"
#include "QV_ZPMyMoney_QVViewController.h"
#include "QV_ZPMyPromotion_QVVC.h"
#include "QV_ZPSelDepart_QVViewController.h"
#include "QV_myMedia_QVVC.h"
#include "QV_recordVideo_QVViewController.h"
#include "QV_selectCountry_QVVC.h"
#include "ZPCalloutMapVC.h"
#include "ZPOpenScreenSwitch.h"
#include "ZPSmallVideoViewController.h"
#include "recordAudioVC.h"

#include <functional>
#include <string>
#include <vector>

namespace {

// Checks ZPOpenScreenSwitch both as a table of names and as part of the sign-in. The first test
// calls its factories directly and compares the names with a list of expected classes; the second
// arms a name, signs in through the form and looks at the navigation stack. The armed name is
// static state that outlives a test, so TearDown disarms it before the shell is taken down.
// stacked() counts the screens of one class on the stack, to show that a screen was pushed once
// and not twice.
class OpenScreenSwitchTest : public ShellHttpTest {
protected:
    void TearDown() override {
        // Needed even though a test may disarm by itself: an assertion that fails early leaves the
        // test body, and the next launch would then push a screen nobody expects.
        ZPOpenScreenSwitch::disarm();
        ShellHttpTest::TearDown();
    }

    // How many screens of the class the stack holds.
    template <class Screen>
    static size_t stacked() {
        // The cast also matches classes derived from Screen, so the count covers those too.
        size_t n = 0;
        for (const auto& screen : AppDelegate::shared().navigation->subViews())
            if (std::dynamic_pointer_cast<Screen>(screen)) ++n;
        return n;
    }
};

} // namespace

// The factories are called without launching the app, so constructing any named screen must work
// with only the fixture's objects in place.
TEST_F(OpenScreenSwitchTest, EachNameMakesItsScreenAndAnUnknownNameIsRefused) {
    struct Case {
        const char* name;
        std::function<bool(const platform::ViewControllerRef&)> is;
    };
    // Builds the class check for a case. The argument is a null pointer used only for its type and
    // is never followed; the returned function yields false for a screen of another class and for
    // a null one.
    const auto of = [](auto* tag) {
        using Screen = std::remove_pointer_t<decltype(tag)>;
        return [](const platform::ViewControllerRef& screen) { return bool(std::dynamic_pointer_cast<Screen>(screen)); };
    };
    // The order matters: the names gathered from this table are compared with names() as a whole,
    // and the text below repeats them in the same order. A new name in the switch has to be added
    // in both places.
    const std::vector<Case> cases = {
        {"balance", of(static_cast<QV_ZPMyMoney_QVViewController*>(nullptr))},
        {"pay-centre", of(static_cast<QV_ZPMoneyMenu_QVViewController*>(nullptr))},
        {"coin-purchase", of(static_cast<QV_NewRecharge_QVViewController*>(nullptr))},
        {"coin-orders", of(static_cast<QV_MyOrderList_QVViewController*>(nullptr))},
        {"coin-withdrawal", of(static_cast<NoVek_WithdrawCoin_NoVekVC*>(nullptr))},
        {"short-video-grid", of(static_cast<ZPSmallVideoViewController*>(nullptr))},
        {"my-videos", of(static_cast<QV_myMedia_QVVC*>(nullptr))},
        {"voice-effects-recorder", of(static_cast<recordAudioVC*>(nullptr))},
        {"older-video-recorder", of(static_cast<QV_recordVideo_QVViewController*>(nullptr))},
        {"country-picker", of(static_cast<QV_selectCountry_QVVC*>(nullptr))},
        {"callout-map", of(static_cast<ZPCalloutMapVC*>(nullptr))},
        {"department-chooser", of(static_cast<QV_ZPSelDepart_QVViewController*>(nullptr))},
        {"organisation-tree", of(static_cast<QV_OrganizTree_QVViewController*>(nullptr))},
        {"alternative-profile", of(static_cast<QV_UserInfoViewController*>(nullptr))},
        {"my-promotion", of(static_cast<QV_ZPMyPromotion_QVVC*>(nullptr))},
        {"about", of(static_cast<QV_ZPAbout_QVVC*>(nullptr))},
        {"complaint", of(static_cast<QV_ComplaintViewController*>(nullptr))},
    };
    std::vector<std::string> names;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        names.emplace_back(c.name);
        const auto make = ZPOpenScreenSwitch::factoryFor(c.name);
        ASSERT_TRUE(make);
        // The first screen is kept while the second is made, so the two cannot share an address by
        // chance and the comparison really proves a new object.
        const auto first = make();
        EXPECT_TRUE(c.is(first));
        EXPECT_NE(make(), first); // a new screen each time
    }
    EXPECT_EQ(ZPOpenScreenSwitch::names(), names);
    EXPECT_EQ(ZPOpenScreenSwitch::namesText(), "balance, pay-centre, coin-purchase, coin-orders, coin-withdrawal, short-video-grid, "
              "my-videos, voice-effects-recorder, older-video-recorder, country-picker, callout-map, department-chooser, organisation-tree, alternative-profile, "
              "my-promotion, about, complaint");

    // A valid name is armed first so that the loop can show a refused one leaves it alone, instead
    // of clearing or replacing it.
    ASSERT_TRUE(ZPOpenScreenSwitch::arm("pay-centre"));
    // Matching is exact: an empty name, another letter case, an unknown word, a trailing space and
    // a class name are all refused.
    for (const char* unknown : {"", "Balance", "wallet", "balance ", "QV_ZPMyMoney_QVViewController"}) {
        SCOPED_TRACE(unknown);
        EXPECT_FALSE(ZPOpenScreenSwitch::factoryFor(unknown));
        EXPECT_FALSE(ZPOpenScreenSwitch::arm(unknown));
        EXPECT_EQ(ZPOpenScreenSwitch::armedName(), "pay-centre");
    }
}

// Goes through three arrivals at the main tabs in one run: the form sign-in, a second one while
// still armed, and a third after disarming. Arming is therefore not used up by the first push.
TEST_F(OpenScreenSwitchTest, ArmedTheSignInBringsTheNamedScreenUpOnTheMainTabsEachTime) {
    // The fixture starts out signed in; clearing the flag before launch() makes the app open with
    // the sign-in screen.
    server().isLogin = false;
    http.reply("GET", "/config", TestReply::json(R"({"resultCode":1,"data":{"regeditPhoneOrName":0}})"));
    // The balance is sent as 3.5 and must later be shown with two decimals, which proves that the
    // pushed screen handled this reply.
    http.reply("POST", "/user/getUserMoeny", TestReply::json(R"({"resultCode":1,"data":{"balance":3.5}})"));
    http.on("POST", "/user/login", [](const RecordedRequest& request, TestReply& reply) {
        // The form sends the MD5 digest of the password, not the typed text, so the comparison is
        // with the digest. On a mismatch the reply is a refusal, the main screen never appears and
        // the wait for mainVc fails.
        const bool right = request.formValue("password") == platform::md5Hex("secret-1");
        reply = TestReply::json(right ? R"({"resultCode":1,"data":{"userId":"10050","access_token":"tok-form"}})"
                                      : R"({"resultCode":0,"resultMsg":"wrong password"})");
    });
    ASSERT_TRUE(ZPOpenScreenSwitch::arm("balance"));
    launch();
    AppDelegate& app = AppDelegate::shared();
    auto login = std::dynamic_pointer_cast<QV_LoginViewController>(app.navigation->subViews().front());
    ASSERT_TRUE(login);
    // The fields can be tapped only once the launch image is gone and the name field has been
    // built, so both are waited for, with a layout on each round.
    ASSERT_TRUE(runUntil([&] {
        driver->layout();
        return !login->lunchImageView && login->nameField();
    }));
    // Nothing before the sign-in.
    EXPECT_EQ(stacked<QV_ZPMyMoney_QVViewController>(), 0u);
    // Typed text goes to the field that has the focus, so each field is tapped before its text is
    // typed.
    ASSERT_TRUE(driver->tap(login->nameField()));
    ASSERT_TRUE(driver->typeText("13800000000"));
    ASSERT_TRUE(driver->tap(login->passwordField()));
    ASSERT_TRUE(driver->typeText("secret-1"));
    ASSERT_TRUE(driver->tap(driver->findByText(localized("ZP_LoginNow"))));
    ASSERT_TRUE(runUntil([&] { return app.mainVc != nullptr; }));

    const auto& stack = app.navigation->subViews();
    // Two entries exactly: the main screen at the bottom and the named screen above it, so going
    // back from the named screen leads to the main tabs.
    ASSERT_EQ(stack.size(), 2u);
    EXPECT_EQ(stack.front(), app.mainVc);
    auto balance = std::dynamic_pointer_cast<QV_ZPMyMoney_QVViewController>(stack.back());
    ASSERT_TRUE(balance);
    // It is a working screen: it asked for the balance and shows it.
    ASSERT_TRUE(runUntil([&] { return balance->balanceLabel()->text() == "\xC2\xA5" "3.50"; }));
    // (Its own request and the me tab's, once per main screen; the two go
    // out in no fixed order.)
    EXPECT_TRUE(runUntil([&] {
        driver->layout();
        return http.requestsTo("/user/getUserMoeny").size() >= 2u;
    }));
    // The wait above ends at two or more requests; this line makes sure there was no third, as a
    // screen pushed twice would cause.
    EXPECT_EQ(http.requestsTo("/user/getUserMoeny").size(), 2u);

    // A later sign-in in the same run: the new main tabs, the screen once.
    const auto firstMain = app.mainVc;
    // Called directly in place of a second trip through the form. It builds a new main screen and
    // a new stack, so the earlier balance screen must be gone and a different object of the same
    // class must be on top.
    app.showMainUI();
    ASSERT_NE(app.mainVc, firstMain);
    EXPECT_EQ(app.navigation->subViews().size(), 2u);
    EXPECT_EQ(app.navigation->subViews().front(), app.mainVc);
    EXPECT_EQ(stacked<QV_ZPMyMoney_QVViewController>(), 1u);
    EXPECT_NE(app.navigation->subViews().back(), balance);

    // Unarmed, the main tabs come up alone.
    ZPOpenScreenSwitch::disarm();
    // The same call as before with nothing armed: one entry on the stack shows that the extra
    // screen came from the switch and not from showMainUI() itself.
    app.showMainUI();
    ASSERT_EQ(app.navigation->subViews().size(), 1u);
    EXPECT_EQ(app.navigation->subViews().front(), app.mainVc);
}
