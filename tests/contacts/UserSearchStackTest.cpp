// The user search against the whole local server stack: a user made on the
// stack is found on the add-friend page by nickname and by phone number
// over the development API server's "nearby/user", and the profile opened
// from the results asks "friends/attention/add" with how the person was
// found and greets them through the stack's Prosody.

#include "ContactsTestSupport.h"

#include "AppDelegateHooks.h"
#include "Button.h"
#include "ContactsStackSupport.h"
#include "DevServer.h"
#include "LocalStack.h"
#include "PublicAccounts.h"
#include "QV_AddFriend_QVCell.h"
#include "QV_AddFriend_QVController.h"
#include "QV_SearchFriendResult_QVController.h"
#include "QV_ZPConstant.h"
#include "QV_ZPUserInfo_QVVC.h"
#include "QV_ZPUserObject.h"
#include "TestRun.h"
#include "ZPFriendRelation.h"
#include "ZPJsonRead.h"
#include "TextField.h"
#include "XmppStanza.h"
#include "XmppStream.h"

#include <gtest/gtest.h>

#include <algorithm>

ZPCHAT_TEST_TIME_LIMIT("UserSearchStackTest", 120);

namespace {

constexpr const char* kUserSearchStackKey = "user-search-key";

class UserSearchStackTest : public ChatScreenTest {
protected:
    void SetUp() override {
        ChatScreenTest::SetUp();
        AppDelegateHooks::shared().toast = [this](const std::string& text) { toasts.push_back(text); };
        ASSERT_TRUE(stacked.start(kUserSearchStackKey, clock, "info"));
        stack = stacked.stack.get();
        client = stacked.client.get();
    }
    void TearDown() override {
        if (beth) beth->disconnect();
        beth.reset();
        stacked.stop();
        ChatScreenTest::TearDown();
    }

    // The fromAddType of my request to `to` as the server stored it; -1
    // when there is none.
    int64_t storedFromAddType(const std::string& me, const std::string& to) {
        auto opened = platform::Database::open(stack->api().options().dataFolder + "/devserver.sqlite",
                                               platform::OpenMode::ReadOnly);
        if (!opened) return -1;
        auto rs = opened.database->executeQuery("SELECT fromAddType FROM friends WHERE userId = ? AND toUserId = ?",
                                                std::stoll(me), std::stoll(to));
        return rs.next() ? rs.int64ForColumn(0) : -1;
    }

