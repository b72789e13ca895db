// The phone-input step of registration over loopback HTTP: the order of the
// register button's checks and their toasts, the first field's input rules
// by registration kind, the SMS road against a server that returns the code
// and one that does not (the typed code goes on), the skip and terms roads,
// a refused number check, and snapshots of both layouts.

#include "SmsFlowsTestSupport.h"

#include "ImageView.h"
#include "Label.h"
#include "Md5.h"
#include "Pasteboard.h"
#include "PresentationList.h"
#include "ProgressHud.h"
#include "QV_CountryCodeViewController.h"
#include "QV_PSRegisterBaseVC.h"
#include "QV_SkinManage.h"
#include "QV_VersionManageTool.h"
#include "QV_ZPTipBlackView.h"
#include "QV_ZPUserObject.h"
#include "QV_inputPhone_QVVC.h"
#include "QV_webpage_QVVC.h"
#include "TextsShownCut.h"
#include "UserDefaults.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using platform::Color;
using platform::ControlState;
using platform::Point;

// The number has 11 digits, the length at which the number field cuts its text, so it is kept
// whole when typed.
constexpr const char* kStepPhone = "13800000002";
constexpr const char* kStepPassword = "secret-7";

// The three server settings a case varies, filled by position: open({0, 0, 2}) means phone
// numbers, no SMS code, optional invitation. regeditPhoneOrName is 0 for numbers, 1 for account
// names and 2 for both. registerInviteCode is 1 where an invitation is required and 2 where it may
// be left out. The defaults are the strictest road: a number, an SMS code and an invitation.
struct InputPhoneStepConfig {
    int regeditPhoneOrName = 0;
    int isOpenSMSCode = 1;
    int registerInviteCode = 1;
};

class InputPhoneStepTest : public SmsFlowsTest {
protected:
    // The base comes first because it sets up what the replies are registered on. Both replies are
    // defaults: a test that registers the same route again replaces them, as the refused number
    // check does. The captcha's green is the colour the snapshot test looks for.
    void SetUp() override {
        SmsFlowsTest::SetUp();
        http.reply("GET", "/getImgCode", captchaReply(Color::fromRgb(0x30A050)));
        http.reply("POST", "/verify/telephone", TestReply::json(R"({"resultCode":1,"data":{}})"));
    }

    // Step picks the variant of the screen. The settings are written before the step is built and
    // shown, so that its layout and its checks see this case's values. They stay on the server's
    // configuration until the next open().
    template <class Step = QV_inputPhone_QVVC>
    std::shared_ptr<Step> open(InputPhoneStepConfig c = {}) {
        auto& config = *server().config;
        config.regeditPhoneOrName = c.regeditPhoneOrName;
        config.isOpenSMSCode = c.isOpenSMSCode;
        config.registerInviteCode = c.registerInviteCode;
        auto step = std::make_shared<Step>();
        step->init();
        show(step);
        return step;
    }

    // Closes a screen and lets the navigator's slide end.
    void close(const platform::ViewControllerRef& screen) {
        // A screen that is null or of another base class is not asked to quit; then only the time
        // passes.
        if (auto base = std::dynamic_pointer_cast<TGBaseViewController>(screen)) base->actionQuit();
        // A hand-over queues its push before the close: two slides.
        clock->advance(3 * platform::ViewController::kTransitionDuration);
        driver->settle();
    }
    // Lets a tip over the middle of the window fade and go.
    void letTipsGo() {
        // The clock moves on for everything, so a running countdown loses these 2.5 seconds too.
        clock->advance(kTipSeconds);
        driver->settle();
    }
    // The black tip's fade, or the hud tip's 1.5 s and its fade.
    static constexpr double kTipSeconds = 2.5;

    // The profile step the screen handed over to, or null.
    std::shared_ptr<QV_PSRegisterBaseVC> profileStep() { return std::dynamic_pointer_cast<QV_PSRegisterBaseVC>(top()); }

