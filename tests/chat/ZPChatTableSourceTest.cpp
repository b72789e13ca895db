// The chat's message table over the real store: the first page in its
// bubbles, the time lines, one message appended, the rows without a bubble
// and the read-once setting row, unsent messages of an earlier run, and a
// snapshot of a one-to-one chat.

#include "QV_ZPChat_QVViewControllerTestSupport.h"

#include "QV_ReadDelTimeCell.h"
#include "QV_ZPImageView.h"
#include "QV_ZPMessage_QVCell.h"
#include "ZPChatHistoryPager.h"
#include "ZPChatTableSource.h"

#include <gtest/gtest.h>

namespace {

// Adds to the shared chat fixture a direct look into the user database, so a test can tell what
// was stored from what the message objects on screen hold.
class ZPChatTableSourceTest : public ChatScreenTest {
protected:
    // Reads one stored field of a message exchanged with kFriend. The message id is bound as a
    // parameter, but a column name cannot be, so it is quoted into the SQL. A missing row gives
    // the text "<no row>", which makes a comparison with an expected number fail instead of
    // passing by accident.
    platform::SqlValue column(const std::string& msgId, const std::string& name) {
        auto db = ZPXMPP::sharedInstance().openUserDb(kMe);
        auto rs = db->executeQuery("SELECT " + platform::Database::quoteIdentifier(name) + " FROM " +
                                       Msg::quotedMsgTableName(kFriend) + " WHERE messageId=?",
                                   msgId);
        return rs.next() ? rs.valueForColumn(0) : platform::SqlValue("<no row>");
    }
};

TEST_F(ZPChatTableSourceTest, TheFirstPageComesFromTheStoreInBubbles) {
    auto row = friendRow();
    // The last argument is an age in seconds, so 300, 200, 100 stores the messages oldest first;
    // the flag before it marks my own messages.
    storeText("m1", "hello there", false, 300);
    storeText("m2", "hi Ann", true, 200);
    storeText("m3", "how are you", false, 100);
    auto chat = openChat(row);
    EXPECT_EQ(shownIds(*chat), (std::vector<std::string>{"m1", "m2", "m3"}));
    ASSERT_EQ(chat->tableView->numberOfRows(0), 3);
    for (int i = 0; i < 3; ++i) {
        auto cell = cellAt(*chat, i);
        ASSERT_TRUE(std::dynamic_pointer_cast<QV_ZPMessage_QVCell>(cell)) << i;
        // Compares pointers: the cell must hold the listed object itself, not an equal copy, or
        // later changes to the listed message would not reach it.
        EXPECT_EQ(cell->msg, chat->array[static_cast<size_t>(i)]);
        EXPECT_EQ(cell->indexNum, i);
    }
    EXPECT_TRUE(driver->findByTextContaining("how are you"));
}

TEST_F(ZPChatTableSourceTest, TheFirstPageShowsEveryUnreadMessageAndAtLeastTwenty) {
    auto row = friendRow();
    // Ages run from 400 down to 361 seconds, which makes p39 the newest.
    for (int i = 0; i < 40; ++i) storeText("p" + std::to_string(i), "text " + std::to_string(i), false, 400 - i);
    struct Case {
        int32_t unread;
        size_t shown;
    };
    // 35 unread messages need a page of 35; 5 are fewer than the minimum, so 20 come; 250 are more
    // than the store has, so all 40 come.
    for (const Case c : {Case{35, 35}, Case{5, 20}, Case{250, 40}}) {
        SCOPED_TRACE(c.unread);
        auto chat = openChat(row, c.unread);
        EXPECT_EQ(chat->array.size(), c.shown);
        // Whatever its size, the page must end with the newest message: a shorter page leaves out
        // old messages, not new ones.
        EXPECT_EQ(shownIds(*chat).back(), "p39");
        chat->actionQuit();
        settle();
    }
}

TEST_F(ZPChatTableSourceTest, ATimeLineShowsAfterMoreThan900Seconds) {
    auto row = friendRow();
    // Sent at 0, 900 and 1801 seconds: a line over the first and the third.
    storeText("t1", "first", false, 3000);
    storeText("t2", "900 s later", true, 3000 - 900);
    // The limit is strict and the gap is taken to the message before: t2 follows t1 by exactly 900
    // s and gets no line, t3 follows t2 by 901 s and gets one. t1 has no message before it and
    // gets one too.
    storeText("t3", "901 s after that", false, 3000 - 1801);
    auto chat = openChat(row);
    ASSERT_EQ(chat->array.size(), 3u);
    EXPECT_TRUE(chat->array[0]->isShowTime);
    EXPECT_FALSE(chat->array[1]->isShowTime);
    EXPECT_TRUE(chat->array[2]->isShowTime);
    // Stored with the flag, the height measured again.
    EXPECT_EQ(column("t3", "isShowTime"), platform::SqlValue(int64_t{1}));
    // Both rows hold one short text, so the extra height of row 2 is the room its time line takes.
    EXPECT_GT(chat->tableView->rectForRow({0, 2}).height(), chat->tableView->rectForRow({0, 1}).height());

    // One appended 901 s after the last gets its line; one 900 s after, none.
    auto late = std::make_shared<Msg>(*chat->array[2]);
    late->messageId = "t4";
    late->timeSend = *chat->array[2]->timeSend + 901;
    // The copy brings along the flag of t3, which is true. Cleared here, it can become true only
    // through the append.
    late->isShowTime = false;
    chat->QV_show_QVOneMsg(late);
    EXPECT_TRUE(late->isShowTime);
    auto close = std::make_shared<Msg>(*late);
    close->messageId = "t5";
    // 900 s after t4 but 1801 s after t3: no line may come, which proves that the gap is measured
    // from the row appended last and not from the stored page.
    close->timeSend = *late->timeSend + 900;
    // Set wrongly on purpose: the append has to clear a flag that does not fit, not merely leave
    // it alone.
    close->isShowTime = true;
    chat->QV_show_QVOneMsg(close);
    EXPECT_FALSE(close->isShowTime);
}

TEST_F(ZPChatTableSourceTest, AMessageAlreadyListedIsNotAppendedAgain) {
    auto row = friendRow();
    auto stored = storeText("d1", "once", false, 100);
    auto chat = openChat(row);
    ASSERT_EQ(chat->array.size(), 1u);
    // A separate object with the same messageId: duplicates are recognised by id, not by pointer.
    // With the id changed to "d2" below, the same content is appended.
    auto again = std::make_shared<Msg>(*stored);
    chat->QV_show_QVOneMsg(again);
    settle(0.3);
    EXPECT_EQ(chat->array.size(), 1u);
    EXPECT_EQ(chat->tableView->numberOfRows(0), 1);

    auto fresh = std::make_shared<Msg>(*stored);
    fresh->messageId = "d2";
    chat->QV_show_QVOneMsg(fresh);
    settle(0.3);
    EXPECT_EQ(shownIds(*chat), (std::vector<std::string>{"d1", "d2"}));
    EXPECT_EQ(chat->tableView->numberOfRows(0), 2);
    EXPECT_TRUE(fresh->isShowWait);
}

TEST_F(ZPChatTableSourceTest, CallInvitationsAreEmptyRowsAndReadOnceSettingsAre80PointsHigh) {
    auto row = friendRow();
    auto chat = openChat(row);
    // Builds a message from the friend that the test hands straight to the screen without storing
    // it first. The three differ in id and type alone, so a difference between their rows comes
    // from the type.
    auto make = [&](const std::string& id, int type) {
        auto m = std::make_shared<Msg>();
        m->messageId = id;
        m->type = type;
        m->fromUserId = kFriend;
        m->toUserId = kMe;
        m->content = "";
        m->isReadDel = 3;
        m->timeSend = clock->wallNow();
        return m;
    };
    chat->QV_show_QVOneMsg(make("c100", Msg::kTypeAudioCallInvite));
    chat->QV_show_QVOneMsg(make("c110", Msg::kTypeVideoCallInvite));
    chat->QV_show_QVOneMsg(make("r365", Msg::kTypeReadDelSetting));
    settle(0.3);
    ASSERT_EQ(chat->array.size(), 3u);
    // Rows of no height get no cell from the table: ask the source itself.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(chat->tableSource().heightForRow(i), 0) << i;
        auto cell = chat->tableSource().cellForRow(*chat->tableView, i);
        // Even a row without height must yield a cell, never null; that it is empty shows in the
        // hidden content view.
        ASSERT_TRUE(cell) << i;
        EXPECT_TRUE(cell->contentView()->isHidden()) << i;
    }
    EXPECT_EQ(chat->tableView->rectForRow({0, 2}).height(), 80);
    EXPECT_TRUE(std::dynamic_pointer_cast<QV_ReadDelTimeCell>(chat->tableView->cellForRowAtIndexPath({0, 2})));
    // A row past the end is empty.
    EXPECT_EQ(chat->tableSource().heightForRow(3), 0);
}

