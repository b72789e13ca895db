// The account-binding screen over loopback HTTP with the vendor stand-ins:
// what it loads and shows, the switches' state machine (the confirmation,
// the vendor's authorisation, the server's answer) through cancels,
// refusals, failures and successes for WeChat and QQ, answers applied to
// the kind they belong to, the inert third row, the phone row's modes and
// the reload after a bound phone.

#include "BindingTestSupport.h"

#include "Label.h"
#include "NotificationCenter.h"
#include "QV_ChangeTheBoundPhoneNumber_QVViewController.h"
#include "QV_ZPAccountBinding_QVVC.h"
#include "QV_ZPConstant.h"
#include "QV_ZPImageView.h"
#include "ScrollView.h"
#include "Switch.h"
#include "ZPAccountNotifications.h"

#include <memory>
#include <regex>

namespace {

using platform::Color;
using platform::Point;
using Screen = QV_ZPAccountBinding_QVVC;

// Drives the account-binding screen with taps, queued HTTP replies and vendor URLs, and checks
// that switches, stored bindings, requests and messages agree after each step. A test queues the
// server's reply first, then flips a switch, answers the alert, answers the vendor where one is
// asked, and only then waits for the request and reads the switch. The recorded requests and
// consents pile up during a test, so the counts passed to the helpers are totals, not steps. The
// clock is pushed on by hand wherever an animation or a vendor's delay has to be over.
class AccountBindingScreenTest : public BindingScreenTest {
protected:
    // The screen, once its two loading requests have been answered.
    std::shared_ptr<Screen> open(const nlohmann::json& bindings, const nlohmann::json& user) {
        // Both replies are queued before the screen exists, so they are ready at whatever moment
        // it asks for them.
        http.reply("POST", "/user/getBindInfo", ok(bindings));
        http.reply("POST", "/user/get", ok(user));
        auto screen = std::make_shared<Screen>();
        show(screen);
        // A test that opens the screen again without clearing the requests meets these counts from
        // the earlier screen. The wait on the next line is then the one that holds, since a new
        // screen has its own userObject to fill.
        EXPECT_TRUE(waitForRequests("/user/getBindInfo", 1) && waitForRequests("/user/get", 1));
        EXPECT_TRUE(waitFor([&] { return !screen->wait->isShowing() && screen->userObject; }));
        settleReplies();
        clock->advance(1); // the indicator's fade
        driver->settle();
        return screen;
    }
    // A tap on the switch and the confirmation it asks for.
    std::shared_ptr<AppAlert> flip(const std::shared_ptr<platform::Switch>& toggle) {
        driver->layout();
        EXPECT_TRUE(driver->tap(toggle));
        // In these alerts button 0 cancels and button 1 goes ahead, so the tests write tap(0) and
        // tap(1) on what this returns.
        return nextAlert();
    }
    // WeChat's answer coming back into the app as its URL.
    static bool answerWeChat(const std::string& query) {
        // True means only that the app took the URL, not that the screen accepted the answer: an
        // answer with a foreign state returns true as well and sends no bind.
        return AppDelegate::shared().applicationOpenURLOptions(std::string(kBindingWeChatId) + "://oauth?" + query,
                                                               nlohmann::json::object());
    }
    static bool answerQQ(const std::string& query) {
        // QQ's answer goes straight to its handler and not through the app delegate. It carries no
        // state, so nothing here has to match the consent.
        return platform::QQOAuth::handleOpenURL(std::string("tencent") + kBindingQQId + "://oauth?" + query);
    }
    // The consent shown since `before`, or null.
    std::shared_ptr<platform::VendorConsent> consentSince(size_t before) const {
        // Pass the number of consents counted before the flip. With `before` at 1, a second
        // consent is returned, while a list that still holds one gives null.
        return consents.size() > before ? consents.back() : nullptr;
    }
    // Lets the reply of the request just sent arrive and be taken.
    void replied(const std::string& path, size_t count) {
        // A fatal assertion leaves only this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE
        // to stop the test too. The count is the total for the path: the third bind of a test
        // passes 3.
        ASSERT_TRUE(waitForRequests(path, count));
        settleReplies();
        clock->advance(0.5); // the switch's slide
    }
};

TEST_F(AccountBindingScreenTest, ItShowsTheBindingsAndThePhoneAndABoundPhoneMakesItFetchTheUserAgain) {
    // Type 2 is WeChat and type 1 is QQ, in the bindings read here and in the bind and unbind
    // requests alike. This account therefore has only the WeChat switch on.
    auto screen = open(nlohmann::json::array({{{"type", 2}}}), {{"userId", "10050"}, {"phone", "13700000001"}});
    EXPECT_TRUE(driver->findByText(text("ZP_AccountAndBindSettings")));
    const auto info = http.requestsTo("/user/getBindInfo");
    ASSERT_EQ(info.size(), 1u);
    // The whole list is compared, so a field too many fails just as a missing one does.
    EXPECT_EQ(unsignedFieldNames(info[0]), std::vector<std::string>{"access_token"});
    EXPECT_EQ(info[0].formValue("access_token"), kBindingToken);
    EXPECT_TRUE(screen->wxBindStatus->isOn());
    EXPECT_FALSE(screen->wxBindQQStatus->isOn());
    EXPECT_FALSE(screen->BindAlipayStatus->isOn());
    EXPECT_TRUE(screen->isBound(Screen::kWeChat));
    EXPECT_EQ(screen->phoneLb->text(), "13700000001");
    // The screen has to be the manager's delegate for WeChat's answers to reach it. The cast
    // yields the address of the delegate base inside the screen, which can differ from the
    // screen's own address.
    EXPECT_EQ(WXApiManager::sharedManager()->delegate.lock().get(), static_cast<WXApiManagerDelegate*>(screen.get()));

    driver->layout();
    driver->writeSnapshot("account-binding");
    const PixelProbe probe(app().window->snapshot());
    // The on switch in the screen's blue, the off one white, the page's own
    // background between the cards, and the third row hidden by the card.
    const auto on = screen->wxBindStatus->frameInWindow();
    // An on switch has its knob at the right, so a point 10 from the left edge falls on the
    // coloured track.
    EXPECT_TRUE(PixelProbe::near(probe.at(Point{on.x() + 10, on.midY()}), Color::fromRgb(0x0093FF), 0.08))
        << PixelProbe::describe(probe.at(Point{on.x() + 10, on.midY()}));
    const auto off = screen->wxBindQQStatus->frameInWindow();
    EXPECT_TRUE(PixelProbe::near(probe.at(Point{off.maxX() - 8, off.midY()}), Color::whiteColor(), 0.08));
    const auto card = screen->bottomBgView->frameInWindow();
    // Rows that ran past the card's bottom edge would change the colour at this point, 20 below
    // it.
    EXPECT_TRUE(PixelProbe::near(probe.at(Point{card.midX(), card.maxY() + 20}), Color::fromRgb(0xF0EFF4), 0.03))
        << "the third row shows below the card";
    EXPECT_TRUE(PixelProbe::near(probe.at(Point{card.midX(), card.y() - 3}), Color::fromRgb(0xF0EFF4), 0.03));
    // The WeChat icon: green ink left of the row's title.
    EXPECT_GT(probe.count(platform::Rect(card.x() + 20, card.y() + 15, 21, 21),
                          [](Color c) { return c.green > 0.6 && c.red < 0.4; }),
              40);

    // The bound-phone screen's success: the user again, the new number.
    http.reply("POST", "/user/get", ok({{"userId", "10050"}, {"phone", "13700000009"}}));
    platform::post(zpaccount::kChangeTheBoundPhoneNumberNotification);
    // The total is 2 because open() already caused the first request. The new number differs from
    // the old one, so the label can only match after this second reply has been applied.
    ASSERT_TRUE(waitForRequests("/user/get", 2));
    ASSERT_TRUE(waitFor([&] { return screen->phoneLb->text() == "13700000009"; }));
    const auto again = http.requestsTo("/user/get").back();
    EXPECT_EQ(again.formValue("userId"), "10050");
    EXPECT_EQ(again.formValue("access_token"), kBindingToken);
    EXPECT_EQ(ZPTextOrEmpty(&screen->userObject->profile().phone), "13700000009");
    EXPECT_NE(screen->userObject, QV_ZPUserObject::sharedUserInstance()) << "the reply fills a record of its own";
}

TEST_F(AccountBindingScreenTest, WithoutBindingsOrWhenTheyCannotBeReadBothSwitchesStayOff) {
    {
        auto screen = open(nlohmann::json::array(), {{"userId", "10050"}});
        EXPECT_FALSE(screen->wxBindStatus->isOn());
        EXPECT_FALSE(screen->wxBindQQStatus->isOn());
        EXPECT_EQ(screen->phoneLb->text(), text("ZPBinding_NoPhone"));
        // The first screen is closed and its closing run out before the second is shown, so only
        // one screen is left to react to what follows.
        screen->actionQuit();
        clock->advance(1);
    }
    http.clearRequests();
    toasts.clear();
    // Only the bindings are given a reply here. open() would wait for a user record as well, so
    // the screen is shown by hand.
    http.reply("POST", "/user/getBindInfo", refused(1040399, "no bindings here"));
    auto screen = std::make_shared<Screen>();
    show(screen);
    ASSERT_TRUE(waitForRequests("/user/getBindInfo", 1));
    ASSERT_TRUE(waitFor([&] { return toasted("no bindings here"); }));
    EXPECT_FALSE(screen->wxBindStatus->isOn());
    EXPECT_FALSE(screen->wxBindQQStatus->isOn());
}

TEST_F(AccountBindingScreenTest, TheWeChatSwitchShowsTheServersBindingThroughCancelsRefusalsAndSuccesses) {
    auto screen = open(nlohmann::json::array(), {{"userId", "10050"}});
    auto toggle = screen->wxBindStatus;

    // Cancelling the confirmation puts the switch back.
    auto alert = flip(toggle);
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message, text("ZP_BindWeChat?"));
    EXPECT_EQ(alert->tag, Screen::kBindAlertTag);
    EXPECT_EQ(alert->buttons.size(), 2u);
    // The switch moves with the tap, before anything is agreed. Each road that does not end in a
    // bind therefore has to put it back.
    EXPECT_TRUE(toggle->isOn());
    alert->tap(0);
    EXPECT_FALSE(toggle->isOn());
    EXPECT_TRUE(consents.empty());

