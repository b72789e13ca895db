// The followed public accounts against the whole local server stack: the
// stack's public account followed at once, stored by the friend sync's
// store from the real followed list, unfollowed from the screen (the
// server's follow ends, then the row leaves the list and the store), and an
// unfollow the server refuses (nothing is followed any more) that keeps
// the row; and an account followed on its profile page, which shows on the
// open list at once.

#include "ContactsTestSupport.h"

#include "Button.h"
#include "ContactsStackSupport.h"
#include "LocalStack.h"
#include "PublicAccounts.h"
#include "QV_FindViewController.h"
#include "QV_ZPPublicNumber_QVVC.h"
#include "QV_ZPUserInfo_QVVC.h"
#include "StackClient.h"
#include "TestRun.h"
#include "ZPFriendListStore.h"
#include "ZPMultipleLogin.h"
#include "ZPServer+Friend.h"

#include <gtest/gtest.h>

#include <algorithm>

ZPCHAT_TEST_TIME_LIMIT("PublicNumberStackTest", 120);

namespace {

constexpr const char* kPublicNumberStackKey = "public-number-key";

class PublicNumberStackTest : public ContactsTest {
protected:
    void SetUp() override {
        ContactsTest::SetUp();
        ASSERT_TRUE(stacked.start(kPublicNumberStackKey, clock));
        stack = stacked.stack.get();
        client = stacked.client.get();
    }
    void TearDown() override {
        stacked.stop();
        ContactsTest::TearDown();
    }
    // The followed list as the server has it now.
    nlohmann::json followed() {
        const auto list = client->request([](ZPServer& s, const auto& to) {
            s.friends().QV_listAttentionWithPage(0, StackClient::myUserId(), to);
        });
        EXPECT_TRUE(list.ok()) << list.dict.dump();
        return list.array.is_array() ? list.array : nlohmann::json::array();
    }
    // Stores a followed list as the friend sync does.
    void storeAsTheSyncDoes(const nlohmann::json& list) {
        auto store = ZPFriendListStore::start(list, true, nullptr, nullptr);
        ASSERT_TRUE(store);
        ASSERT_TRUE(client->runUntil([&] { return store->isFinished(); }));
    }
    // Discover's public accounts, as its entry opens them.
    std::shared_ptr<QV_ZPPublicNumber_QVVC> openPublicAccounts() {
        auto find = std::make_shared<QV_FindViewController>();
        find->init();
        navigation->pushViewController(find, false);
        settle();
        find->buttonClick(QV_FindViewController::kPublicNumberTag);
        settle();
        return std::dynamic_pointer_cast<QV_ZPPublicNumber_QVVC>(navigation->topViewController());
    }
    static bool stored(const std::string& id) {
        return QV_ZPUserObject::sharedUserInstance()->getFriendWithUserId(id) != nullptr;
    }

    ContactsStack stacked;
    LocalStack* stack = nullptr;
    StackClient* client = nullptr;
};

TEST_F(PublicNumberStackTest, FollowedStoredUnfollowedFromTheScreenAndARefusalKeepsTheRow) {
    const std::string account = std::to_string(devserver::kPublicAccountId);
    ASSERT_TRUE(client->signUp("13900000461", "mia-pw", "Mia").ok());
    ASSERT_TRUE(client->signIn("13900000461", "mia-pw").ok());
    const auto follow = client->addFriend(account, 4);
    ASSERT_TRUE(follow.ok()) << follow.dict.dump();
    EXPECT_EQ(follow.dict.value("type", 0), 2);
    const auto list = followed();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].value("toUserType", 0), 2);
    storeAsTheSyncDoes(list);
    ASSERT_TRUE(stored(account));

    auto screen = openPublicAccounts();
    ASSERT_TRUE(screen);
    auto rowOf = [&](const std::string& id) {
        for (size_t i = 0; i < screen->array.size(); ++i)
            if (screen->array[i]->userId == id) return static_cast<int>(i);
        return -1;
    };
    ASSERT_GE(rowOf(account), 0);

    ASSERT_TRUE(screen->tableView->performRowAction({0, rowOf(account)}, localized("ZP_Delete")));
    ASSERT_TRUE(client->runUntil([&] { return screen->pendingUnfollows().empty(); }));
    EXPECT_EQ(rowOf(account), -1);
    EXPECT_FALSE(stored(account));
    EXPECT_TRUE(followed().empty()) << "the server's follow ended";

    // A stale row (the server follows nothing): the refusal keeps it.
    storeAsTheSyncDoes(list);
    screen->QV_getServerData();
    ASSERT_GE(rowOf(account), 0);
    ASSERT_TRUE(screen->tableView->performRowAction({0, rowOf(account)}, localized("ZP_Delete")));
    ASSERT_TRUE(client->runUntil([&] { return screen->pendingUnfollows().empty(); }));
    settle();
    EXPECT_GE(rowOf(account), 0);
    EXPECT_TRUE(stored(account));
}

TEST_F(PublicNumberStackTest, AnAccountFollowedOnItsProfileShowsOnTheOpenListAtOnce) {
    const std::string account = std::to_string(devserver::kPublicAccountId);
    ASSERT_TRUE(client->signUp("13900000462", "mia-pw", "Mia").ok());
    ASSERT_TRUE(client->signIn("13900000462", "mia-pw").ok());
    ASSERT_TRUE(client->loginXmpp());
    auto screen = openPublicAccounts();
    ASSERT_TRUE(screen);
    const auto listed = [&] {
        return std::any_of(screen->array.begin(), screen->array.end(),
                           [&](const auto& row) { return row && row->userId == account; });
    };
    ASSERT_FALSE(listed());

    // Its profile, as the user search opens it; its button follows it (the
    // account has no chat client that could answer the 508).
    auto profile = std::make_shared<QV_ZPUserInfo_QVVC>();
    profile->qv_userId = account;
    profile->qv_fromAddType = 4;
    profile->init();
    navigation->pushViewController(profile, false);
    ASSERT_TRUE(client->runUntil([&] {
        return profile->_btn && !profile->_btn->isHidden() &&
               !ZPServer::sharedServer().hasRequestsOf(profile->weak_from_this());
    }));
    settle();
    ASSERT_TRUE(driver->tap(profile->_btn));
    ASSERT_TRUE(client->runUntil([&] { return followed().size() == 1; })) << "the server follows nothing";
    EXPECT_TRUE(client->runUntil([&] { return listed(); })) << "the open list misses the account";
    const auto row = QV_ZPUserObject::sharedUserInstance()->getFriendWithUserId(account);
    ASSERT_TRUE(row);
    EXPECT_EQ(ZPInteger(row->status), 2) << "not stored as followed";
    navigation->popViewController(false);
    settle();
    EXPECT_EQ(navigation->topViewController(), screen);
    EXPECT_TRUE(listed());
}

} // namespace

