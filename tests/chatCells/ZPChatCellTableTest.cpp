// The type-to-cell table: what it lists, the reuse identifiers, and the
// heights the app's launch registers with the store's dispatch.

#include "ShellTestSupport.h"

#include "QV_ZPBaseChat_QVCell.h"
#include "QV_ZPMessage_QVCell.h"
#include "ZPChatCellHeights.h"
#include "ZPChatCellTable.h"
#include "QV_ZPCard_QVCell.h"

#include <set>

class ChatCellTableLaunchTest : public ShellHttpTest {};

TEST_F(ChatCellTableLaunchTest, TheLaunchRegistersTheCellHeightsOverTheCoreDefaults) {
    QV_ZPMessageObject text;
    text.type = QV_ZPMessageObject::kTypeText;
    text.content = "hello";
    text.fromUserId = "20001";
    text.isReadDel = 1;
    text.isNotUpdateHeight = true;
    QV_ZPMessageObject card;
    card.type = QV_ZPMessageObject::kTypeCard;
    QV_ZPMessageObject unknown;
    unknown.type = 77;
    server().config->isDelAfterReading = "0";
    // Before the launch: the core's rough defaults.
    EXPECT_GT(ZPChatCellHeights::shared().getChatCellHeight(unknown), 0);
    const double coreCard = ZPChatCellHeights::shared().getChatCellHeight(card);

    launch();
    text.chatMsgHeight = "0";
    const double registered = ZPChatCellHeights::shared().getChatCellHeight(text);
    text.chatMsgHeight = "0";
    EXPECT_EQ(registered, QV_ZPMessage_QVCell::getChatCellHeight(text));
    EXPECT_NE(registered, ZPChatCellHeights::textCellHeight(text));
    // A kind with a cell of its own answers its cell's height over the
    // core's default; unknown types get the base cell's 0.
    card.chatMsgHeight = "0";
    const double cardHeight = ZPChatCellHeights::shared().getChatCellHeight(card);
    card.chatMsgHeight = "0";
    EXPECT_EQ(cardHeight, QV_ZPCard_QVCell::getChatCellHeight(card));
    EXPECT_NE(cardHeight, coreCard);
    EXPECT_EQ(ZPChatCellHeights::shared().getChatCellHeight(unknown), 0);
}

TEST(ChatCellTable, TypesClassesAndReuseIdentifiers) {
    const auto* text = ZPChatCellTable::entryForType(QV_ZPMessageObject::kTypeText);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->className, "QV_ZPMessage_QVCell");
    EXPECT_EQ(ZPChatCellTable::entryForType(77), nullptr);
    EXPECT_EQ(ZPChatCellTable::makeCell(QV_ZPMessageObject::kTypeText, "a")->className(), "QV_ZPMessage_QVCell");
    EXPECT_EQ(ZPChatCellTable::makeCell(77, "b")->className(), "QV_ZPBaseChat_QVCell");

    QV_ZPMessageObject m;
    m.type = QV_ZPMessageObject::kTypeText;
    EXPECT_EQ(ZPChatCellTable::reuseIdentifier(m, 4), "QV_ZPMessage_QVCell");
    m.isReadDel = 3;
    EXPECT_EQ(ZPChatCellTable::reuseIdentifier(m, 4), "QV_ZPMessage_QVCell_4");
    m.isReadDel = 12; // no such duration: an ordinary text
    EXPECT_EQ(ZPChatCellTable::reuseIdentifier(m, 4), "QV_ZPMessage_QVCell");
    m.type = 77;
    EXPECT_EQ(ZPChatCellTable::reuseIdentifier(m, 4), "QV_ZPBaseChat_QVCell");
}

// The three columns hold, type for type, the sets the base cell was written
// with: the cells that draw their own bubble, the received kinds that keep
// their unread dot, and the kinds the menu may forward.
TEST(ChatCellTable, FactColumnsHoldTheBaseCellsSets) {
    const std::set<int> ownBackground = {2, 4, 5, 6, 8, 9, 27, 28, 29, 82, 84, 85, 87};
    const std::set<int> unreadDot = {3, 4, 6, 8, 9, 82, 85, 87};
    const std::set<int> forwardable = {1, 2, 3, 4, 5, 6, 7, 8, 9, 82, 87, 94};
    for (int type = -1; type <= 1000; ++type) {
        EXPECT_EQ(ZPChatCellTable::drawsOwnBackground(type), ownBackground.contains(type)) << type;
        EXPECT_EQ(ZPChatCellTable::keepsUnreadDot(type), unreadDot.contains(type)) << type;
        EXPECT_EQ(ZPChatCellTable::isForwardable(type), forwardable.contains(type)) << type;
    }
    // Each type has one row, so the row the lookup finds is the only one.
    std::set<int> seen;
    for (const auto& entry : ZPChatCellTable::entries())
        for (const int type : entry.types) EXPECT_TRUE(seen.insert(type).second) << type;
}
