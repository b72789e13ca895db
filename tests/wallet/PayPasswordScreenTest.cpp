// The pay-password screen's steps against the API client on loopback HTTP
// with canned replies: what each mode shows, the set, change and refused
// flows with what they send, where a finished or abandoned flow returns, and
// that no step keeps the digits once the flow is over.
#include "PayPasswordTestSupport.h"

#include "BindTelephoneChecker.h"
#include "Button.h"
#include "Label.h"
#include "Md5.h"
#include "PixelProbe.h"
#include "QV_SkinManage.h"
#include "QV_ZPInputMoney_QVVC.h"
#include "QV_ZPSendRedPacket_QVViewController.h"
#include "QV_ZPTransfer_QVViewController.h"
#include "TestRun.h"
#include "UIFactory.h"
#include "ZPLabel.h"

#include <functional>
#include <vector>

namespace {

using PayPasswordScreenTest = PayPasswordFlowTest;

// A plain screen standing for the one that opened the flow.
std::shared_ptr<TGBaseViewController> payPasswordScreenCaller() {
    auto caller = std::make_shared<TGBaseViewController>(TGBaseViewController::kScreenDefaults);
    caller->createHeadAndFoot();
    ZPNavigation::push(caller, false);
    return caller;
}

} // namespace

ZPCHAT_TEST_TIME_LIMIT("PayPasswordScreenTest", 120);

TEST_F(PayPasswordScreenTest, EachModeShowsItsTitlePromptButtonAndCard) {
    struct Case {
        int64_t type;
        std::string title;
        std::string prompt;
        bool button;
        double cardHeight;
    };
    const std::vector<Case> cases = {
        {0, "设置支付密码", "请设置6位数字支付密码", false, 208},
        {1, "设置支付密码", "请再次输入以确认", true, 292},
        {2, "修改密码", "请输入支付密码，以验证身份", false, 208},
        {9, "", "", false, 208},
    };
    payPasswordScreenCaller();
    for (const Case& c : cases) {
        SCOPED_TRACE("type " + std::to_string(c.type));
        auto step = openStep(c.type, QV_ZPPayPassword_QVVC::kEnterSecuritySettings);
        driver->layout();
        EXPECT_EQ(driver->textOf(step->qv_headerTitle), c.title);
        EXPECT_EQ(driver->textOf(step->detailLab), c.prompt);
        EXPECT_EQ(!step->nextBtn->isHidden(), c.button);
        EXPECT_EQ(step->qv_cView->frame().height(), c.cardHeight);
        // The field takes the typing at once; six boxes of one width.
        EXPECT_TRUE(step->textField->isFirstResponder());
        EXPECT_EQ(step->dotArray.size(), 6u);
        EXPECT_EQ(step->boxView->frame().width(),
                  step->view()->bounds().width() - 2 * UIFactory::sharedUIFactory().globelEdgeInset - 40);
        closeScreen(*step);
    }
}

TEST_F(PayPasswordScreenTest, AFirstSettingIsTypedTwiceSentWithAnEmptyOldPasswordAndReturnsToItsScreen) {
    configure(0, 0, 0);
    auto settings = openSettings();
    auto first = openStep(QV_ZPPayPassword_QVVC::kSetNew, QV_ZPPayPassword_QVVC::kEnterSecuritySettings);

    // Enter new: five digits stay here; the sixth opens the repeat.
    typeDigits("12345");
    EXPECT_EQ(topStep(), first);
    typeDigits("6");
    auto repeat = topStep();
    ASSERT_NE(repeat, first);
    EXPECT_EQ(repeat->type, QV_ZPPayPassword_QVVC::kRepeat);
    EXPECT_EQ(repeat->enterType, QV_ZPPayPassword_QVVC::kEnterSecuritySettings);
    EXPECT_EQ(repeat->qv_lastPsw, "123456");
    // The step that handed its digits on keeps none.
    EXPECT_EQ(first->textField->text(), "");

    // Repeat: the finish button takes touches only with six digits.
    EXPECT_FALSE(repeat->nextBtn->isUserInteractionEnabled());
    typeDigits("123456");
    EXPECT_TRUE(repeat->nextBtn->isUserInteractionEnabled());
    driver->layout();
    driver->writeSnapshot("repeat");
    {
        // Six dots drawn; the button in the skin's full theme colour.
        const PixelProbe probe(AppDelegate::shared().window->snapshot());
        for (const auto& dot : repeat->dotArray) {
            const auto at = probe.at(dot->frameInWindow().center());
            EXPECT_LT(at.red + at.green + at.blue, 0.9);
        }
        const auto theme = QV_SkinManage::sharedInstance().themeColor();
        const auto button = probe.at({repeat->nextBtn->frameInWindow().x() + 6, repeat->nextBtn->frameInWindow().center().y});
        EXPECT_TRUE(PixelProbe::near(button, theme.withAlpha(1), 0.08)) << PixelProbe::describe(button);
    }

    // A refusal: the server's message and a fresh entry on top.
    serve("/user/update/payPassword", R"({"resultCode":0,"resultMsg":"已设置支付密码"})");
    ASSERT_TRUE(driver->tap(repeat->nextBtn));
    settleReply("已设置支付密码");
    auto again = topStep();
    ASSERT_TRUE(again);
    EXPECT_EQ(again->type, QV_ZPPayPassword_QVVC::kSetNew);
    EXPECT_EQ(again->enterType, QV_ZPPayPassword_QVVC::kEnterSecuritySettings);
    EXPECT_EQ(stackedSteps().size(), 3u);

    // Typed again and accepted: the digests go, never the digits; an empty
    // old password for a first setting.
    http.clearRequests();
    serve("/user/update/payPassword", kOk);
    platform::UserDefaults::standard().remove("payPassword");
    typeDigits("654321");
    typeDigits("654321");
    ASSERT_TRUE(driver->tap(topStep()->nextBtn));
    auto form = sentOnce("/user/update/payPassword");
    EXPECT_EQ(form["payPassword"], platform::md5Hex("654321"));
    ASSERT_TRUE(form.count("oldPayPassword"));
    EXPECT_EQ(form["oldPayPassword"], "");
    EXPECT_EQ(form["access_token"], kToken);
    for (const auto& [name, value] : form) EXPECT_EQ(value.find("654321"), std::string::npos) << name;

    // Success: the flag is stored and every step goes in one pop.
    const auto steps = stackedSteps();
    settleReply("设置成功");
    EXPECT_EQ(topScreen<QV_ZPSecuritySetting_QVVC>(), settings);
    EXPECT_TRUE(stackedSteps().empty());
    EXPECT_EQ(platform::UserDefaults::standard().object("payPassword"), 1);
    EXPECT_EQ(server().myself->profile().isPayPassword, 1);
    for (const auto& step : steps) expectEmptied(*step);
}

