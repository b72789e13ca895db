// The message actions as a person sees them: the long-press menu over a
// bubble with an item pressed, the chat in multi-select mode with three
// ticked rows over the bar, and the partner's recall notice in its row.
// Pixels are checked at the pressed item, the ticked boxes, the bar's keys
// and the notice line.

#include "QV_ZPChat_QVViewControllerTestSupport.h"

#include "Button.h"
#include "EditMenu.h"
#include "Label.h"
#include "NotificationCenter.h"
#include "QCheckBox.h"
#include "QV_ZPRemind_QVCell.h"
#include "ZPSessionNotifications.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

class ChatActionsSnapshotTest : public ChatScreenTest {
protected:
    void SetUp() override {
        ChatScreenTest::SetUp();
        server().config->apiUrl = http.url("/");
    }
    std::shared_ptr<Chat> openWithTexts() {
        auto row = friendRow();
        storeText("a1", "Are we still on for lunch?", false, 400);
        storeText("a2", "Yes, at noon", true, 300);
        storeText("a3", "Shall I book a table?", false, 200);
        storeText("a4", "Please do", true, 100);
        auto chat = openChat(row);
        settle(1.2);
        return chat;
    }
    QV_ZPBaseChat_QVCell& cell(Chat& chat, int row) {
        auto c = cellAt(chat, row);
        if (!c) throw std::runtime_error("no cell at row " + std::to_string(row));
        return *c;
    }
    static int inkAgainst(const PixelProbe& probe, const platform::Rect& r, platform::Color background) {
        return probe.count(r, [&](platform::Color c) { return !PixelProbe::near(c, background, 0.1); });
    }
};

TEST_F(ChatActionsSnapshotTest, TheLongPressMenuOverABubbleWithAnItemPressed) {
    auto chat = openWithTexts();
    auto mine = cellAt(*chat, 3);
    ASSERT_TRUE(mine);
    driver->longPress(*mine->bubbleBg, QV_ZPBaseChat_QVCell::kLongPressSeconds + 0.2);
    auto menu = platform::EditMenu::current();
    ASSERT_TRUE(menu);
    ASSERT_GE(menu->menuItems().size(), 3u);
    // Press the first item: its highlight fills it.
    std::shared_ptr<platform::Button> first;
    for (const auto& v : driver->findAllByText(menu->menuItems()[0].title)) {
        first = std::dynamic_pointer_cast<platform::Button>(v);
        if (!first && v->superview()) first = std::dynamic_pointer_cast<platform::Button>(v->superview());
        if (first) break;
    }
    ASSERT_TRUE(first);
    first->setHighlighted(true);
    window->layoutIfNeeded();
    ASSERT_FALSE(driver->writeSnapshot("chat_actions_menu").empty());
    const PixelProbe probe(window->snapshot());
    const auto item = driver->visibleFrame(*first);
    const auto panel = menu->menuFrameInWindow();
    EXPECT_LE(panel.maxY(), driver->visibleFrame(*mine->bubbleBg).y()) << "the menu stands above the bubble";
    // The pressed item is light grey; the next one keeps the dark panel.
    const platform::Rect inner(item.x() + 3, item.y() + 3, item.width() - 6, item.height() - 6);
    const int light = probe.count(inner, [](platform::Color c) {
        return c.red > 0.75 && c.red < 0.92 && std::abs(c.red - c.green) < 0.03 && std::abs(c.red - c.blue) < 0.03;
    });
    EXPECT_GT(light, static_cast<int>(inner.width() * inner.height() / 2));
    const platform::Rect next(item.maxX() + 4, item.y() + 3, 6, item.height() - 6);
    EXPECT_EQ(probe.count(next, [](platform::Color c) { return c.red > 0.5; }), 0) << "only the pressed item is light";
    first->setHighlighted(false);
}

