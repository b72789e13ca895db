// The read-once countdown of the bubble cells on the manual clock: the dial,
// the one announcement of a burn, the session deleting the stored record
// and the host dropping the row; values from a peer outside the table.

#include "ChatCellHostTestSupport.h"

#include "QVProgress.h"
#include "ZPSessionNotifications.h"

#include <cmath>

class BaseChatCellCountdownTest : public ChatCellHostTest {
protected:
    // A read-once text of mine, sent (and timed) `sentAgo` seconds ago.
    MsgRef myBurnText(const std::string& id, int isReadDel, double sentAgo) {
        auto m = storeText(id, "gone soon", true, sentAgo);
        m->isReadDel = isReadDel;
        writeReadDel(id, isReadDel);
        return m;
    }
    // A received read-once text, read `readAgo` seconds ago.
    MsgRef receivedBurnText(const std::string& id, int isReadDel, double readAgo) {
        auto m = storeText(id, "for your eyes", false, readAgo + 5);
        m->isReadDel = isReadDel;
        m->isRead = 1;
        m->readTime = clock->wallNow() - readAgo;
        writeReadDel(id, isReadDel);
        return m;
    }
    void writeReadDel(const std::string& id, int value) {
        db()->executeUpdate("UPDATE " + Msg::quotedMsgTableName(kFriend) + " SET isReadDel=? WHERE messageId=?",
                            {value, id});
    }
    bool inList(const MsgRef& m) const {
        return std::find(host->messages.begin(), host->messages.end(), m) != host->messages.end();
    }

    NotificationRecorder<MsgRef> burns{zpsession::kReadDelNotification};
};

TEST_F(BaseChatCellCountdownTest, MyTextSentThreeSecondsAgoBurnsTwoSecondsLaterOnce) {
    auto keep = storeText("keep", "stays", true);
    auto burn = myBurnText("b1", 1, 3);
    show({keep, burn});
    auto cell = host->cellAt(1);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->reuseIdentifier(), "QV_ZPMessage_QVCell_1");
    EXPECT_FALSE(cell->readDeleteView->isHidden());
    EXPECT_DOUBLE_EQ(cell->whprogress->progress(), 2.0 / 5);
    EXPECT_EQ(cell->timerTotal, 5);
    EXPECT_EQ(cell->timerIndex, 2);

    step(1);
    EXPECT_DOUBLE_EQ(cell->whprogress->progress(), 1.0 / 5);
    EXPECT_TRUE(burns.objects.empty());
    step(1);
    ASSERT_EQ(burns.objects.size(), 1u);
    EXPECT_EQ(burns.objects[0], burn);
    EXPECT_DOUBLE_EQ(cell->whprogress->progress(), 0);
    // The session deleted the stored record; the row fades, then leaves.
    EXPECT_FALSE(stored("b1"));
    EXPECT_TRUE(stored("keep"));
    EXPECT_TRUE(inList(burn));
    step(0.6);
    EXPECT_FALSE(inList(burn));
    EXPECT_TRUE(inList(keep));
    ASSERT_FALSE(host->readDeleCalls.empty());
    EXPECT_EQ(host->readDeleCalls.front(), burn);
    // Nothing more, however long the list stays.
    step(30);
    EXPECT_EQ(burns.objects.size(), 1u);
    EXPECT_EQ(host->messages.size(), 1u);
}

TEST_F(BaseChatCellCountdownTest, AReceivedTextReadLongerAgoThanItsTimeBurnsAtOnce) {
    // Read 61 s ago with one minute to live: no timer, the burn at once.
    auto burn = receivedBurnText("b2", 4, 61);
    show({burn});
    auto cell = host->cellAt(0);
    ASSERT_NE(cell, nullptr);
    EXPECT_FALSE(static_cast<bool>(cell->readDelTimer));
    EXPECT_DOUBLE_EQ(cell->whprogress->progress(), 0);
    ASSERT_EQ(burns.objects.size(), 1u);
    EXPECT_FALSE(stored("b2"));
    // Drawn again before the host dropped it: no second announcement.
    host->reload();
    EXPECT_EQ(burns.objects.size(), 1u);
    step(0.6);
    EXPECT_TRUE(host->messages.empty());
    EXPECT_EQ(burns.objects.size(), 1u);
}

TEST_F(BaseChatCellCountdownTest, AReceivedTextAlreadyOpenedLeavesTheListToo) {
    // Its first-show time sits in fileName, as the store keeps it.
    auto burn = receivedBurnText("b3", 1, 10);
    burn->setFileName(std::to_string(clock->wallNow() - 10) );
    ASSERT_TRUE(burn->updateFileName());
    auto other = storeText("t3", "a plain text", false);
    show({other, burn});
    ASSERT_EQ(burns.objects.size(), 1u);
    step(0.6);
    EXPECT_FALSE(inList(burn));
    EXPECT_TRUE(inList(other));
    EXPECT_FALSE(stored("b3"));
}

