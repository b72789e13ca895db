// The session class's text class operations without views: text heights,
// values as text and today's date.

#include "Clock.h"
#include "DateFormatter.h"
#include "Font.h"
#include "ManualClockTest.h"
#include "ZPXMPP.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace {

// Exercises three static operations of ZPXMPP: the measured height of a label's text, a JSON value
// as text, and the current date. The fixture sets the default time zone after the base fixture is
// up and resets the formatter before the base goes down, so the date does not depend on the
// machine's own zone. The height tests compare results with each other or with the font's line
// height, not with fixed numbers. The date test reads the time, moves the manual clock with
// advance() and reads the date again.
class ZPXMPPTextTest : public ManualClockTest {
protected:
    void SetUp() override {
        ManualClockTest::SetUp();
        platform::DateFormatter::setDefaultTimeZone("Asia/Shanghai");
    }
    void TearDown() override {
        platform::DateFormatter::resetForTesting();
        ManualClockTest::TearDown();
    }
};

TEST_F(ZPXMPPTextTest, HeightOfNoTextIsZero) {
    // A missing string and an empty one are separate inputs, and both must give exactly 0, not the
    // height of one blank line.
    EXPECT_EQ(ZPXMPP::getLabelHeightWithContent(std::nullopt, 200, 14), 0);
    EXPECT_EQ(ZPXMPP::getLabelHeightWithContent(std::string(), 200, 14), 0);
}

TEST_F(ZPXMPPTextTest, OneShortWordIsOneLineOfTheFont) {
    const double oneLine = ZPXMPP::getLabelHeightWithContent(std::string("Hi"), 200, 14);
    const double lineHeight = platform::Font::systemFont(14).lineHeight();
    EXPECT_GT(oneLine, 0);
    // A quarter of a line allows for rounding, while a second line would miss by a whole line
    // height.
    EXPECT_NEAR(oneLine, lineHeight, lineHeight * 0.25);
    // A bigger font needs more height.
    EXPECT_GT(ZPXMPP::getLabelHeightWithContent(std::string("Hi"), 200, 28), oneLine * 1.5);
}

TEST_F(ZPXMPPTextTest, LongTextWrapsAtTheWidthAndIsNeverCut) {
    std::string text;
    for (int i = 0; i < 200; ++i) text += "word ";
    const double oneLine = ZPXMPP::getLabelHeightWithContent(std::string("word"), 100, 14);
    const double narrow = ZPXMPP::getLabelHeightWithContent(text, 100, 14);
    const double wide = ZPXMPP::getLabelHeightWithContent(text, 300, 14);
    // The text has 200 words, so more than 50 lines at width 100 means fewer than four words to a
    // line on average. At three times the width about a third of the lines remain, and the factor
    // 2 leaves slack for uneven breaks.
    EXPECT_GT(narrow, oneLine * 50);
    EXPECT_GT(narrow, wide * 2);
    // Explicit line breaks count as lines.
    const double three = ZPXMPP::getLabelHeightWithContent(std::string("a\nb\nc"), 100, 14);
    EXPECT_NEAR(three, 3 * oneLine, oneLine * 0.5);
}

TEST_F(ZPXMPPTextTest, OddSizesGiveAFiniteHeight) {
    for (const auto& [width, fontSize] : std::vector<std::pair<double, int64_t>>{
             {100, 0}, {100, -5}, {0, 14}, {-10, 14}, {1, 14}, {100, 100000}}) {
        const double h = ZPXMPP::getLabelHeightWithContent(std::string("hello world"), width, fontSize);
        EXPECT_TRUE(std::isfinite(h)) << width << " " << fontSize;
        EXPECT_GE(h, 0) << width << " " << fontSize;
    }
}

TEST_F(ZPXMPPTextTest, BadUtf8IsMeasuredNotRejected) {
    // 0xFF cannot occur in UTF-8, and 0xC3 opens a two-byte sequence that the letter c does not
    // continue.
    const std::string bad = std::string("ab") + char(0xFF) + char(0xC3) + "cd";
    EXPECT_GT(ZPXMPP::getLabelHeightWithContent(bad, 100, 14), 0);
}

TEST_F(ZPXMPPTextTest, AnyValueAsText) {
    // The largest uint64 would show a detour through a signed type. Booleans become 1 and 0,
    // strings lose their quotes, and containers come out as compact JSON.
    const std::vector<std::pair<nlohmann::json, std::string>> cases = {
        {nlohmann::json(), ""},
        {5, "5"},
        {-12, "-12"},
        {uint64_t(18446744073709551615ull), "18446744073709551615"},
        {2.5, "2.5"},
        {true, "1"},
        {false, "0"},
        {"text", "text"},
        {"", ""},
        {nlohmann::json::array({1, "a"}), "[1,\"a\"]"},
        {nlohmann::json{{"k", 1}}, "{\"k\":1}"},
        {nlohmann::json::object(), "{}"},
    };
    for (const auto& [value, expected] : cases) EXPECT_EQ(ZPXMPP::getString(value), expected) << value.dump();
}

TEST_F(ZPXMPPTextTest, ContainersWithBadUtf8StillBecomeText) {
    // By default nlohmann's dump() throws on invalid UTF-8, so a container needs more than a plain
    // dump() here.
    const nlohmann::json value = nlohmann::json::array({std::string("a") + char(0xFF)});
    EXPECT_FALSE(ZPXMPP::getString(value).empty());
}

TEST_F(ZPXMPPTextTest, CurrentDayIsTodayInTheDevicesZone) {
    const double now = platform::wallNow();
    EXPECT_EQ(ZPXMPP::getCurrentDay(), platform::DateFormatter::formatted(now, "yyyy-MM-dd"));
    // Across local midnight the day moves on.
    const int offset = platform::DateFormatter::secondsFromGmt(now);
    const double local = now + offset;
    // The remainder is the local second of the day. At 23:00 it is 82800, which leaves 3600, and
    // the extra second lands past midnight.
    const double toMidnight = 86400 - (static_cast<int64_t>(local) % 86400);
    const std::string before = ZPXMPP::getCurrentDay();
    advance(toMidnight + 1);
    const std::string after = ZPXMPP::getCurrentDay();
    EXPECT_NE(before, after);
    EXPECT_EQ(after.size(), 10u);
    EXPECT_EQ(after[4], '-');
    EXPECT_EQ(after[7], '-');
}

} // namespace