    // Number, password and captcha typed, the code requested and answered
    // with `reply`, the countdown started.
    void requestCode(QV_InputPhoneStepVC& step, const std::string& reply) {
        // The reply must be in place before the tap, since one tap leads to the number check and,
        // once that is accepted, to the code request.
        http.reply("POST", "/basic/randcode/sendSms", TestReply::json(reply));
        typeInto(step.sms.phone, kStepPhone);
        typeInto(step.pwd, kStepPassword);
        typeInto(step.sms.imgCode, "x7k");
        ASSERT_TRUE(driver->tap(step.sms.send));
        // The selected state marks the running countdown, which starts only when the code request
        // was accepted, so waiting for it covers both requests. A failed ASSERT here returns from
        // this helper only; the calling test goes on.
        ASSERT_TRUE(waitFor([&] { return step.sms.send->isSelected(); })) << "no code request answered";
    }
    // requestCode, and the tip of the sent code gone (the countdown moves on
    // meanwhile).
    void requestCodeAndLetTheTipGo(QV_InputPhoneStepVC& step, const std::string& reply) {
        requestCode(step, reply);
        letTipsGo();
    }
    // The register button and the number check's answer.
    void registerAndWait(QV_InputPhoneStepVC& step) {
        // Earlier checks count too: after requestCode there is already one, so the wait is for the
        // second. The press must pass the button's local checks, or no request goes out and the
        // wait fails. What follows the answer, a toast or the hand-over, is there once
        // settleReplies() returns.
        const size_t before = http.requestsTo("/verify/telephone").size();
        ASSERT_TRUE(driver->tap(step.registerBtn));
        ASSERT_TRUE(waitForRequests("/verify/telephone", before + 1));
        settleReplies();
    }
};

