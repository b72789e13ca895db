// Exact money amounts: typed texts and server values to fen and back, the
// amount field's edit filter and the withdrawal fee with its rate.

#include "ZPMoneyAmount.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace {

// Runs ZPMoneyAmount through tables of cases, with 100 fen to the yuan. Typed text goes in by
// fromTyped and server JSON by fromServer; both give an optional that is empty when the value is
// refused, and the tests then read the fen and the text forms back. The edit filter and the
// withdrawal fee are static calls checked the same way. Each test builds its own values, so no
// order between them matters, and the loops trace the current row so that a failure names it.
struct MoneyAmountTypedCase {
    const char* typed;
    int64_t fen;
    // Trailing zeros go, and the point too once no decimals are left: "12.50" gives "12.5" and
    // "8." gives "8".
    const char* shortest;
    const char* display;
};

TEST(MoneyAmountTest, TypedTextsGiveFenShortestFormAndDisplay) {
    const MoneyAmountTypedCase cases[] = {
        {"8.", 800, "8", "¥8.00"},          {"8", 800, "8", "¥8.00"},
        {"8.00", 800, "8", "¥8.00"},        {"0.29", 29, "0.29", "¥0.29"},
        {"1.05", 105, "1.05", "¥1.05"},     {"12.50", 1250, "12.5", "¥12.50"},
        {"99999.99", 9999999, "99999.99", "¥99999.99"}, {"0.5", 50, "0.5", "¥0.50"},
        {"0", 0, "0", "¥0.00"},             {"0.01", 1, "0.01", "¥0.01"},
        {"10.00", 1000, "10", "¥10.00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const auto amount = ZPMoneyAmount::fromTyped(c.typed);
        // Stops the whole test, not just this row, because the lines below dereference the
        // optional.
        ASSERT_TRUE(amount.has_value());
        EXPECT_EQ(amount->fen(), c.fen);
        EXPECT_EQ(amount->shortest(), c.shortest);
        EXPECT_EQ(amount->display(), c.display);
    }
}

TEST(MoneyAmountTest, TypedTextsThatAreNoAmountAreRefused) {
    // The last two texts are well formed but too large: 92233720368547758.08 yuan is
    // 9223372036854775808 fen, one more than an int64_t holds.
    for (const char* typed : {"", ".5", ".", "05", "00", "1.234", "1a", "a", "-1", " 1", "1 ", "1.2.3", "1,5", "+1",
                              "99999999999999999999", "92233720368547758.08"}) {
        SCOPED_TRACE(typed);
        EXPECT_FALSE(ZPMoneyAmount::fromTyped(typed).has_value());
    }
}

TEST(MoneyAmountTest, ServerValuesRoundHalfAwayFromZeroToTheFen) {
    // An empty optional marks a refused value. "0.125" is 12.5 fen and becomes 13, while
    // "0.124999" is 12.4999 fen and stays 12. A minus sign and leading zeros pass here, though
    // fromTyped refuses both.
    const std::pair<nlohmann::json, std::optional<int64_t>> cases[] = {
        {8, 800},
        {8.5, 850},
        {0.29, 29},                 // as a double, not 28.999...
        {0.1 + 0.2, 30},            // 0.30000000000000004
        {"12.50", 1250},
        {"0.125", 13},
        {"0.124999", 12},
        {"-0.125", -13},
        {"-3", -300},
        {"007.1", 710},
        {nlohmann::json::number_unsigned_t{42}, 4200},
        {-1.5, -150},
        {"", std::nullopt},
        {"abc", std::nullopt},
        {"1e3", std::nullopt},
        {" 1", std::nullopt},
        {"12,5", std::nullopt},
        {true, std::nullopt},
        {nullptr, std::nullopt},
        {nlohmann::json::object(), std::nullopt},
        {nlohmann::json::array({1}), std::nullopt},
        {1e300, std::nullopt},
        {"99999999999999999999", std::nullopt},
    };
    for (const auto& [value, fen] : cases) {
        SCOPED_TRACE(value.dump());
        const auto amount = ZPMoneyAmount::fromServer(value);
        // Comparing optionals covers refused and accepted rows in one check, without dereferencing
        // an empty amount.
        EXPECT_EQ(amount ? std::optional<int64_t>(amount->fen()) : std::nullopt, fen);
    }
}

TEST(MoneyAmountTest, NegativeAmountsKeepTheirSignInEveryForm) {
    const auto amount = ZPMoneyAmount::fromFen(-150);
    EXPECT_EQ(amount.twoDecimals(), "-1.50");
    EXPECT_EQ(amount.shortest(), "-1.5");
    EXPECT_EQ(amount.display(), "¥-1.50");
    EXPECT_FALSE(amount.isPositive());
    // Whole yuan are zero here (-5 / 100 is 0 in integers), so the sign can't come from the yuan
    // part alone.
    EXPECT_EQ(ZPMoneyAmount::fromFen(-5).twoDecimals(), "-0.05");
}

TEST(MoneyAmountTest, ComparisonsAndSumsAreInFen) {
    const auto balance = *ZPMoneyAmount::fromServer(8.5);
    EXPECT_FALSE(*ZPMoneyAmount::fromTyped("8.50") > balance);
    EXPECT_TRUE(*ZPMoneyAmount::fromTyped("8.51") > balance);
    // 850 - 29 = 821 fen.
    EXPECT_EQ(balance - *ZPMoneyAmount::fromTyped("0.29"), ZPMoneyAmount::fromFen(821));
    EXPECT_EQ(ZPMoneyAmount() + ZPMoneyAmount::fromFen(1), ZPMoneyAmount::fromFen(1));
}

struct MoneyAmountEditCase {
    const char* current;
    const char* proposed;
    // The piece being put in, empty for a deletion; proposed is the whole text after the edit.
    const char* inserted;
    bool accepted;
};

TEST(MoneyAmountTest, EditFilterOfTheAmountField) {
    // The proposed text alone doesn't decide: "50" is a good amount, yet it is refused when the
    // field held "0". Unfinished texts such as "0." must pass, or no decimals could be typed.
    const MoneyAmountEditCase cases[] = {
        {"", ".", ".", false},          // never starts with a point
        {"", ".5", ".5", false},        // nor when pasted
        {"0", "05", "5", false},        // "0" takes only "."
        {"0", "50", "5", false},        // ... wherever the caret is
        {"0", "00", "0", false},
        {"0", "0.", ".", true},
        {"12.3", "12.34", "4", true},
        {"12.34", "12.345", "5", false}, // a third decimal
        {"12.3", "12.3.", ".", false},   // a second point
        {"12", "1.2.", ".", false},
        {"123", "1.23", ".", true},
        {"1234", "1.234", ".", false},   // a point that leaves three decimals
        {"12", "12a", "a", false},       // letters
        {"", "1a", "1a", false},         // a paste is refused whole
        {"", "12.5", "12.5", true},
        {"5", "05", "0", false},         // a leading zero before the caret
        {"", "", "", true},              // deletions always pass
        {"12.345", "12.34", "", true},
        {"8", "8.", ".", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.current) + " -> " + c.proposed);
        EXPECT_EQ(ZPMoneyAmount::acceptsEdit(c.current, c.proposed, c.inserted), c.accepted);
    }
}

