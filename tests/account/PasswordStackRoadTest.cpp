// The password roads through the window against the whole local server
// stack: a change from the settings' password screen with a second client
// of the same account online (it hears the profile-changed notice before
// the sign-out; afterwards no credential is left, the stack refuses the
// old token and the new password logs in with the chat online); a reset by
// SMS code from the sign-in screen, a wrong code refused by the stack; a
// reset by a security question from the sign-in screen, a reset without a
// fresh check refused by the stack.

#include "AccountStackRoadTestSupport.h"
#include "DeviceNoticeTestSupport.h"

#include "NoVek_forgetPwd_NoVekVC.h"
#include "QV_ForgetPwdForUserViewController.h"
#include "QV_InputPwdViewController.h"
#include "QV_ZPMessageObject.h"
#include "QV_forgetPwd_QVVC.h"
#include "XMPPMessage+XEP_0184.h"
#include "XmppStanza.h"
#include "ZPJsonRead.h"
#include "ZPServer+Account.h"

#include <algorithm>
#include <memory>
#include <optional>

// Each case starts the whole stack and walks several screens.
ZPCHAT_TEST_TIME_LIMIT("PasswordStackRoadTest", 150);

namespace {

using Msg = QV_ZPMessageObject;

class PasswordStackRoadTest : public AccountStackRoadTest {
protected:
    void TearDown() override {
        // The raw client goes before the stack it is connected to.
        device.reset();
        AccountStackRoadTest::TearDown();
    }

    // An account the way an operator makes one (no SMS code asked).
    int64_t makeUser(const std::string& phone, const std::string& account, const std::string& password) {
        devserver::NewUser person;
        person.phone = phone;
        person.account = account;
        person.nickname = "Road";
        auto options = stack->api().options();
        options.signUp.smsCodes = false;
        std::string error;
        const auto made = devserver::createUser(options, person, password, &error);
        EXPECT_TRUE(made) << error;
        return made.value_or(0);
    }

    // The form's login by account name (the configuration's only kind).
    void accountLogin(const std::string& name, const std::string& password) {
        ASSERT_TRUE(runUntil([&] {
            driver->layout();
            return login->passwordField() != nullptr;
        })) << "no password field";
        if (auto field = login->nameField()) typeInto(field, name);
        typeInto(login->passwordField(), password);
        ASSERT_TRUE(driver->tap(row("ZP_LoginNow")));
    }

    // The sign-in screen at the bottom of the stack, its form shown and no
    // slide running.
    void waitForForm() {
        ASSERT_TRUE(runUntil([&] {
            driver->layout();
            login = std::dynamic_pointer_cast<QV_LoginViewController>(app().navigation->subViews().front());
            return login && !login->dataArray.empty() && login->passwordField() && !login->lunchImageView;
        })) << "no sign-in form";
        settleScreens();
    }

    // A second client of the signed-in account ("pc") on the stack's
    // Prosody, with the XMPP password the client derives from `password`
    // and the salt of the login; it announces itself online as a desktop
    // client does, and the session takes it as online.
    void connectDevice(const std::string& userId, const std::string& password) {
        platform::XmppStream::Config c;
        c.host = stack->xmpp().host();
        c.port = stack->xmpp().port();
        c.domain = stack->xmpp().domain();
        c.jid = stack->xmpp().jid(userId) + "/pc";
        c.password = ZPXMPP::getXMPPLoginPwsWith(platform::md5Hex(password),
                                                 platform::UserDefaults::standard().string("myUserPasswordSalt"));
        c.caFile = stack->caFile();
        c.connectTimeout = 30.0;
        c.reconnectDelays = {};
        device = std::make_unique<SessionPeer>(std::move(c), clock);
        ASSERT_TRUE(device->connect()) << "the second client did not connect";
        device->send(platform::XmlElement::presence());
        ASSERT_TRUE(device->sync());
        Msg online;
        online.setMsgId();
        online.type = Msg::kTypeDeviceOnline;
        online.content = "1";
        online.fromUserId = userId;
        online.toUserId = userId;
        online.setTimeSend(platform::wallNow());
        device->sendChat(stack->xmpp().jid(userId), online.toBodyText(), *online.messageId);
        ASSERT_TRUE(runUntil([&] { return noticeDeviceOnline(userId, "pc") == 1; })) << "the pc is not taken as online";
    }

