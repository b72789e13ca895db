// The open chat follows what changes elsewhere, at once and without being
// opened again: a notice that comes for it (from the friend's client
// through a real server, or a relation tip written by a screen above it)
// takes its row and shows its pill; the read-once switch of its settings
// puts the notice and the header's clock on and takes them off again; the
// friend's typing in the title ends when the friend's message comes.

#include "QV_ZPChat_QVViewControllerTestSupport.h"

#include "ChatMoreButton.h"
#include "QV_ZPRemind_QVCell.h"
#include "Switch.h"
#include "ZPChatSendPipeline.h"
#include "ZPChatTitle.h"
#include "ZPFriendRelation.h"

#include <functional>
#include <string>
#include <vector>

namespace {

class ChatFollowTest : public ChatScreenTest {
protected:
    static size_t readOnceNotices(const Chat& chat) {
        size_t n = 0;
        for (const auto& m : chat.array) n += m && m->typeValue() == Msg::kTypeReadDelSetting;
        return n;
    }
};

TEST_F(ChatFollowTest, TheReadOnceSwitchPutsTheNoticeAndTheClockOnTheOpenChatAndTakesThemOffAtOnce) {
    auto row = friendRow();
    storeText("t1", "hello", false, 30);
    auto chat = openChat(row);
    const std::string notice = "You set messages to disappear after 5 seconds";

    // The settings' switch flipped; the settings stay on top.
    const auto flipInSettings = [&] {
        auto settings = openSettingsFrom(*chat);
        ASSERT_TRUE(settings && settings->readDelSwitch);
        ASSERT_TRUE(driver->tap(*settings->readDelSwitch));
        settle(0.1);
    };

    ASSERT_NO_FATAL_FAILURE(flipInSettings());
    // Heard at once, beneath the settings.
    EXPECT_EQ(readOnceNotices(*chat), 1u);
    EXPECT_FALSE(chat->rightNaviBtn->isMoreStyle);
    navigation->popViewController(false);
    settle();
    EXPECT_EQ(readOnceNotices(*chat), 1u) << "one notice, not one more on coming back";
    const auto shown = driver->findByText(notice);
    ASSERT_TRUE(shown);
    const platform::Rect noticeFrame = driver->visibleFrame(*shown);
    EXPECT_GT(noticeFrame.height(), 0);
    EXPECT_EQ(chat->rightNaviBtn->title(), localized("ZPChatComposer_Burn5s"));

    ASSERT_NO_FATAL_FAILURE(flipInSettings());
    EXPECT_EQ(readOnceNotices(*chat), 0u);
    EXPECT_TRUE(chat->rightNaviBtn->isMoreStyle);
    navigation->popViewController(false);
    settle();
    EXPECT_FALSE(driver->findByText(notice));
    EXPECT_EQ(chat->rightNaviBtn->title(), "");
    // Where the notice's line was (a row as wide as the list), only the
    // list's background is drawn.
    const PixelProbe probe(window->snapshot());
    const platform::Color background = probe.at({noticeFrame.x() + 2, noticeFrame.midY()});
    EXPECT_TRUE(probe.inkBounds(noticeFrame, background, 0.03).isEmpty());
    // What is typed next goes out plain.
    chat->sendPipeline().sendIt("plain again");
    EXPECT_EQ(chat->array.back()->isReadDel.value_or(0), 0);
}

class ChatFollowRoadTest : public ChatScreenTest {
protected:
    bool startServerInSetUp() const override { return true; }

