// The bound-phone screen over loopback HTTP: set mode (the password typed
// twice, the digest kept, the request's fields), change mode (no password,
// the server deciding a code the SMS reply did not carry), the captcha, the
// 60-second countdown on the manual clock and the SMS request's failures,
// the calling code and keyboard, and the second step's layout and wait
// indicator.

#include "BindingTestSupport.h"

#include "Md5.h"
#include "NotificationCenter.h"
#include "ProgressHud.h"
#include "QV_ChangeTheBoundPhoneNumber_QVViewController.h"
#include "QV_CountryCodeViewController.h"
#include "QV_ZPProgressIndicator.h"
#include "QV_changePhoneNumStepTwo.h"
#include "ScrollView.h"
#include "UIFactory.h"
#include "ZPAccountNotifications.h"
#include "ZPServer+Account.h"

#include <memory>

namespace {

using platform::Color;
using platform::ControlState;
using platform::Point;

constexpr const char* kBoundPhoneNumber = "13700000042";

// Adds the bound-phone screen's own steps to the shared binding fixture. Two kinds of time run
// here: replies arrive over real sockets and are waited for in real time, while the countdown, the
// tip and the closing of the screen move only with clock->advance(). A test therefore sets its
// canned replies first, opens the screen, calls requestCode(), and then knows how far the
// countdown has gone, because the helper itself leaves the clock alone.
class BoundPhoneScreenTest : public BindingScreenTest {
protected:
    using Screen = QV_ChangeTheBoundPhoneNumber_QVViewController;