TEST_F(ZPChatTableSourceTest, AnUnsentMessageOfAnEarlierRunIsDrawnFailed) {
    auto row = friendRow();
    auto left = storeText("u1", "never sent", true, 100);
    // Written before the chat opens, the 0 counts as left over from an earlier run. Opening the
    // chat turns it into -2 in the store and shows the failure mark.
    left->updateIsSend(0);
    auto chat = openChat(row);
    ASSERT_EQ(chat->array.size(), 1u);
    auto cell = cellAt(*chat, 0);
    ASSERT_TRUE(cell);
    EXPECT_FALSE(cell->sendFailed->isHidden());
    EXPECT_EQ(column("u1", "isSend"), platform::SqlValue(int64_t{-2}));

    // One put on screen in this run keeps sending.
    auto waiting = std::make_shared<Msg>(*left);
    waiting->messageId = "u2";
    // The same 0 as above, but on a message that arrives after the chat was opened. It must stay 0
    // without a failure mark, so the value alone does not decide; when the message came on screen
    // does.
    waiting->isSend = 0;
    chat->QV_show_QVOneMsg(waiting);
    settle(0.3);
    auto second = cellAt(*chat, 1);
    ASSERT_TRUE(second);
    EXPECT_TRUE(second->sendFailed->isHidden());
    EXPECT_EQ(waiting->isSend, std::optional<int>(0));
}