    // Types the new password twice on a password screen and submits.
    void submitNewPassword(QV_ForgetPwdFormVC& screen, const std::string& password) {
        typeInto(screen.pwd, password);
        typeInto(screen.repeat, password);
        endEditing();
        clock->advance(QV_ForgetPwdFormVC::kSubmitPause + 0.05);
        ASSERT_TRUE(driver->tap(screen.submitButton));
    }
    void confirmNewPassword(QV_InputPwdViewController& screen, const std::string& password) {
        typeInto(screen.newPwdField, password);
        typeInto(screen.confirmPwdField, password);
        endEditing();
        clock->advance(QV_InputPwdViewController::kTapInterval + 0.05);
        ASSERT_TRUE(driver->tap(screen.confirmButton));
    }
    std::unique_ptr<SessionPeer> device;
};

TEST_F(PasswordStackRoadTest, AChangeTellsMyOtherClientThenSignsOutAndTheOldTokenIsRefused) {
    devserver::SignUpSwitches signUp;
    signUp.regeditPhoneOrName = 0;
    ASSERT_NO_FATAL_FAILURE(startAndLaunch(signUp));
    const std::string phone = "13900000151";
    const int64_t userId = makeUser(phone, "", "kate-pw1");
    ASSERT_GT(userId, 0);
    ASSERT_NO_FATAL_FAILURE(passwordLogin(phone, "kate-pw1"));
    ASSERT_TRUE(runUntil([&] { return app().mainVc && ZPXMPP::sharedInstance().isLogined == 1; }))
        << "main screen " << (app().mainVc != nullptr) << ", chat state " << ZPXMPP::sharedInstance().isLogined;
    const std::string oldToken = server().access_token.value_or("");
    ASSERT_FALSE(oldToken.empty());
    ASSERT_TRUE(stack->tokenValid(oldToken));
    ASSERT_TRUE(platform::SecureStore::app().get("myUserPassword"));
    ASSERT_NO_FATAL_FAILURE(connectDevice(std::to_string(userId), "kate-pw1"));

    // The settings' password screen (the me tab's entry opens it so).
    auto screen = std::make_shared<QV_forgetPwd_QVVC>();
    screen->qv_isModify = true;
    screen->init();
    push(screen);
    EXPECT_FALSE(screen->sms.phone->text().empty()) << "no prefilled number";
    typeInto(screen->oldPwd, "kate-pw1");
    // The change ends the old token: a request of the launch still on its
    // way would come back refused first and sign the user out before the
    // change's answer (on a busy machine they can still be pending here).
    ASSERT_TRUE(runUntil([&] { return server().arrayConnections.empty(); })) << "requests still pending";
    const size_t before = served().size();
    ASSERT_NO_FATAL_FAILURE(submitNewPassword(*screen, "kate-pw2"));
    ASSERT_TRUE(runUntil([&] { return noticeIndexOf(device->messages, Msg::kTypeDeviceOnline, "0") >= 0; }))
        << "no sign-out announcement";
    EXPECT_EQ(servedOf({"user/password/update"}, before), std::vector<std::string>{"user/password/update ok"});

    // The notice at the pc's resource, before the sign-out.
    const long notice = noticeIndexOf(device->messages, Msg::kTypeUserProfileChanged);
    ASSERT_GE(notice, 0) << "the second client heard no profile-changed notice";
    EXPECT_LT(notice, noticeIndexOf(device->messages, Msg::kTypeDeviceOnline, "0"));
    const auto& stanza = device->messages[static_cast<size_t>(notice)];
    EXPECT_EQ(platform::xmppstanza::bareJid(stanza.from()), stack->xmpp().jid(std::to_string(userId)));
    EXPECT_EQ(noticeBodyOf(stanza)->fromUserId.value_or(""), std::to_string(userId));

    // Signed out: nothing of the login is left, the stack takes the old
    // token no longer, and a fresh sign-in screen is the root.
    ASSERT_TRUE(runUntil([&] { return app().rootIsLoginScreen(); }));
    EXPECT_TRUE(loginCredentialsGone());
    EXPECT_FALSE(server().access_token);
    EXPECT_FALSE(stack->tokenValid(oldToken));
    EXPECT_FALSE(app().mainVc);
    EXPECT_EQ(app().navigation->subViews().size(), 1u);
    EXPECT_NE(ZPXMPP::sharedInstance().isLogined, 1);
    EXPECT_NE(std::find(said.begin(), said.end(), localized("ZP_UpdatePassWordOK")), said.end());
    // A request with the old token is refused as signed out.
    auto late = makeCaller();
    late->failedResult = 0;
    server().access_token = oldToken;
    server().getUser(std::to_string(userId), late);
    ASSERT_TRUE(late->waitForResults(1));
    server().access_token.reset();
    EXPECT_EQ(late->results().front().kind, "failed");
    EXPECT_EQ(ZPInteger(ZPValueIn(late->results().front().dict, "resultCode")), 1030101);

    // The new password logs in, and the chat with it (Prosody's password
    // followed the change).
    ASSERT_NO_FATAL_FAILURE(waitForForm());
    ASSERT_NO_FATAL_FAILURE(passwordLogin(phone, "kate-pw2"));
    ASSERT_TRUE(runUntil([&] { return app().mainVc && ZPXMPP::sharedInstance().isLogined == 1; }))
        << "no login with the new password";
    EXPECT_EQ(servedOf({"user/login"}).back(), "user/login ok");
}

TEST_F(PasswordStackRoadTest, AResetBySmsCodeIsDecidedByTheStackAndStoresNothing) {
    devserver::SignUpSwitches signUp;
    signUp.smsCodes = true;
    signUp.regeditPhoneOrName = 0;
    ASSERT_NO_FATAL_FAILURE(startAndLaunch(signUp));
    const std::string phone = "13900000161";
    ASSERT_GT(makeUser(phone, "", "liam-pw1"), 0);

    // The sign-in screen's link opens the reset for the phone kind.
    ASSERT_TRUE(driver->tap(row("ZP_ForgetPassWord")));
    ASSERT_TRUE(runUntil([&] { return top<NoVek_forgetPwd_NoVekVC>() != nullptr; }));
    settleScreens();
    auto screen = top<NoVek_forgetPwd_NoVekVC>();
    EXPECT_FALSE(screen->isModify);
    EXPECT_EQ(screen->forgetType, 0);
    typeInto(screen->sms.phone, phone);
    endEditing();
    typeInto(screen->sms.imgCode, waitForCaptcha(phone));
    endEditing();
    ASSERT_TRUE(driver->tap(screen->sms.send));
    std::string code;
    ASSERT_TRUE(runUntil([&] { return !(code = stack->lastSmsCode("86" + phone)).empty(); })) << "no SMS code";
    ASSERT_TRUE(runUntil([&] { return screen->sms.send->isSelected(); }));
    // The stack keeps the code to itself: the screen compares nothing.
    EXPECT_FALSE(screen->sms.smsCode);

    // A wrong code goes to the stack, which refuses it.
    said.clear();
    typeInto(screen->sms.code, code == "111111" ? "222222" : "111111");
    ASSERT_NO_FATAL_FAILURE(submitNewPassword(*screen, "liam-pw2"));
    ASSERT_TRUE(runUntil([&] { return !servedOf({"user/password/reset"}).empty(); }));
    settleScreens();
    EXPECT_EQ(servedOf({"user/password/reset"}), std::vector<std::string>{"user/password/reset failed 1040301"});
    EXPECT_EQ(top<NoVek_forgetPwd_NoVekVC>(), screen);
    EXPECT_FALSE(said.empty()) << "the refusal was not shown";

    // The code the stack sent resets the password; the screen closes onto
    // the sign-in screen, and nothing is stored on the device.
    typeInto(screen->sms.code, code);
    ASSERT_NO_FATAL_FAILURE(submitNewPassword(*screen, "liam-pw2"));
    ASSERT_TRUE(runUntil([&] { return servedOf({"user/password/reset"}).size() >= 2; }));
    EXPECT_EQ(servedOf({"user/password/reset"}).back(), "user/password/reset ok");
    ASSERT_TRUE(runUntil([&] { return top<QV_LoginViewController>() != nullptr; })) << "the reset screen stayed";
    EXPECT_FALSE(platform::SecureStore::app().get("myUserPassword"));
    EXPECT_FALSE(server().isLogin);

    // The old password no longer logs in; the new one does.
    said.clear();
    ASSERT_NO_FATAL_FAILURE(waitForForm());
    ASSERT_NO_FATAL_FAILURE(passwordLogin(phone, "liam-pw1"));
    ASSERT_TRUE(runUntil([&] { return !servedOf({"user/login"}).empty(); }));
    settleScreens();
    EXPECT_EQ(servedOf({"user/login"}).back(), "user/login failed 1040102");
    ASSERT_NO_FATAL_FAILURE(passwordLogin(phone, "liam-pw2"));
    ASSERT_TRUE(runUntil([&] { return !app().rootIsLoginScreen(); })) << "no login with the new password";
    EXPECT_EQ(servedOf({"user/login"}).back(), "user/login ok");
}

TEST_F(PasswordStackRoadTest, AResetByAQuestionNeedsAFreshRightAnswerAndEndsOnTheFirstScreen) {
    devserver::SignUpSwitches signUp;
    signUp.regeditPhoneOrName = 1;
    signUp.questionsOpen = 1;
    ASSERT_NO_FATAL_FAILURE(startAndLaunch(signUp));
    const std::string name = "mona";
    ASSERT_GT(makeUser("", name, "mona-pw1"), 0);
    // Signed in, she sets her questions; then she signs out.
    ASSERT_NO_FATAL_FAILURE(accountLogin(name, "mona-pw1"));
    ASSERT_TRUE(runUntil([&] { return app().mainVc != nullptr; })) << "no login by name";
    auto setter = makeCaller();
    server().accounts().setPasswordSecQuesAns(
        R"([{"q":"1","a":"Ada"},{"q":"4","a":"Lyon"},{"q":"7","a":"Rex"}])", setter);
    ASSERT_TRUE(setter->waitForResults(1));
    ASSERT_EQ(setter->results().front().kind, "success");
    ASSERT_NO_FATAL_FAILURE(logOut());
    platform::UserDefaults::standard().remove("PasswordHasModifyed");

    // A new password without a check: the stack refuses it.
    said.clear();
    auto unchecked = std::make_shared<QV_InputPwdViewController>();
    unchecked->resetPass = true;
    unchecked->registTYpe = 1;
    unchecked->telephone = name;
    unchecked->init();
    push(unchecked);
    ASSERT_NO_FATAL_FAILURE(confirmNewPassword(*unchecked, "mona-pw2"));
    ASSERT_TRUE(runUntil([&] { return !servedOf({"user/password/reset"}).empty(); }));
    settleScreens();
    EXPECT_EQ(servedOf({"user/password/reset"}), std::vector<std::string>{"user/password/reset failed 1040301"});
    EXPECT_EQ(top<QV_InputPwdViewController>(), unchecked);
    EXPECT_FALSE(said.empty()) << "the refusal was not shown";
    unchecked->actionQuit();
    settleScreens();

    // The sign-in screen's link opens the reset by questions.
    ASSERT_TRUE(driver->tap(row("ZP_ForgetPassWord")));
    ASSERT_TRUE(runUntil([&] { return top<QV_ForgetPwdForUserViewController>() != nullptr; }));
    settleScreens();
    auto step1 = top<QV_ForgetPwdForUserViewController>();
    EXPECT_EQ(step1->forgetStep, 1);
    typeInto(step1->userField, name);
    ASSERT_TRUE(driver->tap(step1->nextButton));
    ASSERT_TRUE(runUntil([&] { return top<QV_ForgetPwdForUserViewController>() != step1; })) << "no step 2";
    settleScreens();
    auto step2 = top<QV_ForgetPwdForUserViewController>();
    ASSERT_EQ(step2->questions.size(), 3u);
    EXPECT_EQ(step2->questions[0]["id"], "1");
    EXPECT_EQ(step2->questionDic["id"], "1");

    // A wrong answer is no pass; the right one to the first question is.
    said.clear();
    typeInto(step2->answerField, "Bob");
    endEditing();
    ASSERT_TRUE(driver->tap(step2->nextButton));
    ASSERT_TRUE(runUntil([&] { return !servedOf({"question/check"}).empty(); }));
    settleScreens();
    EXPECT_EQ(top<QV_ForgetPwdForUserViewController>(), step2);
    EXPECT_NE(std::find(said.begin(), said.end(), localized("ZPPassword_CheckFailed")), said.end());
    typeInto(step2->answerField, "Ada");
    endEditing();
    ASSERT_TRUE(driver->tap(step2->nextButton));
    ASSERT_TRUE(runUntil([&] { return top<QV_InputPwdViewController>() != nullptr; })) << "the right answer failed";
    settleScreens();
    auto newPassword = top<QV_InputPwdViewController>();
    ASSERT_NO_FATAL_FAILURE(confirmNewPassword(*newPassword, "mona-pw2"));
    ASSERT_TRUE(runUntil([&] { return servedOf({"user/password/reset"}).size() >= 2; }));
    EXPECT_EQ(servedOf({"question/list", "question/check", "user/password/reset"}),
              (std::vector<std::string>{"user/password/reset failed 1040301", "question/list ok", "question/check ok",
                                        "question/check ok", "user/password/reset ok"}));
    ASSERT_TRUE(runUntil([&] { return app().navigation->subViews().size() == 1; })) << "no pop to the first screen";
    EXPECT_TRUE(app().rootIsLoginScreen());
    EXPECT_TRUE(platform::UserDefaults::standard().boolValue("PasswordHasModifyed"));
    EXPECT_FALSE(platform::SecureStore::app().get("myUserPassword"));

    // One check serves one reset.
    auto again = makeCaller();
    again->failedResult = 0;
    server().accounts().resetPwd(name, "", std::string(), std::string("mona-pw3"), 1, again);
    ASSERT_TRUE(again->waitForResults(1));
    EXPECT_EQ(servedOf({"user/password/reset"}).back(), "user/password/reset failed 1040301");

    // The new password logs in.
    ASSERT_NO_FATAL_FAILURE(waitForForm());
    ASSERT_NO_FATAL_FAILURE(accountLogin(name, "mona-pw2"));
    ASSERT_TRUE(runUntil([&] { return !app().rootIsLoginScreen(); })) << "no login with the new password";
}

} // namespace
