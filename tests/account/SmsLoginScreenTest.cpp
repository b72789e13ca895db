// The SMS sign-in screen over loopback HTTP: the captcha's length rule and
// the code request, the 60-second countdown on the manual clock, the
// captcha image, and a sign-in with the typed code that ends in the main
// screen with what a login leaves on the device.

#include "SmsFlowsTestSupport.h"

#include "Md5.h"
#include "QV_CountryCodeViewController.h"
#include "QV_SMSLogin_QVViewController.h"
#include "QV_ZPUserObject.h"
#include "SecureStore.h"
#include "UIFactory.h"
#include "UserDefaults.h"

#include <memory>

namespace {

using platform::Color;
using platform::ControlState;
using platform::Point;

constexpr const char* kSmsLoginPhone = "13800000001";

class SmsLoginScreenTest : public SmsFlowsTest {
protected:
    std::shared_ptr<QV_SMSLogin_QVViewController> open() {
        auto screen = std::make_shared<QV_SMSLogin_QVViewController>();
        screen->qv_user = std::make_shared<QV_ZPUserObject>();
        show(screen);
        return screen;
    }
};

TEST_F(SmsLoginScreenTest, ACaptchaOfThreeCharactersSendsTheRequestAndTheCountdownRunsOnTheClock) {
    http.reply("POST", "/basic/randcode/sendSms", TestReply::json(R"({"resultCode":1,"data":{}})"));
    auto screen = open();
    typeInto(screen->sms.phone, kSmsLoginPhone);
    // The calling code comes from the picker.
    ASSERT_TRUE(driver->tap(screen->sms.areaCodeBtn));
    auto picker = std::dynamic_pointer_cast<QV_CountryCodeViewController>(top());
    ASSERT_TRUE(picker) << "no country picker";
    ASSERT_TRUE(picker->qv_didSelect.isAnsweredBy(picker->qv_telAreaDelegate.lock()));
    picker->qv_didSelect.performOnMainThread(picker->qv_telAreaDelegate.lock(), "852");
    driver->settle();
    EXPECT_EQ(screen->sms.areaCodeBtn->title(), "+852");
    picker->actionQuit();
    // The push's slide, then the close's.
    clock->advance(3 * platform::ViewController::kTransitionDuration);
    driver->settle();
    ASSERT_EQ(top(), screen);

    // Two characters: the prompt, no request, the button usable again.
    typeInto(screen->sms.imgCode, "ab");
    ASSERT_TRUE(driver->tap(screen->sms.send));
    EXPECT_TRUE(toasted("ZP_inputImgCode"));
    settleReplies();
    EXPECT_TRUE(http.requestsTo("/basic/randcode/sendSms").empty());
    EXPECT_TRUE(screen->sms.send->isEnabled());

    typeInto(screen->sms.imgCode, "c");
    ASSERT_TRUE(driver->tap(screen->sms.send));
    ASSERT_TRUE(waitFor([&] { return screen->sms.send->isSelected(); }));
    const auto sent = http.requestsTo("/basic/randcode/sendSms");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].formValue("telephone"), kSmsLoginPhone);
    EXPECT_EQ(sent[0].formValue("areaCode"), "852");
    EXPECT_EQ(sent[0].formValue("isRegister"), "0");
    EXPECT_EQ(sent[0].formValue("imgCode"), "abc");
    EXPECT_EQ(screen->qv_user->profile().areaCode, "852");
    EXPECT_EQ(screen->sms.send->title(ControlState::Selected), "60s");
    EXPECT_FALSE(screen->sms.send->isUserInteractionEnabled());

    // A tap during the countdown does nothing.
    driver->tap(screen->sms.send);
    settleReplies();
    EXPECT_EQ(http.requestsTo("/basic/randcode/sendSms").size(), 1u);

    clock->advance(1);
    EXPECT_EQ(screen->sms.send->title(ControlState::Selected), "59s");
    clock->advance(58);
    EXPECT_EQ(screen->sms.send->title(ControlState::Selected), "1s");
    EXPECT_TRUE(screen->sms.send->isSelected());
    clock->advance(1);
    EXPECT_FALSE(screen->sms.send->isSelected());
    EXPECT_TRUE(screen->sms.send->isUserInteractionEnabled());
    EXPECT_EQ(screen->sms.send->title(), text("ZP_SendAngin"));
    EXPECT_EQ(screen->sms.seconds, 60);
    // The timer is gone: more time changes nothing.
    clock->advance(5);
    EXPECT_EQ(screen->sms.send->title(ControlState::Selected), "0s");

    // A refused request offers a new try.
    http.reply("POST", "/basic/randcode/sendSms", TestReply::json(R"({"resultCode":0,"resultMsg":"too often"})"));
    ASSERT_TRUE(driver->tap(screen->sms.send));
    ASSERT_TRUE(waitForRequests("/basic/randcode/sendSms", 2));
    ASSERT_TRUE(waitFor([&] { return screen->sms.send->isEnabled(); }));
    EXPECT_FALSE(screen->sms.send->isSelected());
    EXPECT_EQ(screen->sms.send->title(), text("ZP_SendAngin"));

    // A request that never gets an answer gives the button back as well.
    http.reply("POST", "/basic/randcode/sendSms", TestReply::dropConnection());
    ASSERT_TRUE(driver->tap(screen->sms.send));
    EXPECT_FALSE(screen->sms.send->isEnabled());
    ASSERT_TRUE(waitForRequests("/basic/randcode/sendSms", 3));
    ASSERT_TRUE(waitFor([&] { return screen->sms.send->isEnabled(); }));
    EXPECT_FALSE(screen->sms.send->isSelected());
}

