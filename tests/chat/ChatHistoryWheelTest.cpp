// The chat's older page by the desktop window's mouse wheel: the wheel that
// brings the list to its top loads the page the pull-down's release loads,
// once, and the time lines hold across the page's edge, on the screen; an
// older page holding the partner's read-once messages leaves the chat's
// own read-once switch as the user set it.

#include "QV_ZPChat_QVViewControllerTestSupport.h"

#include "ChatMoreButton.h"
#include "DesktopWindow.h"
#include "Label.h"
#include "QV_ZPChatSetting_QVVC.h"
#include "Switch.h"
#include "TextView.h"
#include "ZPChatComposer.h"

#include <gtest/gtest.h>

#include <regex>

namespace {

class ChatHistoryWheelTest : public ChatScreenTest {
protected:
    static constexpr double kScale = 2;
    static constexpr int kStored = 25;
    // The newest 20 are the first page; the gap lies between the first
    // page's top and the page above it.
    static constexpr int kFirstShown = kStored - 20;

    void SetUp() override {
        ChatScreenTest::SetUp();
        platform::DesktopWindow::Options options;
        options.headless = true;
        options.scale = kScale;
        desktop = std::make_unique<platform::DesktopWindow>(window, options);
        ASSERT_TRUE(desktop->open());
    }
    void TearDown() override {
        desktop.reset();
        ChatScreenTest::TearDown();
    }

    static std::string idOf(int i) { return "t" + std::to_string(100 + i); }
    // Texts from the friend a minute apart, but for a gap of 1000 s above
    // the first page's top.
    void storeHistory() {
        double ago = 60;
        for (int i = kStored - 1; i >= 0; --i) {
            storeText(idOf(i), "line " + std::to_string(i), false, ago);
            ago += i == kFirstShown ? 1000 : 60;
        }
    }
    // Wheel notches up (positive) or down over the middle of the table.
    void wheel(Chat& chat, double notches) {
        const platform::Rect table = chat.tableView->frameInWindow();
        desktop->injectMouseMotion((table.x() + table.width() / 2) * kScale, (table.y() + table.height() / 2) * kScale);
        desktop->injectMouseWheel(0, notches);
        desktop->processEvents();
        settle(0.3);
    }
    // The time lines the screen shows now: visible labels of the time
    // line's form.
    std::vector<std::string> shownTimeLines() const {
        static const std::regex form(R"(\d\d-\d\d \d\d:\d\d)");
        std::vector<std::string> lines;
        for (const auto& view : driver->findAllByClass("Label")) {
            const std::string text = driver->textOf(view);
            if (std::regex_match(text, form) && driver->visibleFrame(*view).height() > 0) lines.push_back(text);
        }
        return lines;
    }
    // Whether the listed message of that id shows its time line.
    static bool showsTime(const Chat& chat, const std::string& id) {
        for (const auto& m : chat.array)
            if (m && m->messageId == id) return m->isShowTime;
        ADD_FAILURE() << id << " is not listed";
        return false;
    }