    // A cancelled authorisation: off again, nothing sent.
    flip(toggle)->tap(1);
    auto consent = consentSince(0);
    ASSERT_TRUE(consent) << "WeChat showed no consent";
    EXPECT_EQ(consent->permissions, std::vector<std::string>{"snsapi_userinfo"});
    EXPECT_TRUE(std::regex_match(consent->state, std::regex("[0-9a-f]{32}"))) << consent->state;
    EXPECT_EQ(consent->state, screen->weChatState());
    ASSERT_TRUE(answerWeChat("errCode=-2&state=" + consent->state));
    settleReplies();
    EXPECT_FALSE(toggle->isOn());
    // Once the state is emptied, a late copy of the same answer no longer matches a running
    // request.
    EXPECT_TRUE(screen->weChatState().empty());

    // An answer for another state is not this screen's; the refused bind
    // of its own answer puts the switch off.
    http.reply("POST", "/user/otherBindUserInfo", refused(1040309, "bound to another account"));
    flip(toggle)->tap(1);
    consent = consentSince(1);
    ASSERT_TRUE(consent);
    EXPECT_NE(consent->state, consents.front()->state) << "each request has a state of its own";
    ASSERT_TRUE(answerWeChat("code=C-0&state=someone-elses"));
    // This state was genuine but belongs to the cancelled first request, so it must count for as
    // little as the invented one above.
    ASSERT_TRUE(answerWeChat("code=C-1&state=" + consents.front()->state));
    settleReplies();
    EXPECT_TRUE(http.requestsTo("/user/otherBindUserInfo").empty());
    EXPECT_TRUE(toggle->isOn()) << "the authorisation still runs";
    ASSERT_TRUE(answerWeChat("code=C-2&state=" + consent->state));
    ASSERT_NO_FATAL_FAILURE(replied("/user/otherBindUserInfo", 1));
    const auto bind = http.requestsTo("/user/otherBindUserInfo").front();
    EXPECT_EQ(unsignedFieldNames(bind), (std::vector<std::string>{"code", "otherType", "access_token"}));
    EXPECT_TRUE(signedRequest(bind));
    EXPECT_EQ(bind.formValue("code"), "C-2");
    EXPECT_EQ(bind.formValue("otherType"), "2");
    EXPECT_FALSE(toggle->isOn());
    EXPECT_FALSE(screen->isBound(Screen::kWeChat));
    EXPECT_TRUE(toasted("bound to another account"));

