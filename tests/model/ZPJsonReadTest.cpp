// The rules of the readers, side by side on the values where they part:
// fractions, booleans, nil texts, words and numbers beyond 64 bits.

#include "ZPJsonRead.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace {

using nlohmann::json;
using MaybeText = std::optional<std::string>;

// ZPInteger and ZPInteger32 are expected to stop at these limits for numbers outside their range:
// 1e20 reads as kMax64 and kMax32, -1e20 as kMin64 and kMin32.
constexpr std::int64_t kMax64 = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin64 = std::numeric_limits<std::int64_t>::min();
constexpr std::int32_t kMax32 = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin32 = std::numeric_limits<std::int32_t>::min();

TEST(ZPJsonReadTest, TextReaders) {
    struct Case {
        json value;
        // A nullopt in a column means that the reader gives no text at all, which is kept apart
        // from the empty text that ZPIntegerText and ZPTextOrJson give for null.
        MaybeText text;     // ZPText
        MaybeText id;       // ZPIdText
        std::string whole;  // ZPIntegerText
        std::string orJson; // ZPTextOrJson
        MaybeText written;  // ZPTextAsWritten
    };
    // The row for 2.0 splits the readers three ways: ZPText drops the empty fraction and gives
    // "2", ZPTextAsWritten keeps "2.0", and ZPIdText refuses the number because it is stored as a
    // floating value. For true, ZPText gives "1" while ZPTextAsWritten gives nothing.
    const std::vector<Case> cases = {
        {"7", "7", "7", "7", "7", "7"},
        {7, "7", "7", "7", "7", "7"},
        {3.7, "3.7", std::nullopt, "3", "3.7", "3.7"},
        {2.0, "2", std::nullopt, "2", "2", "2.0"},
        {true, "1", std::nullopt, "1", "1", std::nullopt},
        {nullptr, std::nullopt, std::nullopt, "", "", std::nullopt},
        {json::array({1, "a"}), std::nullopt, std::nullopt, "", R"([1,"a"])", R"([1,"a"])"},
        {18446744073709551615u, "18446744073709551615", "18446744073709551615", "18446744073709551615",
         "18446744073709551615", "18446744073709551615"},
    };
    for (const auto& c : cases) {
        // The checks below are shared by the rows, so the trace is what tells which value failed.
        SCOPED_TRACE(c.value.dump());
        EXPECT_EQ(ZPText(&c.value), c.text);
        EXPECT_EQ(ZPTextOrEmpty(&c.value), c.text.value_or(""));
        EXPECT_EQ(ZPIdText(&c.value), c.id);
        EXPECT_EQ(ZPIntegerText(&c.value), c.whole);
        EXPECT_EQ(ZPTextOrJson(c.value), c.orJson);
        EXPECT_EQ(ZPTextAsWritten(c.value), c.written);
        // ZPStringOrEmpty converts nothing: the string "7" gives "7", but the number 7 gives "".
        EXPECT_EQ(ZPStringOrEmpty(c.value), c.value.is_string() ? c.value.get<std::string>() : "");
    }
}

TEST(ZPJsonReadTest, NumberReaders) {
    struct Case {
        json value;
        std::int64_t integer;               // ZPInteger
        std::int32_t integer32;             // ZPInteger32
        // A value that is not wholly an integer in the 64-bit range gives nullopt here, where
        // ZPInteger would cut it or stop at a limit.
        std::optional<std::int64_t> whole;  // ZPWholeNumber
        // Differs from the real column where no number can be read: for true, "abc" and null there
        // is no date, while ZPReal gives 1, 0 and 0.
        std::optional<double> date;         // ZPDate
        double real;                        // ZPReal
    };
    // ZPInteger reads as far as the digits go, so "12abc" gives 12 and "1.5e3" gives 1, although
    // ZPReal takes the exponent and gives 1500. ZPWholeNumber wants the complete text: " -7 "
    // passes since outer spaces are allowed, "12abc" does not. Fractions are cut toward zero, so
    // -3.7 becomes -3.
    const std::vector<Case> cases = {
        {"12abc", 12, 12, std::nullopt, 12, 12},
        {" -7 ", -7, -7, -7, -7, -7},
        {"+5", 5, 5, 5, 5, 5},
        {"1.5e3", 1, 1, std::nullopt, 1500, 1500},
        {3.7, 3, 3, std::nullopt, 3.7, 3.7},
        {-3.7, -3, -3, std::nullopt, -3.7, -3.7},
        {3.0, 3, 3, 3, 3, 3},
        {true, 1, 1, std::nullopt, std::nullopt, 1},
        {"abc", 0, 0, std::nullopt, std::nullopt, 0},
        {nullptr, 0, 0, std::nullopt, std::nullopt, 0},
        {1e20, kMax64, kMax32, std::nullopt, 1e20, 1e20},
        {-1e20, kMin64, kMin32, std::nullopt, -1e20, -1e20},
        {"99999999999999999999", kMax64, kMax32, std::nullopt, 1e20, 1e20},
        {"-99999999999999999999", kMin64, kMin32, std::nullopt, -1e20, -1e20},
        {18446744073709551615u, kMax64, kMax32, std::nullopt, 18446744073709551615.0, 18446744073709551615.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.dump());
        EXPECT_EQ(ZPInteger(c.value), c.integer);
        EXPECT_EQ(ZPInteger32(c.value), c.integer32);
        EXPECT_EQ(ZPWholeNumber(c.value), c.whole);
        EXPECT_EQ(ZPDate(&c.value), c.date);
        EXPECT_EQ(ZPReal(&c.value), c.real);
    }

    // Texts that must be wholly a number.
    const std::vector<std::pair<MaybeText, std::optional<double>>> texts = {
        {" 0.04 ", 0.04}, {"+1e3", 1000}, {"7days", std::nullopt}, {"", std::nullopt}, {std::nullopt, std::nullopt}};
    // Outer spaces, a plus sign and an exponent are accepted, but trailing letters are not:
    // "7days" gives nullopt, where ZPReal would take the leading number as it does for "12abc".
    for (const auto& [text, number] : texts) EXPECT_EQ(ZPNumberOfText(text), number) << text.value_or("(none)");
}

