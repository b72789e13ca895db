// The phone contacts against the whole local server stack: stack users'
// numbers in the phone book go up at sign-in ("addressBook/upload" of the
// development API server), come back as registered contacts, show on the
// add-friend page's phone contacts screen as the latest contacts, and one
// is added over the stack's "friends/attention/batchAdd", which the stack
// keeps; the unregistered number is offered on the invitation screen.

#include "PhoneContactsTestSupport.h"

#include "AppDelegateHooks.h"
#include "Button.h"
#include "DevServer.h"
#include "ContactsStackSupport.h"
#include "LocalStack.h"
#include "QV_AddFriend_QVController.h"
#include "QV_ZPAddressBook_QVVC.h"
#include "QV_ZPInviteAddressBook_QVVC.h"
#include "StackClient.h"
#include "TestRun.h"
#include "ZPMultipleLogin.h"

#include <gtest/gtest.h>

ZPCHAT_TEST_TIME_LIMIT("PhoneContactsStackTest", 120);

namespace {

constexpr const char* kPhoneStackKey = "phone-contacts-key";

class PhoneContactsStackTest : public PhoneContactsTest {
protected:
    void SetUp() override {
        PhoneContactsTest::SetUp();
        ASSERT_TRUE(stacked.start(kPhoneStackKey, clock));
        stack = stacked.stack.get();
        client = stacked.client.get();
    }
    void TearDown() override {
        stacked.stop();
        PhoneContactsTest::TearDown();
    }
    // The stack's relation row of `from` to `to` (-99: none).
    int64_t storedStatus(const std::string& from, const std::string& to) {
        auto opened = platform::Database::open(stack->api().options().dataFolder + "/devserver.sqlite",
                                               platform::OpenMode::ReadOnly);
        if (!opened) return -99;
        auto rs = opened.database->executeQuery("SELECT status FROM friends WHERE userId = ? AND toUserId = ?",
                                                std::stoll(from), std::stoll(to));
        return rs.next() ? rs.int64ForColumn(0) : -99;
    }

    ContactsStack stacked;
    LocalStack* stack = nullptr;
    StackClient* client = nullptr;
};

TEST_F(PhoneContactsStackTest, StackUsersInThePhoneBookAreListedAndOneIsAdded) {
    const auto bob = client->signUp("13900000501", "bob-pw", "Bobby");
    ASSERT_TRUE(bob.ok()) << bob.dict.dump();
    const std::string bobId = std::to_string(bob.dict.value("userId", int64_t{0}));
    const auto cyd = client->signUp("13900000502", "cyd-pw", "Cydney");
    ASSERT_TRUE(cyd.ok()) << cyd.dict.dump();
    const std::string cydId = std::to_string(cyd.dict.value("userId", int64_t{0}));
    writeBook("13900000501\tBob\tBrown\n139 0000 0502\tCyd\tCole\n13900000509\tNobody\tYet\n");
    ASSERT_TRUE(client->signUp("13900000503", "ann-pw", "Ann").ok());
    ASSERT_TRUE(client->signIn("13900000503", "ann-pw").ok());
    const std::string me = StackClient::myUserId();

    // The sign-in uploaded the book; the two stack users came back unread.
    ASSERT_TRUE(client->runUntil([&] { return unread().size() == 2; })) << unread().size();

    auto page = std::make_shared<QV_AddFriend_QVController>();
    page->init();
    navigation->pushViewController(page, false);
    client->settle(0.5);
    page->addressBookAction();
    client->settle(0.6);
    auto screen = std::dynamic_pointer_cast<QV_ZPAddressBook_QVVC>(navigation->topViewController());
    ASSERT_TRUE(screen);
    ASSERT_TRUE(client->runUntil([&] { return screen->isGrouped(); }));
    std::vector<std::string> names;
    for (const auto& contact : screen->abUreadArr) names.push_back(contact->addressBookName + "=" + contact->toUserId);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Bob Brown=" + bobId, "Cyd Cole=" + cydId}));
    EXPECT_TRUE(unread().empty());
    ASSERT_EQ(screen->headerAddBtns.size(), 2u);

    // Bob is added by his row's button.
    const size_t bobRow = screen->abUreadArr[0]->toUserId == bobId ? 0 : 1;
    ASSERT_TRUE(screen->headerAddBtns[bobRow]->isEnabled());
    ASSERT_TRUE(driver->tap(screen->headerAddBtns[bobRow]));
    ASSERT_TRUE(client->runUntil([&] { return !screen->headerAddBtns[bobRow]->isEnabled(); }));
    EXPECT_NE(storedStatus(me, bobId), -99) << "the stack keeps the follow";
    EXPECT_EQ(storedStatus(me, cydId), -99);
    auto row = QV_ZPUserObject::sharedUserInstance()->getUserById(bobId);
    ASSERT_TRUE(row);
    EXPECT_EQ(ZPInteger(row->status), 2);
    EXPECT_EQ(row->userNickname, "Bobby");
    EXPECT_FALSE(QV_ZPUserObject::sharedUserInstance()->getUserById(cydId));

    // The number nobody registered is on the invitation screen, and only it.
    ASSERT_TRUE(driver->tap(screen->inviteRow));
    client->settle(0.6);
    auto invite = std::dynamic_pointer_cast<QV_ZPInviteAddressBook_QVVC>(navigation->topViewController());
    ASSERT_TRUE(invite);
    ASSERT_TRUE(client->runUntil([&] { return invite->isGrouped(); }));
    EXPECT_EQ(idsOf(invite->array), std::vector<std::string>{key("13900000509")});
}

} // namespace