TEST_F(InputPhoneStepTest, TheRegisterButtonChecksInItsOrderAndSendsOnlyWhenAllPass) {
    // An empty phone or invite leaves that field untouched. The toasts are the full list in the
    // order shown, and sends tells whether the number check goes out.
    struct Case {
        const char* name;
        int registerInviteCode;
        const char* phone;
        const char* password;
        const char* invite;
        std::vector<const char*> toasts;
        bool sends;
    };
    // The first two rows fix the order. With no number, a five-character password and no
    // invitation, two toasts come and none about the invitation: an empty number does not stop the
    // checks, a short password does. With six characters the invitation is reached and gives the
    // second toast.
    const std::vector<Case> cases{
        {"empty number, short password", 1, "", "12345", "", {"ZP_InputPhone", "ZP_TurePasswordAlert"}, false},
        {"empty number, no invitation", 1, "", "123456", "", {"ZP_InputPhone", "ZP_EnterInvitationCode"}, false},
        {"empty number", 1, "", "123456", "X1", {"ZP_InputPhone"}, false},
        {"no invitation where one is required", 1, kStepPhone, "123456", "", {"ZP_EnterInvitationCode"}, false},
        {"everything given", 1, kStepPhone, "123456", "X1", {}, true},
        {"an optional invitation left out", 2, kStepPhone, "123456", "", {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        http.clearRequests();
        auto step = open({0, 1, c.registerInviteCode});
        if (*c.phone) typeInto(step->sms.phone, c.phone);
        typeInto(step->pwd, c.password);
        if (*c.invite) typeInto(step->inviteCode, c.invite);
        // Cleared after the typing, so that the list holds only what the press itself brings up.
        toasts.clear();
        ASSERT_TRUE(driver->tap(step->registerBtn));
        std::vector<std::string> expected;
        for (const char* key : c.toasts) expected.push_back(text(key));
        // Compared right after the tap, before the server's answer is waited for. SMS codes are on
        // and none was typed, so a complaint about the code can only follow the answer and does
        // not belong to this list.
        EXPECT_EQ(toasts, expected);
        if (c.sends) {
            ASSERT_TRUE(waitForRequests("/verify/telephone", 1));
            // Index 0 is this case's own request because the log was cleared at the top of the
            // loop.
            const auto sent = http.requestsTo("/verify/telephone")[0];
            EXPECT_EQ(sent.formValue("telephone"), kStepPhone);
            EXPECT_EQ(sent.formValue("inviteCode"), c.invite);
            EXPECT_FALSE(sent.form.empty());
        } else {
            // Time for a request to arrive if one had been sent; without it the empty log would
            // prove nothing.
            settleReplies();
            EXPECT_TRUE(http.requestsTo("/verify/telephone").empty());
        }
        close(step);
    }
}

TEST_F(InputPhoneStepTest, TheFirstFieldTakesLettersOnlyForAccountNamesAndIsCutToItsLength) {
    // Text goes in twice, typed and then pasted behind it, so that both ways of input meet the
    // filter and the length limit.
    struct Case {
        const char* name;
        int regeditPhoneOrName;
        const char* typed;
        const char* pasted;
        const char* kept;
        bool areaCodeShown;
        const char* placeholderKey;
    };
    // Filtering comes before cutting. For account names "ab_c-12345" keeps "abc12345", eight
    // characters, and of the pasted "678xyz" only "67" fits the limit of 10. For numbers "13a8"
    // keeps "138", and eight of the pasted digits fill it up to 11.
    const std::vector<Case> cases{
        {"account names", 1, "ab_c-12345", "678xyz", "abc1234567", false, "ZP_InputUserAccount"},
        {"phone numbers", 0, "13a8", "000000001234", "13800000000", true, "ZP_InputPhone"},
        {"both offered: a number field", 2, "1x39", "0000000012", "13900000000", true, "ZP_InputUserAccount"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // SMS codes are switched on in every row, so the hidden captcha and code rows of account
        // names follow from the registration kind alone.
        auto step = open({c.regeditPhoneOrName, 1, 1});
        typeInto(step->sms.phone, c.typed);
        platform::Pasteboard::general().setString(c.pasted);
        ASSERT_TRUE(step->sms.phone->performEditAction(platform::EditAction::Paste));
        EXPECT_EQ(step->sms.phone->text(), c.kept);
        EXPECT_EQ(!step->sms.areaCodeBtn->isHidden(), c.areaCodeShown);
        EXPECT_EQ(step->sms.phone->placeholder(), text(c.placeholderKey));
        // The captcha and code rows only where numbers are proven by SMS.
        EXPECT_EQ(!step->sms.imgCode->isHidden(), c.regeditPhoneOrName != 1);
        EXPECT_EQ(!step->sms.send->isHidden(), c.regeditPhoneOrName != 1);
        close(step);
    }
}

// SMS codes are on in the settings, yet account names skip them: no code request goes out and the
// next step gets no code. The account name travels in the user's telephone field, and the password
// is stored there as its MD5 digest.
TEST_F(InputPhoneStepTest, AccountNamesGoStraightToTheProfileStepAfterTheServerCheckWithTheDigestOnly) {
    auto step = open({1, 1, 1});
    typeInto(step->sms.phone, "annie01");
    typeInto(step->pwd, "NULL00");
    typeInto(step->inviteCode, "INV9");
    registerAndWait(*step);
    auto next = profileStep();
    ASSERT_TRUE(next) << "no hand-over";
    EXPECT_FALSE(next->isSmsRegister);
    EXPECT_EQ(next->registType, 1);
    EXPECT_EQ(next->inviteCode.value_or("?"), "INV9");
    EXPECT_FALSE(next->smsCode);
    ASSERT_TRUE(next->user);
    // The same object, not an equal one: the profile step goes on filling the shared user.
    EXPECT_EQ(next->user, QV_ZPUserObject::sharedUserInstance());
    EXPECT_EQ(next->user->profile().telephone, "annie01");
    EXPECT_EQ(next->user->profile().password, platform::md5Hex("NULL00"));
    EXPECT_TRUE(http.requestsTo("/basic/randcode/sendSms").empty());
}

TEST_F(InputPhoneStepTest, APasswordThatReadsLikeNullIsStillDigested) {
    // Six characters each: they pass the length rule as any other text, and
    // the digest helper of the API client would answer none for them.
    for (const char* password : {"(null)", "<null>"}) {
        SCOPED_TRACE(password);
        // Guards the premise of the test: if the helper began to answer a digest for these texts,
        // the checks below would no longer tell the two ways of digesting apart.
        ASSERT_FALSE(ZPServer::QV_getMD5StringWithStr(std::string(password)));
        // No SMS code and an optional invitation, so that number and password alone reach the
        // hand-over.
        auto step = open({0, 0, 2});
        typeInto(step->sms.phone, kStepPhone);
        typeInto(step->pwd, password);
        registerAndWait(*step);
        auto next = profileStep();
        ASSERT_TRUE(next);
        EXPECT_EQ(next->user->profile().password, platform::md5Hex(password));
        EXPECT_EQ(next->user->profile().areaCode, "86");
        close(next);
    }
}

TEST_F(InputPhoneStepTest, AgainstAServerThatReturnsTheCodeTheTypedCodeMustMatchForTheSameNumberAndCaptcha) {
    auto step = open();
    requestCode(*step, R"({"resultCode":1,"data":{"code":"654321"}})");
    // The number was checked first, then the code asked for.
    const auto check = http.requestsTo("/verify/telephone");
    ASSERT_EQ(check.size(), 1u);
    EXPECT_EQ(check[0].formValue("areaCode"), "86");
    // The number check carries a serial of its own; only its presence is fixed here, not its
    // value.
    EXPECT_FALSE(check[0].formValue("serial").empty());
    const auto sms = http.requestsTo("/basic/randcode/sendSms");
    ASSERT_EQ(sms.size(), 1u);
    EXPECT_EQ(sms[0].formValue("imgCode"), "x7k");
    EXPECT_EQ(sms[0].formValue("isRegister"), "0");
    EXPECT_EQ(step->sms.smsCode.value_or(""), "654321");
    EXPECT_EQ(step->sms.send->title(ControlState::Selected), "60s");
    // The tip of a sent code is the black tip view.
    const auto tips = driver->toastTexts();
    EXPECT_NE(std::find(tips.begin(), tips.end(), text("ZPAlert_SendOK")), tips.end());
    letTipsGo();

    typeInto(step->inviteCode, "INV1");
    struct Case {
        const char* name;
        const char* phone;
        const char* captcha;
        const char* code;
        const char* toast;
    };
    // Each row departs from the accepted set (number, captcha "x7k", code "654321") in one value.
    // The second and third rows type the right code and are still refused, because the code counts
    // only for the number and captcha it was requested with.
    const std::vector<Case> cases{
        {"a short code", kStepPhone, "x7k", "65432", "Quvo_inputPhone_QuvoVC_MsgCodeNotOK"},
        {"another number", "13800000009", "x7k", "654321", "ZP_No.Changed,Again"},
        {"another captcha", kStepPhone, "x7z", "654321", "ZP_ImageCodeErrorGetAgain"},
        {"another code", kStepPhone, "x7k", "111111", "Quvo_inputPhone_QuvoVC_MsgCodeNotOK"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // All three fields are typed anew for each row, so that the previous row's wrong value
        // does not decide this one.
        retype(step->sms.phone, c.phone);
        retype(step->sms.imgCode, c.captcha);
        retype(step->sms.code, c.code);
        toasts.clear();
        // The server accepts the number each time; the comparison with the returned code comes
        // after that answer, so the refusal is the step's own.
        registerAndWait(*step);
        EXPECT_TRUE(toasted(c.toast)) << (toasts.empty() ? "no toast" : toasts.back());
        EXPECT_EQ(top(), step);
    }
    // Back to the accepted set without a new code request: the four refusals have not used up the
    // returned code.
    retype(step->sms.phone, kStepPhone);
    retype(step->sms.imgCode, "x7k");
    retype(step->sms.code, "654321");
    registerAndWait(*step);
    auto next = profileStep();
    ASSERT_TRUE(next);
    EXPECT_TRUE(next->isSmsRegister);
    EXPECT_EQ(next->smsCode.value_or(""), "654321");
    EXPECT_EQ(next->inviteCode.value_or(""), "INV1");
    EXPECT_EQ(next->user->profile().password, platform::md5Hex(kStepPassword));
    // The plain password must not reach the user object.
    EXPECT_NE(next->user->profile().password, kStepPassword);
    EXPECT_EQ(next->user->profile().areaCode, "86");
    EXPECT_EQ(next->registType, 0);
}

TEST_F(InputPhoneStepTest, AReplyWithoutACodeLeavesTheTypedCodeToTheServer) {
    struct Case {
        const char* name;
        bool variantNoVek;
    };
    // Both variants take the same road; they differ here in the message for a code that was never
    // requested.
    for (const Case c : {Case{"QV", false}, Case{"NoVek", true}}) {
        SCOPED_TRACE(c.name);
        http.clearRequests();
        std::shared_ptr<QV_InputPhoneStepVC> step;
        if (c.variantNoVek)
            step = open<NoVek_inputPhone_NoVekVC>();
        else
            step = open<QV_inputPhone_QVVC>();
        // Before any code was asked for: the no-code message.
        typeInto(step->sms.phone, kStepPhone);
        typeInto(step->pwd, kStepPassword);
        typeInto(step->inviteCode, "INV1");
        typeInto(step->sms.code, "246810");
        registerAndWait(*step);
        // The key is read from the variant, so the check follows whichever message the opened
        // screen uses.
        EXPECT_TRUE(toasted(step->variant().noCodeKey));
        EXPECT_EQ(top(), step);

        http.reply("POST", "/basic/randcode/sendSms", TestReply::json(R"({"resultCode":1,"data":{}})"));
        typeInto(step->sms.imgCode, "x7k");
        ASSERT_TRUE(driver->tap(step->sms.send));
        // The countdown starts on an accepted request even when the reply holds no code.
        ASSERT_TRUE(waitFor([&] { return step->sms.send->isSelected(); }));
        letTipsGo();
        // smsCode is as unset as it was at the first press, yet the same typed code now goes on.
        // The step therefore has to tell "no code requested" from "requested, but not returned";
        // testing smsCode alone would refuse both.
        EXPECT_FALSE(step->sms.smsCode);
        registerAndWait(*step);
        auto next = profileStep();
        ASSERT_TRUE(next) << "the typed code did not go on";
        EXPECT_TRUE(next->isSmsRegister);
        EXPECT_EQ(next->smsCode.value_or(""), "246810");
        close(next);
    }
}

TEST_F(InputPhoneStepTest, TheSkipButtonShowsFromThirtySecondsOnAndHandsOverWithoutAnySmsCode) {
    auto step = open();
    requestCodeAndLetTheTipGo(*step, R"({"resultCode":1,"data":{"code":"654321"}})");
    EXPECT_TRUE(step->skipBtn->isHidden());
    // The tip's fade has already taken some seconds, so the step is worked out from what is left:
    // with 58 left it would be 27, and the title reads "31s" either way. One more second reaches
    // 30, where the button appears.
    clock->advance(step->sms.seconds - 31);
    EXPECT_EQ(step->sms.send->title(ControlState::Selected), "31s");
    EXPECT_TRUE(step->skipBtn->isHidden());
    clock->advance(1);
    EXPECT_FALSE(step->skipBtn->isHidden());
    // It stays once the countdown is over; the button is ready again.
    clock->advance(30);
    EXPECT_FALSE(step->skipBtn->isHidden());
    EXPECT_FALSE(step->sms.send->isSelected());
    EXPECT_EQ(step->sms.send->title(), text("ZP_SendAngin"));
    EXPECT_EQ(textsShownCut(*driver), "") << "the button is as wide as its longest title";
    // The counter is set back to its full length at the end, ready for the next request.
    EXPECT_EQ(step->sms.seconds, 60);

    // No invitation and no SMS code: the number check with the serial only.
    http.clearRequests();
    // The settings require an invitation and none was typed, but this road does not ask for one.
    ASSERT_TRUE(driver->tap(step->skipBtn));
    ASSERT_TRUE(waitForRequests("/verify/telephone", 1));
    settleReplies();
    const auto sent = http.requestsTo("/verify/telephone")[0];
    EXPECT_EQ(sent.formValue("telephone"), kStepPhone);
    EXPECT_FALSE(sent.formValue("serial").empty());
    auto next = profileStep();
    ASSERT_TRUE(next);
    EXPECT_FALSE(next->isSmsRegister);
    EXPECT_FALSE(next->smsCode);
    // The "?" stands for an unset value, so this proves that the invitation was handed over as an
    // empty text rather than left unset.
    EXPECT_EQ(next->inviteCode.value_or("?"), "");
}

TEST_F(InputPhoneStepTest, AnUntickedTermsBoxRunsTheServerCheckThenRefusesAndTheTermsPageFollowsTheSiteSetting) {
    struct Case {
        const char* name;
        bool noVek;
    };
    for (const Case c : {Case{"toast", false}, Case{"hud tip", true}}) {
        SCOPED_TRACE(c.name);
        http.clearRequests();
        std::shared_ptr<QV_InputPhoneStepVC> step;
        if (c.noVek)
            step = open<NoVek_inputPhone_NoVekVC>({0, 0, 2});
        else
            step = open<QV_inputPhone_QVVC>({0, 0, 2});
        // The terms start out ticked. Two images share the box, and exactly one of them shows at a
        // time.
        EXPECT_FALSE(step->agreeImgV->isHidden());
        EXPECT_TRUE(step->agreeNotImgV->isHidden());
        ASSERT_TRUE(driver->tap(step->agreeLabel));
        EXPECT_TRUE(step->agreeImgV->isHidden());
        EXPECT_FALSE(step->agreeNotImgV->isHidden());
        typeInto(step->sms.phone, kStepPhone);
        typeInto(step->pwd, kStepPassword);
        toasts.clear();
        // The helper requires the number check to go out, which fixes the order: the terms are
        // looked at only after the server's answer.
        registerAndWait(*step);
        EXPECT_EQ(top(), step);
        if (c.noVek) {
            // This variant shows its refusal as a progress hud, which is not recorded among the
            // toasts, so it is looked up in the list of presentations.
            bool hudTip = false;
            for (const auto& item : platform::PresentationList::shared().itemsOfKind({platform::PresentationKind::ProgressHud}))
                hudTip = hudTip || item->message() == text("ZP_NotAgreeProtocol");
            EXPECT_TRUE(hudTip);
            EXPECT_TRUE(toasts.empty());
            // The hud tip has to be gone before the box is tapped again.
            letTipsGo();
        } else {
            EXPECT_TRUE(toasted("ZP_NotAgreeProtocol"));
        }
        // Ticked again, the same press hands over.
        ASSERT_TRUE(driver->tap(step->agreeNotImgV));
        EXPECT_FALSE(step->agreeImgV->isHidden());
        registerAndWait(*step);
        ASSERT_TRUE(profileStep());
        close(profileStep());
    }

    struct Site {
        nlohmann::json setting;
        const char* url;
    };
    // The order matters. The null row leaves the setting alone and must come first, because a
    // setting once made stays for the later rows. A bare host gets https in front; one with a
    // scheme keeps it, and its trailing slash is not doubled.
    const std::vector<Site> sites{
        {nullptr, "https://www.zpchat.local/agreement/en.html"},
        {"site.example", "https://site.example/agreement/en.html"},
        {"http://127.0.0.1:8092/", "http://127.0.0.1:8092/agreement/en.html"},
    };
    // The configuration's site stands in for a setting.
    server().config->website = "config.example";
    EXPECT_EQ(open({0, 0, 2})->protocolUrl(), "https://config.example/agreement/en.html");
    close(top());
    // Cleared again, or the configuration's site would also answer for the null row, which expects
    // the built-in one.
    server().config->website.clear();
    for (const auto& s : sites) {
        SCOPED_TRACE(s.url);
        if (!s.setting.is_null()) BuildSettings::shared().set("productWebsite", s.setting);
        auto step = open({0, 0, 2});
        EXPECT_EQ(step->protocolUrl(), s.url);
        ASSERT_TRUE(driver->tap(step->termsLabel));
        auto page = std::dynamic_pointer_cast<QV_webpage_QVVC>(top());
        ASSERT_TRUE(page);
        EXPECT_EQ(page->url, s.url);
        EXPECT_FALSE(page->isSend);
        // The page lies on top of the step, so it is closed first.
        close(page);
        close(step);
    }
    // The page's file name follows the app language. The language is stored, then the localization
    // is reset, and only then is a step opened. The host is still the one set by the last row
    // above.
    platform::UserDefaults::standard().set("kLocalLanguage", "big5");
    QV_ZPConstant::sharedConstant().resetlocalized();
    EXPECT_EQ(open({0, 0, 2})->protocolUrl(), "http://127.0.0.1:8092/agreement/big5.html");
}

TEST_F(InputPhoneStepTest, ARefusedNumberCheckOfTheSendButtonLeavesNothingPendingAndAFailedSendOffersANewCaptcha) {
    // Registered over the accepting default, so the first check of this test is refused.
    http.reply("POST", "/verify/telephone", TestReply::json(R"({"resultCode":0,"resultMsg":"taken"})"));
    auto step = open();
    typeInto(step->sms.phone, kStepPhone);
    typeInto(step->pwd, kStepPassword);
    typeInto(step->inviteCode, "INV1");
    typeInto(step->sms.imgCode, "x7k");
    ASSERT_TRUE(driver->tap(step->sms.send));
    ASSERT_TRUE(waitForRequests("/verify/telephone", 1));
    settleReplies();
    // The flag marks a number check started by the send button. If it outlived the refusal, the
    // register button's next accepted check would be taken for the send button's and would request
    // a code.
    EXPECT_FALSE(step->isCheckToSMS);

    // The next check is the register button's: the SMS-mode checks follow
    // it, not a code request.
    http.reply("POST", "/verify/telephone", TestReply::json(R"({"resultCode":1,"data":{}})"));
    typeInto(step->sms.code, "246810");
    // The typed "246810" does not help here: no code was requested, so the answer is the no-code
    // message.
    registerAndWait(*step);
    EXPECT_TRUE(http.requestsTo("/basic/randcode/sendSms").empty());
    EXPECT_TRUE(toasted("Quvo_inputPhone_QuvoVC_NoMegCode"));

    // A refused code request: the button reads "Send" again, the captcha
    // is wrong, and a new one is fetched.
    http.reply("POST", "/basic/randcode/sendSms", TestReply::json(R"({"resultCode":0,"resultMsg":"bad captcha"})"));
    // Counted before the tap, because captchas may have been fetched already; only a higher count
    // proves a new one.
    const size_t captchas = http.requestsTo("/getImgCode").size();
    ASSERT_TRUE(driver->tap(step->sms.send));
    ASSERT_TRUE(waitForRequests("/basic/randcode/sendSms", 1));
    ASSERT_TRUE(waitFor([&] { return http.requestsTo("/getImgCode").size() > captchas; }));
    settleReplies();
    EXPECT_TRUE(toasted("ZP_ImageCodeError"));
    EXPECT_EQ(step->sms.send->title(), text("ZP_Send"));
    EXPECT_FALSE(step->sms.send->isSelected());
}

TEST_F(InputPhoneStepTest, TheCallingCodeComesFromThePickerAndTheHaveAnAccountButtonCloses) {
    for (const bool noVek : {false, true}) {
        SCOPED_TRACE(noVek ? "NoVek" : "QV");
        http.clearRequests();
        std::shared_ptr<QV_InputPhoneStepVC> step;
        if (noVek)
            step = open<NoVek_inputPhone_NoVekVC>();
        else
            step = open<QV_inputPhone_QVVC>();
        ASSERT_TRUE(driver->tap(step->sms.areaCodeBtn));
        auto picker = std::dynamic_pointer_cast<QV_CountryCodeViewController>(top());
        ASSERT_TRUE(picker);
        // The choice is delivered through the picker's own callback instead of a tap on a row. The
        // delegate is held weakly, so it is locked for the call, and the step must still be alive.
        picker->qv_didSelect.performOnMainThread(picker->qv_telAreaDelegate.lock(), "44");
        driver->settle();
        close(picker);
        EXPECT_EQ(step->sms.areaCodeBtn->title(), "+44");
        typeInto(step->sms.phone, kStepPhone);
        typeInto(step->sms.imgCode, "x7k");
        // Neither a password nor an invitation has been typed: the send button gets as far as the
        // number check without them.
        ASSERT_TRUE(driver->tap(step->sms.send));
        ASSERT_TRUE(waitForRequests("/verify/telephone", 1));
        EXPECT_EQ(http.requestsTo("/verify/telephone")[0].formValue("areaCode"), "44");
        // The captcha asked for carries the code too (its download runs
        // beside the number check, so it may land after it).
        ASSERT_TRUE(waitForRequests("/getImgCode", 1));
        // The last request is the one for the full number. Calling code and number are joined
        // without a plus sign, giving "4413800000002", while the button's title shows "+44".
        EXPECT_EQ(http.requestsTo("/getImgCode").back().queryValue("telephone"), std::string("44") + kStepPhone);

        ASSERT_TRUE(driver->tap(step->haveAccountBtn));
        // Slightly longer than the slide, so that the clock stands past its end and not right on
        // it.
        clock->advance(platform::ViewController::kTransitionDuration + 0.05);
        driver->settle();
        EXPECT_NE(top(), step);
        // One view left means the step was taken out of the navigator and not just covered.
        EXPECT_EQ(app().navigation->subViews().size(), 1u);
    }
}

TEST_F(InputPhoneStepTest, SnapshotsOfBothLayouts) {
    const Color red = Color::fromRgb(0xEF3C34);
    {
        auto step = open();
        typeInto(step->sms.phone, kStepPhone);
        ASSERT_TRUE(driver->tap(step->pwd));
        // The captcha arrives by its own download; a snapshot taken earlier would hold an empty
        // image.
        ASSERT_TRUE(waitFor([&] { return step->imgCodeImg->image() != nullptr; }));
        driver->layout();
        driver->writeSnapshot("sms-mode");
        const PixelProbe probe(app().window->snapshot());
        // The probe sits 8 points in from the left edge, at mid-height, to read the button's fill
        // rather than its title.
        const auto send = step->sms.send->frameInWindow();
        EXPECT_TRUE(PixelProbe::near(probe.at(Point{send.x() + 8, send.midY()}), red, 0.06))
            << PixelProbe::describe(probe.at(Point{send.x() + 8, send.midY()}));
        const auto captcha = step->imgCodeImg->frameInWindow();
        EXPECT_TRUE(PixelProbe::near(probe.at(Point{captcha.x() + 10, captcha.midY()}), Color::fromRgb(0x30A050), 0.06));
        const auto reg = step->registerBtn->frameInWindow();
        // A count over the whole frame, with a wider tolerance, holds wherever the title's letters
        // lie.
        EXPECT_GT(probe.count(reg, [&](Color c) { return PixelProbe::near(c, red, 0.12); }), 100);
        // The ticked box is red; the underline of the number row is grey.
        const auto box = step->agreeImgV->frameInWindow();
        EXPECT_GT(probe.count(box, [&](Color c) { return PixelProbe::near(c, red, 0.1); }), 10);
        const auto field = step->sms.phone->frameInWindow();
        EXPECT_TRUE(PixelProbe::near(probe.at(Point{field.midX(), field.y() + 40.25}), Color::fromRgb(0xD6D6D6), 0.1))
            << PixelProbe::describe(probe.at(Point{field.midX(), field.y() + 40.25}));
        close(step);
    }
    // Account names with SMS codes still on in the settings: the layout must close the gap by
    // itself.
    auto step = open({1, 1, 0});
    driver->layout();
    driver->writeSnapshot("account-mode");
    const PixelProbe probe(app().window->snapshot());
    // The invitation row sits where the captcha row would be.
    EXPECT_DOUBLE_EQ(step->inviteCode->frame().y(), 283);
    EXPECT_DOUBLE_EQ(step->registerBtn->frame().y(), 391);
    const auto gap = step->pwd->frameInWindow();
    EXPECT_TRUE(PixelProbe::near(probe.at(Point{gap.midX(), gap.maxY() + 10}), Color::whiteColor(), 0.02));
    EXPECT_TRUE(driver->findByText(text("ZP_HaveAccountLogin")));
}

} // namespace
