// Text checks and validators as tables; measuring against the text layout;
// time-text conversions on the manual clock.

#include "NSStrUtil.h"

#include "RunLoop.h"
#include "TextLayout.h"
#include "Uuid.h"
#include "WidgetsTestSupport.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <cmath>

using nlohmann::json;

namespace {

using Check = bool (*)(const std::string&);

// One row of a table: the UTF-8 text handed to the validator and the verdict expected for it.
struct ValidatorCase {
    std::string text;
    bool passes;
};

// Runs each row through the validator with EXPECT, so one wrong verdict does not hide the rows
// after it. A function pointer prints as nothing useful, hence the separate name in the failure
// message.
void expectTable(const char* name, Check check, const std::vector<ValidatorCase>& cases) {
    for (const auto& c : cases) EXPECT_EQ(check(c.text), c.passes) << name << "(\"" << c.text << "\")";
}

TEST(NSStrUtilTest, NullAndBlankTexts) {
    struct Case {
        // Held as json because the predicates also take null, numbers, booleans and containers,
        // not just strings.
        json value;
        bool blank, emptyOrNull;
    };
    // Neither predicate implies the other. "<null>" is blank yet not emptyOrNull, while " " is
    // emptyOrNull yet not blank, because isEmptyOrNull looks past surrounding whitespace and
    // isBlankString does not. The null words are case-sensitive ("NULL" is content), and 0, false,
    // an empty array and an empty object count as content for both.
    const std::vector<Case> cases = {
        {json(), true, true},           {"", true, true},          {"null", true, true},
        {"(null)", true, true},         {"<null>", true, false},   {" ", false, true},
        {" \n\t", false, true},         {" null ", false, true},   {"\u3000", false, true},
        {"a", false, false},            {"NULL", false, false},    {0, false, false},
        {json::array(), false, false},  {" (null) ", false, true}, {"\n\r\n", false, true},
        {0.0, false, false},            {false, false, false},     {json::object(), false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NSStrUtil::isBlankString(c.value), c.blank) << c.value.dump();
        EXPECT_EQ(NSStrUtil::isEmptyOrNull(c.value), c.emptyOrNull) << c.value.dump();
        EXPECT_EQ(NSStrUtil::notEmptyOrNull(c.value), !c.emptyOrNull) << c.value.dump();
    }
    // The string version agrees with isBlankString: it knows the same three null words and does
    // not trim, so " " is not null.
    for (const std::string text : {"", "(null)", "null", "<null>"}) EXPECT_TRUE(NSStrUtil::isNull(text)) << text;
    for (const std::string text : {" ", "NULL", "nil", "x"}) EXPECT_FALSE(NSStrUtil::isNull(text)) << text;

    EXPECT_EQ(NSStrUtil::trimString("  a b \n"), "a b");
    // U+3000, U+00A0 and U+2028 take two or three bytes each in UTF-8, so trimming has to go by
    // whole code points. Cutting single bytes could damage the Chinese text between them.
    EXPECT_EQ(NSStrUtil::trimString("\u3000\u00a0中文\u2028\r\n"), "中文");
    EXPECT_EQ(NSStrUtil::trimString(" \n "), "");
    EXPECT_EQ(NSStrUtil::trimString("x"), "x");
}

TEST(NSStrUtilTest, PhoneNumbers) {
    // The whole text has to match. The row ending in a newline guards against a regex whose end
    // anchor also matches before a final line break, and the full-width digit against one that
    // takes any Unicode digit.
    expectTable("validatePhone", NSStrUtil::validatePhone,
                {{"13812345678", true},   {"19912345678", true},     {"14700000000", true},
                 {"12812345678", false},  {"1381234567", false},     {"138123456789", false},
                 {"1381234567a", false},  {"+8613812345678", false}, {"13812345678\n", false},
                 {"", false},             {"１3812345678", false}});
}

TEST(NSStrUtilTest, MobileNumbers) {
    // Prefixes are checked more closely here: 154, 184 and 170 are refused although the length and
    // the leading 1 are right.
    expectTable("isMobileNumber", NSStrUtil::isMobileNumber,
                {{"13812345678", true},   {"13012345678", true},    {"13400000000", true},
                 {"15012345678", true},   {"15312345678", true},    {"18212345678", true},
                 {"18912345678", true},   {"15412345678", false},   {"18412345678", false},
                 {"17012345678", false},  {"12812345678", false},   {"1381234567", false},
                 {"138123456789", false}, {" 13812345678", false},  {"13812345678\n", false},
                 {"23812345678", false},  {"", false}});
}

TEST(NSStrUtilTest, Nodes) {
    EXPECT_EQ(NSStrUtil::makeNode("abc"), "<node>abc</node>");
    EXPECT_EQ(NSStrUtil::makeNode(""), "<node></node>");
    // A missing text is written out as "(null)", which keeps it apart from an empty one.
    EXPECT_EQ(NSStrUtil::makeNode(std::nullopt), "<node>(null)</node>");
}

TEST(NSStrUtilTest, IdentityCardNumbers) {
    // The last character is a check on the 17 before it. In the first row the weighted sum is 167,
    // which leaves 2 when divided by 11, and remainder 2 stands for X in either case. With the
    // 17th digit counted as 0 the sum is 163, the remainder 9, and the check character 3.
    expectTable("IsIdentityCard", NSStrUtil::IsIdentityCard,
                {{"11010519491231002X", true},
                 {"11010519491231002x", true},
                 {"110105194912310021", false},
                 {"11010519491231002", false},   // 17 characters
                 {"11010519491231002X1", false}, // 19 characters
                 {"", false},
                 // A character that is no digit counts as 0 (the sum drops by
                 // 2 x 2): 18 characters counted in UTF-16 units.
                 {"1101051949123100中3", true},
                 {"1101051949123100中X", false}});
}

TEST(NSStrUtilTest, LuhnCardNumbers) {
    // From the right, each second digit is doubled (less 9 if above 9) and the total must be a
    // multiple of ten: the first row adds up to 70, the second to 67. No minimum length applies,
    // so "0" passes with a total of 0, but the empty text is refused although its sum would be 0
    // too.
    expectTable("checkCardNo", NSStrUtil::checkCardNo,
                {{"79927398713", true},
                 {"79927398710", false},
                 {"4111111111111111", true},
                 {"4111111111111112", false},
                 {"0", true},
                 {"5", false},
                 {"0000", true},
                 {"", false}});
}

TEST(NSStrUtilTest, PricesChineseBase64AndPasswords) {
    // This filters characters and does not parse a number: digits, dots and line breaks pass in
    // whatever order, as does the empty text. Callers cannot take a pass to mean that the text
    // converts to a price.
    expectTable("validatePriceNum", NSStrUtil::validatePriceNum,
                {{"", true}, {"12.50", true}, {"1..2\n\n.", true}, {"-1", false}, {"1,000", false}, {"１", false}});
    // The accepted range runs from 一 (U+4E00) to 龥 (U+9FA5); 龦 is the very next code point and
    // already fails. A single character outside it, even a space, fails the whole text.
    expectTable("inputShouldChinese", NSStrUtil::inputShouldChinese,
                {{"中文", true}, {"一龥", true}, {"", false}, {"中a", false}, {"龦", false}, {"中 文", false}});
    // Checks the shape: groups of four, with padding at the very end. "QUJ" is one short, and
    // "QU=I" has its padding inside the group.
    expectTable("inputBase64Coding", NSStrUtil::inputBase64Coding,
                {{"QUJD", true}, {"QUI=", true}, {"QQ==", true}, {"QUJDRA==", true}, {"", false},
                 {"QUJ", false}, {"QU=I", false}, {"QUJD\n", false}});
    // Needs at least one letter and one digit, nothing but ASCII letters and digits, and 6 to 20
    // characters. The rows of 5, 20 and 21 characters hold the length limits in place.
    expectTable("isPasswordStrNumberAndCharacter", NSStrUtil::isPasswordStrNumberAndCharacter,
                {{"abcdef", false},
                 {"123456", false},
                 {"abc123", true},
                 {"ABC123", true},
                 {"a1b2c", false},
                 {"abcdefghij0123456789", true},
                 {"abcdefghij0123456789x", false},
                 {"abc 123", false},
                 {"abc12!", false},
                 {"密码abc123", false}});
}

TEST(NSStrUtilTest, MeasuringFollowsTheTextLayout) {
    const platform::Font font = platform::Font::systemFont(15);
    const std::string text = "Hello, 世界";
    // This size keeps its fractions while TextLayout::measure gives whole points, so the
    // comparison below rounds up first. Both use a width of 1000, so they break lines alike.
    const platform::Size size = NSStrUtil::sizeOfTextWithMaxSize(text, {1000, 1000}, font);
    const platform::Size rounded = platform::TextLayout::measure(text, font, 1000);
    EXPECT_GT(size.width, 0);
    EXPECT_EQ(std::ceil(size.width), rounded.width);
    EXPECT_EQ(std::ceil(size.height), rounded.height);
    EXPECT_EQ(NSStrUtil::sizeWithText(text, {1000, 1000}, font), size);

    EXPECT_EQ(NSStrUtil::getSizeWithFont(text, font, {1000, 1000}), rounded);
    // The rounded size is capped by the box on each side separately, so a tiny box comes back as
    // the answer itself.
    EXPECT_EQ(NSStrUtil::getSizeWithFont(text, font, {10, 5}), (platform::Size{10, 5}));
    // An empty text has no height either, not that of one blank line.
    EXPECT_EQ(NSStrUtil::getSizeWithFont("", font, {100, 100}), platform::Size{});

    // Narrow widths wrap into more lines.
    const double oneLine = NSStrUtil::heightwoForWordContent("word word word word", 14, 1000);
    // More than twice the height of one line means at least three lines. Comparing heights with
    // each other avoids fixed point values, which would depend on the fonts installed.
    EXPECT_GT(NSStrUtil::heightwoForWordContent("word word word word", 14, 60), 2 * oneLine);
    EXPECT_GT(NSStrUtil::widthwoForWordContent("word word word word", 14),
              NSStrUtil::widthwoForWordContent("word", 14));
}

TEST(NSStrUtilTest, HeightWithLineSpacing) {
    const double lineHeight = platform::Font::systemFont(14).lineHeight();
    const platform::Size box{300, 1000};
    // Spacing goes between lines, so three lines have two gaps: 3 line heights + 10. The cast to
    // float comes before the ceil because a double a hair above a whole number can become that
    // number as a float; without the cast the expectation could be one point too high.
    EXPECT_EQ(NSStrUtil::getHeightOfStringWithspace("a\nb\nc", 5, box, 14),
              std::ceil(static_cast<float>(3 * lineHeight + 2 * 5)));
    EXPECT_EQ(NSStrUtil::getHeightOfStringWithspace("a", 5, box, 14), std::ceil(static_cast<float>(lineHeight)));
    EXPECT_EQ(NSStrUtil::getHeightOfStringWithspace("", 5, box, 14), 0);
}

TEST(NSStrUtilTest, LinesOfALaidOutText) {
    const platform::Font font = platform::Font::systemFont(15);
    // A line keeps the newline that ends it, so joining the lines gives the text back.
    EXPECT_EQ(NSStrUtil::getLinesArrayOfStringWithMaxSize("第一行\n第二行", {300, 300}, font),
              (std::vector<std::string>{"第一行\n", "第二行"}));
    EXPECT_TRUE(NSStrUtil::getLinesArrayOfStringWithMaxSize("", {300, 300}, font).empty());

    const std::string text = "one two three four five six seven eight nine ten";
    const auto wrapped = NSStrUtil::getLinesArrayOfStringWithMaxSize(text, {80, 1000}, font);
    // An ASSERT, since wrapped[0] and wrapped[1] are read below; a third line is needed for the
    // height limit to have something to cut.
    ASSERT_GT(wrapped.size(), 2u);
    std::string joined;
    for (const auto& line : wrapped) joined += line;
    // No character is lost at a break: the space where a line wraps stays in one of the two lines.
    EXPECT_EQ(joined, text);
    // Only the lines that fit into the height.
    const double lineHeight = font.lineHeight();
    // The extra point keeps rounding from dropping the second line and is far too little to let in
    // a third.
    const auto cut = NSStrUtil::getLinesArrayOfStringWithMaxSize(text, {80, lineHeight * 2 + 1}, font);
    EXPECT_EQ(cut, (std::vector<std::string>{wrapped[0], wrapped[1]}));
}

TEST(NSStrUtilTest, AttributedTextOverUtf16Ranges) {
    // "😀" is two UTF-16 units: the font range 0..3 covers "😀a".
    const auto text = NSStrUtil::attrStrWith("😀abc", 20, {0, 3}, platform::Color::redColor(), {3, 10});
    // Has to stop the test on failure, because the next line dereferences the font.
    ASSERT_TRUE(text.attributesAt(0).font);
    EXPECT_EQ(text.attributesAt(0).font->pointSize(), 20);
    EXPECT_TRUE(text.attributesAt(2).font);
    EXPECT_FALSE(text.attributesAt(3).font);
    EXPECT_FALSE(text.attributesAt(2).foregroundColor);
    // The colour range asks for ten units from 3, where just two are left; running past the end
    // must not lose the part that does fit.
    EXPECT_EQ(text.attributesAt(3).foregroundColor, platform::Color::redColor());
    // Ranges of length 0 set nothing, so the text stays in a single run.
    const auto plain = NSStrUtil::attrStrWith("abc", 20, {0, 0}, platform::Color::redColor(), {0, 0});
    EXPECT_EQ(plain.runs().size(), 1u);
    EXPECT_FALSE(plain.attributesAt(0).font);
}

TEST(NSStrUtilTest, DigestsAndIdentifiers) {
    EXPECT_EQ(NSStrUtil::md5String("abc"), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(NSStrUtil::md5String(""), "d41d8cd98f00b204e9800998ecf8427e");
    // 0x00 shows that a byte gives two digits even with a leading zero, and 0xab and 0xff that
    // high bytes are not sign-extended.
    const uint8_t bytes[] = {0x00, 0xab, 0xff, 0x10};
    EXPECT_EQ(NSStrUtil::stringFromBytes(bytes, 4), "00abff10");
    EXPECT_EQ(NSStrUtil::stringFromBytes(bytes, 0), "");
    // A null pointer gives an empty text even with a length of 4; nothing may be read through it.
    EXPECT_EQ(NSStrUtil::stringFromBytes(nullptr, 4), "");
}

class NSStrUtilTimeTest : public widgetstest::HomeTest {
protected:
    // Pins the main loop's clock to a wall-clock time in China, whatever the default zone is. The
    // text must fit the pattern, because the parsed value is dereferenced at once.
    void setNow(const std::string& local) {
        platform::RunLoop::main().useManualClock(
            *platform::DateFormatter::parsed(local, "yyyy-MM-dd HH:mm:ss", "Asia/Shanghai"));
    }
};

TEST_F(NSStrUtilTimeTest, DatesAreReadInChinasZone) {
    const std::string pattern = "yyyy-MM-dd HH:mm:ss";
    // 2024-03-05 09:07:08 in China is 01:07:08 UTC, whatever the device says.
    platform::DateFormatter::setDefaultTimeZone("UTC");
    EXPECT_EQ(NSStrUtil::formatTimeToTimestampWithFormaterStr("2024-03-05 09:07:08", pattern), "1709600828");
    // Text that does not parse gives "0", so callers cannot tell a failure from the epoch itself.
    EXPECT_EQ(NSStrUtil::formatTimeToTimestampWithFormaterStr("5 March", pattern), "0");
    EXPECT_EQ(NSStrUtil::formatTimeToTimestampWithFormaterStr("", pattern), "0");
    // Written in the device's zone.
    EXPECT_EQ(NSStrUtil::timeStampToStringWithFormaterStr("1709600828", "yyyy-MM-dd HH:mm"), "2024-03-05 01:07");
    // Read as China time and written in the device's zone: with the device on UTC, 09:07 becomes
    // 01:07. Once the default zone is Shanghai, the two zones agree and the hour stays.
    EXPECT_EQ(NSStrUtil::timeStrToNewTimeStrWithOldFormaterStr("2024-03-05 09:07:08", pattern, "HH:mm"), "01:07");
    platform::DateFormatter::setDefaultTimeZone("Asia/Shanghai");
    EXPECT_EQ(NSStrUtil::timeStrToNewTimeStrWithOldFormaterStr("2024-03-05 09:07:08", pattern, "MM/dd HH:mm"),
              "03/05 09:07");
    EXPECT_EQ(NSStrUtil::timeStampToStringWithFormaterStr("garbage", "yyyy"), "1970");
    // Past the calendar's range: whatever ICU writes (nothing), no overflow.
    NSStrUtil::timeStampToStringWithFormaterStr("9223372036854775807", "yyyy");
    // Too many digits for 64 bits, so it counts as 0 like "garbage" does, unlike the largest
    // 64-bit value above, which does parse.
    EXPECT_EQ(NSStrUtil::timeStampToStringWithFormaterStr("99999999999999999999999", "yyyy"), "1970");
}

TEST_F(NSStrUtilTimeTest, ChineseRelativeTime) {
    setNow("2024-03-05 12:00:00");
    const std::string pattern = "yyyy-MM-dd HH:mm:ss";
    // Measured from noon. Within the hour the answer is whole minutes, rounded down: 59 min 59 s
    // gives 59, and ten minutes ahead gives -10. Earlier on the same day it is the time, and
    // before midnight the date, even for 23:59:59 the day before. An unreadable text counts as the
    // epoch.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"2024-03-05 11:30:00", "30分钟前"},
        {"2024-03-05 11:59:59", "0分钟前"},
        {"2024-03-05 11:00:01", "59分钟前"},
        {"2024-03-05 12:10:00", "-10分钟前"},
        {"2024-03-05 08:00:00", "08:00:00"},
        {"2024-03-05 00:00:00", "00:00:00"},
        {"2024-03-04 23:59:59", "2024-03-04"},
        {"not a date", "1970-01-01"},
    };
    for (const auto& [text, relative] : cases)
        EXPECT_EQ(NSStrUtil::toCustomTimeStrFormaterStr(text, pattern), relative) << text;
    // Noon in China is 04:00 UTC, given in seconds and not milliseconds.
    EXPECT_EQ(NSStrUtil::getNowTimeTimestamp(), "1709611200");
}

TEST_F(NSStrUtilTimeTest, DeviceIdentifierIsStableAndUpperCase) {
    const std::string id = NSStrUtil::getUUID();
    // 32 hex digits and four hyphens.
    EXPECT_EQ(id.size(), 36u);
    EXPECT_EQ(id, NSStrUtil::getUUID());
    EXPECT_EQ(id.find_first_of("abcdef"), std::string::npos);
    EXPECT_TRUE(platform::Uuid::isValid(id));
}

} // namespace