    // A success that carries code 5 turns the bind down as well.
    http.reply("POST", "/user/otherBindUserInfo", ok({{"code", 5}, {"msg", "try later"}}));
    flip(toggle)->tap(1);
    ASSERT_TRUE(answerWeChat("code=C-3&state=" + screen->weChatState()));
    ASSERT_NO_FATAL_FAILURE(replied("/user/otherBindUserInfo", 2));
    EXPECT_TRUE(toasted("try later"));
    EXPECT_FALSE(toggle->isOn());

    http.reply("POST", "/user/otherBindUserInfo", ok({{"type", 2}}));
    flip(toggle)->tap(1);
    ASSERT_TRUE(answerWeChat("code=C-4&state=" + screen->weChatState()));
    ASSERT_NO_FATAL_FAILURE(replied("/user/otherBindUserInfo", 3));
    EXPECT_TRUE(toggle->isOn());
    EXPECT_TRUE(screen->isBound(Screen::kWeChat));
    EXPECT_TRUE(overlaid(text("ZP_BindingSuccessfully")));
    // The id must not stay on the server object once the bind is over. The QQ test checks the same
    // after a dropped connection and after a success.
    EXPECT_TRUE(server().openId.empty());

    // Unbinding: cancelled, refused (still bound), then done.
    alert = flip(toggle);
    EXPECT_FALSE(toggle->isOn());
    EXPECT_EQ(alert->message, text("ZP_UnbindWeChat?"));
    EXPECT_EQ(alert->tag, Screen::kUnbindAlertTag);
    alert->tap(0);
    EXPECT_TRUE(toggle->isOn());
    http.reply("POST", "/user/unbind", refused(1040310, "last way to sign in"));
    flip(toggle)->tap(1);
    ASSERT_NO_FATAL_FAILURE(replied("/user/unbind", 1));
    const auto unbind = http.requestsTo("/user/unbind").front();
    EXPECT_EQ(unsignedFieldNames(unbind), (std::vector<std::string>{"type", "access_token"}));
    EXPECT_EQ(unbind.formValue("type"), "2");
    EXPECT_TRUE(toggle->isOn()) << "a refused unbind leaves the account bound";
    EXPECT_TRUE(toasted("last way to sign in"));
    // A successful unbind carries no data, so the screen must accept null there.
    http.reply("POST", "/user/unbind", ok(nullptr));
    flip(toggle)->tap(1);
    ASSERT_NO_FATAL_FAILURE(replied("/user/unbind", 2));
    EXPECT_FALSE(toggle->isOn());
    EXPECT_FALSE(screen->isBound(Screen::kWeChat));
    EXPECT_TRUE(overlaid(text("ZP_UnboundSuccessfully")));
    // Four confirmed binds asked WeChat: the cancelled one, the refused one, the one with code 5
    // and the successful one. Cancelled confirmations and unbinds ask for no consent.
    EXPECT_EQ(consents.size(), 4u);
}

