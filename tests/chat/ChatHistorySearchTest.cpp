// The text search over one conversation's history: what the field finds in
// the real store (texts only, after the clear time, LIKE's wildcards, a
// quote taken as it stands), the quick-link panel and its five links, the
// result rows, and a result opening the chat at its line.

#include "ChatHistoryTestSupport.h"

#include "Button.h"
#include "QV_ZPMsgAndUserObject.h"
#include "QV_ZPSearchChatLog_QVVC.h"
#include "QV_ZPSearchFileLog_QVVC.h"
#include "QV_ZPSearchImageLog_QVVC.h"
#include "QV_ZP_QVCell.h"
#include "TextField.h"
#include "ZPXMPP.h"

#include <gtest/gtest.h>

namespace {

class ChatHistorySearchTest : public ChatHistoryTest {
protected:
    std::shared_ptr<QV_ZPSearchChatLog_QVVC> openSearch(const std::shared_ptr<QV_ZPUserObject>& row,
                                                        bool group = false) {
        auto screen = QV_ZPSearchChatLog_QVVC::open(row, group);
        EXPECT_TRUE(screen);
        settle();
        return screen;
    }
    // Types into the field as a person does: the field takes the focus,
    // the text is replaced and every edit runs the search.
    void search(QV_ZPSearchChatLog_QVVC& screen, const std::string& text) {
        auto& field = *screen.seekTextField;
        if (!field.isFirstResponder()) {
            ASSERT_TRUE(driver->tap(field));
        }
        if (!field.text().empty()) driver->deleteBackward(static_cast<int>(field.text().size()));
        if (!text.empty()) {
            ASSERT_TRUE(driver->typeText(text));
        }
        settle(0.1);
    }
    static std::vector<std::string> found(const QV_ZPSearchChatLog_QVVC& screen) {
        std::vector<std::string> ids;
        for (const auto& item : screen.array) ids.push_back(item->message->messageId.value_or(""));
        return ids;
    }
};

TEST_F(ChatHistorySearchTest, FindsTextsAfterTheClearTimeWithLikesWildcardsAndQuotesAsTyped) {
    auto row = std::make_shared<QV_ZPUserObject>();
    row->userId = kFriend;
    row->userNickname = kFriendName;
    row->status = 2;
    row->clearChatTime = clock->wallNow() - 4000;
    ASSERT_TRUE(row->insert());
    storeMsg("old", Msg::kTypeText, "hello from before", false, 5000);
    storeMsg("t1", Msg::kTypeText, "Hello there", false, 300);
    storeMsg("t2", Msg::kTypeText, "say hello again", true, 200);
    storeMsg("pic", Msg::kTypeImage, "https://cdn.example/hello.png", false, 150);
    storeMsg("file", Msg::kTypeFile, "https://cdn.example/hello.txt", false, 140);
    storeMsg("pct", Msg::kTypeText, "50% off", false, 100);
    storeMsg("und", Msg::kTypeText, "a_b", false, 90);
    storeMsg("axb", Msg::kTypeText, "axb", false, 80);
    storeMsg("quote", Msg::kTypeText, "it's mine", false, 70);
    storeMsg("drop", Msg::kTypeText, "x'); DROP TABLE friend; --", false, 60);

    auto screen = openSearch(row);
    ASSERT_EQ(top<QV_ZPSearchChatLog_QVVC>(), screen);
    EXPECT_EQ(screen->qv_headerTitle->text(), localized("ZP_FindChatContent"));
    EXPECT_FALSE(screen->selectView->isHidden());

    struct Case {
        const char* typed;
        std::vector<std::string> ids; // newest first
    } cases[] = {
        {"hello", {"t2", "t1"}},                       // texts only, none from before the clear time
        {"HELLO", {"t2", "t1"}},                       // ASCII letters in either case
        {"%", {"drop", "quote", "axb", "und", "pct", "t2", "t1"}}, // a typed % matches anything
        {"a_b", {"axb", "und"}},                       // a typed _ is any one character
        {"it's", {"quote"}},                           // a quote is only a quote
        {"'); DROP", {"drop"}},
        {"nothing like it", {}},
    };
    for (const auto& c : cases) {
        search(*screen, c.typed);
        EXPECT_EQ(found(*screen), c.ids) << c.typed;
        EXPECT_TRUE(screen->selectView->isHidden()) << c.typed;
        EXPECT_EQ(screen->tableView->numberOfRows(0), static_cast<int>(c.ids.size())) << c.typed;
    }
    // The friend table is still there after the quoted text.
    EXPECT_TRUE(QV_ZPUserObject::sharedUserInstance()->getUserById(kFriend));
    // Clearing the field brings the panel back and empties the list.
    search(*screen, "");
    EXPECT_TRUE(screen->array.empty());
    EXPECT_FALSE(screen->selectView->isHidden());
    EXPECT_EQ(screen->tableView->numberOfRows(0), 0);
}

TEST_F(ChatHistorySearchTest, RowsShowTheConversationWithTheSearchMarkedOrItsDraft) {
    auto row = friendRow();
    row->msgsNew = 3;
    ASSERT_TRUE(row->update());
    storeMsg("a", Msg::kTypeText, "lunch at noon", false, 120);
    storeMsg("b", Msg::kTypeText, "lunch tomorrow?", true, 60);
    auto screen = openSearch(row);
    search(*screen, "lunch");
    ASSERT_EQ(found(*screen), (std::vector<std::string>{"b", "a"}));
    for (int i = 0; i < 2; ++i) {
        auto cell = std::dynamic_pointer_cast<QV_ZP_QVCell>(screen->tableView->cellForRowAtIndexPath({0, i}));
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->title(), kFriendName);
        EXPECT_EQ(cell->bage(), "3"); // the conversation's count on every row
        EXPECT_EQ(cell->searchContent, "lunch");
        EXPECT_EQ(cell->subtitle(), screen->array[i]->message->getLastContent());
    }
    EXPECT_DOUBLE_EQ(screen->tableView->rectForRow({0, 1}).y() - screen->tableView->rectForRow({0, 0}).y(),
                     QV_ZPSearchChatLog_QVVC::kRowHeight);

