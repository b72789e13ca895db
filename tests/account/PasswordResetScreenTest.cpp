// The password screens of the SMS-code road over loopback HTTP, both named
// classes: the code request and its countdown on the manual clock, the
// field checks and their order, the local code comparison only against a
// returned code, the exact reset and change requests, what a reset leaves
// (nothing) and a change leaves (a fresh sign-in screen, no credentials),
// the twins' failure messages, the change's prefill, and the form's look.

#include "PasswordTestSupport.h"

#include "NoVek_forgetPwd_NoVekVC.h"
#include "NotificationCenter.h"
#include "PixelProbe.h"
#include "QV_LoginViewController.h"
#include "QV_VersionManageTool.h"
#include "QV_forgetPwd_QVVC.h"
#include "ScrollView.h"
#include "UIFactory.h"
#include "ZPSessionNotifications.h"

#include <memory>

namespace {

using platform::Color;
using platform::ControlState;
using platform::Point;

// Runs the same scenarios against two screen classes that share the base QV_ForgetPwdFormVC, with
// Twin choosing the class. open() builds and shows one, askForCode() brings it to a running
// countdown, fillAndSubmit() sends the form, and the recorded requests and toasts are then
// compared. Expected differences come from variantOf() or from the rows of a case table. The
// configuration, the preferences, the secure store and the signed-in user are shared between
// screens, so tests that loop set or clear what they depend on and close a screen before the next
// one opens.
enum class Twin { NoVek, QV };

// Labels the failures of a test that loops over both classes.
const char* twinName(Twin twin) { return twin == Twin::NoVek ? "NoVek_forgetPwd_NoVekVC" : "QV_forgetPwd_QVVC"; }

// The helpers take the screen as the common base, so a test body can stay the same for both
// classes.
class PasswordResetScreenTest : public PasswordScreensTest {
protected:
    // The twin in the given mode; the NoVek twin's kind is `kind`, the QV
    // twin's the configuration's (set to `kind` too).
    std::shared_ptr<QV_ForgetPwdFormVC> open(Twin twin, bool modify, int64_t kind = 0) {
        // Set before the screen is created, because the QV class gets no kind of its own here and
        // depends on the configuration.
        server().config->regeditPhoneOrName = kind;
        std::shared_ptr<QV_ForgetPwdFormVC> screen;
        if (twin == Twin::NoVek) {
            // The mode has a different member name in each class, so it is set through the
            // concrete pointer before that is stored as the base.
            auto s = std::make_shared<NoVek_forgetPwd_NoVekVC>();
            s->isModify = modify;
            s->forgetType = kind;
            screen = s;
        } else {
            auto s = std::make_shared<QV_forgetPwd_QVVC>();
            s->qv_isModify = modify;
            screen = s;
        }
        screen->init();
        show(screen);
        return screen;
    }
    // Gives the class's own table of differences, such as wrongCodeKey, so that a test need not
    // repeat them.
    static const QV_ForgetPwdVariant& variantOf(Twin twin) {
        return twin == Twin::NoVek ? NoVek_forgetPwd_NoVekVC::kVariant : QV_forgetPwd_QVVC::kVariant;
    }