TEST_F(AccountBindingScreenTest, TheQQSwitchBindsWithTheTokenAndFallsBackWhenQQSaysNoOrCannotStart) {
    auto screen = open(nlohmann::json::array({{{"type", 1}}}), {{"userId", "10050"}});
    auto toggle = screen->wxBindQQStatus;
    ASSERT_TRUE(toggle->isOn());
    EXPECT_FALSE(screen->wxBindStatus->isOn());

    http.reply("POST", "/user/unbind", ok(nullptr));
    auto alert = flip(toggle);
    EXPECT_EQ(alert->message, text("ZPBinding_AskUnbindQQ"));
    alert->tap(1);
    ASSERT_NO_FATAL_FAILURE(replied("/user/unbind", 1));
    EXPECT_EQ(http.requestsTo("/user/unbind").front().formValue("type"), "1");
    EXPECT_FALSE(toggle->isOn());

    // Cancelled in QQ: QQ's message, the switch off, nothing sent.
    alert = flip(toggle);
    EXPECT_EQ(alert->message, text("ZPBinding_AskBindQQ"));
    alert->tap(1);
    auto consent = consentSince(0);
    ASSERT_TRUE(consent);
    EXPECT_EQ(consent->vendor, platform::Vendor::QQ);
    ASSERT_TRUE(answerQQ("error=cancelled"));
    settleReplies();
    EXPECT_TRUE(toasted(localized("ZPLogin_QQCancelled")));
    EXPECT_FALSE(toggle->isOn());
    // Again within QQ's 3 seconds: no authorisation starts, the switch
    // goes back at once.
    flip(toggle)->tap(1);
    EXPECT_EQ(consents.size(), 1u);
    EXPECT_FALSE(toggle->isOn());

    // A bind that does not get through: off, and the open id forgotten.
    clock->advance(3);
    http.reply("POST", "/user/otherBindUserInfo", TestReply::dropConnection());
    flip(toggle)->tap(1);
    ASSERT_EQ(consents.size(), 2u);
    ASSERT_TRUE(answerQQ("access_token=T-1&openid=O-1&expires_in=600"));
    ASSERT_NO_FATAL_FAILURE(replied("/user/otherBindUserInfo", 1));
    settleReplies();
    const auto first = http.requestsTo("/user/otherBindUserInfo").front();
    EXPECT_EQ(unsignedFieldNames(first), (std::vector<std::string>{"code", "otherToken", "otherType", "access_token"}));
    // For QQ the open id travels as the code and the access token in a field of its own, whereas
    // WeChat sends its code alone.
    EXPECT_EQ(first.formValue("code"), "O-1");
    EXPECT_EQ(first.formValue("otherToken"), "T-1");
    EXPECT_EQ(first.formValue("otherType"), "1");
    EXPECT_FALSE(toggle->isOn());
    EXPECT_TRUE(server().openId.empty());

    // The wait is needed again because replied() moved the clock by only 0.5, which is short of 3.
    clock->advance(3);
    http.reply("POST", "/user/otherBindUserInfo", ok({{"type", 1}}));
    flip(toggle)->tap(1);
    ASSERT_EQ(consents.size(), 3u);
    ASSERT_TRUE(answerQQ("access_token=T-2&openid=O-2&expires_in=600"));
    ASSERT_NO_FATAL_FAILURE(replied("/user/otherBindUserInfo", 2));
    EXPECT_TRUE(toggle->isOn());
    EXPECT_TRUE(screen->isBound(Screen::kQQ));
    EXPECT_TRUE(overlaid(text("ZPBinding_QQBound")));
    EXPECT_TRUE(server().openId.empty());
}

