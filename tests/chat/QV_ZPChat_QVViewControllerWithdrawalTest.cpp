// The owner's withdrawal of a group's whole history from the chat screen:
// only the owner may, the confirmation sheet decides, and the server's
// success empties the room here (its messages, the chat's list, the gap
// task and the conversation's summary).

#include "QV_ZPChat_QVViewControllerTestSupport.h"

#include "AppDelegateHooks.h"
#include "QV_CustomActionSheetView.h"
#include "QV_ZPMsgAndUserObject.h"
#include "TextsShownCut.h"
#include "ZPSynTask.h"
#include "memberData.h"

#include <gtest/gtest.h>

namespace {

// Takes the withdrawal from the call on the chat screen to the stored data, with scripted HTTP
// replies and real taps on the sheet's buttons. SetUp scripts a success and gathers the toasts;
// openRoomAs stores a room with two messages and a gap task, opens it and gives me a role. The
// tests then follow three endings: stopped before a request is sent, accepted by the server, and
// refused by it. The stored messages and the gap task are looked up after the last two, so a
// refusal is seen to leave what a success removes.
class ChatWithdrawalTest : public ChatScreenTest {
protected:
    // The client asks with a leading "/" after the API's base.
    static constexpr const char* kPath = "//vornel/delectRoomMsg";

    void SetUp() override {
        ChatScreenTest::SetUp();
        AppDelegateHooks::shared().toast = [this](const std::string& t) { toasts.push_back(t); };
        // Success is the standing answer; the refusal test scripts the same path again before it
        // taps.
        http.reply("POST", kPath, TestReply::json(R"({"resultCode":1})"));
    }

    // The group chat open with two stored messages, a gap task, and me in
    // the given role.
    std::shared_ptr<Chat> openRoomAs(int myRole) {
        auto row = std::make_shared<QV_ZPUserObject>();
        row->userId = kRoomJid;
        row->roomId = kRoomId;
        row->userNickname = "Friends";
        row->groupStatus = 0;
        EXPECT_TRUE(row->insertRoom());
        for (const char* id : {"w1", "w2"}) {
            auto m = std::make_shared<Msg>();
            m->messageId = id;
            m->type = Msg::kTypeText;
            m->content = std::string("hello ") + id;
            m->fromUserId = kFriend;
            m->toUserId = kRoomJid;
            m->timeSend = clock->wallNow() - 30;
            m->isTimeSendCorrected = true;
            EXPECT_TRUE(m->doInsertRoomMsg(std::string(kRoomJid)));
            m->updateLastSend(1);
        }
        ZPSynTask task;
        task.userId = kRoomJid;
        task.roomId = kRoomId;
        // The gap runs from 100 to 50 seconds ago, so both messages, 30 seconds old, lie after it.
        task.startTime = clock->wallNow() - 100;
        task.endTime = clock->wallNow() - 50;
        EXPECT_TRUE(task.insert());
        auto chat = openGroupChat(row);
        auto me = std::make_shared<memberData>();
        me->roomId = kRoomId;
        me->userId = ZPIntegerOfText(kMe);
        me->role = myRole;
        // Set after opening, and as the whole list, so the role given here is the one
        // getMember(kMe) finds, whatever the opening loaded.
        chat->room->setMembers(std::vector<std::shared_ptr<memberData>>{me});
        return chat;
    }
    size_t requests() const { return http.requestsTo(kPath).size(); }