    // Number, captcha and the code request answered; returns when the
    // countdown runs.
    void askForCode(QV_ForgetPwdFormVC& screen, const TestReply& reply, const std::string& number = kPwdPhone) {
        http.reply("POST", "/basic/randcode/sendSms", reply);
        retype(screen.sms.phone, number);
        retype(screen.sms.imgCode, "abcd");
        ASSERT_TRUE(driver->tap(screen.sms.send));
        // The selected state marks a running countdown. A fatal failure here leaves only this
        // helper, which is why the callers wrap it in ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(waitFor([&] { return screen.sms.send->isSelected(); })) << "no countdown";
    }
    // The code and the new password twice, then the submit button.
    void fillAndSubmit(QV_ForgetPwdFormVC& screen, const std::string& code, const std::string& password = "new-pw1",
                       const std::string& repeat = "new-pw1") {
        // The code field may be missing, as in change mode; the code is then ignored, and those
        // callers pass an empty one.
        if (screen.sms.code) retype(screen.sms.code, code);
        retype(screen.pwd, password);
        retype(screen.repeat, repeat);
        endEditing();
        // A tap disables the submit button for a second. Stepping past that lets a test submit the
        // same screen twice.
        pastSubmitPause();
        ASSERT_TRUE(driver->tap(screen.submitButton));
    }
    // Adds up over all screens of a test until clearRequests(), so a second reset is at index 1.
    std::vector<RecordedRequest> resets() const { return http.requestsTo("/user/password/reset"); }
};

TEST_F(PasswordResetScreenTest, TheCodeRequestChecksCaptchaAndNumberAndCountsDownOnTheClock) {
    // A saved "(null)" calling code reads +86.
    platform::UserDefaults::standard().set("myUserAreacode", "(null)");
    // The reply carries a code, which the screen keeps in smsCode for comparing with the typed
    // one.
    http.reply("POST", "/basic/randcode/sendSms", ok({{"code", "4821"}}));
    auto screen = open(Twin::NoVek, false);
    ASSERT_TRUE(screen->sms.areaCodeBtn);
    EXPECT_EQ(screen->sms.areaCodeBtn->title(), "+86");
    EXPECT_EQ(screen->sms.send->title(), text("GET_VERIFICATION_CODE"));
    typeInto(screen->sms.phone, kPwdPhone);

    // Two characters: the prompt, no request, the button usable again.
    typeInto(screen->sms.imgCode, "ab");
    // The number is valid at this point, so the two-character captcha is what stops the request.
    ASSERT_TRUE(driver->tap(screen->sms.send));
    EXPECT_TRUE(toasted("ZP_inputImgCode"));
    // No mobile number under +86: the twin's message.
    retype(screen->sms.phone, "12345678");
    retype(screen->sms.imgCode, "abc");
    // Now the captcha is long enough with three characters, and the eight-digit number is what
    // fails.
    ASSERT_TRUE(driver->tap(screen->sms.send));
    EXPECT_TRUE(toasted("NoVek_inputPhone_NoVekVC_InputTurePhone"));
    settleReplies();
    EXPECT_TRUE(http.requestsTo("/basic/randcode/sendSms").empty());
    // A refusal on the device must not leave the button disabled as a request under way does.
    EXPECT_TRUE(screen->sms.send->isEnabled());

    retype(screen->sms.phone, kPwdPhone);
    ASSERT_TRUE(driver->tap(screen->sms.send));
    ASSERT_TRUE(waitFor([&] { return screen->sms.send->isSelected(); }));
    const auto sent = http.requestsTo("/basic/randcode/sendSms");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].formValue("telephone"), kPwdPhone);
    // Sent without the plus sign that the button shows.
    EXPECT_EQ(sent[0].formValue("areaCode"), "86");
    EXPECT_EQ(sent[0].formValue("isRegister"), "0");
    EXPECT_EQ(sent[0].formValue("imgCode"), "abc");
    EXPECT_EQ(screen->user->profile().areaCode, "86");
    EXPECT_EQ(screen->sms.smsCode.value_or(""), "4821");
    EXPECT_EQ(screen->sms.send->title(ControlState::Selected), "60s");
    // While counting, the button is selected and takes no touches. While a request is under way it
    // is disabled instead, as the test of lost requests shows.
    EXPECT_FALSE(screen->sms.send->isUserInteractionEnabled());

    // A tap while counting sends nothing.
    screen->onSend();
    // onSend() was called directly because the button takes no touches now, so this checks the
    // handler itself and not just the button.
    settleReplies();
    EXPECT_EQ(http.requestsTo("/basic/randcode/sendSms").size(), 1u);

    clock->advance(1);
    EXPECT_EQ(screen->sms.send->title(ControlState::Selected), "59s");
    // 1 and 58 seconds make 59, which leaves "1s"; the countdown is still running and ends with
    // the next tick, at 60.
    clock->advance(58);
    EXPECT_EQ(screen->sms.send->title(ControlState::Selected), "1s");
    EXPECT_TRUE(screen->sms.send->isSelected());
    clock->advance(1);
    EXPECT_FALSE(screen->sms.send->isSelected());
    EXPECT_TRUE(screen->sms.send->isUserInteractionEnabled());
    EXPECT_EQ(screen->sms.send->title(), text("ZP_SendAngin"));
    // Back at the start value, ready for another countdown.
    EXPECT_EQ(screen->sms.seconds, 60);
    clock->advance(5);
    // The last tick left "0s" in the selected title. A timer still running would have overwritten
    // it during these 5 seconds, with "55s" if it counted on from 60.
    EXPECT_EQ(screen->sms.send->title(ControlState::Selected), "0s") << "the timer outlived its countdown";

    // The next countdown starts from 60 again.
    ASSERT_TRUE(driver->tap(screen->sms.send));
    ASSERT_TRUE(waitFor([&] { return screen->sms.send->isSelected(); }));
    EXPECT_EQ(screen->sms.send->title(ControlState::Selected), "60s");
    // One tick must take off one second; a second timer left over from before would take off more.
    clock->advance(1);
    EXPECT_EQ(screen->sms.send->title(ControlState::Selected), "59s");
}

