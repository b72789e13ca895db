// The vendor login components against a scripted vendor server: each answer
// to the consent comes back to the app as an opened URL, which the component
// reads back into the answer its delegate hears.

#include "Clock.h"
#include "HttpClient.h"
#include "HttpTestServer.h"
#include "ManualClockTest.h"
#include "QQLoginComponent.h"
#include "TestPatience.h"
#include "VendorConsent.h"
#include "VendorServices.h"
#include "WeChatComponent.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

namespace {

// Checks a whole vendor round trip: a component starts a request, the presenter set here keeps its
// consent, the test answers it, and the URL that comes back is fed into the component again.
// Tables of cases pair an answer to the consent with a vendor server's behaviour and expect a
// given result at the delegate. Vendor services and the HTTP client are shared by the whole
// process, so each case begins by resetting them and setting its own opener and presenter. The
// last checks cover what must not start, and URLs that must not be taken.
constexpr const char* kWeChatAppId = "wx0123456789abcdef";
constexpr const char* kQQAppId = "1101234567";

// How a case answers the consent, and what the vendor server does then.
enum class Answer { Allow, Refuse, Cancel };
// Refuses still answers the request, with an error in JSON, while DropsTheConnection gives no
// answer. NotConfigured leaves the base URL empty, so no request is expected to reach the server
// at all.
enum class Server { Issues, Refuses, DropsTheConnection, NotConfigured };

// Keeps the responses as base pointers, so a case can count them first and then downcast to see
// whether a login or a payment was answered.
struct WeChatAnswers : platform::WeChatDelegate {
    std::vector<std::shared_ptr<platform::WeChatResponse>> responses;
    void onResp(const std::shared_ptr<platform::WeChatResponse>& response) override {
        responses.push_back(response);
    }
};

// Writes the callbacks down as words in one list, so a single comparison checks which callback
// came, how often, and that no other came with it.
struct QQAnswers : platform::QQSessionDelegate {
    std::vector<std::string> events;
    void tencentDidLogin() override { events.push_back("login"); }
    void tencentDidNotLogin(bool cancelled) override { events.push_back(cancelled ? "cancelled" : "not login"); }
    void tencentDidNotNetWork() override { events.push_back("no network"); }
};

class VendorAuthorizationTest : public ManualClockTest {
protected:
    // The base fixture is set up first and torn down last, so startCase() and reset() run while it
    // is in place.
    void SetUp() override {
        ManualClockTest::SetUp();
        startCase();
    }
    void TearDown() override {
        reset();
        ManualClockTest::TearDown();
    }
    // Clears what outlives a fixture. The tests count on it: one expects WeChat not to be
    // installed and another expects no registered app, though earlier tests in the same process
    // set both.
    static void reset() {
        platform::HttpClient::shared().resetForTesting();
        platform::VendorServices::resetForTesting();
    }
    // Fresh components, with this test's presenter and opener.
    void startCase() {
        // The reset comes before the opener and presenter are set, so it cannot undo them. Table
        // tests call startCase() again for each row, because SetUp() covers only the first.
        reset();
        http.clearRequests();
        consents.clear();
        opened.clear();
        // Both callbacks capture the fixture by raw pointer, so they must not be called after it
        // is gone; TearDown() resets the vendor services while it still exists.
        platform::VendorServices::setUrlOpener([this](const std::string& url) { opened.push_back(url); });
        // Only stores the consent. Nothing is decided until answerConsent() runs, which lets a
        // case inspect the consent's fields first.
        platform::VendorConsent::setPresenter(
            [this](const std::shared_ptr<platform::VendorConsent>& consent) { consents.push_back(consent); });
    }

    // The vendor endpoint at `path` as the case wants it; `issued` is the
    // answer of a server that issues.
    void serve(Server server, const std::string& path, const std::string& issued, const std::string& refusal) {
        platform::VendorServices::setBaseUrl(server == Server::NotConfigured ? "" : http.baseUrl() + "/");
        // Issues sends the issued body and DropsTheConnection cuts the line; Refuses and
        // NotConfigured both fall through to the refusal, which the latter should never fetch.
        http.reply("POST", path,
                   server == Server::Issues               ? TestReply::json(issued)
                   : server == Server::DropsTheConnection ? TestReply::dropConnection()
                                                          : TestReply::json(refusal));
    }

