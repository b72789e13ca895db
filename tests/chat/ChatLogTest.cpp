// The read-only chat log of a merged record over a group chat: every bubble
// on the incoming side, taps on its bubbles handled by the log alone, and
// its copies never reported read nor burnt. The real window and navigation
// stack, a real per-user database and loopback HTTP.

#include "QV_ZPChat_QVViewControllerTestSupport.h"

#include "NotificationCenter.h"
#include "QV_ImageBrowser_QVViewController.h"
#include "QV_ZPChatLog_QVVC.h"
#include "QV_ZPImage_QVCell.h"
#include "QV_ZPLocation_QVCell.h"
#include "QV_ZPMessage_QVCell.h"
#include "QV_ZPReadList_QVVC.h"
#include "TableView.h"
#include "TextView.h"
#include "ZPChatCellNotifications.h"
#include "ZPChatComposer.h"
#include "ZPChatTapRoutes.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <typeinfo>

namespace {

using Json = nlohmann::json;
namespace cells = zpchatcells;

class ChatLogTest : public ChatScreenTest {
protected:
    void SetUp() override {
        ChatScreenTest::SetUp();
        ZPChatTapRoutes::resetForTesting();
        server().config->apiUrl = http.url("/");
    }
    void TearDown() override {
        ZPChatTapRoutes::resetForTesting();
        ChatScreenTest::TearDown();
    }
    static std::string wire(const std::string& id, int type, const std::string& content, const std::string& from,
                            int readDel = 0) {
        return Json{{"messageId", id},  {"type", type},        {"content", content}, {"fromUserId", from},
                    {"toUserId", "10061"}, {"timeSend", 1700000000}, {"isReadDel", readDel}, {"isRead", 0}}
            .dump();
    }
    // The group chat with a merged record in its list, and the record's log
    // opened by a tap on it.
    std::shared_ptr<QV_ZPChatLog_QVVC> openLog(const Json& entries) {
        auto record = std::make_shared<Msg>();
        record->messageId = "rec";
        record->type = Msg::kTypeChatRecord;
        record->content = entries.dump();
        record->objectId = "Ann and Bob";
        platform::post(cells::kSystemMergeRelayNotification, record);
        settle();
        return std::dynamic_pointer_cast<QV_ZPChatLog_QVVC>(navigation->topViewController());
    }
    std::shared_ptr<QV_ZPBaseChat_QVCell> logCell(QV_ZPChatLog_QVVC& log, int row) {
        window->layoutIfNeeded();
        return std::dynamic_pointer_cast<QV_ZPBaseChat_QVCell>(log.tableView->cellForRowAtIndexPath({0, row}));
    }
};

TEST_F(ChatLogTest, AMergedRecordShowsEveryBubbleAsReceivedAndItsTapsStayInTheLog) {
    auto chat = openGroupChat(teamRow());
    // The chat's own list: a picture of the room at row 0.
    auto own = storeText("room-pic", http.url("/room/pic.jpg"), false, 60, kRoomJid, Msg::kTypeImage);
    chat->array.push_back(own);
    chat->tableView->reloadData();
    const std::string base = http.url("/merged/");
    auto log = openLog(Json::array({wire("m1", Msg::kTypeText, "hello from me", kMe),
                                    wire("m2", Msg::kTypeImage, base + "first.jpg", "10061"),
                                    wire("m3", Msg::kTypeLocation, "Harbour", kMe),
                                    wire("m4", Msg::kTypeVoice, base + "v.amr", "10061"),
                                    wire("m5", Msg::kTypeFile, base + "f.pdf", kMe)}));
    ASSERT_TRUE(log);
    EXPECT_EQ(log->title(), "Ann and Bob");
    ASSERT_EQ(log->tableView->numberOfRows(0), 5);
    settle();

    // Each kind its bubble, all on the left; voice and files the bare
    // bubble cell, which has no content and no height.
    const std::vector<const std::type_info*> kinds = {&typeid(QV_ZPMessage_QVCell), &typeid(QV_ZPImage_QVCell),
                                                      &typeid(QV_ZPLocation_QVCell), &typeid(QV_ZPBaseChat_QVCell),
                                                      &typeid(QV_ZPBaseChat_QVCell)};
    for (int row = 0; row < 5; ++row) {
        SCOPED_TRACE(row);
        const auto made = log->getCell(*log->tableView, log->array[static_cast<size_t>(row)]);
        ASSERT_TRUE(made);
        const QV_ZPBaseChat_QVCell& kind = *made;
        EXPECT_EQ(typeid(kind), *kinds[static_cast<size_t>(row)]);
        if (row >= 3) {
            EXPECT_DOUBLE_EQ(log->tableView->rectForRow({0, row}).height(), 0);
            continue;
        }
        auto cell = logCell(*log, row);
        ASSERT_TRUE(cell);
        EXPECT_FALSE(cell->msg->getIsMySend());
        EXPECT_LT(cell->headImage->frameInWindow().x(), 40) << "the avatar on the left";
    }
    log->tableView->scrollToRow({0, 0}, platform::TableViewScrollPosition::Top, false);
    window->layoutIfNeeded();
    EXPECT_FALSE(driver->writeSnapshot("chat_log").empty());
    const PixelProbe probe(window->snapshot());
    EXPECT_TRUE(PixelProbe::near(probe.at({platform::Screen::width() - 5, platform::Screen::height() - 5}),
                                 platform::Color::fromRgb(QV_ZPChatLog_QVVC::kBackgroundRgb)));
    // My own text's bubble sits left of the middle like everyone's.
    auto first = logCell(*log, 0);
    ASSERT_TRUE(first && first->bubbleBg);
    EXPECT_LT(first->bubbleBg->frameInWindow().x(), 80);

    // A tap on the log's picture opens that picture; the chat does nothing
    // with its own row of the same number.
    auto picture = logCell(*log, 1);
    ASSERT_TRUE(picture && picture->bubbleBg);
    ASSERT_TRUE(driver->tap(picture->bubbleBg));
    settle();
    auto browser = std::dynamic_pointer_cast<QV_ImageBrowser_QVViewController>(navigation->presentedViewController());
    ASSERT_TRUE(browser);
    ASSERT_EQ(browser->contentArray.size(), 1u);
    EXPECT_EQ(browser->contentArray[0]->messageId, "m2");
    EXPECT_TRUE(chat->allChatImageArr.empty());
    navigation->dismissViewController(false);
    settle();

    // Avatars and read counts of the log's cells are not the chat's: no
    // profile, no mention, no read list of the chat's row.
    const std::string typed = chat->composer().messageText ? chat->composer().messageText->text() : std::string();
    ASSERT_TRUE(driver->tap(first->headImage));
    platform::post(cells::kLongGesHeadImageNotification, first->msg);
    platform::post(cells::kShowReadPersonsNotification, 0);
    settle();
    EXPECT_EQ(navigation->topViewController(), log);
    EXPECT_EQ(chat->composer().messageText ? chat->composer().messageText->text() : std::string(), typed);

    // Back in the chat, the same read-count tap is the chat's own again.
    navigation->popViewController(false);
    settle();
    platform::post(cells::kShowReadPersonsNotification, 0);
    settle();
    auto readers = std::dynamic_pointer_cast<QV_ZPReadList_QVVC>(navigation->topViewController());
    ASSERT_TRUE(readers);
    EXPECT_EQ(readers->msg, own);
}

TEST_F(ChatLogTest, TheLogsCopiesNeitherBurnNorTakeStoredMessagesAway) {
    friendRow();
    // My stored message and a record entry that claims its id as a
    // read-once message.
    storeText("kept", "my own words", true, 120);
    auto chat = openChat(QV_ZPUserObject::sharedUserInstance()->getUserById(kFriend));
    auto log = openLog(Json::array({wire("kept", Msg::kTypeText, "burn me", "10061", 1)}));
    ASSERT_TRUE(log);
    settle();
    ASSERT_EQ(log->array.size(), 1u);
    EXPECT_EQ(log->array[0]->isReadDel.value_or(-1), 0);
    EXPECT_EQ(log->array[0]->isRead.value_or(0), 1);
    auto cell = logCell(*log, 0);
    ASSERT_TRUE(cell);
    ASSERT_TRUE(driver->tap(cell->bubbleBg));
    // Well past the longest countdown a read-once text could have.
    settle(12);
    EXPECT_TRUE(storedRow(kFriend, "kept")) << "the stored message stays";
    EXPECT_EQ(log->tableView->numberOfRows(0), 1);
}

} // namespace
