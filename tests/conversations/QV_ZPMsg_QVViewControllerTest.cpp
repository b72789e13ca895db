// The messages tab's rows in their least form: the stored conversations
// shown with name, preview and unread badge, a tap that opens the chat and
// clears the count, and a group the user can no longer enter.

#include "QV_ZPChat_QVViewControllerTestSupport.h"

#include "AppDelegateHooks.h"
#include "Label.h"
#include "QV_ZPMsgAndUserObject.h"
#include "QV_ZPMsg_QVViewController.h"
#include "QV_ZP_QV2Cell.h"

#include <gtest/gtest.h>

namespace {

class QV_ZPMsg_QVViewControllerTest : public ChatScreenTest {
protected:
    std::shared_ptr<QV_ZPMsg_QVViewController> openList() {
        auto list = std::make_shared<QV_ZPMsg_QVViewController>();
        list->init();
        navigation->pushViewController(list, false);
        settle();
        return list;
    }
    // A received text that counts as unread in the conversation's row.
    void receive(const std::string& id, const std::string& text, const std::string& peer = kFriend) {
        storeText(id, text, false, 30, peer)->updateLastSend(1);
    }
    std::shared_ptr<QV_ZP_QV2Cell> rowCell(QV_ZPMsg_QVViewController& list, int row) {
        window->layoutIfNeeded();
        return std::dynamic_pointer_cast<QV_ZP_QV2Cell>(list.tableView->cellForRowAtIndexPath({0, row}));
    }
};

TEST_F(QV_ZPMsg_QVViewControllerTest, StoredConversationsShowAndATapOpensTheChatAndClearsItsCount) {
    auto ann = friendRow();
    receive("m1", "hello");
    receive("m2", "are you there");
    auto list = openList();
    ASSERT_EQ(list->qv_array.size(), 1u);
    auto cell = rowCell(*list, 0);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->frame().height(), QV_ZPMsg_QVViewController::kRowHeight);
    EXPECT_EQ(cell->title(), kFriendName);
    EXPECT_EQ(cell->subtitle().value_or(""), "are you there");
    EXPECT_EQ(ZPInteger(list->qv_array[0]->user->msgsNew), 2);

    ASSERT_TRUE(driver->tap(cell));
    settle();
    auto chat = std::dynamic_pointer_cast<Chat>(navigation->topViewController());
    ASSERT_NE(chat, nullptr);
    ASSERT_NE(chat->chatPerson(), nullptr);
    EXPECT_EQ(chat->chatPerson()->userId, kFriend);
    EXPECT_FALSE(chat->roomJid.has_value());
    EXPECT_EQ(ZPInteger(QV_ZPUserObject::sharedUserInstance()->getUserById(kFriend)->msgsNew), 0);

    // A burst stored while the list shows reloads it.
    navigation->popViewController(false);
    settle();
    auto bob = friendRow("10061", "Bob");
    receive("m3", "hi from bob", "10061");
    storeText("m3b", "x", false, 20, "10061")->notifyNewMsg();
    settle(1.0);
    EXPECT_EQ(list->qv_array.size(), 2u);
}

TEST_F(QV_ZPMsg_QVViewControllerTest, AGroupTheUserCannotEnterIsNotOpened) {
    auto row = std::make_shared<QV_ZPUserObject>();
    row->userId = kRoomJid;
    row->roomId = kRoomId;
    row->roomFlag = 1;
    row->userNickname = "Friends";
    row->groupStatus = 2;
    ASSERT_TRUE(row->insert());
    auto m = std::make_shared<Msg>();
    m->messageId = "g1";
    m->type = Msg::kTypeText;
    m->content = "bye";
    m->fromUserId = kFriend;
    m->toUserId = kRoomJid;
    m->timeSend = clock->wallNow() - 10;
    m->isTimeSendCorrected = true;
    ASSERT_TRUE(m->doInsertRoomMsg(std::string(kRoomJid)));
    m->updateLastSend(1);
    std::vector<std::string> toasts;
    AppDelegateHooks::shared().toast = [&](const std::string& text) { toasts.push_back(text); };

    auto list = openList();
    ASSERT_EQ(list->qv_array.size(), 1u);
    ASSERT_TRUE(driver->tap(rowCell(*list, 0)));
    settle();
    EXPECT_EQ(navigation->topViewController(), list);
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_EQ(toasts[0], localized("ZPMsgList_GroupDissolved"));
    AppDelegateHooks::shared().toast = nullptr;
}

} // namespace
