// The chat screen as a person sees it, on the tall and the short phone: a
// one-to-one chat with received and own texts, a time line, a failed mark
// and the more panel open; a group chat with its senders' names. Pixels
// are checked at the mark, the time line, the panel's slots and the names.

#include "QV_ZPChat_QVViewControllerTestSupport.h"

#include "Button.h"
#include "Label.h"
#include "QV_ZPImageView.h"
#include "QV_ZPSelectImageView.h"
#include "ZPChatComposer.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct ChatSnapshotProfile {
    const char* name;
    platform::ScreenProfile (*profile)();
};

class QV_ZPChat_QVViewControllerSnapshotTest : public ChatScreenTest,
                                              public testing::WithParamInterface<ChatSnapshotProfile> {
protected:
    platform::ScreenProfile screenProfile() const override { return GetParam().profile(); }
    std::string shot(const std::string& what) const { return what + "_" + GetParam().name; }

    // How many pixels of the rectangle differ from the colour.
    static int inkAgainst(const PixelProbe& probe, const platform::Rect& r, platform::Color background) {
        return probe.count(r, [&](platform::Color c) { return !PixelProbe::near(c, background, 0.1); });
    }
    MsgRef storeRoomText(const std::string& id, const std::string& content, const std::string& from,
                         const std::string& name, double sentAgo) {
        auto m = std::make_shared<Msg>();
        m->messageId = id;
        m->type = Msg::kTypeText;
        m->content = content;
        m->fromUserId = from;
        m->fromUserName = name;
        m->toUserId = kRoomJid;
        m->isSend = 1;
        m->isRead = 1;
        m->timeSend = clock->wallNow() - sentAgo;
        m->isTimeSendCorrected = true;
        EXPECT_TRUE(m->doInsertRoomMsg(std::string(kRoomJid))) << id;
        return m;
    }
};

TEST_P(QV_ZPChat_QVViewControllerSnapshotTest, AOneToOneChatWithATimeLineAFailedMarkAndThePanel) {
    auto row = friendRow();
    storeText("s1", "Are we still on for lunch?", false, 5000);
    storeText("s2", "Yes, at noon", true, 4900);
    storeText("s3", "Great, see you there", false, 60);
    storeText("s4", "Running late", true, 30)->updateIsSend(-2);
    auto chat = openChat(row);
    settle(1.5);
    ASSERT_EQ(chat->array.size(), 4u);
    ASSERT_FALSE(driver->writeSnapshot(shot("chat_one_to_one")).empty());
    {
        const PixelProbe probe(window->snapshot());
        const auto background = probe.at({5, chat->tableView->frame().y() + 5});
        // The time line over the third message, none over the second.
        auto third = cellAt(*chat, 2);
        auto second = cellAt(*chat, 1);
        ASSERT_TRUE(third && second);
        ASSERT_TRUE(third->timeLabel && !third->timeLabel->isHidden());
        EXPECT_TRUE(!second->timeLabel || second->timeLabel->isHidden());
        EXPECT_GT(inkAgainst(probe, driver->visibleFrame(*third->timeLabel), background), 10);
        // The failed mark beside my last bubble: a red disc, left of it.
        auto failed = cellAt(*chat, 3);
        ASSERT_TRUE(failed);
        ASSERT_FALSE(failed->sendFailed->isHidden());
        const auto mark = driver->visibleFrame(*failed->sendFailed);
        EXPECT_LT(mark.maxX(), driver->visibleFrame(*failed->bubbleBg).minX() + 1);
        const int red = probe.count(mark, [](platform::Color c) { return c.red > 0.7 && c.green < 0.45 && c.blue < 0.45; });
        EXPECT_GT(red, static_cast<int>(mark.width() * mark.height() / 4)) << "no red disc at the failed mark";
        // The delivered one has no mark.
        EXPECT_TRUE(second->sendFailed->isHidden());
    }

    // The more panel in the keyboard's place, the footer resting on it.
    ASSERT_TRUE(driver->tap(chat->composer().shareMoreBtn));
    settle(0.6);
    auto& panel = *chat->composer().selectImageView;
    const auto panelFrame = driver->visibleFrame(panel);
    EXPECT_EQ(panelFrame.maxY(), platform::Screen::height());
    EXPECT_NEAR(chat->qv_tableFooter->frame().maxY(), panelFrame.y(), 0.5);
    ASSERT_FALSE(driver->writeSnapshot(shot("chat_more_panel")).empty());
    const PixelProbe probe(window->snapshot());
    ASSERT_GE(panel.items().size(), 8u);
    for (size_t i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        const auto slot = panel.items()[i].frame;
        const platform::Rect tile(panelFrame.x() + slot.x() + 5, panelFrame.y() + slot.y() + 5, 40, 40);
        EXPECT_GT(probe.count(tile, [](platform::Color c) { return c.red < 0.7 && c.green < 0.7 && c.blue < 0.7; }), 20);
    }
}

TEST_P(QV_ZPChat_QVViewControllerSnapshotTest, AGroupChatNamesItsSenders) {
    auto room = teamRow();
    ASSERT_TRUE(room->insertRoom());
    storeRoomText("g1", "Who brings the slides?", "10061", "Bob", 300);
    storeRoomText("g2", "I will", "10062", "Cleo", 200);
    storeRoomText("g3", "Thanks both", kMe, "Me", 100);
    auto chat = openGroupChat(room);
    settle(1.5);
    ASSERT_EQ(chat->array.size(), 3u);
    ASSERT_FALSE(driver->writeSnapshot(shot("chat_group")).empty());
    const PixelProbe probe(window->snapshot());
    const auto background = probe.at({5, chat->tableView->frame().y() + 5});
    const char* names[] = {"Bob", "Cleo"};
    for (int row = 0; row < 2; ++row) {
        SCOPED_TRACE(names[row]);
        auto cell = cellAt(*chat, row);
        ASSERT_TRUE(cell && cell->nicknameLabel);
        EXPECT_FALSE(cell->nicknameLabel->isHidden());
        EXPECT_EQ(cell->nicknameLabel->text(), names[row]);
        const auto label = driver->visibleFrame(*cell->nicknameLabel);
        EXPECT_LT(label.maxY(), driver->visibleFrame(*cell->bubbleBg).minY() + 1);
        EXPECT_GT(inkAgainst(probe, label, background), 10);
    }
    // My own bubble carries no name.
    auto mine = cellAt(*chat, 2);
    ASSERT_TRUE(mine);
    EXPECT_TRUE(!mine->nicknameLabel || mine->nicknameLabel->isHidden() || mine->nicknameLabel->text().empty());
}

INSTANTIATE_TEST_SUITE_P(Profiles, QV_ZPChat_QVViewControllerSnapshotTest,
                         testing::Values(ChatSnapshotProfile{"phone58", &platform::ScreenProfile::phone58},
                                         ChatSnapshotProfile{"phone47", &platform::ScreenProfile::phone47}),
                         [](const testing::TestParamInfo<ChatSnapshotProfile>& info) { return std::string(info.param.name); });

} // namespace