TEST_F(PayPasswordScreenTest, AChangeVerifiesTheOldPasswordAndSendsItWithTheNewOne) {
    configure(0, 0, 0);
    platform::UserDefaults::standard().set("payPassword", 1);
    auto settings = openSettings();
    auto caller = payPasswordScreenCaller();
    // The gate opens the change, which returns to the security settings.
    BindTelephoneChecker::checkBindPhoneWithViewController(caller, QV_ZPPayPassword_QVVC::kEnterTransfer);
    settleSlide();
    auto verify = topStep();
    ASSERT_TRUE(verify);
    ASSERT_EQ(verify->type, QV_ZPPayPassword_QVVC::kChange);

    // A wrong old password: only the server's message; the digits stay.
    serve("/user/checkPayPassword", R"({"resultCode":0,"resultMsg":"支付密码错误"})");
    typeDigits("111112");
    EXPECT_EQ(sentOnce("/user/checkPayPassword")["payPassword"], platform::md5Hex("111112"));
    settleReply("支付密码错误");
    EXPECT_EQ(topStep(), verify);
    EXPECT_EQ(verify->textField->text(), "111112");

    // Retyping the last digit sends again; verified, the old password goes
    // on to the new entry.
    http.clearRequests();
    serve("/user/checkPayPassword", R"({"resultCode":1,"data":{}})");
    ASSERT_TRUE(driver->deleteBackward());
    typeDigits("1");
    EXPECT_EQ(sentOnce("/user/checkPayPassword")["payPassword"], platform::md5Hex("111111"));
    ASSERT_TRUE(waitFor([&] { return topStep() != verify; }));
    settleSlide();
    EXPECT_EQ(topStep()->type, QV_ZPPayPassword_QVVC::kSetNew);
    EXPECT_EQ(topStep()->qv_oldPsw, "111111");
    EXPECT_EQ(verify->textField->text(), "");

    // A repeat that differs starts a new entry on top, the old password
    // still carried.
    typeDigits("222222");
    typeDigits("333333");
    ASSERT_TRUE(driver->tap(topStep()->nextBtn));
    settleSlide();
    EXPECT_TRUE(said("两次输入不一致"));
    EXPECT_EQ(topStep()->type, QV_ZPPayPassword_QVVC::kSetNew);
    EXPECT_EQ(topStep()->qv_oldPsw, "111111");
    EXPECT_EQ(stackedSteps().size(), 4u);
    EXPECT_TRUE(http.requestsTo("/user/update/payPassword").empty());

    serve("/user/update/payPassword", R"({"resultCode":1,"data":{"payPassword":"1"}})");
    typeDigits("222222");
    typeDigits("222222");
    const auto steps = stackedSteps();
    ASSERT_TRUE(driver->tap(topStep()->nextBtn));
    auto form = sentOnce("/user/update/payPassword");
    EXPECT_EQ(form["payPassword"], platform::md5Hex("222222"));
    EXPECT_EQ(form["oldPayPassword"], platform::md5Hex("111111"));
    settleReply("设置成功");
    // All steps in one pop, past the caller, back to the settings.
    EXPECT_EQ(topScreen<QV_ZPSecuritySetting_QVVC>(), settings);
    EXPECT_EQ(platform::UserDefaults::standard().object("payPassword"), "1");
    for (const auto& step : steps) expectEmptied(*step);
}

