/*
 * Checks that pattern and detector matches come back as UTF-16 ranges of the original text, even
 * when only part of it is searched. A pattern or detector is made first, then asked for matches
 * over a whole string or a TextRange, and the resulting ranges, kinds and extracted values are
 * compared.
 */
#include "TextChecking.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using platform::DataDetector;
using platform::RegularExpression;
using platform::TextCheckingType;
using platform::TextRange;

TEST(TextChecking, MatchesAreInUtf16UnitsAndFollowTheOptions) {
    auto digits = RegularExpression::make(R"(\d+)");
    ASSERT_TRUE(digits);
    // "😀" is two units, "中" one.
    EXPECT_EQ(digits->matchesInString("😀12中345"), (std::vector<TextRange>{{2, 2}, {5, 3}}));
    // Within a range, "$" anchors at its end.
    auto tail = RegularExpression::make(R"(\d{3}$)");
    ASSERT_TRUE(tail);
    // The range covers units 0 to 4 and so ends right after "123", where the anchor holds; in the
    // whole string "cd" follows and nothing matches.
    EXPECT_EQ(tail->matchesInString("ab123cd", TextRange{0, 5}), (std::vector<TextRange>{{2, 3}}));
    EXPECT_TRUE(tail->matchesInString("ab123cd").empty());

    auto plain = RegularExpression::make("a.b");
    auto both = RegularExpression::make("a.b", RegularExpression::kCaseInsensitive |
                                                   RegularExpression::kDotMatchesLineSeparators);
    ASSERT_TRUE(plain && both);
    EXPECT_TRUE(plain->matchesInString("A\nB").empty());
    EXPECT_EQ(both->matchesInString("A\nB"), (std::vector<TextRange>{{0, 3}}));

    // A broken pattern is refused, not thrown.
    EXPECT_FALSE(RegularExpression::make("(unclosed"));
}

TEST(TextChecking, ADetectorReportsOnlyItsOwnKind) {
    const std::string text = "见 www.a.com  13812345678 ";
    const DataDetector links(TextCheckingType::Link);
    const DataDetector numbers(TextCheckingType::PhoneNumber);

    // Units 1 to 11 take in a space on either side of the address, yet the match is just the
    // address, units 2 to 10.
    auto link = links.matchesInString(text, TextRange{1, 11});
    ASSERT_EQ(link.size(), 1u);
    EXPECT_EQ(link[0].resultType, TextCheckingType::Link);
    EXPECT_EQ(link[0].range, (TextRange{2, 9}));
    EXPECT_EQ(link[0].url, "http://www.a.com");
    EXPECT_TRUE(link[0].phoneNumber.empty());
    EXPECT_EQ(links.matchesInString("ftp://x.cn", TextRange{0, 10}).at(0).url, "ftp://x.cn");

    // The same digits through the link detector are a link, never a number.
    auto asLink = links.matchesInString(text, TextRange{13, 11});
    ASSERT_EQ(asLink.size(), 1u);
    EXPECT_EQ(asLink[0].resultType, TextCheckingType::Link);
    auto number = numbers.matchesInString(text, TextRange{13, 11});
    ASSERT_EQ(number.size(), 1u);
    EXPECT_EQ(number[0].resultType, TextCheckingType::PhoneNumber);
    EXPECT_EQ(number[0].phoneNumber, "13812345678");
    EXPECT_TRUE(number[0].url.empty());

    // Units 11 and 12 are the two spaces, and 40 lies past the 25 units of the text: both give an
    // empty result.
    EXPECT_TRUE(numbers.matchesInString(text, TextRange{11, 2}).empty());
    EXPECT_TRUE(links.matchesInString(text, TextRange{40, 3}).empty());
}