TEST_F(BaseChatCellCountdownTest, AReceivedTextCountsFromTheReadReceipt) {
    // Not read yet: no countdown. The receipt makes it read: full time from now.
    auto burn = receivedBurnText("b4", 2, 0);
    burn->isRead = 0;
    burn->readTime.reset();
    show({burn});
    auto cell = host->cellAt(0);
    EXPECT_FALSE(static_cast<bool>(cell->readDelTimer));
    burn->isRead = 1;
    cell->drawIsRead();
    EXPECT_EQ(burn->readTime, clock->wallNow());
    EXPECT_DOUBLE_EQ(cell->whprogress->progress(), 1);
    EXPECT_EQ(cell->timerIndex, 10);
    step(9);
    EXPECT_TRUE(burns.objects.empty());
    step(1);
    EXPECT_EQ(burns.objects.size(), 1u);
}

TEST_F(BaseChatCellCountdownTest, ValuesOutsideTheTableFromAPeerAreOff) {
    EXPECT_EQ(QV_ZPBaseChat_QVCell::burnSeconds(1), 5);
    EXPECT_EQ(QV_ZPBaseChat_QVCell::burnSeconds(11), 604800);
    for (const int value : {12, -1, 0, 1000000, INT32_MIN}) {
        SCOPED_TRACE(value);
        EXPECT_EQ(QV_ZPBaseChat_QVCell::burnSeconds(value), 0);
    }
    int n = 0;
    for (const int value : {12, -1}) {
        SCOPED_TRACE(value);
        const std::string id = "odd" + std::to_string(n++);
        auto m = receivedBurnText(id, value, 100000);
        m->isRead = 0;
        const double plainHeight = [&] {
            auto plain = std::make_shared<Msg>(*m);
            plain->isReadDel = 0;
            plain->chatMsgHeight = "0";
            plain->isNotUpdateHeight = true;
            return QV_ZPMessage_QVCell::getChatCellHeight(*plain);
        }();
        const size_t receiptsBefore = ZPXMPP::sharedInstance().poolSendRead.size();
        show({m});
        auto cell = host->cellAt(0);
        ASSERT_NE(cell, nullptr);
        // An ordinary text: plain identifier and height, no dial, no
        // countdown, and the host sends its receipt as for any text.
        EXPECT_EQ(cell->reuseIdentifier(), "QV_ZPMessage_QVCell");
        EXPECT_TRUE(cell->readDeleteView->isHidden());
        EXPECT_EQ(ZPChatCellTable::cellHeight(*m), plainHeight);
        EXPECT_EQ(ZPXMPP::sharedInstance().poolSendRead.size(), receiptsBefore + 1);
        m->isRead = 1;
        cell->drawIsRead();
        EXPECT_FALSE(static_cast<bool>(cell->readDelTimer));
        step(700000);
        EXPECT_TRUE(burns.objects.empty());
        EXPECT_TRUE(stored(id));
        EXPECT_TRUE(inList(m));
        // Its menu offers copy, favourite and forward.
        std::vector<std::string> titles;
        for (const auto& item : cell->creatLongPressItems()) titles.push_back(item.title);
        for (const char* key : {"ZP_Copy", "ZP_Collection", "ZP_Relay"})
            EXPECT_NE(std::find(titles.begin(), titles.end(), "   " + localized(key) + "   "), titles.end()) << key;
    }
}

TEST_F(BaseChatCellCountdownTest, AReadOnceTextOfMineShowsItsMarkAndTheDialBelowTheBubble) {
    auto burn = myBurnText("m1", 2, 5); // half of ten seconds left
    show({burn});
    auto cell = host->cellAt(0);
    ASSERT_NE(cell->burnImage, nullptr);
    EXPECT_FALSE(cell->burnImage->isHidden());
    EXPECT_NE(cell->burnImage->image(), nullptr);
    const platform::Rect bubble = cell->bubbleBg->frame();
    EXPECT_EQ(cell->burnImage->frame(), platform::Rect(bubble.x() - 23, bubble.y() + 20, 15, 15));
    EXPECT_EQ(cell->readDeleteView->frame(),
              platform::Rect(bubble.x() + bubble.width() / 2 - 8, bubble.maxY() + 5, 16, 16));
    EXPECT_DOUBLE_EQ(cell->whprogress->progress(), 0.5);
    // The row leaves room for the dial.
    EXPECT_GE(host->table->rectForRow({0, 0}).maxY(), cell->readDeleteView->frame().maxY());

    driver->writeSnapshot("burn-text");
    const PixelProbe probe(window->snapshot());
    const platform::Rect dial = cell->readDeleteView->frameInWindow();
    // The pie's filled half is to the right of 12 o'clock, the left half clear.
    const auto right = probe.at({dial.midX() + 4, dial.midY()});
    const auto left = probe.at({dial.midX() - 4, dial.midY()});
    EXPECT_LT(right.red, 0.5) << PixelProbe::describe(right);
    EXPECT_GT(left.red, 0.8) << PixelProbe::describe(left);
    const platform::Rect mark = cell->burnImage->frameInWindow();
    const int ink = probe.count(mark, [](platform::Color c) { return c.red > 0.8 && c.green < 0.7 && c.blue < 0.4; });
    EXPECT_GT(ink, 10);
}
