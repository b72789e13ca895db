// The chat's older page by the desktop window's mouse wheel: the wheel that
// brings the list to its top loads the page the pull-down's release loads,
// once, and the time lines hold across the page's edge, on the screen.

#include "QV_ZPChat_QVViewControllerTestSupport.h"

#include "DesktopWindow.h"
#include "Label.h"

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

} // namespace