    ContactsStack stacked;
    LocalStack* stack = nullptr;
    StackClient* client = nullptr;
    std::vector<std::string> toasts;
    std::unique_ptr<platform::XmppStream> beth;
    std::vector<platform::XmlElement> bethGot;
};

TEST_F(UserSearchStackTest, ThePageFindsAStackUserByNicknameOrPhoneAndTheProfileSendsTheRequest) {
    // Bethany signs up here and is online on a raw client of her own.
    const auto up = client->signUp("13900000471", "beth-pw", "Bethany");
    ASSERT_TRUE(up.ok()) << up.dict.dump();
    const std::string bethUser = std::to_string(up.dict.value("userId", int64_t{0}));
    platform::XmppStream::Config c;
    c.host = stack->xmpp().host();
    c.port = stack->xmpp().port();
    c.domain = stack->xmpp().domain();
    c.jid = stack->xmpp().jid(bethUser) + "/phone";
    c.password = ZPXMPP::getXMPPLoginPwsWith(ZPServer::QV_getMD5StringWithStr(std::string("beth-pw")),
                                             up.dict.value("salt", ""));
    c.caFile = stack->caFile();
    c.connectTimeout = 20.0;
    c.reconnectDelays = {};
    beth = std::make_unique<platform::XmppStream>(std::move(c));
    beth->onMessage = [this](const platform::XmlElement& e) { bethGot.push_back(e); };
    beth->connect();
    ASSERT_TRUE(client->runUntil([&] { return beth->isConnected(); }));
    beth->send(platform::XmlElement::presence());
    ASSERT_TRUE(client->signUp("13900000472", "ann-pw", "Ann").ok());
    ASSERT_TRUE(client->signIn("13900000472", "ann-pw").ok());
    ASSERT_TRUE(client->loginXmpp());
    const std::string me = StackClient::myUserId();

    // The stack's configuration offers the search behind the tab's button.
    auto tab = std::make_shared<QV_Addressbook_QVController>();
    tab->init();
    navigation->pushViewController(tab, false);
    client->settle(0.5);
    ASSERT_TRUE(driver->tap(tab->addButton));
    client->settle(0.5);
    auto page = std::dynamic_pointer_cast<QV_AddFriend_QVController>(navigation->topViewController());
    ASSERT_TRUE(page);

    struct Case {
        std::string keyword;
        int fromAddType;
    };
    std::string bethId;
    // The main screen copies the account's add-friend permission at start;
    // without it a stranger's profile offers no add button.
    QV_ZPConstant::sharedConstant().setIsAddFriend(1);
    for (const Case& c : {Case{"Beth", 5}, Case{"13900000471", 4}}) {
        SCOPED_TRACE(c.keyword);
        page->searchFriend(c.keyword);
        auto results = std::dynamic_pointer_cast<QV_SearchFriendResult_QVController>(navigation->topViewController());
        ASSERT_TRUE(results);
        ASSERT_TRUE(client->runUntil([&] { return !results->array.empty() || results->emptyView; }));
        ASSERT_EQ(results->array.size(), 1u) << results->array.dump();
        EXPECT_EQ(results->array[0].value("nickname", ""), "Bethany");
        bethId = std::to_string(results->array[0].value("userId", int64_t{0}));
        // The reply can come back before the animated push is over.
        client->settle(0.5);
        ASSERT_TRUE(driver->tap(results->tableView->cellForRowAtIndexPath({0, 0})));
        client->settle(0.5);
        auto profile = std::dynamic_pointer_cast<QV_ZPUserInfo_QVVC>(navigation->topViewController());
        ASSERT_TRUE(profile);
        EXPECT_EQ(profile->qv_fromAddType, c.fromAddType);
        if (c.fromAddType == 4) {
            // Found by the number: this one asks.
            ASSERT_TRUE(client->runUntil([&] { return profile->nameLabel->text() == "Bethany"; }));
            ASSERT_FALSE(profile->_btn->isHidden());
            ASSERT_TRUE(driver->tap(profile->_btn));
            ASSERT_TRUE(client->runUntil([&] {
                return std::find(toasts.begin(), toasts.end(), localized("ZPAlert_SayHiOK")) != toasts.end();
            })) << ::testing::PrintToString(toasts) << " stored " << storedFromAddType(me, bethId);
        }
        navigation->popViewController(false);
        navigation->popViewController(false);
        client->settle(0.3);
    }
    EXPECT_EQ(bethId, bethUser);
    EXPECT_EQ(storedFromAddType(me, bethId), 4);
    // Bethany got the greeting.
    EXPECT_TRUE(std::any_of(bethGot.begin(), bethGot.end(), [](const platform::XmlElement& e) {
        auto body = nlohmann::json::parse(e.body(), nullptr, false);
        return body.is_object() && body.value("type", 0) == 500;
    }));
}

// Following the stack's public account from its profile page (its button
// reads "send message" whether followed or not) tells the person it is
// followed, though nobody signs in as the account to take the friend
// message.
TEST_F(UserSearchStackTest, FollowingThePublicAccountFromItsProfileSaysSo) {
    ASSERT_TRUE(client->signUp("13900000473", "cleo-pw", "Cleo").ok());
    ASSERT_TRUE(client->signIn("13900000473", "cleo-pw").ok());
    ASSERT_TRUE(client->loginXmpp());
    auto profile = std::make_shared<QV_ZPUserInfo_QVVC>();
    profile->qv_userId = std::to_string(devserver::kPublicAccountId);
    profile->qv_fromAddType = 6;
    profile->init();
    navigation->pushViewController(profile, false);
    ASSERT_TRUE(client->runUntil([&] { return profile->nameLabel->text() == devserver::kPublicAccountName; }));
    ASSERT_TRUE(profile->_btn && !profile->_btn->isHidden());
    ASSERT_TRUE(driver->tap(profile->_btn));
    EXPECT_TRUE(client->runUntil([&] {
        return std::find(toasts.begin(), toasts.end(), localized("ZPUserInfo_Followed")) != toasts.end();
    })) << ::testing::PrintToString(toasts);
    EXPECT_EQ(storedFromAddType(StackClient::myUserId(), profile->qv_userId), 6);
    // The page goes on as the follower's (its button opens the chat), and
    // the public accounts list has it.
    EXPECT_EQ(profile->friendStatus, zpfriend::kFriend);
    auto row = QV_ZPUserObject::sharedUserInstance()->getFriendWithUserId(profile->qv_userId);
    ASSERT_TRUE(row);
    EXPECT_EQ(ZPInteger(row->status), zpfriend::kFriend);
}

} // namespace
