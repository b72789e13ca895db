// The nudge row: played once on its first showing with the mark stored,
// not again after the chat is reopened, again on every tap; its heights;
// its frames by side; and how both sides look.

#include "QV_ZPRemind_QVCellTestSupport.h"

#include "QV_SkinManage.h"

namespace {

constexpr const char* kShakeTestRoom = "shakeroom0123456789abcdef1";

} // namespace

class ShakeCellTest : public RemindCellsHostTest {};

TEST_F(ShakeCellTest, ANewNudgePlaysOnceAndItsMarkOutlivesAReopen) {
    auto nudge = storeKind("k1", Msg::kTypeShake, "", false);
    EXPECT_FALSE(nudge->fileName());
    show({nudge});
    auto cell = cellAt<QV_ZPShake_QVCell>(0);
    ASSERT_NE(cell, nullptr);
    EXPECT_TRUE(cell->shakeImageView->isAnimating());
    EXPECT_EQ(nudge->fileName(), "1");
    EXPECT_EQ(column("k1", "fileName"), platform::SqlValue("1"));
    // Two passes of half a second, then the still sixth frame.
    step(0.4);
    EXPECT_TRUE(cell->shakeImageView->isAnimating());
    step(0.7);
    EXPECT_FALSE(cell->shakeImageView->isAnimating());
    EXPECT_EQ(cell->shakeImageView->image(), QV_SkinManage::imageNamed("pj_left_6"));
    // Shown again in the same list: no second play.
    host->reload();
    EXPECT_FALSE(cellAt<QV_ZPShake_QVCell>(0)->shakeImageView->isAnimating());

    // The chat opened anew: the list read back from the store.
    useRemindHost();
    auto stored = Msg().fetchAllMessageListWithUser(kFriend);
    ASSERT_TRUE(stored);
    ASSERT_EQ(stored->size(), 1u);
    EXPECT_EQ(stored->front()->fileName(), "1");
    show(*stored);
    auto reopened = cellAt<QV_ZPShake_QVCell>(0);
    ASSERT_NE(reopened, nullptr);
    EXPECT_FALSE(reopened->shakeImageView->isAnimating());

    // A tap plays it again, then tells the chat screen.
    auto posts = countPosts(zpchatcells::kSystemShakeNotification);
    bool animatingWhenPosted = false;
    auto watch = platform::observe(zpchatcells::kSystemShakeNotification, [&](const MsgRef&) {
        animatingWhenPosted = reopened->shakeImageView->isAnimating();
    });
    ASSERT_TRUE(driver->tap(*reopened->bubbleBg));
    EXPECT_EQ(posts->count, 1);
    EXPECT_EQ(posts->last, stored->front());
    EXPECT_TRUE(animatingWhenPosted);
    EXPECT_EQ(column("k1", "fileName"), platform::SqlValue("1"));
}

TEST_F(ShakeCellTest, HeightsAsATable) {
    ASSERT_NO_FATAL_FAILURE(useRoomWithMember(kShakeTestRoom));
    struct Case {
        bool mine;
        bool group;
        bool showTime;
        double height;
    };
    const Case cases[] = {
        {true, false, false, 125}, {false, false, false, 125}, {true, true, false, 125}, {false, true, false, 145},
        {true, false, true, 165},  {false, false, true, 165},  {true, true, true, 165},  {false, true, true, 185},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(n);
        auto m = storeKind("h" + std::to_string(n++), Msg::kTypeShake, "", c.mine,
                           [&](Msg& msg) { msg.isShowTime = c.showTime; }, c.group ? kShakeTestRoom : "");
        EXPECT_DOUBLE_EQ(ZPChatCellTable::cellHeight(*m), c.height);
        // Cached: a second ask answers the stored text.
        EXPECT_DOUBLE_EQ(std::stod(m->chatMsgHeight.value_or("0")), c.height);
        EXPECT_DOUBLE_EQ(ZPChatCellHeights::shared().getChatCellHeight(*m), c.height);
    }
}

TEST_F(ShakeCellTest, FramesAndPlacementBySide) {
    EXPECT_EQ(QV_ZPShake_QVCell::frameNames(true),
              (std::vector<std::string>{"pj_right_1", "pj_right_2", "pj_right_3", "pj_right_4", "pj_right_5", "pj_right_6"}));
    EXPECT_EQ(QV_ZPShake_QVCell::frameNames(false).front(), "pj_left_1");
    auto mine = storeKind("f1", Msg::kTypeShake, "", true, [](Msg& m) { m.setFileName(std::string("1")); });
    auto theirs = storeKind("f2", Msg::kTypeShake, "", false, [](Msg& m) {
        m.setFileName(std::string("1"));
        m.isShowTime = true;
    });
    show({mine, theirs});
    const double W = platform::Screen::width();
    auto own = cellAt<QV_ZPShake_QVCell>(0);
    auto received = cellAt<QV_ZPShake_QVCell>(1);
    ASSERT_NE(own, nullptr);
    ASSERT_NE(received, nullptr);
    EXPECT_EQ(own->bubbleBg->frame(), platform::Rect(W - 10 - 36 - 95, 0, 105, 105));
    EXPECT_EQ(received->bubbleBg->frame(), platform::Rect(10 + 36 + 10, 40, 105, 105));
    EXPECT_EQ(own->shakeImageView->animationImages().size(), 6u);
    EXPECT_EQ(own->shakeImageView->animationImages().back(), QV_SkinManage::imageNamed("pj_right_6"));
    EXPECT_EQ(received->shakeImageView->animationImages().front(), QV_SkinManage::imageNamed("pj_left_1"));
    EXPECT_DOUBLE_EQ(own->shakeImageView->animationDuration(), 0.5);
    EXPECT_EQ(own->shakeImageView->animationRepeatCount(), 2);
    // Played already: neither starts.
    EXPECT_FALSE(own->shakeImageView->isAnimating());
    EXPECT_FALSE(received->shakeImageView->isAnimating());
    // No speech-bubble picture behind the hand.
    EXPECT_FALSE(own->bubbleBg->backgroundImage(platform::ControlState::Normal));
}

TEST_F(ShakeCellTest, SnapshotShowsTheHandOnEitherSideWithoutABubble) {
    auto theirs = storeKind("s1", Msg::kTypeShake, "", false, [](Msg& m) { m.setFileName(std::string("1")); });
    auto mine = storeKind("s2", Msg::kTypeShake, "", true, [](Msg& m) { m.setFileName(std::string("1")); });
    show({theirs, mine});
    EXPECT_FALSE(driver->writeSnapshot("nudges").empty());
    const PixelProbe probe(window->snapshot());
    const auto isSkin = [](platform::Color c) { return c.red > 0.85 && c.green > 0.6 && c.blue < 0.45; };
    const double W = platform::Screen::width();
    for (int row = 0; row < 2; ++row) {
        SCOPED_TRACE(row);
        auto cell = cellAt<QV_ZPShake_QVCell>(row);
        ASSERT_NE(cell, nullptr);
        const platform::Rect square = cell->bubbleBg->frameInWindow();
        EXPECT_GT(probe.count(square, isSkin), 500);
        // The hand sits on its side of the screen.
        const platform::Rect hand = probe.inkBounds(square, isSkin);
        if (row == 0) EXPECT_LT(hand.midX(), W / 2);
        else EXPECT_GT(hand.midX(), W / 2);
        // No bubble fill: the table's grey in the square's top corner.
        EXPECT_TRUE(PixelProbe::near(probe.at({square.x() + 3, square.y() + 3}), platform::Color::fromRgb(0xF0F2F5), 0.03));
    }
}