TEST_F(AccountBindingScreenTest, EachAnswerGoesToItsOwnKindAndTheHiddenThirdRowChangesNothing) {
    auto screen = open(nlohmann::json::array(), {{"userId", "10050"}});
    // Two confirmations open at once: each answer moves its own switch.
    auto weChat = flip(screen->wxBindStatus);
    auto qq = flip(screen->wxBindQQStatus);
    ASSERT_TRUE(weChat && qq);
    weChat->tap(0);
    EXPECT_FALSE(screen->wxBindStatus->isOn());
    EXPECT_TRUE(screen->wxBindQQStatus->isOn());
    qq->tap(0);
    EXPECT_FALSE(screen->wxBindQQStatus->isOn());

    // The third switch: back off at once, no confirmation, the last kind
    // touched unchanged.
    const size_t alertsBefore = alerts.size();
    // The handler is called directly because the card hides this row from a tap.
    screen->clickswithBnt();
    EXPECT_FALSE(screen->BindAlipayStatus->isOn());
    // QQ was flipped after WeChat, so it is the last kind touched although its confirmation was
    // cancelled. An unset value becomes -1 and fails the comparison.
    EXPECT_EQ(screen->isWXBinding.value_or(-1), Screen::kQQ);
    // Gives a confirmation that came with a delay the time to show up before the alerts are
    // counted.
    clock->advance(1);
    EXPECT_EQ(alerts.size(), alertsBefore);

    // A WeChat refusal that arrives while a QQ confirmation is open turns
    // the WeChat switch off, not the QQ one.
    http.reply("POST", "/user/otherBindUserInfo", refused(1040309, "bound to another account"));
    flip(screen->wxBindStatus)->tap(1);
    ASSERT_FALSE(screen->weChatState().empty());
    // Makes QQ the last kind touched while WeChat's authorisation still runs. A refusal applied to
    // the last kind touched, and not to the kind it answers, would turn off the wrong switch.
    auto pending = flip(screen->wxBindQQStatus);
    ASSERT_TRUE(pending);
    screen->clickswithBnt();
    ASSERT_TRUE(answerWeChat("code=C-5&state=" + screen->weChatState()));
    ASSERT_TRUE(waitFor([&] { return toasted("bound to another account"); }));
    clock->advance(0.5);
    EXPECT_FALSE(screen->wxBindStatus->isOn());
    EXPECT_TRUE(screen->wxBindQQStatus->isOn()) << "the QQ confirmation is still open";
    EXPECT_FALSE(screen->BindAlipayStatus->isOn());
    pending->tap(0);
    EXPECT_FALSE(screen->wxBindQQStatus->isOn());
}

