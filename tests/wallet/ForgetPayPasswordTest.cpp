// The forgotten-pay-password screens: the table of the forgot screen, the
// login password handed to the pay-password reset and checked by the server
// only at its last step, and the one-screen variant that nothing opens.
#include "PayPasswordTestSupport.h"

#include "Button.h"
#include "Label.h"
#include "Md5.h"
#include "PixelProbe.h"
#include "QV_BtnInCenter_QVCell.h"
#include "QV_ForgetPayPsw_QVVC.h"
#include "QV_forgetPayPasswordVC.h"
#include "TestRun.h"
#include "UIFactory.h"
#include "ZPLabel.h"

namespace {

// Opens the forgot screen on the real navigation stack and reaches its rows by index path. The
// steps that follow it, the typing of digits and the scripted replies come from the shared
// pay-password fixture.
class ForgetPayPasswordTest : public PayPasswordFlowTest {
protected:
    std::shared_ptr<QV_ForgetPayPsw_QVVC> openForgot() {
        auto screen = std::make_shared<QV_ForgetPayPsw_QVVC>();
        ZPNavigation::push(screen, false);
        driver->layout();
        driver->settle();
        return screen;
    }
    // Both rows of the form share one cell class, so the index decides which is meant: 0 is the
    // caption, 1 the password field. Null comes back if the table has no such cell, hence the
    // assertion before use.
    static std::shared_ptr<QV_AddFriend_QVCell> formRow(QV_ForgetPayPsw_QVVC& screen, int row) {
        return std::dynamic_pointer_cast<QV_AddFriend_QVCell>(
            screen.tableView->cellForRowAtIndexPath(platform::IndexPath{0, row}));
    }
    static std::shared_ptr<QV_BtnInCenter_QVCell> buttonRow(QV_ForgetPayPsw_QVVC& screen) {
        return std::dynamic_pointer_cast<QV_BtnInCenter_QVCell>(
            screen.tableView->cellForRowAtIndexPath(platform::IndexPath{1, 0}));
    }
    // Counts over all messages recorded so far, so a repeated toast raises the number: the second
    // refusal is expected as 2, not 1.
    size_t toastCount(const std::string& text) const {
        const auto all = messages();
        return static_cast<size_t>(std::count(all.begin(), all.end(), text));
    }
};

} // namespace

ZPCHAT_TEST_TIME_LIMIT("ForgetPayPasswordTest", 90);