    // Answers the one consent shown (a second answer must change nothing)
    // and returns the one URL that came back.
    std::string answerConsent(Answer answer) {
        // gtest's ASSERT macros need a function returning void, so this one expects, then returns
        // an empty string by hand before front() could touch an empty vector.
        EXPECT_EQ(consents.size(), 1u);
        if (consents.size() != 1) return {};
        auto& consent = *consents.front();
        if (answer == Answer::Allow) consent.allow("alice");
        if (answer == Answer::Refuse) consent.refuse();
        if (answer == Answer::Cancel) consent.cancel();
        // The second answer comes before the loop is run here, so after allow() the outcome is not
        // yet back. If it counted, an allowed case would end as cancelled or bring a second URL.
        consent.cancel();
        EXPECT_TRUE(loop().runUntil([&] { return !opened.empty(); }, kPatienceSeconds)) << "no answer came back";
        // Runs whatever is still pending until the loop has nothing left. Without this, a second
        // URL queued behind the first would arrive after the count below and go unnoticed.
        while (loop().runOnce(0)) {
        }
        EXPECT_EQ(opened.size(), 1u);
        return opened.empty() ? std::string() : opened.front();
    }

    HttpTestServer http;
    std::vector<std::shared_ptr<platform::VendorConsent>> consents;
    std::vector<std::string> opened;
};

TEST_F(VendorAuthorizationTest, WeChatAnswersComeBackAsItsAppsUrl) {
    // The refused and cancelled rows have a server that would issue a code, so their errors can
    // come only from the consent. The last three rows allow and vary only the server.
    struct Case {
        const char* what;
        Answer answer;
        Server server;
        int errorCode;
        std::string code;
    } cases[] = {
        {"allowed", Answer::Allow, Server::Issues, platform::WeChatResponse::kSuccess, "C-1"},
        {"refused", Answer::Refuse, Server::Issues, platform::WeChatResponse::kAuthDeny, ""},
        {"cancelled", Answer::Cancel, Server::Issues, platform::WeChatResponse::kUserCancel, ""},
        {"allowed, WeChat's server refuses", Answer::Allow, Server::Refuses, platform::WeChatResponse::kCommon, ""},
        {"allowed, no network", Answer::Allow, Server::DropsTheConnection, platform::WeChatResponse::kSentFail, ""},
        {"allowed, no vendor address", Answer::Allow, Server::NotConfigured, platform::WeChatResponse::kSentFail,
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        startCase();
        // The server's own number, 40013, is not what the app is expected to hear: the row for
        // this body expects kCommon and an empty code.
        serve(c.server, "/vendor/wechat/connect/authorize", R"({"code": "C-1", "state": "login"})",
              R"({"errcode": 40013, "errmsg": "invalid appid"})");
        ASSERT_TRUE(platform::WeChatComponent::registerApp(kWeChatAppId, ""));
        ASSERT_TRUE(platform::WeChatComponent::sendAuthReq({"snsapi_userinfo", "login", ""}));
        ASSERT_EQ(consents.size(), 1u);
        EXPECT_EQ(consents.front()->vendor, platform::Vendor::WeChat);
        EXPECT_EQ(consents.front()->appId, kWeChatAppId);
        EXPECT_EQ(consents.front()->permissions, std::vector<std::string>{"snsapi_userinfo"});

        const std::string url = answerConsent(c.answer);
        EXPECT_EQ(url.rfind(std::string(kWeChatAppId) + "://oauth?", 0), 0u) << url;
        // A dropped connection still counts as one request, as the server saw it before hanging
        // up. A refused or cancelled consent must not contact the vendor.
        if (c.answer == Answer::Allow && c.server != Server::NotConfigured) {
            ASSERT_EQ(http.requestCount(), 1u);
            const auto asked = *http.lastRequest();
            EXPECT_EQ(asked.formValue("appid"), kWeChatAppId);
            EXPECT_EQ(asked.formValue("account"), "alice");
            EXPECT_EQ(asked.formValue("scope"), "snsapi_userinfo");
            EXPECT_EQ(asked.formValue("state"), "login");
        } else {
            EXPECT_EQ(http.requestCount(), 0u);
        }

        auto delegate = std::make_shared<WeChatAnswers>();
        // The delegate is first named here, after the answer came back, so all it hears has to be
        // carried by the URL.
        ASSERT_TRUE(platform::WeChatComponent::handleOpenURL(url, delegate));
        ASSERT_EQ(delegate->responses.size(), 1u);
        const auto response = std::dynamic_pointer_cast<platform::WeChatAuthResponse>(delegate->responses.front());
        ASSERT_TRUE(response);
        EXPECT_EQ(response->errorCode, c.errorCode);
        EXPECT_EQ(response->code, c.code);
        // The state sent with the request is expected back in failed answers too, not just with a
        // code.
        EXPECT_EQ(response->state, "login");
    }
}

// Follows the same path as the login, but a refused payment is expected as kCommon, where a
// refused login gives kAuthDeny.
TEST_F(VendorAuthorizationTest, WeChatPaymentsAreToldToWeChatPayAndAnsweredAsThePayUrl) {
    struct Case {
        const char* what;
        Answer answer;
        Server server;
        int errorCode;
    } cases[] = {
        {"paid", Answer::Allow, Server::Issues, platform::WeChatResponse::kSuccess},
        {"cancelled", Answer::Cancel, Server::Issues, platform::WeChatResponse::kUserCancel},
        {"refused", Answer::Refuse, Server::Issues, platform::WeChatResponse::kCommon},
        {"paid, WeChat Pay refuses", Answer::Allow, Server::Refuses, platform::WeChatResponse::kCommon},
        {"paid, no network", Answer::Allow, Server::DropsTheConnection, platform::WeChatResponse::kSentFail},
        {"paid, no vendor address", Answer::Allow, Server::NotConfigured, platform::WeChatResponse::kSentFail},
    };
    // One order serves all rows. Its timestamp is a number here and must reach the server as the
    // plain decimal text "1766246400".
    const platform::PayReq order{"1900000109", "wx2026122016000001", "5K8264ILTKCH16CQ", 1766246400, "Sign=WXPay",
                                 "C380BEC2BFD727A4B6845133519F3AD6"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        startCase();
        serve(c.server, "/vendor/wechat/pay/confirm", R"({"errcode": 0, "errmsg": "ok"})",
              R"({"errcode": 40097, "errmsg": "invalid sign"})");
        ASSERT_TRUE(platform::WeChatComponent::registerApp(kWeChatAppId, ""));
        // Has to follow startCase() in every row, since the reset there takes the installed mark
        // away and sendReq() would then return false.
        platform::WeChatComponent::setWXAppInstalled(true);
        ASSERT_TRUE(platform::WeChatComponent::sendReq(order));
        ASSERT_EQ(consents.size(), 1u);
        EXPECT_EQ(consents.front()->purpose, platform::VendorConsent::Purpose::Payment);
        EXPECT_EQ(consents.front()->vendor, platform::Vendor::WeChat);
        // A payment has no state of its own from the caller; the consent carries the order's
        // prepayId there.
        EXPECT_EQ(consents.front()->state, order.prepayId);

        const std::string url = answerConsent(c.answer);
        EXPECT_EQ(url.rfind(std::string(kWeChatAppId) + "://pay?", 0), 0u) << url;
        if (c.answer == Answer::Allow && c.server != Server::NotConfigured) {
            ASSERT_EQ(http.requestCount(), 1u);
            const auto asked = *http.lastRequest();
            EXPECT_EQ(asked.formValue("appid"), kWeChatAppId);
            EXPECT_EQ(asked.formValue("partnerid"), order.partnerId);
            EXPECT_EQ(asked.formValue("prepayid"), order.prepayId);
            EXPECT_EQ(asked.formValue("noncestr"), order.nonceStr);
            EXPECT_EQ(asked.formValue("timestamp"), "1766246400");
            EXPECT_EQ(asked.formValue("package"), "Sign=WXPay");
            EXPECT_EQ(asked.formValue("sign"), order.sign);
            EXPECT_EQ(asked.formValue("account"), "alice");
        } else {
            EXPECT_EQ(http.requestCount(), 0u);
        }

        auto delegate = std::make_shared<WeChatAnswers>();
        ASSERT_TRUE(platform::WeChatComponent::handleOpenURL(url, delegate));
        ASSERT_EQ(delegate->responses.size(), 1u);
        EXPECT_TRUE(std::dynamic_pointer_cast<platform::WeChatPayResponse>(delegate->responses.front()));
        EXPECT_EQ(delegate->responses.front()->errorCode, c.errorCode);
    }
}

// Each step supplies what the previous refusal lacked, so every false has one cause: first no
// installed app, then an order without a prepayId, last no presenter.
TEST_F(VendorAuthorizationTest, NoPaymentStartsWithoutTheWeChatApp) {
    const platform::PayReq order{"1900000109", "wx2026122016000001", "N", 1, "Sign=WXPay", "S"};
    EXPECT_FALSE(platform::WeChatComponent::isWXAppInstalled()) << "not installed until the app says so";
    ASSERT_TRUE(platform::WeChatComponent::registerApp(kWeChatAppId, ""));
    EXPECT_FALSE(platform::WeChatComponent::sendReq(order)) << "not installed";
    platform::WeChatComponent::setWXAppInstalled(true);
    EXPECT_TRUE(platform::WeChatComponent::isWXAppInstalled());
    platform::PayReq noOrder = order;
    noOrder.prepayId.clear();
    EXPECT_FALSE(platform::WeChatComponent::sendReq(noOrder)) << "no order";
    platform::VendorConsent::setPresenter(nullptr);
    EXPECT_FALSE(platform::WeChatComponent::sendReq(order)) << "nothing shows it";
    EXPECT_TRUE(consents.empty());
}

// Unlike WeChat, the delegate is given when the authorization is made, and the returning URL is
// matched to that running authorization, which then holds the token, openid and expiry.
TEST_F(VendorAuthorizationTest, QQAnswersFillTheRunningAuthorization) {
    struct Case {
        const char* what;
        Answer answer;
        Server server;
        std::string event;
    } cases[] = {
        {"allowed", Answer::Allow, Server::Issues, "login"},
        {"refused", Answer::Refuse, Server::Issues, "not login"},
        {"cancelled", Answer::Cancel, Server::Issues, "cancelled"},
        {"allowed, QQ's server refuses", Answer::Allow, Server::Refuses, "not login"},
        {"allowed, no network", Answer::Allow, Server::DropsTheConnection, "no network"},
        {"allowed, no vendor address", Answer::Allow, Server::NotConfigured, "no network"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        startCase();
        serve(c.server, "/vendor/qq/oauth2.0/authorize",
              R"({"ret": 0, "access_token": "T-1", "openid": "O-1", "expires_in": 7776000})",
              R"({"ret": 100008, "msg": "client_id is not registered"})");
        auto delegate = std::make_shared<QQAnswers>();
        auto oauth = platform::QQOAuth::make(kQQAppId, delegate);
        ASSERT_TRUE(oauth->authorize({"get_user_info", "get_simple_userinfo"}, false));
        ASSERT_EQ(consents.size(), 1u);
        EXPECT_EQ(consents.front()->vendor, platform::Vendor::QQ);
        EXPECT_EQ(consents.front()->appId, kQQAppId);
        EXPECT_EQ(consents.front()->permissions, (std::vector<std::string>{"get_user_info", "get_simple_userinfo"}));

        const std::string url = answerConsent(c.answer);
        if (c.answer == Answer::Allow && c.server != Server::NotConfigured) {
            ASSERT_EQ(http.requestCount(), 1u);
            const auto asked = *http.lastRequest();
            EXPECT_EQ(asked.formValue("client_id"), kQQAppId);
            EXPECT_EQ(asked.formValue("account"), "alice");
            // The two permissions travel as one form value, joined by a comma without a space.
            EXPECT_EQ(asked.formValue("scope"), "get_user_info,get_simple_userinfo");
        }
        // Asked before handleOpenURL(), because taking the answer ends the authorization and the
        // same URL is refused afterwards.
        ASSERT_TRUE(platform::QQOAuth::canHandleOpenURL(url)) << url;
        ASSERT_TRUE(platform::QQOAuth::handleOpenURL(url));
        EXPECT_EQ(delegate->events, std::vector<std::string>{c.event});
        const bool loggedIn = c.event == "login";
        EXPECT_EQ(oauth->accessToken(), loggedIn ? "T-1" : "");
        EXPECT_EQ(oauth->openId(), loggedIn ? "O-1" : "");
        // The expiry is the current time plus the server's expires_in of 7776000. The exact
        // comparison needs wallNow() to read the same here as when the URL was handled. Without a
        // login it stays 0.
        EXPECT_EQ(oauth->expirationDate(), loggedIn ? platform::wallNow() + 7776000 : 0);
        EXPECT_FALSE(platform::QQOAuth::handleOpenURL(url)) << "an answer is taken once";
    }
}

TEST_F(VendorAuthorizationTest, NothingStartsOrIsTakenOutsideItsApp) {
    auto qq = std::make_shared<QQAnswers>();
    EXPECT_FALSE(platform::WeChatComponent::sendAuthReq({"snsapi_userinfo", "login", ""})) << "no app registered";
    EXPECT_FALSE(platform::QQOAuth::make("", qq)->authorize({"get_user_info"}, false)) << "no app id";
    auto serverSide = platform::QQOAuth::make(kQQAppId, qq);
    serverSide->authMode = 1;
    EXPECT_FALSE(serverSide->authorize({"get_user_info"}, false)) << "a mode not offered";
    platform::VendorConsent::setPresenter(nullptr);
    // With the app registered, the missing presenter is the only reason left for the next call to
    // fail.
    ASSERT_TRUE(platform::WeChatComponent::registerApp(kWeChatAppId, ""));
    EXPECT_FALSE(platform::WeChatComponent::sendAuthReq({"snsapi_userinfo", "login", ""})) << "nothing shows it";
    EXPECT_FALSE(platform::QQOAuth::make(kQQAppId, qq)->authorize({"get_user_info"}, false)) << "nothing shows it";
    EXPECT_TRUE(consents.empty());

    auto weChat = std::make_shared<WeChatAnswers>();
    // In turn: another app's scheme, this app's scheme with a pay address that carries only a
    // code, and text that is no URL.
    const std::vector<std::string> otherUrls = {"wxother0000000000://oauth?code=C&state=login",
                                                std::string(kWeChatAppId) + "://pay?code=C", "not a url"};
    for (const auto& url : otherUrls)
        EXPECT_FALSE(platform::WeChatComponent::handleOpenURL(url, weChat)) << url;
    EXPECT_TRUE(weChat->responses.empty());
    // Well formed and for the right app id, so it is refused only because every authorize() call
    // above returned false and none is waiting for it.
    const std::string qqAnswer = std::string("tencent") + kQQAppId + "://oauth?access_token=T&openid=O&expires_in=9";
    EXPECT_FALSE(platform::QQOAuth::canHandleOpenURL(qqAnswer)) << "no authorisation runs";
    EXPECT_FALSE(platform::QQOAuth::handleOpenURL(qqAnswer));
    // All the QQ attempts above share this delegate, so an empty list also shows that a refused
    // start is told by the return value alone, without a callback.
    EXPECT_TRUE(qq->events.empty());
}

} // namespace