    // With a draft every row shows the draft.
    row->lastInput = "half-written";
    search(*screen, "lunc");
    for (int i = 0; i < 2; ++i) {
        auto cell = std::dynamic_pointer_cast<QV_ZP_QVCell>(screen->tableView->cellForRowAtIndexPath({0, i}));
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->subtitle(), localized("ZP_Draft") + "half-written");
    }
}

TEST_F(ChatHistorySearchTest, AResultOpensTheChatAtItsLineAndARoomNeedsTheSession) {
    auto row = friendRow();
    storeMsg("r0", Msg::kTypeTip, "a notice", false, 600);
    storeMsg("r1", Msg::kTypeText, "first", false, 500);
    storeMsg("rr", Msg::kTypeReadReceipt, "r1", true, 450);
    storeMsg("r2", Msg::kTypeText, "the one we want", true, 400);
    storeMsg("r3", Msg::kTypeText, "later", false, 300);
    auto screen = openSearch(row);
    search(*screen, "we want");
    ASSERT_EQ(found(*screen), std::vector<std::string>{"r2"});
    const int64_t line = screen->array[0]->message->getLineNumWithUserId(kFriend);
    EXPECT_EQ(line, 3); // the notice, "first" and itself; the receipt is not counted

    screen->didSelectRow(*screen->tableView, {0, 0});
    settle();
    auto chat = top<Chat>();
    ASSERT_TRUE(chat);
    EXPECT_EQ(chat->scrollLine, line);
    EXPECT_EQ(chat->title, kFriendName);
    EXPECT_EQ(chat->chatPerson(), row);
    ASSERT_TRUE(chat->lastMsg);
    EXPECT_EQ(chat->lastMsg->messageId, "r2");
    EXPECT_FALSE(chat->roomJid);
    // It showed the whole stored chat, the found message among it.
    const auto shown = shownIds(*chat);
    EXPECT_NE(std::find(shown.begin(), shown.end(), "r2"), shown.end());
    chat->actionQuit();
    settle();

    // A room's result while the session is offline: the offline question,
    // and the search stays.
    auto room = teamRow();
    ASSERT_TRUE(room->insertRoom());
    auto roomMsg = std::make_shared<Msg>();
    roomMsg->messageId = "g1";
    roomMsg->type = Msg::kTypeText;
    roomMsg->content = "room talk";
    roomMsg->fromUserId = "10070";
    roomMsg->toUserId = kRoomJid;
    roomMsg->timeSend = clock->wallNow() - 100;
    roomMsg->isTimeSendCorrected = true;
    ASSERT_TRUE(roomMsg->doInsertRoomMsg(std::string(kRoomJid)));
    auto roomSearch = openSearch(room, true);
    search(*roomSearch, "talk");
    ASSERT_EQ(found(*roomSearch), std::vector<std::string>{"g1"});
    ASSERT_NE(ZPXMPP::sharedInstance().isLogined, 1);
    alerts.clear();
    EXPECT_FALSE(roomSearch->openResult(*roomSearch->array[0]));
    settle();
    EXPECT_EQ(top<QV_ZPSearchChatLog_QVVC>(), roomSearch);
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0]->message, localized("ZP_Reconnect"));
}

TEST_F(ChatHistorySearchTest, TheQuickLinksOpenTheHistoriesOfTheSameConversation) {
    auto row = friendRow();
    auto screen = openSearch(row, true);
    ASSERT_EQ(screen->quickLinks.size(), 5u);
    const char* titles[] = {"ZP_Image", "ZP_Video", "ZP_File", "ZPLink", "ZP_Trading"};
    for (int tag = 0; tag < 5; ++tag) {
        const auto& button = screen->quickLinks[static_cast<size_t>(tag)];
        EXPECT_EQ(button->tag(), tag);
        EXPECT_EQ(button->title(), localized(titles[tag]));
        EXPECT_DOUBLE_EQ(button->frame().width(), QV_ZPSearchChatLog_QVVC::kQuickLinkWidth);
    }
    // Three to a row, centred.
    EXPECT_DOUBLE_EQ(screen->quickLinks[0]->frame().x(), (platform::Screen::width() - 300) / 2);
    EXPECT_DOUBLE_EQ(screen->quickLinks[2]->frame().x(), screen->quickLinks[0]->frame().x() + 200);
    EXPECT_DOUBLE_EQ(screen->quickLinks[3]->frame().y(), screen->quickLinks[0]->frame().maxY());

    for (int tag = 0; tag < 5; ++tag) {
        ASSERT_TRUE(driver->tap(*screen->quickLinks[static_cast<size_t>(tag)])) << tag;
        settle();
        if (tag < 2) {
            auto grid = top<QV_ZPSearchImageLog_QVVC>();
            ASSERT_TRUE(grid) << tag;
            EXPECT_EQ(grid->isImage, tag == 0);
            EXPECT_EQ(grid->user, row);
        } else {
            auto list = top<QV_ZPSearchFileLog_QVVC>();
            ASSERT_TRUE(list) << tag;
            EXPECT_EQ(list->type, static_cast<uint32_t>(tag - 2));
            EXPECT_EQ(list->user, row);
            EXPECT_TRUE(list->isGroup);
        }
        navigation->popViewController(false);
        settle();
        ASSERT_EQ(top<QV_ZPSearchChatLog_QVVC>(), screen);
    }
}

} // namespace