// Both kinds of failure run on one screen, the second by tapping again without refilling the
// fields.
TEST_F(PasswordResetScreenTest, ARefusedOrLostCodeRequestGivesTheButtonBackAndOnlyTheQvTwinShowsTheMessage) {
    for (const Twin twin : {Twin::NoVek, Twin::QV}) {
        SCOPED_TRACE(twinName(twin));
        toasts.clear();
        // Lets the request counts below start from zero for each class.
        http.clearRequests();
        http.reply("POST", "/basic/randcode/sendSms", refused({{"resultCode", 0}, {"resultMsg", "too often"}}));
        auto screen = open(twin, false);
        typeInto(screen->sms.phone, kPwdPhone);
        typeInto(screen->sms.imgCode, "abcd");
        ASSERT_TRUE(driver->tap(screen->sms.send));
        ASSERT_TRUE(waitForRequests("/basic/randcode/sendSms", 1));
        ASSERT_TRUE(waitFor([&] { return screen->sms.send->isEnabled(); }));
        EXPECT_FALSE(screen->sms.send->isSelected());
        // The title changes to the "send again" text after a failure too, not just after a
        // finished countdown.
        EXPECT_EQ(screen->sms.send->title(), text("ZP_SendAngin"));
        // The flag in the class's table decides: one toast where it is set, none where it is not.
        EXPECT_EQ(countToasts("too often"), variantOf(twin).smsFailureShowsServerMessage ? 1u : 0u);

        http.reply("POST", "/basic/randcode/sendSms", TestReply::dropConnection());
        ASSERT_TRUE(driver->tap(screen->sms.send));
        // Read directly after the tap, before any reply. It also makes the wait below meaningful,
        // since the button is known to have been off.
        EXPECT_FALSE(screen->sms.send->isEnabled());
        ASSERT_TRUE(waitForRequests("/basic/randcode/sendSms", 2));
        ASSERT_TRUE(waitFor([&] { return screen->sms.send->isEnabled(); }));
        EXPECT_FALSE(screen->sms.send->isSelected());
        // Closes the screen and lets its slide end, so the next class starts without it on top.
        screen->actionQuit();
        clock->advance(1);
    }
}