TEST(ZPJsonReadTest, TruthReaders) {
    struct Case {
        json value;
        bool truth;  // ZPTruth
        bool strict; // ZPStrictTruth
    };
    // ZPTruth goes by how a text begins: "yes", "True" and "1abc" are true, while "0.5" is false.
    // ZPStrictTruth judges the text as a whole: "true" and complete nonzero numbers such as "0.5"
    // and " 12 " are true, "True" and "1abc" are not.
    const std::vector<Case> cases = {
        {true, true, true},      {0, false, false},        {0.5, true, true},      {"yes", true, false},
        {"True", true, false},   {"true", true, true},     {"false", false, false}, {"0.5", false, true},
        {"1abc", true, false},   {" 12 ", true, true},     {"-1", true, true},      {"+t", false, false},
        {"00y", false, false},   {"NULL", false, false},   {nullptr, false, false}, {json::array({1}), false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.dump());
        EXPECT_EQ(ZPTruth(&c.value), c.truth);
        EXPECT_EQ(ZPStrictTruth(c.value), c.strict);
    }
}

TEST(ZPJsonReadTest, EntriesAndPresence) {
    const json dict = {{"text", "x"}, {"nil", "(null)"}, {"null", nullptr}, {"empty", ""}};
    struct Case {
        const char* key;
        bool entry;   // ZPEntry finds it
        // The stored value comes back unfiltered, so the text "(null)" is returned as it is,
        // though ZPEntry counts that entry as not there. An absent key gives JSON null.
        json valueIn; // ZPValueIn
    };
    const std::vector<Case> cases = {
        {"text", true, "x"}, {"nil", false, "(null)"}, {"null", false, nullptr}, {"empty", true, ""},
        {"absent", false, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(ZPEntry(dict, c.key) != nullptr, c.entry);
        EXPECT_EQ(ZPValueIn(dict, c.key), c.valueIn);
        // An array is not searched for the key, even when its element is an object that has it.
        EXPECT_EQ(ZPEntry(json::array({dict}), c.key), nullptr);
        EXPECT_TRUE(ZPValueIn(json::array({dict}), c.key).is_null());
    }
    const json outer = {{"friends", dict}, {"nil", "NULL"}};
    // The longer form looks up "friends" first and "text" inside the result. ASSERT stops the test
    // here on null, because the next line dereferences the pointer.
    ASSERT_NE(ZPEntry(outer, "friends", "text"), nullptr);
    EXPECT_EQ(*ZPEntry(outer, "friends", "text"), "x");
    EXPECT_EQ(ZPEntry(outer, "friends", "nil"), nullptr);
    // The outer "nil" holds the text "NULL", so the lookup ends at the first level.
    EXPECT_EQ(ZPEntry(outer, "nil", "text"), nullptr);

    // Texts are not trimmed, so a single space counts as present.
    const std::vector<std::pair<MaybeText, bool>> absent = {
        {std::nullopt, true}, {"", true}, {"<null>", true}, {"NULL", true}, {" ", false}, {"0", false}};
    for (const auto& [text, isAbsent] : absent) {
        EXPECT_EQ(ZPIsAbsentText(text), isAbsent) << text.value_or("(none)");
        // The two predicates differ on the empty text alone, which is absent but not missing. A
        // nullopt compares unequal to "", so it is expected to be missing as well.
        EXPECT_EQ(ZPIsMissing(text), isAbsent && text != "") << text.value_or("(none)");
    }
}

} // namespace