TEST_F(ZPChatTableSourceTest, SnapshotOfAOneToOneChatWithATimeLine) {
    auto row = friendRow();
    // The ages leave gaps of 100 s and 4840 s, so of the two later messages just the third is past
    // the 900 s limit.
    storeText("s1", "Are we still on for lunch?", false, 5000);
    storeText("s2", "Yes, at noon", true, 4900);
    storeText("s3", "Great, see you there", false, 60);
    auto chat = openChat(row);
    settle(1.5);
    ASSERT_EQ(chat->array.size(), 3u);
    const std::string path = driver->writeSnapshot("one_to_one");
    ASSERT_FALSE(path.empty());
    const PixelProbe probe(window->snapshot());

    auto frameOf = [&](const std::shared_ptr<platform::View>& v) { return driver->visibleFrame(*v); };
    auto own = cellAt(*chat, 1);
    auto received = cellAt(*chat, 2);
    ASSERT_TRUE(own && received);
    // My bubble sits on the right, blue; the partner's on the left, white.
    const auto ownBubble = frameOf(own->bubbleBg);
    const auto receivedBubble = frameOf(received->bubbleBg);
    EXPECT_GT(ownBubble.midX(), platform::Screen::width() / 2);
    EXPECT_LT(receivedBubble.midX(), platform::Screen::width() / 2);
    // Sampled 12 points inside the bubble's left edge at half its height. Blue is judged by its
    // lead over red, so a small change of shade does not break the test.
    const auto ownInk = probe.at({ownBubble.minX() + 12, ownBubble.midY()});
    const auto receivedInk = probe.at({receivedBubble.minX() + 12, receivedBubble.midY()});
    EXPECT_GT(ownInk.blue, ownInk.red + 0.1) << PixelProbe::describe(ownInk);
    EXPECT_TRUE(PixelProbe::near(receivedInk, platform::Color::whiteColor(), 0.08)) << PixelProbe::describe(receivedInk);
    // The time line over the third message (80 minutes after the second)
    // draws text above its bubble; none between the first two.
    ASSERT_TRUE(received->timeLabel);
    EXPECT_FALSE(received->timeLabel->isHidden());
    const auto line = frameOf(received->timeLabel);
    EXPECT_LT(line.maxY(), receivedBubble.minY());
    // Taken near the left edge at the height of the time line, to learn the plain ground there.
    // More than 10 pixels of the label's frame must differ from it, which shows that text is
    // really drawn and not just that the label is visible.
    const auto background = probe.at({5, line.midY()});
    EXPECT_GT(probe.count(line, [&](platform::Color c) { return !PixelProbe::near(c, background, 0.1); }), 10);
    // A cell may have no time label at all or a hidden one; both mean no line.
    EXPECT_TRUE(!own->timeLabel || own->timeLabel->isHidden());
}

} // namespace