// A refused submit shows one message, so the order of the checks decides which one the user sees.
TEST_F(PasswordResetScreenTest, TheFirstFailingCheckShowsItsMessageAndNothingIsSent) {
    struct Case {
        const char* name;
        bool modify;
        int64_t kind;
        const char* phone;
        const char* oldPwd;
        const char* code;
        const char* pwd;
        const char* repeat;
        const char* message; // a key
    };
    // Apart from the value under test, a row's fields are usable. An empty password also differs
    // from its repeat, so those rows prove that the empty checks come before the comparison. The
    // code "123" is one short of the "1234" that passes elsewhere. In the last row all three
    // passwords are equal, so the repeat matches and only the sameness with the old one is left to
    // object to.
    const std::vector<Case> cases{
        {"reset: no number", false, 0, "", "", "1234", "new-pw1", "new-pw1", "ZP_InputPhone"},
        {"reset: no account name", false, 1, "", "", "1234", "new-pw1", "new-pw1", "ZP_InputUserAccount"},
        {"reset: a code of 3", false, 0, kPwdPhone, "", "123", "new-pw1", "new-pw1", "ZP_InputMessageCode"},
        {"reset: no password", false, 0, kPwdPhone, "", "1234", "", "new-pw1", "ZP_InputPassWord"},
        {"reset: no repeat", false, 0, kPwdPhone, "", "1234", "new-pw1", "", "ZP_ConfirmPassWord"},
        {"reset: passwords differ", false, 0, kPwdPhone, "", "1234", "new-pw1", "new-pw2", "ZP_PasswordFiled"},
        {"reset: no mobile number", false, 0, "23800000002", "", "1234", "new-pw1", "new-pw1",
         "NoVek_inputPhone_NoVekVC_InputTurePhone"},
        {"change: no old password", true, 1, "annie", "", "", "new-pw1", "new-pw1", "ZP_InputPassWord"},
        {"change: the old password again", true, 1, "annie", "old-pw1", "", "old-pw1", "old-pw1",
         "ZP_PasswordOriginal"},
    };
    // The two change rows need a signed-in user.
    signInForChange("13800000002", "annie");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        toasts.clear();
        auto screen = open(Twin::NoVek, c.modify, c.kind);
        // Set directly instead of typed, because change mode fills this field in and disables it.
        screen->sms.phone->setText(c.phone);
        if (c.modify) retype(screen->oldPwd, c.oldPwd);
        fillAndSubmit(*screen, c.code, c.pwd, c.repeat);
        EXPECT_TRUE(toasted(c.message)) << (toasts.empty() ? std::string("no toast") : toasts.back());
        // Exactly one toast: the first failing check ends the submit.
        EXPECT_EQ(toasts.size(), 1u);
        screen->actionQuit();
        clock->advance(1);
    }
    // One look after all the rows is enough, because the requests are not cleared in between.
    settleReplies();
    EXPECT_TRUE(resets().empty());
    EXPECT_TRUE(http.requestsTo("/user/password/update").empty());
}

// The form is left incomplete on purpose: each accepted tap then gives one toast, which makes the
// taps countable without a server.
TEST_F(PasswordResetScreenTest, TheSubmitButtonTakesOneTapASecond) {
    auto screen = open(Twin::QV, false);
    fillAndSubmit(*screen, "12");
    EXPECT_FALSE(screen->submitButton->isEnabled());
    EXPECT_EQ(toasts.size(), 1u);
    // A second tap inside the second does nothing.
    driver->tap(screen->submitButton);
    // The result of the tap is not asserted, since a disabled button may turn it down; the
    // unchanged count is what matters.
    EXPECT_EQ(toasts.size(), 1u);
    clock->advance(0.9);
    EXPECT_FALSE(screen->submitButton->isEnabled());
    // 0.9 and 0.15 make 1.05 seconds, just past the pause, while 0.9 alone is still inside it.
    clock->advance(0.15);
    EXPECT_TRUE(screen->submitButton->isEnabled());
    ASSERT_TRUE(driver->tap(screen->submitButton));
    // The second toast proves that the handler ran again and that the button does not merely look
    // enabled.
    EXPECT_EQ(toasts.size(), 2u);
}

