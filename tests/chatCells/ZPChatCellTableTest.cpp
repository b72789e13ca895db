// The type-to-cell table: what it lists, the reuse identifiers, and the
// heights the app's launch registers with the store's dispatch.

#include "ShellTestSupport.h"

#include "QV_ZPBaseChat_QVCell.h"
#include "QV_ZPMessage_QVCell.h"
#include "ZPChatCellHeights.h"
#include "ZPChatCellTable.h"
#include "QV_ZPCard_QVCell.h"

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
