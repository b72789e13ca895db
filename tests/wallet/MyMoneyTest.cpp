// The kept balance in fen: a balance reply's "balance" stored exactly, a
// reply without a readable one leaving it as it was, and the observers
// hearing the old and the new amount.

#include "AppDelegateHooks.h"
#include "Log.h"
#include "TypedNotification.h"
#include "ZPAppShellNotifications.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <optional>
#include <utility>
#include <vector>

namespace {

// Follows a balance from a server reply into the amount kept by the shared AppDelegateHooks, and
// on to its observers. That object and the captured log outlive a single test, so the fixture
// clears the log before each test and resets the hooks after it.
class MyMoneyTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::setLogCapture(true);
        platform::clearCapturedLog();
    }
    void TearDown() override {
        platform::setLogCapture(false);
        platform::clearCapturedLog();
        // Without this the kept balance would leak into the next test; the observer test counts on
        // starting from 0.
        AppDelegateHooks::resetForTesting();
    }
};

TEST_F(MyMoneyTest, ABalanceReplyIsStoredInFenOrLeavesTheBalanceAsItWas) {
    using Json = nlohmann::json;
    // An empty optional marks a reply that must not be stored. The bare text "8.5" is one of them:
    // it reads as an amount but has no "balance" key.
    const std::pair<Json, std::optional<int64_t>> cases[] = {
        {{{"balance", 8.5}}, 850},
        {{{"balance", 0.29}}, 29},
        {{{"balance", "12.50"}}, 1250},
        {{{"balance", 100}}, 10000},
        {{{"balance", 0}}, 0},
        {{{"balance", "abc"}}, std::nullopt},
        {{{"balance", nullptr}}, std::nullopt},
        {{{"balance", true}}, std::nullopt},
        {{{"money", 5}}, std::nullopt},
        {Json::array({1}), std::nullopt},
        {"8.5", std::nullopt},
    };
    auto& hooks = AppDelegateHooks::shared();
    for (const auto& [reply, fen] : cases) {
        SCOPED_TRACE(reply.dump());
        // No row expects 777 fen, so a balance left alone can be told from a stored one, a stored
        // 0 included.
        hooks.setMyMoney(ZPMoneyAmount::fromFen(777));
        platform::clearCapturedLog();
        EXPECT_EQ(hooks.storeBalanceReply(reply), fen.has_value());
        EXPECT_EQ(hooks.myMoney().fen(), fen.value_or(777));
        // The log line must appear for refused replies and stay away for stored ones.
        EXPECT_EQ(platform::capturedLog().find("no readable balance") != std::string::npos, !fen.has_value());
    }
}

TEST_F(MyMoneyTest, ObserversHearTheOldAndTheNewAmount) {
    std::vector<std::pair<int64_t, int64_t>> heard;
    auto token = platform::observe(zpappshell::kMyMoneyChangedNotification, [&](const MyMoneyChange& change) {
        heard.emplace_back(change.oldValue.fen(), change.newValue.fen());
    });
    AppDelegateHooks::shared().storeBalanceReply({{"balance", "91.50"}});
    AppDelegateHooks::shared().setMyMoney(AppDelegateHooks::shared().myMoney() - ZPMoneyAmount::fromFen(850));
    // The second change starts from the first one's result: 9150 - 850 = 8300. No run loop is
    // turned before this check, so observers must be called during the change itself.
    EXPECT_EQ(heard, (std::vector<std::pair<int64_t, int64_t>>{{0, 9150}, {9150, 8300}}));
}

} // namespace
