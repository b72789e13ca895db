// Recalls through a real Prosody: mine (the server's answer to
// "vornel/deleteMsg" sends the recall message, its receipt turns my copy
// into the notice that I recalled it, whatever the list became meanwhile)
// and the partner's or my other
// device's (the notice takes the row's place with the chat closed, open and
// reopened, as the session's recall rule admits them).

#include "QV_ZPChat_QVViewControllerTestSupport.h"

#include "Label.h"
#include "XMPPMessage+XEP_0184.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <stdexcept>

namespace {

class ChatActionsRecallTest : public ChatScreenTest {
protected:
    bool startServerInSetUp() const override { return true; }

    void SetUp() override {
        ChatScreenTest::SetUp();
        server().config->apiUrl = http.url("/");
        http.reply("POST", "/vornel/deleteMsg", TestReply::json(R"({"resultCode":1,"data":{}})"));
    }

    QV_ZPBaseChat_QVCell& cell(Chat& chat, int row) {
        auto c = cellAt(chat, row);
        if (!c) throw std::runtime_error("no cell at row " + std::to_string(row));
        return *c;
    }
    static int rowOf(const Chat& chat, const std::string& id) {
        for (size_t i = 0; i < chat.array.size(); ++i)
            if (chat.array[i] && chat.array[i]->messageId == id) return static_cast<int>(i);
        return -1;
    }
    // The recall message `from` sends for `recalledId` (a chat with the friend).
    static std::string recallBody(const std::string& from, const std::string& to, const std::string& recalledId) {
        Msg recall;
        recall.setMsgId();
        recall.type = Msg::kTypeRecall;
        recall.fromUserId = from;
        recall.fromUserName = from == kMe ? "Me" : kFriendName;
        recall.toUserId = to;
        recall.content = recalledId;
        recall.setTimeSend(platform::wallNow());
        return recall.toBodyText();
    }
    // A text from the friend to me through the server, stored once it came.
    std::string friendSends(SessionPeer& peer, const std::string& text) {
        Msg m;
        m.setMsgId();
        m.type = Msg::kTypeText;
        m.content = text;
        m.fromUserId = kFriend;
        m.fromUserName = kFriendName;
        m.toUserId = kMe;
        m.setTimeSend(platform::wallNow());
        peer.sendChat(session().myJid(), m.toBodyText(), *m.messageId);
        EXPECT_TRUE(runUntil([&] { return storedRow(kFriend, *m.messageId) != nullptr; })) << text;
        return *m.messageId;
    }
    // Whether the stored row of that id is now the recall notice with that text.
    bool noticeStored(const std::string& id, const std::string& text) {
        return runUntil([&] {
            auto row = storedRow(kFriend, id);
            return row && row->typeValue() == Msg::kTypeTip && row->content.value_or("") == text;
        });
    }
};

TEST_F(ChatActionsRecallTest, MyRecallReachesThePeerAndItsReceiptLeavesMyNoticeInTheRightRow) {
    auto peer = signInWithFriendOnline();
    auto row = friendRow();
    // More than a page, so a pull-down prepends history.
    for (int i = 1; i <= 26; ++i) {
        char id[8];
        std::snprintf(id, sizeof id, "h%02d", i);
        storeText(id, std::string("text ") + id, i % 2 == 0, 2000 - i * 10);
    }
    auto chat = openChat(row);
    ASSERT_LT(chat->array.size(), 26u);
    const int recalled = rowOf(*chat, "h24");
    ASSERT_GE(recalled, 0);

    chat->chatCellWithdrawIndexNum(cell(*chat, recalled), recalled);
    EXPECT_EQ(chat->withdrawIndex, recalled);
    // While the request waits, an older page comes in above.
    const size_t before = chat->array.size();
    chat->QV_scrollToPageUp();
    ASSERT_GT(chat->array.size(), before);
    ASSERT_NE(chat->array[static_cast<size_t>(recalled)]->messageId, std::optional<std::string>("h24"));

    ASSERT_TRUE(runUntil([&] { return http.requestsTo("/vornel/deleteMsg").size() == 1; }));
    const auto asked = http.requestsTo("/vornel/deleteMsg")[0];
    EXPECT_EQ(asked.formValue("messageId"), "h24");
    EXPECT_EQ(asked.formValue("delete"), "2");
    EXPECT_EQ(asked.formValue("type"), "1");

    // The peer gets the recall naming my message.
    std::optional<platform::XmlElement> got;
    ASSERT_TRUE(peer->waitFor([&] {
        for (const auto& s : peer->messages) {
            Msg m;
            if (!s.body().empty() && m.fromBodyText(s.body()) && m.typeValue() == Msg::kTypeRecall) got = s;
        }
        return got.has_value();
    }));
    Msg recall;
    ASSERT_TRUE(recall.fromBodyText(got->body()));
    EXPECT_EQ(recall.content.value_or(""), "h24");
    EXPECT_EQ(recall.fromUserId.value_or(""), kMe);
    EXPECT_EQ(recall.toUserId.value_or(""), kFriend);
    EXPECT_TRUE(QV_ZPProgressIndicator::sharedInstance()->isShowing());

    // Its receipt turns my copy, found by its id, into my notice: in the
    // list, on the screen and in the store, the other rows as they were.
    const auto shownBefore = shownIds(*chat);
    const int at = rowOf(*chat, "h24");
    const std::string notice = localized("ZP_YouRecalledAMessage");
    EXPECT_FALSE(driver->findByText(notice));
    peer->send(generateReceiptResponse(*got));
    ASSERT_TRUE(runUntil([&] { return chat->array[static_cast<size_t>(at)]->typeValue() == Msg::kTypeTip; }));
    EXPECT_EQ(chat->array[static_cast<size_t>(at)]->content.value_or(""), notice);
    EXPECT_EQ(shownIds(*chat), shownBefore);
    ASSERT_TRUE(noticeStored("h24", notice));
    EXPECT_EQ(storedRow(kFriend, "h23")->typeValue(), Msg::kTypeText);
    chat->tableView->QV_gotoLastRow(false);
    settle(0.3);
    EXPECT_TRUE(driver->findByText(notice));
    EXPECT_FALSE(driver->findByText("text h24"));
    EXPECT_TRUE(driver->findByText("text h23"));
    EXPECT_FALSE(QV_ZPProgressIndicator::sharedInstance()->isShowing());

    // Reopened, the notice stands where the message was.
    navigation->popToRootViewController(false);
    settle(0.2);
    chat = openChat(row);
    const int reopened = rowOf(*chat, "h24");
    ASSERT_GE(reopened, 0);
    EXPECT_EQ(chat->array[static_cast<size_t>(reopened)]->content.value_or(""), notice);
}

TEST_F(ChatActionsRecallTest, ThePartnersRecallShowsItsNoticeClosedOpenAndReopened) {
    auto peer = signInWithFriendOnline();
    auto row = friendRow();
    const std::string notice = std::string(kFriendName) + localized("ZP_RecalledAMessage");
    storeText("mine", "my own words", true, 500);

    // Closed: the stored row becomes the notice.
    const std::string early = friendSends(*peer, "said too early");
    peer->sendChat(session().myJid(), recallBody(kFriend, kMe, early));
    ASSERT_TRUE(noticeStored(early, notice));

    // Open: it shows there, and a recall now takes the row's place.
    auto chat = openChat(row);
    ASSERT_GE(rowOf(*chat, early), 0);
    EXPECT_EQ(chat->array[static_cast<size_t>(rowOf(*chat, early))]->typeValue(), Msg::kTypeTip);
    const std::string late = friendSends(*peer, "said too late");
    ASSERT_TRUE(runUntil([&] { return rowOf(*chat, late) >= 0; }));
    const int lateRow = rowOf(*chat, late);
    peer->sendChat(session().myJid(), recallBody(kFriend, kMe, late));
    ASSERT_TRUE(runUntil([&] { return chat->array[static_cast<size_t>(lateRow)]->typeValue() == Msg::kTypeTip; }));
    EXPECT_EQ(chat->array[static_cast<size_t>(lateRow)]->content.value_or(""), notice);
    EXPECT_EQ(rowOf(*chat, late), lateRow);
    settle(0.3);
    EXPECT_TRUE(driver->findByText(notice));

    // The partner may not recall my message: it stays.
    peer->sendChat(session().myJid(), recallBody(kFriend, kMe, "mine"));
    ASSERT_TRUE(peer->sync());
    settle(0.5);
    EXPECT_EQ(storedRow(kFriend, "mine")->typeValue(), Msg::kTypeText);

    // Reopened: both notices in their places.
    navigation->popToRootViewController(false);
    settle(0.2);
    chat = openChat(row);
    ASSERT_EQ(rowOf(*chat, late), lateRow);
    for (const auto& id : {early, late}) {
        SCOPED_TRACE(id);
        const auto& shown = chat->array[static_cast<size_t>(rowOf(*chat, id))];
        EXPECT_EQ(shown->typeValue(), Msg::kTypeTip);
        EXPECT_EQ(shown->content.value_or(""), notice);
    }
    EXPECT_EQ(chat->array[static_cast<size_t>(rowOf(*chat, "mine"))]->typeValue(), Msg::kTypeText);
}

TEST_F(ChatActionsRecallTest, MyOtherDevicesRecallFollowsTheSessionsRule) {
    auto peer = signInWithFriendOnline();
    auto pc = connectPeer(kMe, "pc");
    auto row = friendRow();
    storeText("m1", "sent from here", true, 300);
    const std::string theirs = friendSends(*peer, "the friend's");
    auto chat = openChat(row);
    ASSERT_GE(rowOf(*chat, "m1"), 0);

    // My pc recalls my message: the notice takes its place here.
    pc->sendChat(session().myJid(), recallBody(kMe, kFriend, "m1"));
    ASSERT_TRUE(runUntil([&] { return chat->array[static_cast<size_t>(rowOf(*chat, "m1"))]->typeValue() == Msg::kTypeTip; }));
    EXPECT_EQ(chat->array[static_cast<size_t>(rowOf(*chat, "m1"))]->content.value_or(""),
              localized("ZP_YouRecalledAMessage"));
    ASSERT_TRUE(noticeStored("m1", localized("ZP_YouRecalledAMessage")));
    // Not the friend's message: that one is the friend's to recall.
    pc->sendChat(session().myJid(), recallBody(kMe, kFriend, theirs));
    ASSERT_TRUE(pc->sync());
    settle(0.5);
    EXPECT_EQ(storedRow(kFriend, theirs)->typeValue(), Msg::kTypeText);
    EXPECT_EQ(chat->array[static_cast<size_t>(rowOf(*chat, theirs))]->typeValue(), Msg::kTypeText);
}

} // namespace