// A returned code is compared first, with the twin's message; the reset's
// fields differ by the twin. A reset stores nothing on the device.
TEST_F(PasswordResetScreenTest, AResetSendsTheTwinsFieldsAfterTheReturnedCodeAndStoresNothing) {
    for (const Twin twin : {Twin::NoVek, Twin::QV}) {
        SCOPED_TRACE(twinName(twin));
        toasts.clear();
        http.clearRequests();
        platform::SecureStore::app().remove("myUserPassword");
        // A marker value: if the reset wrote the new digest into the profile, the last check of
        // the loop would see it replaced.
        server().myself->profile().password = "digest-before";
        http.reply("POST", "/user/password/reset", ok());
        auto screen = open(twin, false);
        ASSERT_NO_FATAL_FAILURE(askForCode(*screen, ok({{"code", "4821"}})));

        // The screen holds "4821", so "9999" is refused on the device and no reset goes out.
        fillAndSubmit(*screen, "9999");
        EXPECT_TRUE(toasted(variantOf(twin).wrongCodeKey));
        settleReplies();
        EXPECT_TRUE(resets().empty());

        // Same screen and same passwords, now with the matching code; one request in total shows
        // that the earlier attempt sent nothing.
        fillAndSubmit(*screen, "4821");
        ASSERT_TRUE(waitForRequests("/user/password/reset", 1));
        const auto reset = resets()[0];
        // The NoVek class sends registerType in addition. The comparison covers the order, and it
        // also proves that the QV class leaves the field out.
        const std::vector<std::string> expected =
            twin == Twin::NoVek
                ? std::vector<std::string>{"telephone", "randcode", "areaCode", "registerType", "newPassword"}
                : std::vector<std::string>{"telephone", "randcode", "areaCode", "newPassword"};
        EXPECT_EQ(fieldNames(reset), expected);
        EXPECT_EQ(reset.formValue("telephone"), kPwdPhone);
        EXPECT_EQ(reset.formValue("randcode"), "4821");
        EXPECT_EQ(reset.formValue("areaCode"), "86");
        if (twin == Twin::NoVek) {
            EXPECT_EQ(reset.formValue("registerType"), "0");
        }
        EXPECT_EQ(reset.formValue("newPassword"), platform::md5Hex("new-pw1"));

        ASSERT_TRUE(waitFor([&] { return toasted("ZP_UpdatePassWordOK"); }));
        // A successful reset closes the screen; its slide has to end before the top screen is
        // read.
        clock->advance(1);
        driver->settle();
        EXPECT_TRUE(std::dynamic_pointer_cast<QV_LoginViewController>(top())) << "the screen did not close";
        // Signed out: the new digest is kept nowhere.
        EXPECT_FALSE(platform::SecureStore::app().get("myUserPassword"));
        EXPECT_EQ(server().myself->profile().password, "digest-before");
    }
}

// The server decides on the code: a reply without "code", or no code
// request at all, sends the typed code on.
TEST_F(PasswordResetScreenTest, WithoutAReturnedCodeTheTypedCodeGoesToTheServer) {
    http.reply("POST", "/user/password/reset", refused({{"resultCode", 1040302}, {"resultMsg", "wrong code"}}));
    auto screen = open(Twin::NoVek, false);
    // The reply is a success without a code, so the countdown runs but smsCode stays empty and
    // there is nothing to compare with.
    ASSERT_NO_FATAL_FAILURE(askForCode(*screen, ok()));
    EXPECT_FALSE(screen->sms.smsCode);
    fillAndSubmit(*screen, "5555");
    ASSERT_TRUE(waitForRequests("/user/password/reset", 1));
    EXPECT_EQ(resets()[0].formValue("randcode"), "5555");

    auto fresh = open(Twin::QV, false);
    // No code was requested on this screen, so the number that askForCode() would have typed is
    // entered here.
    retype(fresh->sms.phone, kPwdPhone);
    fillAndSubmit(*fresh, "6666");
    // The refused reset of the first screen is still recorded, which makes this one the second, at
    // index 1.
    ASSERT_TRUE(waitForRequests("/user/password/reset", 2));
    EXPECT_EQ(resets()[1].formValue("randcode"), "6666");
    EXPECT_FALSE(hasField(resets()[1], "registerType"));
}