TEST_F(ForgetPayPasswordTest, TheFormIsOneCardAndNextWantsALoginPassword) {
    auto screen = openForgot();
    EXPECT_EQ(driver->textOf(screen->qv_headerTitle), "忘记支付密码");
    auto& table = *screen->tableView;
    // Asserted because the row lookups below rely on these two sections: the form in the first,
    // the button in the second.
    ASSERT_EQ(screen->numberOfSections(table), 2);
    EXPECT_EQ(screen->numberOfRows(table, 0), 2);
    EXPECT_EQ(screen->numberOfRows(table, 1), 1);
    auto caption = formRow(*screen, 0);
    auto input = formRow(*screen, 1);
    auto button = buttonRow(*screen);
    ASSERT_TRUE(caption && input && button);
    // The caption rounds the card's top, the field its bottom.
    EXPECT_EQ(driver->textOf(caption->titleLabel), "输入登陆密码，完成身份验证");
    EXPECT_EQ(caption->bgRoundType(), QV_CardStyle_QVCell::kRoundFirst);
    EXPECT_EQ(input->bgRoundType(), QV_CardStyle_QVCell::kRoundLast);
    // The caption reuses the cell of the input row, so its own text field has to be hidden.
    EXPECT_TRUE(caption->textField->isHidden());
    EXPECT_FALSE(input->textField->isHidden());
    EXPECT_TRUE(input->textField->isSecureTextEntry());
    EXPECT_EQ(input->textField->placeholder(), "输入登陆密码");
    EXPECT_EQ(input->textField->frame().x(), QV_ForgetPayPsw_QVVC::kFieldInset);
    EXPECT_EQ(input->frame().height(), QV_ForgetPayPsw_QVVC::kRowHeight);
    EXPECT_EQ(driver->textOf(button->button), "下一步");
    driver->layout();
    driver->writeSnapshot("forgot");
    {
        // The button is drawn red, inset from the screen's sides.
        const PixelProbe probe(AppDelegate::shared().window->snapshot());
        const auto frame = button->button->frameInWindow();
        // Sampled 8 in from the button's left edge at half its height, to meet the fill rather
        // than the title. High red with low green rules out a white or grey button.
        const auto at = probe.at({frame.x() + 8, frame.center().y});
        EXPECT_GT(at.red, 0.8);
        EXPECT_LT(at.green, 0.4);
        EXPECT_EQ(frame.x(), UIFactory::sharedUIFactory().globelEdgeInset);
        EXPECT_EQ(frame.height(), QV_BtnInCenter_QVCell::kButtonHeight);
    }

    // Nothing typed, and typed then deleted: a toast, no step.
    const size_t depth = stackDepth();
    ASSERT_TRUE(driver->tap(button->button));
    driver->settle();
    EXPECT_EQ(toastCount("请先输入登录密码"), 1u);
    typeInto(input->textField, "ab");
    // The screen's copy follows the field while it is being edited, without waiting for the
    // editing to end.
    EXPECT_EQ(screen->loginPsw, "ab");
    ASSERT_TRUE(driver->deleteBackward(2));
    // Deleting must bring the copy back to empty as well; a stale "ab" would let the next tap pass
    // the check.
    EXPECT_EQ(screen->loginPsw, "");
    endEditing();
    ASSERT_TRUE(driver->tap(button->button));
    driver->settle();
    EXPECT_EQ(toastCount("请先输入登录密码"), 2u);
    // An unchanged depth shows that neither tap pushed a step.
    EXPECT_EQ(stackDepth(), depth);
}

TEST_F(ForgetPayPasswordTest, TheLoginPasswordGoesOnlyAsTheResetsDigestAndAWrongOneIsRefusedAtTheEnd) {
    configure(0, 0, 0);
    // Opened first so that it lies below the forgot screen; the accepted reset has to return to
    // this very instance.
    auto settings = openSettings();
    auto screen = openForgot();
    typeInto(formRow(*screen, 1)->textField, "secret1");
    endEditing();
    ASSERT_TRUE(driver->tap(buttonRow(*screen)->button));
    settleSlide();
    auto first = topStep();
    ASSERT_TRUE(first);
    // The forgot screen goes straight to choosing a new pay password. No request checks the login
    // password here, so a wrong one is noticed when the reset is sent.
    EXPECT_EQ(first->type, QV_ZPPayPassword_QVVC::kSetNew);
    EXPECT_EQ(first->enterType, QV_ZPPayPassword_QVVC::kEnterSecuritySettingsForgot);
    // The step holds the password as typed; it becomes an MD5 digest when the form is built, as
    // the sent fields below show.
    EXPECT_EQ(first->qv_oldPsw, "secret1");
    // Handed on: the forgot screen keeps nothing of it.
    EXPECT_EQ(screen->loginPsw, "");
    EXPECT_EQ(formRow(*screen, 1)->textField->text(), "");

    // The server refuses the login password at the last step: its message,
    // and the digits stay.
    serve("/user/forget/password", R"({"resultCode":0,"resultMsg":"登录密码错误"})");
    // The first six digits bring up the repeat step without a button, so the second call types
    // into that one. This is why the top step is fetched again only after both.
    typeDigits("246810");
    typeDigits("246810");
    auto repeat = topStep();
    ASSERT_TRUE(driver->tap(repeat->nextBtn));
    auto form = sentOnce("/user/forget/password");
    // The whole map is compared, so an unexpected extra field fails too. "time" and "secret" are
    // taken from the sent form itself, which leaves their values open.
    EXPECT_EQ(form, (std::map<std::string, std::string>{{"modifyType", "1"},
                                                       {"oldPassword", platform::md5Hex("secret1")},
                                                       {"newPassword", platform::md5Hex("246810")},
                                                       {"access_token", kToken},
                                                       {"time", form["time"]},
                                                       {"secret", form["secret"]}}));
    settleReply("登录密码错误");
    // The same step is still on top with its digits, so the next attempt needs nothing but another
    // tap.
    EXPECT_EQ(topStep(), repeat);
    EXPECT_EQ(repeat->textField->text(), "246810");

    // Accepted: back to the security settings, the forgot screen gone with
    // the steps; the old pay password was never asked for.
    http.clearRequests();
    serve("/user/forget/password", kOk);
    ASSERT_TRUE(driver->tap(repeat->nextBtn));
    // The request record was emptied before this attempt, so "once" counts the second sending
    // alone.
    sentOnce("/user/forget/password");
    settleReply("设置成功");
    EXPECT_EQ(topScreen<QV_ZPSecuritySetting_QVVC>(), settings);
    // Looks through the whole stack, since a forgot screen left below the settings would not show
    // in the check of the top screen.
    for (const auto& stacked : AppDelegate::shared().navigation->subViews())
        EXPECT_FALSE(std::dynamic_pointer_cast<QV_ForgetPayPsw_QVVC>(stacked));
    EXPECT_TRUE(http.requestsTo("/user/checkPayPassword").empty());
    EXPECT_EQ(platform::UserDefaults::standard().object("payPassword"), 1);
    // Both steps have left the stack, but the pointers held here keep them alive, so it can be
    // checked that they dropped the passwords.
    expectEmptied(*first);
    expectEmptied(*repeat);
}

