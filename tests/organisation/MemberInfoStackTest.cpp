// The member detail's first button over the local stack: asking a colleague
// to be friends goes to the stack's "friends/attention/add", the greeting
// (500) reaches the colleague through the stack's Prosody and its receipt
// turns the button; a colleague who takes friends without verification is
// told by a 508, and the button then reads "发消息" and stays so. The
// employee record itself comes from a loopback relay (the stack's
// directory is not needed here), which passes every other path on to the
// stack.

#include "AppDelegateHooks.h"
#include "Button.h"
#include "Database.h"
#include "HttpTestServer.h"
#include "Label.h"
#include "QV_VersionManageTool.h"
#include "QV_ZPConstant.h"
#include "LocalStack.h"
#include "NoVek_MemberInfoController.h"
#include "OrganisationStackTestSupport.h"
#include "TestRun.h"
#include "UiTest.h"
#include "XmppStanza.h"
#include "XmppStream.h"
#include "ZPNavigation.h"
#include "ZPServer.h"
#include "contacts/ContactsStackSupport.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <mutex>

ZPCHAT_TEST_TIME_LIMIT("MemberInfoStackTest", 120);

namespace {

class MemberInfoStackTest : public OrganisationStackTest {
protected:
    std::string apiKey() const override { return "member-info-stack-key"; }
    void TearDown() override {
        if (colleague) colleague->disconnect();
        colleague.reset();
        relay.reset();
        OrganisationStackTest::TearDown();
    }

    // A colleague signed up on the stack and online on a raw client of his own.
    std::string colleagueOnline(const std::string& phone, const std::string& name) {
        const auto up = client->signUp(phone, "pw-" + phone, name);
        EXPECT_TRUE(up.ok()) << up.dict.dump();
        const std::string id = std::to_string(up.dict.value("userId", int64_t{0}));
        platform::XmppStream::Config c;
        c.host = stack->xmpp().host();
        c.port = stack->xmpp().port();
        c.domain = stack->xmpp().domain();
        c.jid = stack->xmpp().jid(id) + "/phone";
        c.password = ZPXMPP::getXMPPLoginPwsWith(ZPServer::QV_getMD5StringWithStr("pw-" + phone),
                                                 up.dict.value("salt", ""));
        c.caFile = stack->caFile();
        c.connectTimeout = 20.0;
        c.reconnectDelays = {};
        colleague = std::make_unique<platform::XmppStream>(std::move(c));
        colleague->onMessage = [this](const platform::XmlElement& e) {
            std::lock_guard<std::mutex> lock(gotMutex);
            got.push_back(e);
        };
        colleague->connect();
        EXPECT_TRUE(client->runUntil([&] { return colleague->isConnected(); }));
        colleague->send(platform::XmlElement::presence());
        return id;
    }
    bool colleagueGot(int type) {
        std::lock_guard<std::mutex> lock(gotMutex);
        return std::any_of(got.begin(), got.end(), [type](const platform::XmlElement& e) {
            auto body = nlohmann::json::parse(e.body(), nullptr, false);
            return body.is_object() && body.value("type", 0) == type;
        });
    }
    // Me signed in with the chat session up, the API client sent to the
    // relay, which answers the employee record of `userId` and passes the
    // rest on to the stack.
    void signInThroughRelay(const std::string& userId) {
        ASSERT_TRUE(client->signUp("13900000682", "ann-pw", "Ann").ok());
        ASSERT_TRUE(client->signIn("13900000682", "ann-pw").ok());
        ASSERT_TRUE(client->loginXmpp());
        std::string target = stack->api().baseUrl();
        while (!target.empty() && target.back() == '/') target.pop_back();
        relay = std::make_unique<HttpTestServer>();
        const nlohmann::json employee = {{"id", 71},          {"userId", std::stoll(userId)}, {"nickname", "Colleague"},
                                         {"companyId", 7},    {"departmentId", 12},           {"position", "Designer"}};
        relay->on("POST", "/org/employee/get", [employee](const RecordedRequest&, TestReply& reply) {
            reply = TestReply::json(nlohmann::json{{"resultCode", 1}, {"data", employee}}.dump());
        });
        for (const char* path : {"/user/get", "/friends/attention/add"})
            relay->on("POST", path, [target](const RecordedRequest& request, TestReply& reply) {
                httplib::Client api(target);
                auto answer = api.Post(request.target, request.body, "application/x-www-form-urlencoded");
                reply = answer ? TestReply::json(answer->body, answer->status) : TestReply::dropConnection();
            });
        ZPServer::sharedServer().config->apiUrl = relay->url("/");
    }
    std::shared_ptr<NoVek_MemberInfoController> openDetail() {
        auto screen = std::make_shared<NoVek_MemberInfoController>();
        screen->employeeId = "71";
        screen->comname = "Acme";
        screen->departname = "Design";
        screen->createUserId = "1";
        screen->init();
        navigation->pushViewController(screen, false);
        EXPECT_TRUE(client->runUntil([&] { return screen->user != nullptr; }));
        client->settle(0.2);
        driver->layout();
        return screen;
    }
    void allowWithoutVerification(const std::string& userId) {
        auto opened = platform::Database::open(stack->api().options().dataFolder + "/devserver.sqlite");
        ASSERT_TRUE(opened);
        ASSERT_TRUE(opened.database->executeUpdate("UPDATE users SET settings = ? WHERE userId = ?",
                                                   {std::string(R"({"friendsVerify":0})"), std::stoll(userId)}));
    }

    std::unique_ptr<HttpTestServer> relay;
    std::unique_ptr<platform::XmppStream> colleague;
    std::mutex gotMutex;
    std::vector<platform::XmlElement> got;
};

TEST_F(MemberInfoStackTest, AGreetingReachesTheColleagueAndItsReceiptTurnsTheButton) {
    const std::string bob = colleagueOnline("13900000681", "Bob");
    signInThroughRelay(bob);
    auto screen = openDetail();
    ASSERT_TRUE(screen->_send);
    EXPECT_EQ(screen->actionLabels[0]->text(), localized("OrgMember_AddFriend"));
    // Cleared here, so that only the receipt writes it again.
    screen->actionLabels[0]->setText("");
    ASSERT_TRUE(driver->tap(screen->_send));
    ASSERT_TRUE(client->runUntil([&] { return colleagueGot(500); }));
    ASSERT_TRUE(client->runUntil([&] { return screen->actionLabels[0]->text() == localized("OrgMember_AddFriend"); }));
    EXPECT_FALSE(colleagueGot(508));
}

TEST_F(MemberInfoStackTest, AColleagueWithoutVerificationIsToldBy508AndTheButtonReadsMessage) {
    const std::string carol = colleagueOnline("13900000683", "Carol");
    allowWithoutVerification(carol);
    signInThroughRelay(carol);
    auto screen = openDetail();
    ASSERT_TRUE(driver->tap(screen->_send));
    ASSERT_TRUE(client->runUntil([&] { return colleagueGot(508); }));
    EXPECT_EQ(screen->actionLabels[0]->text(), localized("OrgMember_SendMessage"));
    // The receipt keeps it so.
    client->settle(0.5);
    EXPECT_EQ(screen->actionLabels[0]->text(), localized("OrgMember_SendMessage"));
    EXPECT_FALSE(colleagueGot(500));
}

} // namespace