TEST_F(ChatActionsSnapshotTest, MultiSelectWithThreeTickedRowsAndTheBar) {
    auto chat = openWithTexts();
    chat->chatCellSelectMoreIndexNum(cell(*chat, 0), 0);
    settle(0.3);
    for (int row : {0, 2, 3}) {
        auto c = cellAt(*chat, row);
        ASSERT_TRUE(c && c->checkBox);
        ASSERT_TRUE(driver->tap(c->checkBox));
    }
    settle(0.3);
    ASSERT_EQ(chat->selectMoreArr.size(), 3u);
    ASSERT_FALSE(driver->writeSnapshot("chat_actions_multiselect").empty());
    const PixelProbe probe(window->snapshot());
    const auto background = probe.at({5, chat->tableView->frame().y() + 5});
    auto boxPixels = [&](int row) {
        auto c = cellAt(*chat, row);
        EXPECT_TRUE(c && c->checkBox && !c->checkBox->isHidden());
        return c ? inkAgainst(probe, driver->visibleFrame(*c->checkBox), background) : 0;
    };
    // A ticked box is filled; the unticked one only ringed.
    const int unticked = boxPixels(1);
    for (int row : {0, 2, 3}) {
        SCOPED_TRACE(row);
        EXPECT_TRUE(cellAt(*chat, row)->checkBox->checked());
        EXPECT_GT(boxPixels(row), unticked + 40);
    }
    EXPECT_FALSE(cellAt(*chat, 1)->checkBox->checked());
    // The bar replaces the input: its four keys are drawn.
    ASSERT_TRUE(chat->selectMoreView && !chat->selectMoreView->isHidden());
    ASSERT_EQ(chat->selectMoreView->subviews().size(), 4u);
    for (const auto& key : chat->selectMoreView->subviews()) {
        const auto frame = driver->visibleFrame(*key);
        EXPECT_GT(probe.count(frame, [](platform::Color c) { return c.red < 0.5 && c.green < 0.5 && c.blue < 0.5; }), 20)
            << "key " << key->tag();
    }
    // The back button says so in words.
    EXPECT_EQ(chat->qv_gotoBackBtn->title(), localized("ZP_Cencal"));
    EXPECT_GT(inkAgainst(probe, driver->visibleFrame(*chat->qv_gotoBackBtn), platform::Color::whiteColor()), 20);
}

TEST_F(ChatActionsSnapshotTest, APartnersRecallNoticeStandsInItsRow) {
    auto chat = openWithTexts();
    // The session stored the notice over the recalled row and says so.
    auto notice = std::make_shared<Msg>();
    notice->messageId = "a3";
    notice->type = Msg::kTypeTip;
    notice->content = std::string(kFriendName) + localized("ZP_RecalledAMessage");
    notice->fromUserId = kFriend;
    notice->toUserId = kMe;
    notice->timeSend = clock->wallNow() - 200;
    notice->isTimeSendCorrected = true;
    ASSERT_TRUE(notice->update());
    platform::post(zpsession::kWithdrawNotification, notice);
    settle(0.5);
    ASSERT_EQ(shownIds(*chat), (std::vector<std::string>{"a1", "a2", "a3", "a4"}));
    auto remind = std::dynamic_pointer_cast<QV_ZPRemind_QVCell>(cellAt(*chat, 2));
    ASSERT_TRUE(remind && remind->messageRemind);
    EXPECT_EQ(remind->messageRemind->text(), *notice->content);
    ASSERT_FALSE(driver->writeSnapshot("chat_actions_recall_notice").empty());
    const PixelProbe probe(window->snapshot());
    const auto background = probe.at({5, chat->tableView->frame().y() + 5});
    const auto line = driver->visibleFrame(*remind->messageRemind);
    EXPECT_GT(inkAgainst(probe, line, background), 30) << "the notice line is drawn";
    // It sits between its neighbours' bubbles.
    EXPECT_GT(line.y(), driver->visibleFrame(*cellAt(*chat, 1)->bubbleBg).maxY());
    EXPECT_LT(line.maxY(), driver->visibleFrame(*cellAt(*chat, 3)->bubbleBg).y());
}

} // namespace