// The step is opened directly, so no login password was handed to it. The field must then be left
// out altogether and not sent as the digest of an empty text.
TEST_F(ForgetPayPasswordTest, AResetWithoutALoginPasswordSendsNoOldPassword) {
    serve("/user/forget/password", kOk);
    openStep(QV_ZPPayPassword_QVVC::kSetNew, QV_ZPPayPassword_QVVC::kEnterSecuritySettingsForgot);
    typeDigits("135790");
    typeDigits("135790");
    ASSERT_TRUE(driver->tap(topStep()->nextBtn));
    auto form = sentOnce("/user/forget/password");
    EXPECT_EQ(form["modifyType"], "1");
    EXPECT_EQ(form["newPassword"], platform::md5Hex("135790"));
    // Asked with count() because operator[] on a map would insert the missing key.
    EXPECT_FALSE(form.count("oldPassword"));
}

TEST_F(ForgetPayPasswordTest, TheOneScreenVariantShowsTheFormAndItsButtonDoesNothing) {
    auto screen = std::make_shared<QV_forgetPayPasswordVC>();
    ZPNavigation::push(screen, false);
    driver->layout();
    driver->settle();
    EXPECT_EQ(driver->textOf(screen->qv_headerTitle), "忘记支付密码");
    EXPECT_EQ(driver->textOf(screen->captionLabel), "输入登陆密码，完成身份验证");
    EXPECT_EQ(screen->passwordField->placeholder(), "输入登陆密码");
    EXPECT_TRUE(screen->passwordField->isSecureTextEntry());
    EXPECT_EQ(driver->textOf(screen->nextBtn), "下一步");
    const auto card = screen->cardView->frameInWindow();
    EXPECT_EQ(card.x(), QV_forgetPayPasswordVC::kCardInset);
    // Positions are taken in the window, so the header's height is added to the card's own offset.
    EXPECT_EQ(card.y(), screen->qv_heightHeader + QV_forgetPayPasswordVC::kCardTop);
    EXPECT_EQ(screen->nextBtn->frameInWindow().y(), card.maxY() + QV_forgetPayPasswordVC::kButtonGap);

    // With a password filled in, the idle button cannot be explained by an empty form.
    typeInto(screen->passwordField, "secret1");
    endEditing();
    http.clearRequests();
    const size_t depth = stackDepth();
    ASSERT_TRUE(driver->tap(screen->nextBtn));
    // A second on the clock gives a delayed push or request the chance to appear before the
    // checks.
    advance(1);
    driver->settle();
    EXPECT_EQ(stackDepth(), depth);
    EXPECT_TRUE(http.requests().empty());
    closeScreen(*screen);
    // Closing the screen must empty the field; the test's own pointer keeps the screen readable
    // afterwards.
    EXPECT_EQ(screen->passwordField->text(), "");
}