TEST_F(PayPasswordScreenTest, AFlowReturnsToTheScreenOfItsEnterTypeOrBelowItsFirstStep) {
    struct Case {
        int64_t enterType;
        // The screen the flow returns to when stacked; null: none exists here.
        std::function<platform::ViewControllerRef()> target;
    };
    const std::vector<Case> cases = {
        {QV_ZPPayPassword_QVVC::kEnterWallet, nullptr},
        {QV_ZPPayPassword_QVVC::kEnterWithdrawal, nullptr},
        {QV_ZPPayPassword_QVVC::kEnterRedPacket, [] { return std::make_shared<QV_ZPSendRedPacket_QVViewController>(); }},
        {QV_ZPPayPassword_QVVC::kEnterTransfer, [] { return std::make_shared<QV_ZPTransfer_QVViewController>(); }},
        {QV_ZPPayPassword_QVVC::kEnterAmountInput, [] { return std::make_shared<QV_ZPInputMoney_QVVC>(); }},
        {QV_ZPPayPassword_QVVC::kEnterSecuritySettings, [] { return std::make_shared<QV_ZPSecuritySetting_QVVC>(); }},
        {QV_ZPPayPassword_QVVC::kEnterSecuritySettingsForgot,
         [] { return std::make_shared<QV_ZPSecuritySetting_QVVC>(); }},
        {42, nullptr},
    };
    const size_t base = stackDepth();
    for (const Case& c : cases) {
        for (bool stacked : {true, false}) {
            if (stacked && !c.target) continue;
            SCOPED_TRACE("enter type " + std::to_string(c.enterType) + (stacked ? " with its screen" : " without"));
            platform::ViewControllerRef target;
            if (stacked) {
                target = c.target();
                ZPNavigation::push(target, false);
            }
            auto caller = payPasswordScreenCaller();
            // A flow of three steps, the last a new entry after a mismatch.
            auto first = openStep(QV_ZPPayPassword_QVVC::kSetNew, c.enterType, "login");
            typeDigits("123456");
            typeDigits("000000");
            ASSERT_TRUE(driver->tap(topStep()->nextBtn));
            settleSlide();
            const auto steps = stackedSteps();
            ASSERT_EQ(steps.size(), 3u);
            topStep()->QV_goBackToVC();
            settleSlide();
            EXPECT_EQ(AppDelegate::shared().navigation->subViews().back(), stacked ? target : caller);
            EXPECT_TRUE(stackedSteps().empty());
            for (const auto& step : steps) expectEmptied(*step);
            // Back to the fixture's stack.
            const auto& stack = AppDelegate::shared().navigation->subViews();
            AppDelegate::shared().navigation->popToViewController(stack[base - 1], false);
            settleSlide();
            ASSERT_EQ(stackDepth(), base);
        }
    }
}

TEST_F(PayPasswordScreenTest, BackAsksBeforeLeavingANewEntryButNotAVerification) {
    auto caller = payPasswordScreenCaller();
    for (int64_t type : {QV_ZPPayPassword_QVVC::kSetNew, QV_ZPPayPassword_QVVC::kRepeat}) {
        SCOPED_TRACE("type " + std::to_string(type));
        auto step = openStep(type, QV_ZPPayPassword_QVVC::kEnterWallet, "old");
        step->qv_lastPsw = "123456";
        typeDigits("12");
        ASSERT_TRUE(driver->tap(step->qv_gotoBackBtn));
        advance(0.6);
        driver->settle();
        ASSERT_TRUE(driver->topAlert());
        EXPECT_EQ(driver->topAlert()->message(), "确定放弃设置支付密码吗？");
        EXPECT_EQ(driver->topAlert()->buttonTitles(), (std::vector<std::string>{"取消", "确定"}));
        // Cancel keeps the step as it was.
        ASSERT_TRUE(driver->answerAlert("取消"));
        settleSlide();
        EXPECT_EQ(topStep(), step);
        EXPECT_EQ(step->textField->text(), "12");
        // Confirm leaves the flow and empties it.
        ASSERT_TRUE(driver->tap(step->qv_gotoBackBtn));
        advance(0.6);
        driver->settle();
        ASSERT_TRUE(driver->answerAlert("确定"));
        settleSlide();
        EXPECT_EQ(AppDelegate::shared().navigation->subViews().back(), caller);
        expectEmptied(*step);
    }
    // A verification leaves at once.
    auto verify = openStep(QV_ZPPayPassword_QVVC::kChange, QV_ZPPayPassword_QVVC::kEnterWallet);
    typeDigits("12");
    ASSERT_TRUE(driver->tap(verify->qv_gotoBackBtn));
    advance(0.6);
    settleSlide();
    EXPECT_FALSE(driver->topAlert());
    EXPECT_EQ(AppDelegate::shared().navigation->subViews().back(), caller);
    expectEmptied(*verify);
}