TEST_F(SmsLoginScreenTest, TheCaptchaImageLoadsWhenTheNumberIsDoneAndAReplyThatIsNoImageSaysSo) {
    http.reply("GET", "/getImgCode", TestReply::text("not a picture"));
    auto screen = open();
    // No number: nothing to ask for.
    screen->refreshGraphicAction();
    settleReplies();
    EXPECT_TRUE(http.requestsTo("/getImgCode").empty());

    typeInto(screen->sms.phone, kSmsLoginPhone);
    ASSERT_TRUE(driver->tap(screen->sms.imgCode)); // the number field ends editing
    ASSERT_TRUE(waitFor([&] { return toasted("ZP_ImageCodeFailed"); }));
    const auto asked = http.requestsTo("/getImgCode");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].queryValue("telephone"), std::string("86") + kSmsLoginPhone);
    EXPECT_EQ(asked[0].header("Cache-Control"), "no-cache");
    EXPECT_FALSE(screen->sms.graphicButton->image());

    http.reply("GET", "/getImgCode", captchaReply(Color::fromRgb(0x2060C0)));
    ASSERT_TRUE(driver->tap(screen->sms.graphicButton));
    ASSERT_TRUE(waitFor([&] { return screen->sms.graphicButton->image() != nullptr; }));
    driver->layout();
    const PixelProbe probe(app().window->snapshot());
    const auto frame = screen->sms.graphicButton->frameInWindow();
    EXPECT_TRUE(PixelProbe::near(probe.at(Point{frame.midX(), frame.midY()}), Color::fromRgb(0x2060C0), 0.08))
        << PixelProbe::describe(probe.at(Point{frame.midX(), frame.midY()}));
}

TEST_F(SmsLoginScreenTest, SigningInWithTheTypedCodeSendsItAfterTheConfigurationAndEndsInTheMainScreen) {
    http.reply("GET", "/config", TestReply::json(R"({"resultCode":1,"data":{"isOpenPositionService":1}})"));
    http.reply("POST", "/user/login",
               TestReply::json(R"({"resultCode":1,"data":{"userId":"10050","access_token":"tok-sms","payPassword":1}})"));
    http.reply("POST", "/user/get", TestReply::json(R"({"resultCode":1,"data":{"userId":"10050","nickname":"Ann"}})"));
    platform::UserDefaults::standard().set("thirdLoginAuto", true);
    platform::UserDefaults::standard().set("isThirdPartyLogins", true);
    auto screen = open();
    // The sign-in screen under it fetches the configuration at launch; only
    // what this screen sends counts here.
    ASSERT_TRUE(waitForRequests("/config", 1));
    settleReplies();
    http.clearRequests();

    // No number: the prompt, and nothing is fetched.
    ASSERT_TRUE(driver->tap(screen->qv_loginButton));
    EXPECT_TRUE(toasted("ZP_InputPhone"));
    settleReplies();
    EXPECT_TRUE(http.requestsTo("/config").empty());

    typeInto(screen->sms.phone, kSmsLoginPhone);
    typeInto(screen->sms.code, "482913");
    ASSERT_TRUE(driver->tap(screen->qv_loginButton));
    ASSERT_TRUE(waitFor([&] { return app().mainVc != nullptr; })) << "no main screen";

    // The configuration first, then the login with the typed code and the
    // profile; the main screen's own start-up sync may already have asked
    // for the profile again behind them.
    std::vector<std::string> order;
    for (const auto& r : http.requests())
        if (r.path == "/config" || r.path == "/user/login" || r.path == "/user/get") order.push_back(r.path);
    ASSERT_GE(order.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(order.begin(), order.begin() + 3),
              (std::vector<std::string>{"/config", "/user/login", "/user/get"}));
    for (size_t i = 3; i < order.size(); ++i) EXPECT_EQ(order[i], "/user/get") << "at " << i;
    const auto login = http.requestsTo("/user/login");
    ASSERT_EQ(login.size(), 1u);
    EXPECT_EQ(login[0].formValue("verificationCode"), "482913");
    EXPECT_EQ(login[0].formValue("loginType"), "1");
    EXPECT_EQ(login[0].formValue("telephone"), platform::md5Hex(kSmsLoginPhone));
    EXPECT_EQ(login[0].formValue("areaCode"), "86");
    EXPECT_EQ(login[0].formValue("registerType"), "0");
    EXPECT_EQ(login[0].formValue("password"), "");

    // The opener's record holds what was typed.
    EXPECT_EQ(screen->qv_user->profile().telephone, kSmsLoginPhone);
    EXPECT_EQ(screen->qv_user->profile().verificationCode, "482913");
    EXPECT_EQ(screen->qv_user->profile().areaCode, "86");

    // What a login leaves behind.
    auto& defaults = platform::UserDefaults::standard();
    EXPECT_TRUE(defaults.boolValue("AutoLogin"));
    EXPECT_FALSE(defaults.boolValue("thirdLoginAuto"));
    EXPECT_FALSE(defaults.boolValue("isThirdPartyLogins"));
    EXPECT_EQ(defaults.string("myUserLoginName").value_or(""), kSmsLoginPhone);
    EXPECT_EQ(defaults.integer("payPassword"), 1);
    EXPECT_TRUE(server().isLogin);
    EXPECT_EQ(server().access_token.value_or(""), "tok-sms");
    EXPECT_EQ(platform::SecureStore::app().get("myToken").value_or(""), "tok-sms");
    ASSERT_TRUE(server().myself);
    EXPECT_EQ(server().myself->userId, "10050");
    EXPECT_EQ(app().navigation->subViews().front(), app().mainVc);
    EXPECT_FALSE(app().rootIsLoginScreen());
}