struct MoneyAmountFeeCase {
    const char* amount;
    // A percentage, kept as JSON because it may come as a number, a text or null.
    nlohmann::json rate;
    const char* fee;
    const char* rateShown;
};

TEST(MoneyAmountTest, WithdrawalFeeIsTheExactCeilingAndTheRateShowsAsConfigured) {
    // 100 yuan at 0.6 is 10000 * 0.6 / 100 = 60 fen. One fen at 0.6 is 0.006 fen and still costs a
    // whole fen. Ten yuan give exactly 6 fen, which must not become 7 through a binary fraction
    // just above it. A null, unreadable or negative rate counts as zero.
    const MoneyAmountFeeCase cases[] = {
        {"100", 0.6, "0.60", "0.6%"},
        {"0.01", 0.6, "0.01", "0.6%"},
        {"10", 0.6, "0.06", "0.6%"},
        {"50", 1, "0.50", "1%"},
        {"50", "1", "0.50", "1%"},
        {"100", "0.60", "0.60", "0.6%"},
        {"100", 1.5, "1.50", "1.5%"},
        {"0.99", 1.5, "0.02", "1.5%"}, // 1.485 fen, rounded up
        {"33.33", 0.3, "0.10", "0.3%"}, // 9.999 fen, rounded up
        {"100", nullptr, "0.00", "0%"},
        {"100", "abc", "0.00", "0%"},
        {"100", -0.6, "0.00", "0%"},
        {"100", 0, "0.00", "0%"},
        {"0", 0.6, "0.00", "0.6%"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.amount) + " at " + c.rate.dump());
        const auto fee = ZPMoneyAmount::withdrawalFee(*ZPMoneyAmount::fromTyped(c.amount), c.rate);
        EXPECT_EQ(fee.twoDecimals(), c.fee);
        // The shown rate depends on the setting alone, so a zero amount still shows "0.6%".
        EXPECT_EQ(ZPMoneyAmount::rateDisplay(c.rate), c.rateShown);
    }
}

} // namespace