    // A record of the friend's to me, as its client sends it, with a new id.
    static Msg fromFriend(int type, const std::string& content) {
        Msg m;
        m.setMsgId();
        m.type = type;
        m.content = content;
        m.fromUserId = kFriend;
        m.fromUserName = kFriendName;
        m.toUserId = kMe;
        m.setTimeSend(platform::wallNow());
        return m;
    }
};

TEST_F(ChatFollowRoadTest, ANoticeForTheOpenChatTakesItsRowAndShowsItsPillAtOnce) {
    struct Case {
        const char* name;
        std::function<std::string(SessionPeer&)> arrive; // the notice's text
    };
    const std::vector<Case> cases = {
        {"a notice the friend's client sends",
         [this](SessionPeer& peer) {
             Msg notice = fromFriend(Msg::kTypeTip, "A notice from the friend's side");
             peer.sendChat(session().myJid(), notice.toBodyText(), *notice.messageId);
             EXPECT_TRUE(runUntil([&] { return storedRow(kFriend, *notice.messageId) != nullptr; }));
             return *notice.content;
         }},
        {"a relation tip a screen above the chat writes",
         [](SessionPeer&) {
             Msg::msgWithFriendStatus(kFriend, zpfriend::kFriend);
             return localized("Quvo_ZPMessageObject_BeFriendAndChat");
         }},
    };
    auto peer = signInWithFriendOnline();
    auto row = friendRow();
    storeText("t1", "hello", false, 30);
    auto chat = openChat(row);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t before = chat->array.size();
        const std::string text = c.arrive(*peer);
        settle();
        ASSERT_EQ(chat->array.size(), before + 1) << "the notice is listed";
        const int at = static_cast<int>(before);
        EXPECT_EQ(chat->array.back()->typeValue(), Msg::kTypeTip);
        const platform::Rect rowRect = chat->tableView->rectForRow({0, at});
        EXPECT_DOUBLE_EQ(rowRect.height(), QV_ZPRemind_QVCell::getChatCellHeight(*chat->array.back()));
        EXPECT_GT(rowRect.height(), QV_ZPRemind_QVCell::kRowExtra + QV_ZPRemind_QVCell::kPillPadding);
        chat->tableView->scrollToRow({0, at}, platform::TableViewScrollPosition::Bottom, false);
        auto cell = std::dynamic_pointer_cast<QV_ZPRemind_QVCell>(cellAt(*chat, at));
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->messageRemind->attributedText().string(), text);
        // The pill's light fill is drawn inside the row, clear of the row
        // before it.
        const PixelProbe probe(window->snapshot());
        const platform::Rect pill = cell->messageRemind->frameInWindow();
        EXPECT_TRUE(PixelProbe::near(probe.at({pill.x() + 3, pill.midY()}), QV_ZPRemind_QVCell::pillColor(), 0.03))
            << PixelProbe::describe(probe.at({pill.x() + 3, pill.midY()}));
        EXPECT_GE(pill.y(), cellAt(*chat, at - 1)->frameInWindow().maxY() - 0.5);
    }
}

TEST_F(ChatFollowRoadTest, TheFriendsMessageEndsTheirTypingInTheTitleAtOnce) {
    auto peer = signInWithFriendOnline();
    auto third = connectPeer(kThird, "phone");
    auto chat = openChat(friendRow());
    const auto title = [&] { return chat->qv_headerTitle ? chat->qv_headerTitle->text() : std::string(); };
    const auto typing = [&] {
        Msg notice = fromFriend(Msg::kTypeTyping, "");
        peer->sendChat(session().myJid(), notice.toBodyText());
        EXPECT_TRUE(runUntil([&] { return title() == localized("ZP_Entering"); })) << title();
    };
    const auto message = [&](SessionPeer& from, Msg m) {
        from.sendChat(session().myJid(), m.toBodyText(), *m.messageId);
        EXPECT_TRUE(runUntil([&] { return storedRow(*m.fromUserId, *m.messageId) != nullptr; }));
        settle(0.1);
    };

    // A conversation under way: the friend wrote before.
    message(*peer, fromFriend(Msg::kTypeText, "hi"));
    typing();
    const double typedAt = clock->monotonicNow();
    // Someone else's message leaves the friend typing.
    Msg other = fromFriend(Msg::kTypeText, "from someone else");
    other.fromUserId = kThird;
    message(*third, other);
    EXPECT_EQ(title(), localized("ZP_Entering"));
    // The friend's own message ends it, well within the typing period.
    message(*peer, fromFriend(Msg::kTypeText, "what I was typing"));
    EXPECT_LT(clock->monotonicNow() - typedAt, ZPChatTitle::kEnteringPeriod);
    EXPECT_EQ(title(), kFriendName);
    window->layoutIfNeeded();
    EXPECT_EQ(chat->qv_headerTitle->visibleText(), kFriendName);
    EXPECT_FALSE(driver->findByText(localized("ZP_Entering"))) << chat->qv_headerTitle->visibleText();
    // The next typing notice shows again, for its whole period.
    typing();
    settle(ZPChatTitle::kEnteringPeriod - 1);
    EXPECT_EQ(title(), localized("ZP_Entering"));
}

} // namespace