TEST_F(SmsLoginScreenTest, AConfigurationForAccountNamesHidesTheCallingCodeAndSignsInByName) {
    // Locating on ("isOpenPositionService" 0): the screen's locating
    // service becomes the client's.
    http.reply("GET", "/config", TestReply::json(R"({"resultCode":1,"data":{"regeditPhoneOrName":1,"isOpenPositionService":0}})"));
    http.reply("POST", "/user/login", TestReply::json(R"({"resultCode":0,"resultMsg":"wrong code"})"));
    auto screen = std::make_shared<QV_SMSLogin_QVViewController>();
    show(screen); // no record from the opener
    typeInto(screen->sms.phone, "annie");
    typeInto(screen->sms.code, "111111");
    ASSERT_TRUE(driver->tap(screen->qv_loginButton));
    ASSERT_TRUE(waitForRequests("/user/login", 1));
    settleReplies();
    EXPECT_TRUE(screen->sms.areaCodeBtn->isHidden());
    EXPECT_EQ(screen->sms.phone->placeholder(), text("ZP_InputUserAccount"));
    EXPECT_EQ(screen->sms.phone->keyboardType(), platform::KeyboardType::Default);
    EXPECT_TRUE(screen->qv_isFirstLocation);
    ASSERT_TRUE(screen->qv_location);
    EXPECT_EQ(server().location, screen->qv_location);
    const auto login = http.requestsTo("/user/login");
    EXPECT_EQ(login[0].formValue("registerType"), "1");
    EXPECT_EQ(login[0].formValue("telephone"), platform::md5Hex("annie"));
    // A refused code leaves the screen where it is.
    EXPECT_FALSE(app().mainVc);
    EXPECT_EQ(top(), screen);
}

TEST_F(SmsLoginScreenTest, SnapshotOfTheForm) {
    auto screen = open();
    typeInto(screen->sms.phone, kSmsLoginPhone);
    driver->layout();
    driver->writeSnapshot("sms-login");
    const PixelProbe probe(app().window->snapshot());
    const auto& style = UIFactory::sharedUIFactory();
    // The red sign-in button (left of its title), the white send button, the
    // page background between the cards.
    const auto button = screen->qv_loginButton->frameInWindow();
    EXPECT_TRUE(PixelProbe::near(probe.at(Point{button.x() + 12, button.midY()}), Color::fromRgb(0xEF3C34), 0.05));
    const auto send = screen->sms.send->frameInWindow();
    EXPECT_TRUE(PixelProbe::near(probe.at(Point{send.x() + 6, send.midY()}), Color::whiteColor(), 0.03));
    EXPECT_TRUE(PixelProbe::near(probe.at(Point{send.x() - 5, send.midY()}), style.globalBgColor, 0.03));
    // The calling code's title has ink.
    const auto code = screen->sms.areaCodeBtn->frameInWindow();
    EXPECT_GT(probe.count(code, [](Color c) { return c.red < 0.5 && c.alpha > 0.5; }), 10);
    EXPECT_TRUE(driver->findByText(localized(QV_SMSLogin_QVViewController::kTitle)));
    EXPECT_TRUE(driver->findByText(localized(QV_SMSLogin_QVViewController::kLoginTitle)));
}

} // namespace