// The two classes look for the refusal's text in different places, so the replies carry one text
// outside and another in "data".
TEST_F(PasswordResetScreenTest, ARefusedResetShowsOneMessageTheTwinsWay) {
    struct Case {
        const char* name;
        Twin twin;
        nlohmann::json reply;
        const char* shown;
    };
    // With a code other than 0 the NoVek class takes "inner" from the data, while the QV class
    // shows "outer" for the same reply.
    const nlohmann::json withData{{"resultCode", 1040302}, {"resultMsg", "outer"}, {"data", {{"resultMsg", "inner"}}}};
    // The same texts with code 0: here the NoVek class shows "outer".
    const nlohmann::json codeZero{{"resultCode", 0}, {"resultMsg", "outer"}, {"data", {{"resultMsg", "inner"}}}};
    // No text on either level, so the screen has to fall back on its own message.
    const nlohmann::json noMessage{{"resultCode", 1040302}};
    const std::vector<Case> cases{
        {"NoVek, a coded refusal: the data's message", Twin::NoVek, withData, "inner"},
        {"NoVek, code 0: the reply's own", Twin::NoVek, codeZero, "outer"},
        {"NoVek, no message anywhere", Twin::NoVek, noMessage, nullptr},
        {"QV: the API client's", Twin::QV, withData, "outer"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        toasts.clear();
        http.clearRequests();
        http.reply("POST", "/user/password/reset", refused(c.reply));
        auto screen = open(c.twin, false);
        retype(screen->sms.phone, kPwdPhone);
        fillAndSubmit(*screen, "4444");
        ASSERT_TRUE(waitForRequests("/user/password/reset", 1));
        ASSERT_TRUE(waitFor([&] { return !toasts.empty(); }));
        // Time for a second toast to appear, in case both the client and the screen report the
        // same refusal.
        settleReplies();
        ASSERT_EQ(toasts.size(), 1u) << toasts.back();
        // A null entry in the table stands for the fallback text, which depends on the language
        // and is therefore looked up here.
        EXPECT_EQ(toasts[0], c.shown ? std::string(c.shown) : text("ZPPassword_NotChanged"));
        EXPECT_EQ(top(), screen) << "a refused reset closed the screen";
        screen->actionQuit();
        clock->advance(1);
    }
}

TEST_F(PasswordResetScreenTest, ChangeModePrefillsTheIdentifierByTheTwinsRule) {
    struct Case {
        const char* name;
        Twin twin;
        int64_t kind;
        int64_t lastLoginType;
        const char* expected;
        bool enabled;
    };
    // The kind, the last login type and the class together decide what is filled in. A prefilled
    // identifier is locked; the one row that gets nothing leaves the field open for typing.
    const std::vector<Case> cases{
        {"NoVek, last login by name: the saved login name", Twin::NoVek, 0, 1, "annie-login", false},
        {"NoVek, by number: without the calling code", Twin::NoVek, 0, 0, "13800000002", false},
        {"NoVek, account kind, by number", Twin::NoVek, 1, 0, "13800000002", false},
        {"QV, account kind: the account", Twin::QV, 1, 0, "annie", false},
        {"QV, phone kind: the telephone as it is", Twin::QV, 0, 0, "8613800000002", false},
        {"QV, another kind: nothing, to be typed", Twin::QV, 2, 0, "", true},
    };
    // The number is saved with its calling code 86 in front. The NoVek class shows "13800000002"
    // with the code cut off, the QV class "8613800000002" unchanged.
    signInForChange("8613800000002", "annie");
    platform::UserDefaults::standard().set("myUserLoginName", "annie-login");
    platform::UserDefaults::standard().set("myUserAreacode", "86");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before open(), since the prefill is in place as soon as the screen is shown.
        server().config->setLastLoginType(c.lastLoginType);
        auto screen = open(c.twin, true, c.kind);
        EXPECT_EQ(screen->sms.phone->text(), c.expected);
        EXPECT_EQ(screen->sms.phone->isEnabled(), c.enabled);
        // The calling code belongs to phone numbers, so its button exists for kind 0 and for
        // neither of the other kinds.
        EXPECT_EQ(static_cast<bool>(screen->sms.areaCodeBtn), c.kind == 0);
        // Change mode has no codes.
        EXPECT_FALSE(screen->sms.send);
        EXPECT_FALSE(screen->sms.imgCode);
        EXPECT_TRUE(screen->oldPwd);
        EXPECT_EQ(screen->title(), text("ZP_UpdatePassWord"));
        screen->actionQuit();
        clock->advance(1);
    }
}