    std::shared_ptr<Screen> open(const std::string& title) {
        auto screen = std::make_shared<Screen>();
        // The title is what tells the two modes apart in these tests, so it is set before show()
        // pushes the screen and lays it out.
        screen->topTitle = title;
        show(screen);
        return screen;
    }
    // Number and captcha typed, the code asked for and the reply taken.
    void requestCode(Screen& screen, const std::string& imageCode = "k7q") {
        // The number goes in before the captcha: typeInto() taps its field, and a tap on the
        // captcha field without a number brings a prompt instead of a captcha.
        typeInto(screen.sms.phone, kBoundPhoneNumber);
        typeInto(screen.sms.imgCode, imageCode);
        endEditing();
        // Counted before the tap so that the helper also works for a later request in the same
        // test: it waits for one more than were there, not for the first.
        const size_t before = http.requestsTo("/basic/randcode/sendSms").size();
        ASSERT_TRUE(driver->tap(screen.sms.send));
        ASSERT_TRUE(waitForRequests("/basic/randcode/sendSms", before + 1));
        // The button is disabled while the request is out. A sent code leaves it selected, a
        // refusal enables it again, so this wait ends either way; a caller that needs the success
        // has to check for it.
        ASSERT_TRUE(waitFor([&] { return screen.sms.send->isSelected() || screen.sms.send->isEnabled(); }));
        settleReplies();
    }
    // The black tip fades out and goes (the countdown moves on meanwhile).
    void letTipGo() {
        // Costs the countdown its two whole seconds, so a test that checks the number afterwards
        // has to count them in.
        clock->advance(2.5);
        driver->settle();
    }
    // Looks at the texts the driver finds on the screen, not at the toasts list, which holds what
    // went through the app's toast hook. The "code sent" tip is checked here, the prompts and
    // refusals with toasted().
    bool tipShown(const std::string& key) {
        const auto shown = driver->toastTexts();
        return std::find(shown.begin(), shown.end(), text(key)) != shown.end();
    }
};

// Walks set mode from its refusals to the bind. The SMS reply carries the code, so the screen can
// compare the typed one itself; an unrequested code, a wrong code and differing passwords all have
// to stop before any bind request. Only then does the bind go out, and its reply updates the
// stores, the user record and the navigation.
TEST_F(BoundPhoneScreenTest, SetModeBindsWithThePasswordTypedTwiceAndKeepsOnlyItsDigest) {
    http.reply("GET", "/getImgCode", captchaReply(Color::fromRgb(0x3070A0)));
    http.reply("POST", "/basic/randcode/sendSms", ok({{"code", "4711"}}));
    http.reply("POST", "/user/otherBindPhonePassWord", ok(nullptr));
    // Made before the bind, since it can count only what is posted while it exists.
    NotificationRecorder bound(zpaccount::kChangeTheBoundPhoneNumberNotification);
    // Cleared so that the digest found at the end can only come from this bind.
    platform::SecureStore::app().remove("myUserPassword");
    auto screen = open(Screen::kSetModeTitle);
    ASSERT_TRUE(screen->isSetMode());
    EXPECT_TRUE(driver->findByText(text("ZPBinding_SetPhoneTitle")));
    ASSERT_TRUE(screen->loginPwsTF && screen->loginConfirmPwsTF);
    EXPECT_TRUE(screen->loginPwsTF->isSecureTextEntry());
    EXPECT_EQ(screen->bindButton->title(), text("BIND"));

    // No code asked for yet: the code is not right, nothing is sent.
    ASSERT_TRUE(driver->tap(screen->bindButton));
    EXPECT_TRUE(toasted(text("inputPhoneVC_MsgCodeNotOK")));

    ASSERT_NO_FATAL_FAILURE(requestCode(*screen));
    const auto asked = http.requestsTo("/basic/randcode/sendSms");
    ASSERT_EQ(asked.size(), 1u);
    // The whole list is compared, so a missing, additional or reordered field fails. "time" and
    // "secret" are left out here because the API client adds them when it signs.
    EXPECT_EQ(unsignedFieldNames(asked[0]),
              (std::vector<std::string>{"telephone", "areaCode", "language", "isRegister", "imgCode", "version"}));
    EXPECT_EQ(asked[0].formValue("telephone"), kBoundPhoneNumber);
    EXPECT_EQ(asked[0].formValue("areaCode"), "86");
    EXPECT_EQ(asked[0].formValue("isRegister"), "0");
    EXPECT_EQ(asked[0].formValue("imgCode"), "k7q");
    // The code of the reply is kept on the screen and is what the typed code is held against:
    // "4712" below fails, "4711" passes.
    EXPECT_EQ(screen->sms.smsCode.value_or(""), "4711");
    EXPECT_FALSE(screen->smsProgress()) << "the SMS request's panel stays after the reply";
    EXPECT_TRUE(tipShown("ZPAlert_SendOK"));
    EXPECT_TRUE(screen->sms.send->isSelected());
    EXPECT_EQ(screen->sms.send->title(ControlState::Selected), "60s");
    letTipGo();

    // The same message was already recorded by the first tap. Without clearing, the exact
    // comparison below would see two entries.
    toasts.clear();
    typeInto(screen->sms.code, "4712");
    endEditing();
    ASSERT_TRUE(driver->tap(screen->bindButton));
    EXPECT_EQ(toasts, std::vector<std::string>{text("inputPhoneVC_MsgCodeNotOK")});
    typeInto(screen->sms.code, "4711");
    // The code is right by now, so the differing passwords are the one thing left to stop the
    // bind.
    typeInto(screen->loginPwsTF, "new-pw-1");
    typeInto(screen->loginConfirmPwsTF, "new-pw-2");
    endEditing();
    ASSERT_TRUE(driver->tap(screen->bindButton));
    EXPECT_TRUE(toasted(text("ZPBinding_PasswordsDiffer")));
    settleReplies();
    // Covers all three stopped taps at once: no code requested, wrong code, differing passwords.
    // The pause before it gives a stray request time to reach the server.
    EXPECT_TRUE(http.requestsTo("/user/otherBindPhonePassWord").empty());

    typeInto(screen->loginConfirmPwsTF, "new-pw-1");
    endEditing();
    ASSERT_TRUE(driver->tap(screen->bindButton));
    // No wait indicator: the bind shows none.
    EXPECT_FALSE(screen->wait && screen->wait->isShowing());
    // Waits for the notification and not merely for the request to arrive, because the checks of
    // the stores and the user record need the reply to have been handled.
    ASSERT_TRUE(waitFor([&] { return bound.count == 1; }));
    const auto sent = http.requestsTo("/user/otherBindPhonePassWord");
    ASSERT_EQ(sent.size(), 1u);
    // The spelling matters: this request says "telePhone" and "passWord", while the SMS request
    // says "telephone".
    EXPECT_EQ(unsignedFieldNames(sent[0]), (std::vector<std::string>{"telePhone", "areaCode", "passWord",
                                                                     "confirmPassWord", "smsCode", "loginType",
                                                                     "access_token"}));
    EXPECT_TRUE(signedRequest(sent[0]));
    EXPECT_EQ(sent[0].formValue("telePhone"), kBoundPhoneNumber);
    EXPECT_EQ(sent[0].formValue("areaCode"), "86");
    // The request carries the password as typed; the digest is made for the copies kept on the
    // device, checked below.
    EXPECT_EQ(sent[0].formValue("passWord"), "new-pw-1");
    EXPECT_EQ(sent[0].formValue("confirmPassWord"), "new-pw-1");
    EXPECT_EQ(sent[0].formValue("smsCode"), "4711");
    EXPECT_EQ(sent[0].formValue("loginType"), "0");
    EXPECT_EQ(sent[0].formValue("access_token"), kBindingToken);

    // Kept: the digest later logins send, never the text.
    const std::string digest = platform::md5Hex("new-pw-1");
    EXPECT_EQ(platform::SecureStore::app().get("myUserPassword").value_or(""), digest);
    // The digest is kept twice, in two stores and under two keys, and the copies have to agree.
    EXPECT_EQ(platform::SecureStore::shared().get("myShareExtensionPassword").value_or(""), digest);
    ASSERT_TRUE(server().myself);
    EXPECT_EQ(server().myself->profile().password, digest);
    EXPECT_EQ(ZPTextOrEmpty(&server().myself->profile().phone), kBoundPhoneNumber);
    EXPECT_TRUE(toasted(text("ZP_BindingSuccessfully")));
    EXPECT_FALSE(screen->sms.timer) << "the countdown stops with the screen";
    // The closing needs the manual clock to move; real waiting alone would not advance it.
    clock->advance(1);
    driver->settle();
    EXPECT_FALSE(stacked(screen));
}

// Covers the road where the client cannot judge the code. One typed code is sent twice, first
// refused and then accepted, so the test also shows that a refusal costs the user neither the form
// nor the running countdown.
TEST_F(BoundPhoneScreenTest, ChangeModeSendsNoPasswordAndARefusalLeavesTheFormAndTheCountdown) {
    // The SMS reply carries no code: the typed one goes to the server.
    http.reply("POST", "/basic/randcode/sendSms", ok(nlohmann::json::object()));
    http.reply("POST", "/user/otherBindPhonePassWord", refused(1040301, "wrong code"));
    NotificationRecorder bound(zpaccount::kChangeTheBoundPhoneNumberNotification);
    // A recognisable value instead of a real digest: finding it unchanged after the bind proves
    // that change mode does not write the key.
    platform::SecureStore::app().set("myUserPassword", "remembered-digest");
    auto screen = open(Screen::kChangeModeTitle);
    EXPECT_FALSE(screen->isSetMode());
    EXPECT_TRUE(driver->findByText(text("ZPBinding_ChangePhoneTitle")));
    EXPECT_FALSE(screen->loginPwsTF);
    EXPECT_EQ(screen->bindButton->title(), text("ZPBinding_ChangeBinding"));

    ASSERT_NO_FATAL_FAILURE(requestCode(*screen));
    // With no code in the reply nothing is stored to compare with, which is why "551234" below can
    // reach the server. An empty field is still stopped on the client.
    EXPECT_FALSE(screen->sms.smsCode);
    // Nothing typed: nothing for the server to check.
    toasts.clear();
    ASSERT_TRUE(driver->tap(screen->bindButton));
    EXPECT_EQ(toasts, std::vector<std::string>{text("inputPhoneVC_MsgCodeNotOK")});

    typeInto(screen->sms.code, "551234");
    endEditing();
    // Five of the sixty seconds pass before the bind, so "55s" after the refusal shows that the
    // countdown was neither stopped nor restarted.
    clock->advance(5);
    ASSERT_TRUE(driver->tap(screen->bindButton));
    ASSERT_TRUE(waitForRequests("/user/otherBindPhonePassWord", 1));
    // The request's arrival says nothing about its reply; the refusal has to be handled before the
    // toast and the form are checked.
    settleReplies();
    const auto sent = http.requestsTo("/user/otherBindPhonePassWord").front();
    EXPECT_EQ(sent.formValue("loginType"), "1");
    EXPECT_EQ(sent.formValue("smsCode"), "551234");
    EXPECT_EQ(sent.formValue("passWord"), "");
    EXPECT_EQ(sent.formValue("confirmPassWord"), "");
    // The same seven names as in set mode: the two password fields are still sent, only empty.
    EXPECT_EQ(unsignedFieldNames(sent).size(), 7u);

    // Refused: the client's message, the form and the countdown as they were.
    EXPECT_TRUE(toasted("wrong code")) << ::testing::PrintToString(toasts);
    EXPECT_TRUE(stacked(screen));
    EXPECT_EQ(screen->sms.code->text(), "551234");
    EXPECT_EQ(screen->sms.phone->text(), kBoundPhoneNumber);
    EXPECT_EQ(screen->sms.send->title(ControlState::Selected), "55s");
    EXPECT_EQ(bound.count, 0);

    // Accepted: the phone changes, the remembered password does not.
    http.reply("POST", "/user/otherBindPhonePassWord", ok(nullptr));
    // Nothing is typed again and no new SMS is requested: the form kept after the refusal is
    // enough for the second try.
    ASSERT_TRUE(driver->tap(screen->bindButton));
    ASSERT_TRUE(waitFor([&] { return bound.count == 1; }));
    EXPECT_EQ(platform::SecureStore::app().get("myUserPassword").value_or(""), "remembered-digest");
    EXPECT_EQ(ZPTextOrEmpty(&server().myself->profile().phone), kBoundPhoneNumber);
}

// One screen goes through a captcha that is too short, a full countdown, a refusal and a dropped
// connection. The stages build on each other: the request counts and the captcha already in the
// field carry over, so a stage inserted or removed shifts the numbers that later ones wait for.
TEST_F(BoundPhoneScreenTest, TheCountdownRunsOnTheClockAndTheSmsRequestsFailuresGiveTheButtonBack) {
    http.reply("GET", "/getImgCode", captchaReply(Color::fromRgb(0x3070A0)));
    http.reply("POST", "/basic/randcode/sendSms", ok({{"code", "1111"}}));
    auto screen = open(Screen::kChangeModeTitle);
    // A captcha of two characters: the prompt, no request.
    typeInto(screen->sms.phone, kBoundPhoneNumber);
    // Two characters are stopped on the client, while the three of requestCode()'s "k7q" pass.
    typeInto(screen->sms.imgCode, "ab");
    endEditing();
    ASSERT_TRUE(driver->tap(screen->sms.send));
    EXPECT_TRUE(toasted(text("ZP_inputImgCode")));
    settleReplies();
    EXPECT_TRUE(http.requestsTo("/basic/randcode/sendSms").empty());
    EXPECT_TRUE(screen->sms.send->isEnabled());

    ASSERT_NO_FATAL_FAILURE(requestCode(*screen));
    // During the countdown the button stays enabled and only stops taking touches. A driver tap
    // would test just that, so sendSMS() is called directly to show that the method itself also
    // declines.
    EXPECT_FALSE(screen->sms.send->isUserInteractionEnabled());
    // A tap during the countdown asks for nothing.
    screen->sendSMS();
    settleReplies();
    EXPECT_EQ(http.requestsTo("/basic/randcode/sendSms").size(), 1u);
    EXPECT_TRUE(screen->sms.send->isEnabled());

    // One tick a second: 60 becomes 59 after the first, 1 after 59 seconds, and the sixtieth ends
    // the countdown. The button then takes touches again, the seconds are back at 60 for the next
    // run and the timer is gone.
    clock->advance(1);
    EXPECT_EQ(screen->sms.send->title(ControlState::Selected), "59s");
    clock->advance(58);
    EXPECT_EQ(screen->sms.send->title(ControlState::Selected), "1s");
    clock->advance(1);
    EXPECT_FALSE(screen->sms.send->isSelected());
    EXPECT_TRUE(screen->sms.send->isUserInteractionEnabled());
    EXPECT_EQ(screen->sms.send->title(), text("ZP_SendAngin"));
    EXPECT_EQ(screen->sms.seconds, 60);
    EXPECT_FALSE(screen->sms.timer);

    // A refusal: the button back with its first title, a new captcha, the
    // server's message.
    http.reply("POST", "/basic/randcode/sendSms", refused(1040201, "too often"));
    // Typing into the captcha field has already fetched captchas, so the refusal's new one is
    // recognised as one more than before.
    const size_t captchas = http.requestsTo("/getImgCode").size();
    toasts.clear();
    ASSERT_TRUE(driver->tap(screen->sms.send));
    // Checked straight after the tap, before any wait lets the reply be handled and the panel go.
    ASSERT_TRUE(screen->smsProgress() && screen->smsProgress()->isVisible()) << "no progress panel while it waits";
    EXPECT_FALSE(screen->sms.send->isEnabled());
    ASSERT_TRUE(waitFor([&] { return screen->sms.send->isEnabled(); }));
    ASSERT_TRUE(waitForRequests("/getImgCode", captchas + 1));
    EXPECT_FALSE(screen->smsProgress());
    EXPECT_FALSE(screen->sms.send->isSelected());
    EXPECT_EQ(screen->sms.send->title(), text("ZP_Send"));
    EXPECT_TRUE(toasted("too often"));

    // No answer at all: the button back, the panel gone.
    http.reply("POST", "/basic/randcode/sendSms", TestReply::dropConnection());
    ASSERT_TRUE(driver->tap(screen->sms.send));
    // Third request on this screen: the one that started the countdown, the refused one and this
    // one. The short captcha sent none.
    ASSERT_TRUE(waitForRequests("/basic/randcode/sendSms", 3));
    ASSERT_TRUE(waitFor([&] { return screen->sms.send->isEnabled(); }));
    EXPECT_FALSE(screen->smsProgress());
    EXPECT_FALSE(screen->sms.send->isSelected());
    EXPECT_FALSE(screen->wait && screen->wait->isShowing());
}

// The first reply is text instead of an image, so the failed load comes first: it shows a message
// and leaves graphicImage empty. Later replies are real pictures, fetched once by the captcha
// button and once by editing the field again.
TEST_F(BoundPhoneScreenTest, EveryEditOfTheCaptchaFieldLoadsAFreshCaptcha) {
    http.reply("GET", "/getImgCode", TestReply::text("not a picture"));
    auto screen = open(Screen::kChangeModeTitle);
    // No number: the prompt, nothing asked for.
    ASSERT_TRUE(driver->tap(screen->sms.imgCode));
    EXPECT_TRUE(toasted(text("ZP_InputPhone")));
    settleReplies();
    EXPECT_TRUE(http.requestsTo("/getImgCode").empty());

    typeInto(screen->sms.phone, kBoundPhoneNumber);
    ASSERT_TRUE(driver->tap(screen->sms.imgCode));
    ASSERT_TRUE(waitFor([&] { return toasted(text("ZP_ImageCodeFailed")); }));
    const auto first = http.requestsTo("/getImgCode");
    ASSERT_EQ(first.size(), 1u);
    // The captcha request joins calling code and number into one value, "8613700000042", whereas
    // the SMS request sends them as two fields.
    EXPECT_EQ(first[0].queryValue("telephone"), std::string("86") + kBoundPhoneNumber);
    EXPECT_FALSE(screen->graphicImage);

    http.reply("GET", "/getImgCode", captchaReply(Color::fromRgb(0x2060C0)));
    ASSERT_TRUE(driver->tap(screen->sms.graphicButton));
    ASSERT_TRUE(waitFor([&] { return screen->graphicImage != nullptr; }));
    // With a captcha shown, editing the field again still fetches one.
    endEditing();
    ASSERT_TRUE(driver->tap(screen->sms.imgCode));
    // Three in all: the failed load, the button's and this edit's. Editing had to end first so
    // that the tap begins a new edit.
    ASSERT_TRUE(waitForRequests("/getImgCode", 3));
    settleReplies();
    driver->layout();
    // The captcha is a single colour, so one pixel at the button's centre shows whether the
    // fetched picture was really drawn.
    const PixelProbe probe(app().window->snapshot());
    const auto frame = screen->sms.graphicButton->frameInWindow();
    EXPECT_TRUE(PixelProbe::near(probe.at(Point{frame.midX(), frame.midY()}), Color::fromRgb(0x2060C0), 0.08))
        << PixelProbe::describe(probe.at(Point{frame.midX(), frame.midY()}));
}

TEST_F(BoundPhoneScreenTest, TheCallingCodeAndTheKeyboardFollowTheDefaultsThePickerAndTheConfiguration) {
    struct Case {
        const char* name;
        // JSON null means that the key is removed. The string "(null)" is a different case: it is
        // really saved, and must still lead to +86.
        nlohmann::json saved;
        int64_t registerKind;
        const char* title;
        platform::KeyboardType keyboard;
    };
    const std::vector<Case> cases{
        {"none saved", nullptr, 0, "+86", platform::KeyboardType::NumberPad},
        {"(null)", "(null)", 2, "+86", platform::KeyboardType::NumberPad},
        {"852", "852", 1, "+852", platform::KeyboardType::Default},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto& defaults = platform::UserDefaults::standard();
        if (c.saved.is_null())
            defaults.remove("myUserAreacode");
        else
            defaults.set("myUserAreacode", c.saved);
        // Saved code and configuration are both in place before the screen opens, as each row
        // checks the screen just as it comes up.
        server().config->regeditPhoneOrName = c.registerKind;
        auto screen = open(Screen::kChangeModeTitle);
        EXPECT_EQ(screen->sms.areaCodeBtn->title(), c.title);
        // The digits are the title without its plus sign: "+852" gives "852".
        EXPECT_EQ(screen->areaCodeDigits(), std::string(c.title).substr(1));
        EXPECT_EQ(screen->sms.phone->keyboardType(), c.keyboard);
        screen->actionQuit();
        clock->advance(1);
        driver->settle();
    }

    // The picker's choice.
    auto screen = open(Screen::kChangeModeTitle);
    // The last row left "852" saved, so this screen does not start at +60 and the change can only
    // come from the picker.
    ASSERT_TRUE(driver->tap(screen->sms.areaCodeBtn));
    auto picker = std::dynamic_pointer_cast<QV_CountryCodeViewController>(top());
    ASSERT_TRUE(picker) << "no country picker";
    // Reports a choice to the picker's delegate directly, without depending on the rows of its
    // list.
    picker->qv_didSelect.performOnMainThread(picker->qv_telAreaDelegate.lock(), "60");
    driver->settle();
    EXPECT_EQ(screen->sms.areaCodeBtn->title(), "+60");
    EXPECT_EQ(screen->areaCodeDigits(), "60");
}

TEST_F(BoundPhoneScreenTest, SnapshotOfTheSetModeForm) {
    auto screen = open(Screen::kSetModeTitle);
    typeInto(screen->sms.phone, kBoundPhoneNumber);
    endEditing();
    driver->layout();
    driver->writeSnapshot("bound-phone-set-mode");
    const PixelProbe probe(app().window->snapshot());
    const auto& style = UIFactory::sharedUIFactory();
    const auto bind = screen->bindButton->frameInWindow();
    // The samples are taken a few points inside or outside a frame's edge, so they depend on the
    // layout: moving a control or changing a gap can put them on another colour.
    EXPECT_TRUE(PixelProbe::near(probe.at(Point{bind.x() + 8, bind.midY()}), Color::fromRgb(0xEF3C34), 0.05));
    const auto send = screen->sms.send->frameInWindow();
    EXPECT_TRUE(PixelProbe::near(probe.at(Point{send.x() + 6, send.midY()}), Color::fromRgb(0xEDEFF1), 0.03));
    // Page background between the code card and the send button, and
    // under the password card.
    EXPECT_TRUE(PixelProbe::near(probe.at(Point{send.x() - 5, send.midY()}), style.globalBgColor, 0.03));
    const auto passwords = screen->loginConfirmPwsTF->frameInWindow();
    // The confirmation field is the lowest of the password card, so ten points under it is already
    // page background, while its own middle is card white.
    EXPECT_TRUE(PixelProbe::near(probe.at(Point{passwords.x() + 40, passwords.maxY() + 10}), style.globalBgColor, 0.03));
    EXPECT_TRUE(PixelProbe::near(probe.at(Point{passwords.x() + 40, passwords.midY()}), Color::whiteColor(), 0.03));
    // The bind button lies below the password card.
    EXPECT_GT(bind.y(), passwords.maxY());
    const auto code = screen->sms.areaCodeBtn->frameInWindow();
    // Counts dark pixels instead of comparing glyphs: more than ten show that the calling code is
    // drawn, whatever the font's exact shapes.
    EXPECT_GT(probe.count(code, [](Color c) { return c.red < 0.5 && c.alpha > 0.5; }), 10);
}

// ---- the second step ---------------------------------------------------------------------------------

TEST_F(BoundPhoneScreenTest, TheSecondStepTakesItsTitleAtInitAndItsWaitIndicatorStops) {
    http.reply("POST", "/basic/randcode/sendSms", ok(nlohmann::json::object()));
    auto step = std::make_shared<QV_changePhoneNumStepTwo>();
    step->naviTitle = "Step two";
    step->init();
    // Set after init() and before the screen is shown: the title is fixed by init(), not read when
    // the view appears.
    step->naviTitle = "too late";
    show(step);
    EXPECT_TRUE(driver->findByText("Step two"));
    EXPECT_FALSE(driver->findByText("too late"));
    EXPECT_TRUE(step->qv_isGotoBack);
    EXPECT_EQ(step->areaCodeBtn->title(), "+86");
    EXPECT_EQ(step->phoneField->placeholder(), text("ZPBinding_NewPhonePlaceholder"));
    EXPECT_EQ(step->imageCodeField->placeholder(), text("ZPBinding_ImageCodePlaceholder"));
    EXPECT_EQ(step->smsCodeField->placeholder(), text("ZPBinding_SmsCodeShortPlaceholder"));
    EXPECT_EQ(step->smsCodeButton->title(), text("GET_VERIFICATION_CODE"));
    EXPECT_EQ(step->nextButton->title(), text("ZPBinding_ChangeBinding"));
    // The card sits 24 points lower when the status bar is taller than 20 points.
    EXPECT_DOUBLE_EQ(step->phoneCard->frameInWindow().y(), platform::Screen::statusBarHeight() > 20 ? 100 : 76);
    EXPECT_GT(step->codeCard->frameInWindow().y(), step->phoneCard->frameInWindow().maxY());
    EXPECT_GT(step->nextButton->frameInWindow().y(), step->codeCard->frameInWindow().maxY());

    // The captcha button works out the address and loads nothing.
    typeInto(step->phoneField, kBoundPhoneNumber);
    QV_ZPUserObject::sharedUserInstance()->profile().areaCode = "852";
    // The address follows the calling code of the shared user, "852" here, and not the button's
    // +86. The two fallbacks differ on purpose of the comparison: if both calls gave nothing, ""
    // against "?" would still fail.
    EXPECT_EQ(step->getImageCode().value_or(""),
              ZPServer::sharedServer().accounts().getImgCode(kBoundPhoneNumber, "852").value_or("?"));
    ASSERT_TRUE(driver->tap(step->imageCodeButton));
    // The code and change buttons start nothing.
    ASSERT_TRUE(driver->tap(step->smsCodeButton));
    ASSERT_TRUE(driver->tap(step->nextButton));
    settleReplies();
    EXPECT_TRUE(http.requestsTo("/getImgCode").empty());
    EXPECT_TRUE(http.requestsTo("/basic/randcode/sendSms").empty());

    // Its code request shows the wait indicator until the reply, whatever
    // it is.
    typeInto(step->imageCodeField, "x9z");
    // The number typed earlier is still in its field, so only the captcha had to be added.
    step->getPhoneCode();
    EXPECT_TRUE(step->wait && step->wait->isShowing());
    ASSERT_TRUE(waitForRequests("/basic/randcode/sendSms", 1));
    ASSERT_TRUE(waitFor([&] { return !step->wait->isShowing(); }));
    // Still "86", although the shared user's code is now "852": the SMS request does not follow
    // the value that the captcha address uses.
    EXPECT_EQ(http.requestsTo("/basic/randcode/sendSms")[0].formValue("areaCode"), "86");
    http.reply("POST", "/basic/randcode/sendSms", refused(1040201, "too often"));
    step->getPhoneCode();
    EXPECT_TRUE(step->wait->isShowing());
    ASSERT_TRUE(waitFor([&] { return !step->wait->isShowing(); }));
    EXPECT_TRUE(toasted("too often"));
    http.reply("POST", "/basic/randcode/sendSms", TestReply::dropConnection());
    step->getPhoneCode();
    ASSERT_TRUE(waitFor([&] { return !step->wait->isShowing(); }));
    endEditing();
    clock->advance(1);
    driver->settle();
    driver->writeSnapshot("phone-change-step-two");
}

} // namespace
