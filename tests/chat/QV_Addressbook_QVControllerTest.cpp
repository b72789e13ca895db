// The contacts tab's friend rows in their least form: every stored friend
// one row, a tap that opens the chat with that friend.

#include "QV_ZPChat_QVViewControllerTestSupport.h"

#include "Button.h"
#include "NotificationCenter.h"
#include "QV_Addressbook_QVController.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

class QV_Addressbook_QVControllerTest : public ChatScreenTest {};

TEST_F(QV_Addressbook_QVControllerTest, EveryStoredFriendIsARowThatOpensItsChat) {
    friendRow();
    auto bob = friendRow("10061", "Bob");
    bob->remarkName = "Bobby";
    ASSERT_TRUE(bob->update());
    // A stranger (no friend status) gets no row.
    auto stranger = std::make_shared<QV_ZPUserObject>();
    stranger->userId = "10062";
    stranger->userNickname = "Stranger";
    stranger->status = 0;
    ASSERT_TRUE(stranger->insert());
    // Nor do the new-friends entry and the payment notices.
    friendRow("10001", "New friends");
    friendRow("1100", "Payment notices");

    auto contacts = std::make_shared<QV_Addressbook_QVController>();
    contacts->init();
    navigation->pushViewController(contacts, false);
    settle();
    ASSERT_EQ(contacts->friendRows.size(), 2u);
    std::vector<std::string> names;
    for (const auto& row : contacts->friendRows) names.push_back(row->title());
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()), (std::set<std::string>{kFriendName, "Bobby"}));

    // A friend the sync stores later is a row once the list is announced.
    friendRow("10063", "Cleo");
    platform::NotificationCenter::defaultCenter().post(QV_ZPUserObject::kNewFriendNotification);
    ASSERT_EQ(contacts->friendRows.size(), 3u);

    std::shared_ptr<platform::Button> bobRow;
    for (const auto& row : contacts->friendRows)
        if (row->title() == "Bobby") bobRow = row;
    ASSERT_TRUE(bobRow);
    ASSERT_TRUE(driver->tap(bobRow));
    settle();
    auto chat = std::dynamic_pointer_cast<Chat>(navigation->topViewController());
    ASSERT_NE(chat, nullptr);
    ASSERT_NE(chat->chatPerson(), nullptr);
    EXPECT_EQ(chat->chatPerson()->userId, "10061");
    EXPECT_EQ(chat->title, "Bobby");
}

} // namespace