// A change sends the digests with the token, keeps the new digest, and
// signs out: no credential is left, the chat is told, and a fresh sign-in
// screen is the root.
TEST_F(PasswordResetScreenTest, AChangeSendsBothDigestsThenSignsOutToAFreshSignInScreen) {
    // Each round signs in anew, because the change in the round before ended with a sign-out.
    for (const Twin twin : {Twin::NoVek, Twin::QV}) {
        SCOPED_TRACE(twinName(twin));
        http.clearRequests();
        toasts.clear();
        // The main screen has to exist first, otherwise its absence after the sign-out would prove
        // nothing.
        app().showMainUI();
        ASSERT_TRUE(app().mainVc);
        signInForChange("13800000002", "annie");
        server().config->setLastLoginType(0);
        platform::UserDefaults::standard().set("myUserAreacode", "86");
        // Created before the submit and anew for each class, so the count of 1 belongs to this
        // sign-out alone.
        NotificationRecorder loggedOut(zpsession::kSystemLogoutNotification);
        http.reply("POST", "/user/password/update", ok());
        auto screen = open(twin, true, 0);
        ASSERT_EQ(screen->sms.phone->text(), "13800000002");
        retype(screen->oldPwd, "old-pw1");
        fillAndSubmit(*screen, "");
        ASSERT_TRUE(waitForRequests("/user/password/update", 1));
        const auto change = http.requestsTo("/user/password/update")[0];
        // Unlike a reset, a change is made signed in: it sends the old digest and the access
        // token, and no code.
        EXPECT_EQ(fieldNames(change),
                  (std::vector<std::string>{"telephone", "areaCode", "oldPassword", "newPassword", "access_token"}));
        EXPECT_EQ(change.formValue("telephone"), "13800000002");
        EXPECT_EQ(change.formValue("areaCode"), "86");
        EXPECT_EQ(change.formValue("oldPassword"), platform::md5Hex("old-pw1"));
        EXPECT_EQ(change.formValue("newPassword"), platform::md5Hex("new-pw1"));
        EXPECT_EQ(change.formValue("access_token"), kPwdToken);

        ASSERT_TRUE(waitFor([&] { return toasted("ZP_UpdatePassWordOK"); }));
        // The profile in memory keeps the new digest, while the stored credentials checked next
        // are gone.
        EXPECT_EQ(server().myself->profile().password, platform::md5Hex("new-pw1"));
        EXPECT_TRUE(loginCredentialsGone());
        EXPECT_FALSE(server().access_token);
        EXPECT_FALSE(server().isLogin);
        EXPECT_EQ(loggedOut.count, 1);
        EXPECT_FALSE(app().mainVc);
        const auto& stack = app().navigation->subViews();
        ASSERT_EQ(stack.size(), 1u);
        auto login = std::dynamic_pointer_cast<QV_LoginViewController>(stack.front());
        ASSERT_TRUE(login) << "the root is no sign-in screen";
        EXPECT_TRUE(login->isPushEntering);
        EXPECT_FALSE(login->isSwitchUser);
        // The test still holds the screen, so its view must have been taken out of the window and
        // not merely released.
        EXPECT_FALSE(screen->view()->superview());
        // The close's slide.
        clock->advance(1);
        driver->settle();
    }
}

