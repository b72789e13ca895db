// The row heights of incoming texts in an open chat: measured as each is
// shown, kept in the records at once, and written to the store together,
// in one transaction, a moment later or as the chat closes.

#include "QV_ZPChat_QVViewControllerTestSupport.h"

#include "AppPaths.h"
#include "Database.h"
#include "QV_ZPMessage_QVCell.h"

#include <sqlite3.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kBurst = 12;

} // namespace

class ChatBubbleHeightsTest : public ChatScreenTest {
protected:
    void TearDown() override {
        if (traced_) sqlite3_trace_v2(traced_->handle(), 0, nullptr, nullptr);
        traced_.reset();
        ChatScreenTest::TearDown();
    }

    // Records the statements run on the store's connection from now on.
    void traceStatements() {
        traced_ = ZPXMPP::sharedInstance().openUserDb(kMe);
        ASSERT_TRUE(traced_);
        statements_.clear();
        sqlite3_trace_v2(
            traced_->handle(), SQLITE_TRACE_STMT,
            [](unsigned, void* list, void* statement, void*) {
                const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(statement));
                static_cast<std::vector<std::string>*>(list)->push_back(sql ? sql : "");
                return 0;
            },
            &statements_);
    }
    // The traced height writes, and the transactions they ran in (one
    // written outside a transaction counts as one of its own).
    std::pair<int, int> heightWritesAndTransactions() const {
        int writes = 0;
        int transactions = 0;
        bool open = false;
        bool counted = false;
        for (const std::string& sql : statements_) {
            if (sql.rfind("BEGIN", 0) == 0) {
                open = true;
                counted = false;
            } else if (sql == "COMMIT" || sql == "ROLLBACK") {
                open = false;
            } else if (sql.find("SET chatMsgHeight=") != std::string::npos) {
                ++writes;
                if (!open || !counted) ++transactions;
                counted = open;
            }
        }
        return {writes, transactions};
    }

    // The burst's stored heights, read on a connection of the test's own
    // (what is committed only); an id without a height is left out.
    std::map<std::string, double> storedHeights() {
        std::map<std::string, double> heights;
        auto opened = platform::Database::open(platform::AppPaths::documents() + "/" + kMe + ".db",
                                               platform::OpenMode::ReadOnly);
        EXPECT_TRUE(opened) << opened.error;
        if (!opened) return heights;
        auto rs = opened.database->executeQuery("SELECT messageId, chatMsgHeight FROM " +
                                                Msg::quotedMsgTableName(kFriend) + " WHERE messageId LIKE 'burst-%'");
        while (rs.next()) {
            const double h = std::strtod(rs.stringForColumn(1).c_str(), nullptr);
            if (h > 1) heights[rs.stringForColumn(0)] = h;
        }
        return heights;
    }

    // Texts stored as the session stores them, each then announced to the
    // open chat and shown, within one instant of the clock.
    std::vector<MsgRef> receiveBurst(Chat& chat) {
        std::vector<MsgRef> burst;
        for (int n = 0; n < kBurst; ++n) {
            const std::string text = n % 3 == 0 ? "a longer text that wraps over a few lines of the bubble, " +
                                                      std::to_string(n) + " [smile] www.example.com"
                                                : "short " + std::to_string(n);
            burst.push_back(storeText("burst-" + std::to_string(n), text, false, 0));
        }
        traceStatements();
        const size_t shownBefore = chat.array.size();
        for (const auto& m : burst) {
            m->notifyNewMsg();
            for (int i = 0; i < 50 && platform::RunLoop::main().runOnce(0); ++i) {
            }
            window->layoutIfNeeded();
        }
        EXPECT_EQ(chat.array.size(), shownBefore + kBurst);
        return burst;
    }

    // Every message of the burst measured, with that height in the store.
    void expectStored(const std::vector<MsgRef>& burst) {
        const auto stored = storedHeights();
        EXPECT_EQ(stored.size(), burst.size());
        for (const auto& m : burst) {
            SCOPED_TRACE(*m->messageId);
            const double measured = std::strtod(m->chatMsgHeight.value_or("0").c_str(), nullptr);
            EXPECT_GE(measured, QV_ZPMessage_QVCell::kMinHeight);
            const auto at = stored.find(*m->messageId);
            ASSERT_NE(at, stored.end());
            EXPECT_EQ(at->second, measured);
        }
    }

    std::shared_ptr<platform::Database> traced_;
    std::vector<std::string> statements_;
};

TEST_F(ChatBubbleHeightsTest, ABurstsHeightsAreWrittenInOneTransactionAMomentLater) {
    auto row = friendRow();
    // Shortly before: the burst shows no time line.
    storeText("earlier", "before the burst", true, 60);
    auto chat = openChat(row);
    const auto burst = receiveBurst(*chat);
    // Measured and shown, not written yet.
    EXPECT_TRUE(storedHeights().empty());
    EXPECT_EQ(heightWritesAndTransactions().first, 0);
    clock->advance(Msg::kChatMsgHeightWriteDelay);
    for (int i = 0; i < 50 && platform::RunLoop::main().runOnce(0); ++i) {
    }
    expectStored(burst);
    const auto [writes, transactions] = heightWritesAndTransactions();
    EXPECT_GE(writes, kBurst);
    EXPECT_EQ(transactions, 1);
    EXPECT_EQ(Msg::queuedChatMsgHeightCount(), 0u);
}

TEST_F(ChatBubbleHeightsTest, HeightsNotWrittenYetAreWrittenAsTheChatCloses) {
    auto row = friendRow();
    storeText("earlier", "before the burst", true, 60);
    auto chat = openChat(row);
    const auto burst = receiveBurst(*chat);
    EXPECT_TRUE(storedHeights().empty());
    chat->actionQuit();
    expectStored(burst);
    EXPECT_EQ(heightWritesAndTransactions().second, 1);
}

TEST_F(ChatBubbleHeightsTest, AKeptHeightTooLowForTheTextIsMeasuredAgainAsTheRowShows) {
    auto row = friendRow();
    // Kept from before at the smallest row: the text now needs more lines.
    const std::string text = "a long text that the bubble shows over several lines, so that a row of the smallest "
                             "height kept from before would cut it off in the middle";
    storeText("stale", text, false, 30, kFriend, Msg::kTypeText,
              [](Msg& m) { m.chatMsgHeight = std::to_string(QV_ZPMessage_QVCell::kMinHeight); });
    auto chat = openChat(row);
    settle();
    ASSERT_EQ(chat->array.size(), 1u);
    // As the listed message is measured afresh (its time line included).
    Msg fresh = *chat->array[0];
    fresh.chatMsgHeight = "0";
    fresh.isNotUpdateHeight = true;
    const double needed = QV_ZPMessage_QVCell::getChatCellHeight(fresh);
    ASSERT_GT(needed, QV_ZPMessage_QVCell::kMinHeight + 10);
    EXPECT_DOUBLE_EQ(chat->tableView->rectForRow({0, 0}).height(), needed);
    auto cell = std::dynamic_pointer_cast<QV_ZPMessage_QVCell>(chat->tableView->cellForRowAtIndexPath({0, 0}));
    ASSERT_NE(cell, nullptr);
    EXPECT_LE(cell->bubbleBg->frame().maxY(), cell->frame().height());
    // And stored so.
    clock->advance(Msg::kChatMsgHeightWriteDelay);
    settle();
    EXPECT_DOUBLE_EQ(std::strtod(storedRow(kFriend, "stale")->chatMsgHeight.value_or("0").c_str(), nullptr), needed);
}