TEST_F(AccountBindingScreenTest, ThePhoneRowOpensTheBoundPhoneScreenInTheModeTheAccountNeeds) {
    struct Case {
        const char* name;
        bool thirdParty;
        nlohmann::json user;
        const char* askKey;
        const char* title;
    };
    using Phone = QV_ChangeTheBoundPhoneNumber_QVViewController;
    // The question depends on whether a phone is there, the title on how the user signed in. The
    // third case shows they are separate: an empty phone with thirdParty false asks to set a
    // phone, yet opens under the change title.
    const std::vector<Case> cases{
        {"WeChat user without a phone", true, {{"userId", "10050"}}, "ZPBinding_AskSetPhone", Phone::kSetModeTitle},
        {"WeChat user with a phone", true, {{"userId", "10050"}, {"phone", "13700000001"}}, "ZPBinding_AskChangePhone",
         Phone::kChangeModeTitle},
        {"phone user without a phone shown", false, {{"userId", "10050"}, {"phone", ""}}, "ZPBinding_AskSetPhone",
         Phone::kChangeModeTitle},
        {"phone user", false, {{"userId", "10050"}, {"phone", "13700000001"}}, "ZPBinding_AskChangePhone",
         Phone::kChangeModeTitle},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Set for each case before its screen opens, so no case runs on the value left by the one
        // before.
        platform::UserDefaults::standard().set("isThirdPartyLogins", c.thirdParty);
        auto screen = open(nlohmann::json::array(), c.user);
        driver->layout();
        auto title = driver->findByText(text("ZPBinding_PhoneRow"));
        ASSERT_TRUE(title);
        const platform::Point rowPoint{title->frameInWindow().midX(), title->frameInWindow().midY()};
        // The tap goes to a point, not to the title, and the view that took it is returned. The
        // cast proves that the row's image view received it and not the label drawn over it.
        ASSERT_TRUE(std::dynamic_pointer_cast<QV_ZPImageView>(driver->tapAt(rowPoint))) << "the row took no tap";
        driver->settle();
        auto alert = nextAlert();
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->message, text(c.askKey));
        EXPECT_EQ(alert->tag, Screen::kPhoneAlertTag);
        alert->tap(0);
        EXPECT_EQ(top(), screen);
        clock->advance(1); // the row's guard against double taps
        driver->tapAt(rowPoint);
        driver->settle();
        alert = nextAlert();
        ASSERT_TRUE(alert);
        alert->tap(1);
        auto phone = std::dynamic_pointer_cast<Phone>(top());
        ASSERT_TRUE(phone) << "no bound-phone screen";
        EXPECT_EQ(phone->topTitle, c.title);
        // Takes the phone screen and the binding screen off together, so the next case starts from
        // the root again.
        app().navigation->popToRootViewController();
        clock->advance(1);
        driver->settle();
    }
}

} // namespace
