#include "Graphemes.h"

#include <gtest/gtest.h>

#include <string>

using platform::graphemePrefix;

namespace {

std::string repeat(const std::string& s, size_t n) {
    std::string out;
    for (size_t i = 0; i < n; ++i) out += s;
    return out;
}

} // namespace

// Where a bounded beginning of a text ends: never inside a code point or a
// character a person sees as one, and only the bad tail of broken UTF-8 is
// left out.
TEST(GraphemePrefixTest, CutsOnlyWhereACharacterEnds) {
    const std::string family = "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7"; // 5 code points
    const std::string flag = "\xF0\x9F\x87\xA8\xF0\x9F\x87\xB3";                                         // 2
    const std::string thumb = "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD";                                        // 2, skin tone
    const std::string keycap = "1\xEF\xB8\x8F\xE2\x83\xA3";                                              // 3
    const std::string accented = "e\xCC\x81";                                                            // 2
    struct Case {
        const char* name;
        std::string text;
        size_t limit;
        std::string expected;
    };
    const Case cases[] = {
        {"short text stays whole", "hello", 5, "hello"},
        {"plain text at the limit", "abcdefgh", 3, "abc"},
        {"Chinese at the limit", "中文字符", 2, "中文"},
        {"no limit left", "abc", 0, ""},
        {"a family sequence is left out whole", "ab" + family + "c", 4, "ab"},
        {"a family sequence is kept whole", "ab" + family + "c", 7, "ab" + family},
        {"a flag is not split", "x" + flag + flag, 4, "x" + flag},
        {"a flag after an odd one out", "x" + flag + flag, 2, "x"},
        {"a skin tone stays with its hand", "ok" + thumb + "!", 3, "ok"},
        {"a keycap stays whole", "a" + keycap + "b", 3, "a"},
        {"a mark stays with its letter", "cafe\xCC\x81s", 4, "caf"},
        {"a text of one long cluster is cut between code points", "e" + repeat("\xCC\x81", 10), 4,
         "e" + repeat("\xCC\x81", 3)},
        {"broken UTF-8 ends before its first bad byte", "ab\xFF" "cdef", 4, "ab"},
        {"a cut code point at the end of a long text", "abcdef\xE4\xB8", 6, "abcdef"},
        {"a combined accent at the very limit", "ab" + accented + "cd", 3, "ab"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(std::string(graphemePrefix(c.text, c.limit)), c.expected);
    }
}

// A long text is read only up to its limit: the beginning of a quarter of
// a million characters comes back as at its first thousand.
TEST(GraphemePrefixTest, ALongTextGivesTheSameBeginningAsItsFirstPart) {
    const std::string unit = "Hi \xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD 中文 www.example.com\n";
    for (const size_t units : {500u, 5000u, 12500u}) {
        SCOPED_TRACE(units);
        const std::string text = repeat(unit, units);
        const std::string_view shown = graphemePrefix(text, 1000);
        EXPECT_EQ(shown, graphemePrefix(text.substr(0, 4000), 1000));
        EXPECT_LT(shown.size(), text.size());
        EXPECT_EQ(text.compare(0, shown.size(), shown), 0);
    }
}