    std::unique_ptr<platform::DesktopWindow> desktop;
};

TEST_F(ChatHistoryWheelTest, TheWheelAtTheTopLoadsTheOlderPageAndItsTimeLinesShow) {
    storeHistory();
    auto chat = openChat(friendRow());
    ASSERT_EQ(chat->array.size(), 20u);
    ASSERT_GT(chat->tableView->contentOffset().y, 0);

    // Up but short of the top: nothing more.
    wheel(*chat, 1);
    EXPECT_GT(chat->tableView->contentOffset().y, 0);
    EXPECT_EQ(chat->array.size(), 20u);

    // Up to the top: the page above comes, once.
    for (int i = 0; i < 40 && chat->array.size() == 20u; ++i) wheel(*chat, 3);
    ASSERT_EQ(chat->array.size(), static_cast<size_t>(kStored));
    EXPECT_EQ(chat->array.front()->messageId, idOf(0));
    settle();
    EXPECT_EQ(chat->array.size(), static_cast<size_t>(kStored));

    // The page's first message and the one 1000 s after its last show the
    // time line, the others none.
    for (int i = 0; i < kStored; ++i) {
        SCOPED_TRACE(idOf(i));
        EXPECT_EQ(showsTime(*chat, idOf(i)), i == 0 || i == kFirstShown);
    }
    // On the screen, at the list's top: both lines, the page's above.
    for (int i = 0; i < 10 && chat->tableView->contentOffset().y > 0; ++i) wheel(*chat, 3);
    const auto lines = shownTimeLines();
    ASSERT_EQ(lines.size(), 2u);
    const auto top = driver->findByText(lines[0]);
    const auto text = driver->findByText("line 0");
    ASSERT_TRUE(top && text);
    EXPECT_LT(driver->visibleFrame(*top).y(), driver->visibleFrame(*text).y());
}

TEST_F(ChatHistoryWheelTest, ThePageComesOnceAtTheTopAndTheRowThatWasThereStays) {
    for (int i = 0; i < 65; ++i) storeText("d" + std::to_string(100 + i), "line " + std::to_string(i), false, 2000 - i * 10);
    auto chat = openChat(friendRow());
    ASSERT_EQ(chat->array.size(), 20u);
    // Down at the bottom: nothing.
    wheel(*chat, -3);
    EXPECT_EQ(chat->array.size(), 20u);

    for (int i = 0; i < 40 && chat->array.size() == 20u; ++i) wheel(*chat, 3);
    ASSERT_EQ(chat->array.size(), 40u);
    settle();
    EXPECT_EQ(chat->array.size(), 40u);
    // The text that was at the top stands where it stood there, under the
    // 40-point band of its time line (which the page above it took: its
    // predecessor was sent 10 s before it).
    const auto wasTop = driver->findByText("line 45");
    ASSERT_TRUE(wasTop);
    EXPECT_NEAR(driver->visibleFrame(*wasTop).y() - chat->tableView->frameInWindow().y(), 40 + 20, 2);
    EXPECT_FALSE(chat->array[20]->isShowTime);
    EXPECT_TRUE(chat->array[0]->isShowTime);
    // A notch up from there is no top: nothing more.
    wheel(*chat, 1);
    EXPECT_EQ(chat->array.size(), 40u);
}

class ChatHistoryWheelOnlineTest : public ChatHistoryWheelTest {
protected:
    bool startServerInSetUp() const override { return true; }
    void SetUp() override {
        ChatHistoryWheelTest::SetUp();
        server().config->apiUrl = http.url("/");
    }
    void TearDown() override {
        peer.reset();
        ChatHistoryWheelTest::TearDown();
    }
    // The read-once notices on the chat that say the user set it.
    static size_t myReadOnceNotices(const Chat& chat) {
        size_t n = 0;
        for (const auto& m : chat.array) n += m && m->typeValue() == Msg::kTypeReadDelSetting && m->getIsMySend();
        return n;
    }
    std::unique_ptr<SessionPeer> peer;
};

TEST_F(ChatHistoryWheelOnlineTest, AnOlderPageOfReadOnceMessagesLeavesTheSwitchOffAndTheNextTextIsPlain) {
    peer = signInWithFriendOnline();
    // The partner's read-once text (30 s) some time ago; the user has
    // switched read-once off since.
    storeText("burn", "read me once", false, 3990, kFriend, Msg::kTypeText, [](Msg& m) {
        m.isReadDel = 3;
        m.isRead = 0;
    });
    for (int i = 0; i < 20; ++i) storeText("n" + std::to_string(100 + i), "line " + std::to_string(i), false, 2000 - i * 60);
    auto row = friendRow();
    ASSERT_EQ(ZPInteger(row->isOpenReadDel), 0);
    auto chat = openChat(row);
    ASSERT_EQ(chat->array.size(), 20u);

    // Up to the top: the partner's text comes and is drawn.
    for (int i = 0; i < 40 && chat->array.size() == 20u; ++i) wheel(*chat, 3);
    ASSERT_EQ(chat->array.size(), 21u);
    for (int i = 0; i < 10 && chat->tableView->contentOffset().y > 0; ++i) wheel(*chat, 3);
    const auto burning = driver->findByText("read me once");
    ASSERT_TRUE(burning);
    EXPECT_GT(driver->visibleFrame(*burning).height(), 0);
    EXPECT_EQ(ZPInteger(chat->chatPerson()->isOpenReadDel), 0);

    // The settings still show the switch off, and coming back adds no
    // notice of the user's.
    auto settings = openSettingsFrom(*chat);
    ASSERT_TRUE(settings && settings->readDelSwitch);
    EXPECT_FALSE(settings->readDelSwitch->isOn());
    navigation->popViewController(false);
    settle();
    EXPECT_EQ(myReadOnceNotices(*chat), 0u);
    EXPECT_FALSE(driver->findByText("You set messages to disappear after 30 seconds"));

    // The next text goes out plain and stays in the sender's chat.
    auto& in = *chat->composer().messageText;
    ASSERT_TRUE(in.becomeFirstResponder());
    ASSERT_TRUE(driver->typeText("plain after all"));
    driver->pressReturn();
    const auto sent = chat->array.back();
    ASSERT_EQ(sent->content, "plain after all");
    EXPECT_EQ(sent->isReadDel.value_or(0), 0);
    MsgRef body;
    ASSERT_TRUE(runUntil([&] {
        for (const auto& s : peer->messages) {
            if (s.id() != sent->messageId.value_or("") || s.body().empty()) continue;
            body = std::make_shared<Msg>();
            return body->fromBodyText(s.body());
        }
        return false;
    }));
    EXPECT_EQ(body->content, "plain after all");
    EXPECT_EQ(body->isReadDel.value_or(0), 0);
    const auto kept = storedRow(kFriend, *sent->messageId);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->isReadDel.value_or(0), 0);
}

} // namespace