    std::vector<std::string> toasts;
};

TEST_F(ChatWithdrawalTest, OnlyTheOwnerMayAndCancellingSendsNothing) {
    auto chat = openRoomAs(2);
    chat->twoWayWithdrawalMethod();
    ASSERT_FALSE(toasts.empty());
    EXPECT_EQ(toasts.back(), localized("ZPChatSide_NotGroupOwner"));
    EXPECT_EQ(chat->withdrawalSheet, nullptr) << "an administrator gets no sheet";

    // The role changes on the member the open chat already holds, so the second call passes only
    // if the role is looked up at each call.
    chat->room->getMember(kMe)->role = 1;
    chat->twoWayWithdrawalMethod();
    settle(0.6);
    auto sheet = chat->withdrawalSheet;
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(driver->findByText(localized("ZPChatSide_RecallAllConfirm")));
    EXPECT_EQ(textsShownCut(*driver), "") << "the sheet holds its whole message";
    ASSERT_TRUE(driver->tap(sheet->cancelButton()));
    settle(0.6);
    EXPECT_EQ(chat->withdrawalSheet, nullptr);
    EXPECT_EQ(requests(), 0u);
    EXPECT_EQ(chat->array.size(), 2u);
}

TEST_F(ChatWithdrawalTest, TheServersSuccessEmptiesTheRoomHere) {
    auto chat = openRoomAs(1);
    ASSERT_EQ(chat->array.size(), 2u);
    chat->twoWayWithdrawalMethod();
    settle(0.6);
    ASSERT_NE(chat->withdrawalSheet, nullptr);
    ASSERT_TRUE(driver->tap(chat->withdrawalSheet->okButton()));
    // The toast tells that the reply has been handled; waiting for the request alone could check
    // the room too early.
    ASSERT_TRUE(runUntil([&] { return !toasts.empty(); }));
    settle(0.6);
    const auto sent = http.requestsTo(kPath);
    ASSERT_EQ(sent.size(), 1u);
    // The field is called roomId but carries the room's jid, not kRoomId.
    EXPECT_EQ(sent[0].formValue("roomId"), kRoomJid);
    EXPECT_EQ(toasts.back(), localized("ZPChatSide_TwoWayRecallDone"));
    EXPECT_TRUE(chat->array.empty());
    EXPECT_EQ(chat->numberOfRows(*chat->tableView, 0), 0);
    const auto stored = Msg::sharedInstance()->fetchAllMessageListWithUser(kRoomJid);
    EXPECT_TRUE(!stored || stored->empty());
    EXPECT_TRUE(ZPSynTask::sharedInstance().getTaskWithUserId(kRoomJid).empty());
    // The conversation list's row shows no last message.
    const auto recentList = Msg::sharedInstance()->fetchRecentChat();
    ASSERT_TRUE(recentList.has_value());
    const auto& recent = *recentList;
    const auto entry = std::find_if(recent.begin(), recent.end(), [](const auto& e) {
        return e && e->user && e->user->userId == kRoomJid;
    });
    ASSERT_NE(entry, recent.end());
    ASSERT_NE((*entry)->message, nullptr);
    // The summary is blanked, not removed: the entry and its message are still there and the
    // content is one space. A missing content would read as an empty string here and fail.
    EXPECT_EQ((*entry)->message->content.value_or(""), " ");
}

TEST_F(ChatWithdrawalTest, ARefusalKeepsTheHistory) {
    http.reply("POST", kPath, TestReply::json(R"({"resultCode":0,"resultMsg":"Not allowed"})"));
    auto chat = openRoomAs(1);
    chat->twoWayWithdrawalMethod();
    settle(0.6);
    ASSERT_NE(chat->withdrawalSheet, nullptr);
    ASSERT_TRUE(driver->tap(chat->withdrawalSheet->okButton()));
    // The request is the sign to wait for, and the pause after it leaves time for the refusal to
    // be handled before the history is checked.
    ASSERT_TRUE(runUntil([&] { return requests() == 1u; }));
    settle(0.6);
    EXPECT_EQ(chat->array.size(), 2u);
    const auto stored = Msg::sharedInstance()->fetchAllMessageListWithUser(kRoomJid);
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->size(), 2u);
    EXPECT_FALSE(ZPSynTask::sharedInstance().getTaskWithUserId(kRoomJid).empty());
}

} // namespace
