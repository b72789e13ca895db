// The registration screen on the real window against the loopback API
// server: the order of the input checks and their tips, the kind switch,
// the captcha, the SMS send with its countdown (with and without a code in
// the reply), the exact "verify/telephone" fields, bind mode and the
// agreement page.
#include "RegisterTestSupport.h"

#include "BuildSettings.h"
#include "PixelProbe.h"
#include "QV_CountryCodeViewController.h"
#include "QV_LoginViewController.h"
#include "QV_SegmentSwitch.h"
#include "QV_webpage_QVVC.h"
#include "TestRun.h"
#include "UIFactory.h"

// Drives the registration screen with taps and typing, then checks what the user sees (tips,
// titles, layout) and what the loopback server recorded. A test sets its server replies and most
// configuration switches first, opens the screen with openRegister, fills fields with typeInto and
// taps a button. Clearing the recorded requests just before a tap ties the later checks to that
// tap. To show that a request was sent, a test polls with waitFor; to show that none was, it
// settles for a fixed time and then looks at the record.
ZPCHAT_TEST_TIME_LIMIT("RegisterScreenTest", 120);

namespace {

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class RegisterScreenTest : public RegisterFlowTest {};

// Each case spoils one input and keeps the others valid, so the tip that appears names the check
// that failed.
TEST_F(RegisterScreenTest, PhoneChecksRunInOrderAndStopBeforeAnyRequest) {
    // The reply carries the code 246810, which gives the screen something to compare with. The
    // case 135791 has the right length and can be refused without the server because it differs
    // from that code.
    serveSms(true);
    struct Case {
        const char* name;
        std::string phone;
        std::string sms;
        std::string password;
        const char* tip;
    };
    const std::vector<Case> cases = {
        {"12 prefix", "12345678901", kSmsCode, kPassword, "PhoneRegistFormatError"},
        {"short code", kPhone, "24681", kPassword, "inputPhoneVC_MsgCodeNotOK"},
        {"other code", kPhone, "135791", kPassword, "inputPhoneVC_MsgCodeNotOK"},
        {"five-letter password", kPhone, kSmsCode, "12345", "PasswordRegistFomatError"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto screen = openRegister(0);
        // The SMS is sent for a valid number first, whatever the case is about; the case's own
        // phone is typed only after the send has been answered.
        typeInto(screen->sms.phone, kPhone);
        endEditing();
        sendSmsFrom(*screen);
        // typeInto adds to what the field already holds. Without this the field would read
        // 13800138000 followed by the case's number, and every case would fail on the phone
        // format.
        screen->sms.phone->setText("");
        typeInto(screen->sms.phone, c.phone);
        typeInto(screen->sms.code, c.sms);
        typeInto(screen->passwordField, c.password);
        http.clearRequests();
        driver->tap(screen->registerButton);
        // A request sent by mistake needs time to reach the server; checking at once could find
        // the list empty too early.
        settle(0.2);
        EXPECT_EQ(lastTip(), localized(c.tip));
        EXPECT_TRUE(http.requestsTo("/verify/telephone").empty());
        // Leaves the stack as it was before this case, so the next one opens a fresh screen with
        // empty fields and no SMS sent.
        closeScreen(*screen);
    }
}

// What reached the server besides "config", which the sign-in screen under
// the registration fetches on its own as the network is reported (on a
// loaded machine, after the test has cleared the requests).
size_t registerScreenRequestsBesidesConfig(const HttpTestServer& server) {
    size_t count = 0;
    for (const auto& request : server.requests())
        if (request.path != "/config") ++count;
    return count;
}

// An empty phone does not end the checks: the prompt to enter a number comes first, and the format
// check then fails on the same empty text and adds a second tip. The order of the two is part of
// what is tested.
TEST_F(RegisterScreenTest, AnEmptyPhoneShowsItsTipThenTheFirstFailingCheckAndSendsNothing) {
    auto screen = openRegister(0);
    typeInto(screen->passwordField, kPassword);
    http.clearRequests();
    driver->tap(screen->registerButton);
    settle(0.2);
    const auto tips = driver->toastTexts();
    // Guards the index below: size() is unsigned, so with fewer than two tips size() - 2 would
    // wrap round to a huge number.
    ASSERT_GE(tips.size(), 2u);
    EXPECT_EQ(tips[tips.size() - 2], localized("ZP_InputPhone"));
    EXPECT_EQ(tips.back(), localized("PhoneRegistFormatError"));
    EXPECT_EQ(registerScreenRequestsBesidesConfig(http), 0u);
}

// Four letters are too few and seventeen too many, while the five characters of "ab123" pass.
// "123456" has an acceptable length but is all digits, so it gets a tip of its own.
TEST_F(RegisterScreenTest, AccountNameChecks) {
    struct Case {
        std::string name;
        const char* tip; // nullptr: passes
    };
    for (const Case& c : {Case{"abcd", "UsernameRegistFomatError"}, Case{"abcdefghijklmnopq", "UsernameRegistFomatError"},
                          Case{"123456", "UsernameShoudnotPureInt"}, Case{"ab123", nullptr}}) {
        SCOPED_TRACE(c.name);
        // Needed by the passing name alone. The test looks at the request and not at what follows,
        // so a refusal (resultCode 0) is enough and no later registration step has to be served.
        http.reply("POST", "/verify/telephone", TestReply::json(R"({"resultCode":0,"resultMsg":"taken"})"));
        auto screen = openRegister(1);
        typeInto(screen->sms.phone, c.name);
        typeInto(screen->passwordField, kPassword);
        http.clearRequests();
        driver->tap(screen->registerButton);
        if (c.tip) {
            settle(0.2);
            EXPECT_EQ(lastTip(), localized(c.tip));
            EXPECT_TRUE(http.requestsTo("/verify/telephone").empty());
        } else {
            ASSERT_TRUE(waitFor([&] { return !http.requestsTo("/verify/telephone").empty(); }));
            const auto request = http.requestsTo("/verify/telephone").front();
            EXPECT_EQ(request.formValue("telephone"), "ab123");
            EXPECT_EQ(request.formValue("registerType"), "1");
        }
        closeScreen(*screen);
    }
}

TEST_F(RegisterScreenTest, TheRequiredInviteCodeIsCheckedAndSent) {
    // Set before the screen is opened, since the fixture leaves the switch at 0 and the invite
    // field is expected as soon as the screen is up.
    server().config->registerInviteCode = 1;
    http.reply("POST", "/verify/telephone", TestReply::json(R"({"resultCode":0,"resultMsg":"no"})"));
    auto screen = openRegister(1);
    ASSERT_TRUE(screen->inviteField);
    typeInto(screen->sms.phone, "alice7");
    typeInto(screen->passwordField, kPassword);
    driver->tap(screen->registerButton);
    settle(0.2);
    EXPECT_EQ(lastTip(), localized("ZP_EnterInvitationCode"));
    EXPECT_TRUE(http.requestsTo("/verify/telephone").empty());
    // Name and password are still in their fields, so the missing invite code is the one thing
    // that changes between the two taps. The first tap sent nothing, which makes front() below the
    // request of the second.
    typeInto(screen->inviteField, "INV42");
    driver->tap(screen->registerButton);
    ASSERT_TRUE(waitFor([&] { return !http.requestsTo("/verify/telephone").empty(); }));
    EXPECT_EQ(http.requestsTo("/verify/telephone").front().formValue("inviteCode"), "INV42");
}

TEST_F(RegisterScreenTest, TheKindSwitchEmptiesTheFieldsAndLaysTheFormOutAgain) {
    server().config->regeditPhoneOrName = 2;
    auto screen = openRegister(0);
    ASSERT_TRUE(screen->kindSwitch);
    // Segment order and registType run opposite ways: segment 1 is the phone kind (registType 0)
    // and segment 0 the account name kind (registType 1).
    EXPECT_EQ(screen->kindSwitch->qv_currentIndex(), 1);
    EXPECT_DOUBLE_EQ(screen->card->frame().height(), 3 * QV_RegisterViewController::kCellHeight);
    typeInto(screen->sms.phone, kPhone);
    typeInto(screen->passwordField, kPassword);
    endEditing();
    ASSERT_TRUE(driver->tap(screen->kindSwitch->segmentButtons()[0]));
    advance(0.35);
    EXPECT_EQ(screen->registType, 1);
    EXPECT_EQ(screen->sms.phone->text(), "");
    EXPECT_EQ(screen->passwordField->text(), "");
    // The card shrinks from three rows to two along with the hidden SMS row; a height left at
    // three would show that the form was not laid out again.
    EXPECT_DOUBLE_EQ(screen->card->frame().height(), 2 * QV_RegisterViewController::kCellHeight);
    EXPECT_FALSE(screen->sms.graphicButton->superview());
    EXPECT_TRUE(screen->smsRow->isHidden());
    EXPECT_EQ(screen->sms.phone->placeholder(), localized("SetAccountName"));
    ASSERT_TRUE(driver->tap(screen->kindSwitch->segmentButtons()[1]));
    EXPECT_EQ(screen->registType, 0);
    EXPECT_TRUE(screen->sms.graphicButton->superview());
}

TEST_F(RegisterScreenTest, TheCaptchaIsLoadedForTheNumberAndABadOneIsReported) {
    auto screen = openRegister(0);
    typeInto(screen->sms.phone, kPhone);
    endEditing();
    // The captcha button has not been tapped: entering a number and leaving the field is enough to
    // start the load.
    ASSERT_TRUE(waitFor([&] { return screen->graphicImage != nullptr; }));
    const auto request = http.requestsTo("/getImgCode").back();
    // The captcha route takes area code and number joined, without the plus sign: 8613800138000.
    // The SMS route takes the two in separate fields.
    EXPECT_EQ(request.queryValue("telephone"), std::string("86") + kPhone);
    EXPECT_EQ(screen->sms.graphicButton->image(), screen->graphicImage);

    // The request itself still succeeds, but the body cannot be decoded as a picture, so this
    // exercises the decoding failure and not a network error.
    http.reply("GET", "/getImgCode", TestReply::text("not an image"));
    const auto before = screen->graphicImage;
    driver->tap(screen->sms.graphicButton);
    ASSERT_TRUE(waitFor([&] { return shown("ZP_ImageCodeFailed"); }));
    // Compares pointers: after a failed reload the screen must still hold the very same image
    // object, not an empty one.
    EXPECT_EQ(screen->graphicImage, before);
}

TEST_F(RegisterScreenTest, TheSmsSendNeedsThreeCharactersAndCountsDownSixtySeconds) {
    serveSms(false);
    auto screen = openRegister(0);
    typeInto(screen->sms.phone, kPhone);
    typeInto(screen->sms.imgCode, "ab");
    endEditing();
    driver->tap(screen->sms.send);
    settle(0.2);
    EXPECT_EQ(lastTip(), localized("ZP_inputImgCode"));
    // A local refusal must not start the countdown, or the user would have to wait before
    // correcting the image code.
    EXPECT_TRUE(screen->sms.send->isEnabled());
    EXPECT_TRUE(http.requestsTo("/basic/randcode/sendSms").empty());

    // Typed after the "ab" already in the field, giving "abc", the shortest image code that is
    // accepted.
    typeInto(screen->sms.imgCode, "c");
    endEditing();
    driver->tap(screen->sms.send);
    ASSERT_TRUE(waitFor([&] { return screen->sms.smsSent; }));
    const auto sent = http.requestsTo("/basic/randcode/sendSms").front();
    EXPECT_EQ(sent.formValue("telephone"), kPhone);
    EXPECT_EQ(sent.formValue("areaCode"), "86");
    EXPECT_EQ(sent.formValue("isRegister"), "1");
    EXPECT_EQ(sent.formValue("imgCode"), "abc");
    EXPECT_FALSE(screen->sms.smsCode.has_value());
    // Read as soon as the reply is in. waitFor moves the manual clock by 50 ms a round, so further
    // waiting before this line could bring the count below 60.
    EXPECT_EQ(screen->sms.send->title(), "60s");
    EXPECT_FALSE(screen->sms.send->isEnabled());
    advance(1);
    EXPECT_EQ(screen->sms.send->title(), "59s");
    // The count stood at 59 after the first second, so 58 more leave 1. One last second makes 60
    // in all and ends the countdown.
    advance(58);
    EXPECT_EQ(screen->sms.send->title(), "1s");
    advance(1);
    EXPECT_EQ(screen->sms.send->title(), localized("ZP_SendAngin"));
    EXPECT_TRUE(screen->sms.send->isEnabled());
    // The counter is put back to its start, so that a second send counts down from 60 again.
    EXPECT_EQ(screen->sms.seconds, 60);
}

TEST_F(RegisterScreenTest, ARefusedSmsSendReadiesTheButtonAndLoadsANewCaptcha) {
    http.reply("POST", "/basic/randcode/sendSms", TestReply::json(R"({"resultCode":0,"resultMsg":"wrong picture"})"));
    auto screen = openRegister(0);
    typeInto(screen->sms.phone, kPhone);
    endEditing();
    // The load started by the number must be counted before the send; arriving later, it would
    // pass for the new captcha that the refusal asks for.
    ASSERT_TRUE(waitFor([&] { return !http.requestsTo("/getImgCode").empty(); }));
    const size_t captchas = http.requestsTo("/getImgCode").size();
    typeInto(screen->sms.imgCode, "abcd");
    endEditing();
    driver->tap(screen->sms.send);
    ASSERT_TRUE(waitFor([&] { return http.requestsTo("/getImgCode").size() > captchas; }));
    EXPECT_TRUE(screen->sms.send->isEnabled());
    EXPECT_EQ(screen->sms.send->title(), localized("ZP_Send"));
    const auto all = messages();
    // messages() joins the driver's toasts with the shell's, so the server's text is found
    // whichever of the two showed it. An alert does not count, as the next check requires that
    // there is none.
    EXPECT_NE(std::find(all.begin(), all.end(), "wrong picture"), all.end()) << ::testing::PrintToString(all);
    EXPECT_TRUE(shell.alerts.empty());
}

TEST_F(RegisterScreenTest, TheServerCheckCarriesTheTypedCodeWithOrWithoutACodeInTheSmsReply) {
    for (const bool withCode : {true, false}) {
        SCOPED_TRACE(withCode ? "code in the reply" : "no code in the reply");
        serveSms(withCode);
        http.reply("POST", "/verify/telephone", TestReply::json(R"({"resultCode":0,"resultMsg":"stop here"})"));
        // Drops the check request of the previous pass; otherwise front() below would return that
        // one and the second pass would test nothing new.
        http.clearRequests();
        auto screen = openRegister(0);
        fillPhoneForm(*screen);
        // Shows that the two passes really differ: the screen keeps a code when the reply has one
        // and stays without a value otherwise. In both, the server is sent the code that was
        // typed.
        EXPECT_EQ(screen->sms.smsCode.has_value(), withCode);
        driver->tap(screen->registerButton);
        ASSERT_TRUE(waitFor([&] { return !http.requestsTo("/verify/telephone").empty(); }));
        const auto check = http.requestsTo("/verify/telephone").front();
        EXPECT_EQ(check.formValue("telephone"), kPhone);
        EXPECT_EQ(check.formValue("smsCode"), kSmsCode);
        EXPECT_EQ(check.formValue("areaCode"), "86");
        EXPECT_EQ(check.formValue("registerType"), "0");
        EXPECT_FALSE(check.formValue("serial").empty());
        EXPECT_FALSE(check.hasHeader("inviteCode"));
        closeScreen(*screen);
    }
}

// The code typed is the one other tests get accepted, so its form is not the reason for the
// refusal. A send whose reply holds no code lets the check go on to the server; no send at all
// stops it on the screen.
TEST_F(RegisterScreenTest, WithoutAnySmsSentEveryCodeIsRefused) {
    auto screen = openRegister(0);
    typeInto(screen->sms.phone, kPhone);
    typeInto(screen->sms.imgCode, "abcd");
    typeInto(screen->sms.code, kSmsCode);
    typeInto(screen->passwordField, kPassword);
    http.clearRequests();
    driver->tap(screen->registerButton);
    settle(0.2);
    EXPECT_EQ(lastTip(), localized("inputPhoneVC_MsgCodeNotOK"));
    EXPECT_TRUE(http.requestsTo("/verify/telephone").empty());
}

TEST_F(RegisterScreenTest, BindModeWithAnEmptyPhoneSendsNothing) {
    auto screen = openRegister(0, true);
    EXPECT_EQ(screen->registerButton->title(), localized("BIND"));
    EXPECT_FALSE(screen->loginButton);
    typeInto(screen->passwordField, kPassword);
    http.clearRequests();
    driver->tap(screen->registerButton);
    settle(0.3);
    // A bind goes to /user/otherBindPhonePassWord, so looking at /verify/telephone alone would
    // prove little; the count takes in every path but /config.
    EXPECT_EQ(registerScreenRequestsBesidesConfig(http), 0u);
}

TEST_F(RegisterScreenTest, ABindStoresTheDigestForTheAppAndItsExtensions) {
    serveSms(false);
    http.reply("POST", "/user/otherBindPhonePassWord", TestReply::json(R"({"resultCode":1,"data":{}})"));
    // An old value in the shared store makes the later comparison show that the bind overwrote it,
    // not merely that an entry exists.
    platform::SecureStore::shared().set("myShareExtensionPassword", "stale");
    auto screen = openRegister(0, true);
    // Six characters, so it passes the length check that refuses five. Code that took this text
    // for a missing value would send or store something else.
    fillPhoneForm(*screen, "(null)");
    driver->tap(screen->registerButton);
    ASSERT_TRUE(waitFor([&] { return !http.requestsTo("/user/otherBindPhonePassWord").empty(); }));
    // The server records the request before the screen has handled the reply. Waiting until the
    // screen has left the top of the stack keeps the store checks from running too early.
    ASSERT_TRUE(waitFor([&] { return topScreen<QV_RegisterViewController>() == nullptr; }));
    const auto bind = http.requestsTo("/user/otherBindPhonePassWord").front();
    EXPECT_EQ(bind.formValue("telePhone"), kPhone);
    EXPECT_EQ(bind.formValue("passWord"), "(null)");
    EXPECT_EQ(bind.formValue("smsCode"), kSmsCode);
    // "(null)" is a password like any other.
    const std::string digest = platform::md5Hex("(null)");
    // value_or turns a missing entry into a plain mismatch with the digest, so the test fails with
    // a readable message.
    EXPECT_EQ(platform::SecureStore::app().get("myUserPassword").value_or(""), digest);
    EXPECT_EQ(platform::SecureStore::shared().get("myShareExtensionPassword").value_or(""), digest);
    const auto all = messages();
    EXPECT_NE(std::find(all.begin(), all.end(), localized("ZPRegister_BindSucceeded")), all.end());
}

TEST_F(RegisterScreenTest, TheAgreementPageUsesTheWebsiteSettingAndHttpsByDefault) {
    auto screen = openRegister(0);
    BuildSettings::shared().set("productWebsite", "www.example.org");
    EXPECT_EQ(screen->protocolUrl(), "https://www.example.org/agreement/en.html");
    BuildSettings::shared().set("productWebsite", "http://127.0.0.1:8092/");
    EXPECT_EQ(screen->protocolUrl(), "http://127.0.0.1:8092/agreement/en.html");
    BuildSettings::shared().set("productWebsite", "");
    // The address can also come from the server's configuration, and a host without a scheme gets
    // https there too.
    server().config->website = "site.example";
    EXPECT_EQ(screen->protocolUrl(), "https://site.example/agreement/en.html");
    // Tapped after the settings have their final values, so that the opened page can be compared
    // with the last address checked above.
    ASSERT_TRUE(driver->tap(screen->agreementButton));
    driver->settle();
    auto page = topScreen<QV_webpage_QVVC>();
    ASSERT_TRUE(page);
    EXPECT_EQ(page->url, "https://site.example/agreement/en.html");
    EXPECT_FALSE(page->isSend);
}

TEST_F(RegisterScreenTest, TheAreaCodeComesFromThePickerAsDigitsAndTheLoginButtonGoesBack) {
    auto screen = openRegister(0);
    EXPECT_EQ(screen->sms.areaCodeBtn->title(), "+86");
    ASSERT_TRUE(driver->tap(screen->sms.areaCodeBtn));
    advance(0.5);
    auto picker = topScreen<QV_CountryCodeViewController>();
    ASSERT_TRUE(picker);
    // Checks that the picker would report to this screen. The picker is then closed without a
    // choice, and the test makes the callback itself with "44".
    EXPECT_TRUE(picker->qv_didSelect.isAnsweredBy(screen));
    picker->actionQuit();
    advance(0.5);
    screen->didSelectTelArea("44");
    EXPECT_EQ(screen->sms.areaCodeBtn->title(), "+44");
    // The plus sign belongs to the button's title only; requests are built from the bare digits,
    // as in 44 followed by 7700900123 below.
    EXPECT_EQ(screen->areaDigits(), "44");
    // Outside +86 the mainland pattern is not applied.
    typeInto(screen->sms.phone, "7700900123");
    endEditing();
    ASSERT_TRUE(waitFor([&] { return !http.requestsTo("/getImgCode").empty(); }));
    EXPECT_EQ(http.requestsTo("/getImgCode").back().queryValue("telephone"), "447700900123");
    EXPECT_FALSE(shown("PhoneRegistFormatError"));
    ASSERT_TRUE(driver->tap(screen->loginButton));
    advance(0.5);
    EXPECT_TRUE(topScreen<QV_LoginViewController>());
}

TEST_F(RegisterScreenTest, SnapshotOfThePhoneKind) {
    auto screen = openRegister(0);
    typeInto(screen->sms.phone, kPhone);
    endEditing();
    // The captcha arrives over the network, and its colour is sampled below; a snapshot taken
    // earlier would not show it yet.
    ASSERT_TRUE(waitFor([&] { return screen->graphicImage != nullptr; }));
    driver->layout();
    const std::string path = driver->writeSnapshot("phone");
    ASSERT_FALSE(path.empty());
    // The pixels come from a new snapshot of the window, not from the file written above. Its
    // points are window coordinates, which is why the frames below are taken with frameInWindow.
    const PixelProbe probe(AppDelegate::shared().window->snapshot());
    auto colourAt = [&](double x, double y) { return probe.at(platform::Point(x, y)); };
    // The register button's red and the captcha's green.
    const auto button = screen->registerButton->frameInWindow();
    EXPECT_TRUE(PixelProbe::near(colourAt(button.x() + 6, button.y() + button.height() / 2),
                                 platform::Color::fromRgb(0xEF3C34)));
    const auto captcha = screen->sms.graphicButton->frameInWindow();
    // captchaPng fills its whole picture with this green, so finding it at the centre of the
    // button shows that the served image was decoded and drawn.
    EXPECT_TRUE(PixelProbe::near(colourAt(captcha.x() + captcha.width() / 2, captcha.y() + captcha.height() / 2),
                                 platform::Color::fromRgb(0x2E7D32)));
    // The white card on the grey page.
    const auto card = screen->card->frameInWindow();
    EXPECT_TRUE(PixelProbe::near(colourAt(card.x() + card.width() - 6, card.y() + 20), platform::Color::whiteColor()));
    // Six points below the card's bottom edge is already the page, so this and the white point
    // just inside the card together place the edge between them.
    EXPECT_TRUE(PixelProbe::near(colourAt(card.x() + 20, card.y() + card.height() + 6),
                                 UIFactory::sharedUIFactory().globalBgColor));
}

} // namespace
