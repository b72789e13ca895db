// How text bubbles look to a person: own and received texts with emoji
// pictures, a link and a failed mark, in a one-to-one chat and in a group,
// rendered in the test host's window and written as PNG snapshots.

#include "ChatCellHostTestSupport.h"

#include "AppDelegate.h"
#include "QV_ZPEmoji.h"
#include "emojiViewController.h"

namespace {

constexpr const char* kSnapshotRoom = "snaproom0123456789abcdef01";

// A face picture: saturated warm ink (yellow, orange, red) that neither the
// blue or grey text nor the bubble fills have.
bool chatSnapshotIsFaceInk(platform::Color c) {
    return c.alpha > 0.5 && c.red > 0.75 && c.green > 0.45 && c.blue < 0.45;
}
bool chatSnapshotIsLinkInk(platform::Color c) { return c.alpha > 0.5 && c.blue > 0.6 && c.red < 0.45 && c.green < 0.45; }
bool chatSnapshotIsFailureInk(platform::Color c) { return c.alpha > 0.5 && c.red > 0.75 && c.green < 0.45 && c.blue < 0.45; }

} // namespace

class ChatCellSnapshotTest : public ChatCellEmojiHostTest {
protected:

    std::shared_ptr<QV_ZPMessage_QVCell> textCell(int row) {
        return std::dynamic_pointer_cast<QV_ZPMessage_QVCell>(host->cellAt(row));
    }
    // The first inline picture's 23 x 23 slot: the label starts with it.
    static platform::Rect firstFaceSlot(QV_ZPMessage_QVCell& cell) {
        const platform::Rect label = cell.messageConent->frameInWindow();
        return platform::Rect(label.x(), label.y(), 23, std::min(label.height(), 30.0));
    }
};

TEST_F(ChatCellSnapshotTest, OneToOneTextsShowFacesALinkAndAFailedMark) {
    auto received = storeText("s1", "[grinning face] see www.example.com today", false);
    auto mine = storeText("s2", "[哈哈] fine, thanks", true);
    auto failed = storeText("s3", "[大笑] did this arrive?", true);
    failed->isSend = -2;
    show({received, mine, failed});
    EXPECT_FALSE(driver->writeSnapshot("one-to-one").empty());
    const PixelProbe probe(window->snapshot());

    const platform::Color white = platform::Color::fromRgb(0xFFFFFF);
    const platform::Color blue = platform::Color::fromRgb(0xD4E6FC);
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        auto cell = textCell(row);
        ASSERT_NE(cell, nullptr);
        const platform::Rect bubble = cell->bubbleBg->frameInWindow();
        const platform::Color fill = probe.at({bubble.midX(), bubble.maxY() - 4});
        EXPECT_TRUE(PixelProbe::near(fill, row == 0 ? white : blue)) << PixelProbe::describe(fill);
        // Each text starts with a face, drawn in its slot.
        EXPECT_GT(probe.count(firstFaceSlot(*cell), chatSnapshotIsFaceInk), 20);
    }
    // The link is blue ink inside the received bubble.
    EXPECT_GT(probe.count(textCell(0)->messageConent->frameInWindow(), chatSnapshotIsLinkInk), 20);
    // Only the failed text shows the red mark, beside its bubble.
    auto failedCell = textCell(2);
    ASSERT_FALSE(failedCell->sendFailed->isHidden());
    EXPECT_GT(probe.count(failedCell->sendFailed->frameInWindow(), chatSnapshotIsFailureInk), 20);
    EXPECT_LT(failedCell->sendFailed->frameInWindow().maxX(), failedCell->bubbleBg->frameInWindow().x());
    EXPECT_TRUE(textCell(1)->sendFailed->isHidden());
}

TEST_F(ChatCellSnapshotTest, GroupTextsShowTheSendersNameAboveTheReceivedBubble) {
    ASSERT_NO_FATAL_FAILURE(useRoomWithMember(kSnapshotRoom));
    auto received = storeGroupText("g1", kSnapshotRoom, "[grinning face] hello all, www.example.org", false);
    auto mine = storeGroupText("g2", kSnapshotRoom, "[嘿嘿] hi Bob", true);
    show({received, mine});
    EXPECT_FALSE(driver->writeSnapshot("group").empty());
    const PixelProbe probe(window->snapshot());

    auto theirs = textCell(0);
    auto own = textCell(1);
    ASSERT_NE(theirs, nullptr);
    ASSERT_NE(own, nullptr);
    EXPECT_FALSE(theirs->nicknameLabel->isHidden());
    EXPECT_EQ(theirs->nicknameLabel->text(), "Bob");
    EXPECT_TRUE(own->nicknameLabel->isHidden());
    // The name's grey ink sits above the received bubble, which starts 20
    // points down in a group.
    const platform::Rect name = theirs->nicknameLabel->frameInWindow();
    const platform::Rect bubble = theirs->bubbleBg->frameInWindow();
    EXPECT_LE(name.maxY(), bubble.y());
    EXPECT_FALSE(probe.inkBounds(name, *host->table->backgroundColor()).isEmpty());
    EXPECT_TRUE(PixelProbe::near(probe.at({bubble.midX(), bubble.maxY() - 4}), platform::Color::fromRgb(0xFFFFFF)));
    const platform::Rect mineBubble = own->bubbleBg->frameInWindow();
    EXPECT_TRUE(PixelProbe::near(probe.at({mineBubble.midX(), mineBubble.maxY() - 4}), platform::Color::fromRgb(0xD4E6FC)));
    EXPECT_GT(probe.count(firstFaceSlot(*theirs), chatSnapshotIsFaceInk), 20);
    EXPECT_GT(probe.count(firstFaceSlot(*own), chatSnapshotIsFaceInk), 20);
    // A group text of mine has no sent/read mark; the read count shows in
    // groups with receipts on, which this one has off.
    EXPECT_TRUE(!own->readImage || own->readImage->isHidden());
}