// Uses the QV class, which here shows the text inside "data", although for a refused reset it
// shows the outer one.
TEST_F(PasswordResetScreenTest, ARefusedChangeShowsTheDataMessageOnceAndKeepsEverything) {
    signInForChange("13800000002", "annie");
    http.reply("POST", "/user/password/update",
               refused({{"resultCode", 1040304},
                        {"resultMsg", "outer"},
                        {"data", {{"resultMsg", "wrong old password"}}}}));
    auto screen = open(Twin::QV, true, 0);
    retype(screen->oldPwd, "old-pw9");
    fillAndSubmit(*screen, "");
    ASSERT_TRUE(waitForRequests("/user/password/update", 1));
    ASSERT_TRUE(waitFor([&] { return !toasts.empty(); }));
    settleReplies();
    EXPECT_EQ(toasts, std::vector<std::string>{"wrong old password"});
    EXPECT_EQ(top(), screen);
    // The sign-out belongs to a successful change only, so the login, the token and the old digest
    // must all survive a refusal.
    EXPECT_TRUE(server().isLogin);
    EXPECT_EQ(platform::SecureStore::app().get("myToken").value_or(""), kPwdToken);
    EXPECT_EQ(platform::SecureStore::app().get("myUserPassword").value_or(""), platform::md5Hex("old-pw1"));
}

TEST_F(PasswordResetScreenTest, SnapshotsOfTheResetAndTheChange) {
    auto reset = open(Twin::NoVek, false);
    typeInto(reset->sms.phone, kPwdPhone);
    endEditing();
    // The captcha picture arrives later than the typing, so the snapshot has to wait for it.
    ASSERT_TRUE(waitFor([&] { return reset->sms.graphicButton->image() != nullptr; })) << "no captcha";
    driver->layout();
    driver->writeSnapshot("password-reset");
    {
        const PixelProbe probe(app().window->snapshot());
        const auto& style = UIFactory::sharedUIFactory();
        const auto captcha = reset->sms.graphicButton->frameInWindow();
        // The centre pixel shows whether the picture is really drawn; a button with an image set
        // but not visible would fail here.
        EXPECT_TRUE(PixelProbe::near(probe.at(Point{captcha.midX(), captcha.midY()}), Color::fromRgb(0x2060C0), 0.08));
        const auto send = reset->sms.send->frameInWindow();
        // 6 points inside the left edge the button is white, and 5 points outside it the page
        // colour shows, so there is a gap beside it.
        EXPECT_TRUE(PixelProbe::near(probe.at(Point{send.x() + 6, send.midY()}), Color::whiteColor(), 0.03));
        // The page shows between the code's card and the send button.
        EXPECT_TRUE(PixelProbe::near(probe.at(Point{send.x() - 5, send.midY()}), style.globalBgColor, 0.03));
        const auto button = reset->submitButton->frameInWindow();
        const auto coloured = [](Color c) { return c.alpha > 0.5 && !PixelProbe::near(c, Color::whiteColor(), 0.1); };
        // Counts opaque pixels that are not close to white, instead of testing one point for one
        // colour.
        EXPECT_GT(probe.count(button, coloured), 100)
            << "the submit button has no colour";
        EXPECT_TRUE(driver->findByText(text("ZP_ForgetPassWord")));
    }
    reset->actionQuit();
    clock->advance(1);

    // The change form takes its name from the signed-in user, so this comes before open(); kind 1
    // makes the QV class show the account, "annie".
    signInForChange("13800000002", "annie");
    auto change = open(Twin::QV, true, 1);
    driver->layout();
    driver->writeSnapshot("password-change");
    EXPECT_TRUE(driver->findByText("annie"));
    EXPECT_GE(driver->findAllByText(text("ZP_UpdatePassWord")).size(), 2u) << "the title and the button";
    // Three password rows under the name's card.
    EXPECT_GT(change->oldPwd->frameInWindow().y(), change->sms.phone->frameInWindow().maxY());
    // Together with the line above: the old password lies below the name, and the repeat below the
    // new password.
    EXPECT_GT(change->repeat->frameInWindow().y(), change->pwd->frameInWindow().y());
}

} // namespace
