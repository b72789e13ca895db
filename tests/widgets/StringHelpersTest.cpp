// The small text helpers as tables: substrings, links, characters of the
// three-byte range, new identifiers, and MD5 digests of texts and bytes.

#include "NSData+MyExtensions.h"
#include "NSString+MyExtensions.h"
#include "NSString+QV_ContainStr.h"

#include "Uuid.h"

#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <string>
#include <vector>

using namespace std::string_literals;

TEST(StringHelpersTest, Substrings) {
    struct Case {
        std::string receiver, text;
        bool found;
    };
    const std::vector<Case> cases = {
        {"hello world", "lo w", true}, {"hello", "hello", true}, {"hello", "Hello", false},
        {"hello", "hello!", false},    {"中文字", "文", true},   {"abc", "", false},
        {"", "a", false},              {"a\0b"s, "\0b"s, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NSString_QV_ContainStr::containsMyString(c.receiver, c.text), c.found)
            << c.receiver << " / " << c.text;
}

TEST(StringHelpersTest, Links) {
    struct Case {
        std::optional<std::string> text;
        bool link;
    };
    const std::vector<Case> cases = {
        {"www.example.com/path/page.html", true},
        {"https://example.com:8443/search?q=abc123&page=2", true},
        {"http://example.com", true},
        {"ftp://example.com/file", false},
        {"word", false},
        {"www.", false}, // too short to be read with "http://" in front
        {"www.a", true},
        {"http://example.com/#top", false},
        {"http://例子.com", false},
        {"", false},
        {std::nullopt, false},
    };
    for (const auto& c : cases) EXPECT_EQ(NSString_QV_ContainStr::isUrl(c.text), c.link) << c.text.value_or("(none)");
}

TEST(StringHelpersTest, CharactersOfTheThreeByteRange) {
    struct Case {
        std::string text;
        bool has;
    };
    const std::vector<Case> cases = {
        {"中", true},
        {"file 文件.txt", true},
        {"plain ASCII", false},
        {"é", false},              // two UTF-8 bytes
        {"café", false},
        {"€", true},               // three bytes
        {"\u0800", true},          // the first of the range
        {"\u07FF", false},         // the last of two bytes
        {"\uFFFD", true},
        {"😀", false},             // four bytes: two halves, neither counts
        {"😀中", true},
        {"", false},
        {"\xE4\xB8", false},       // the first two bytes of 中 alone
        {"\xED\xA0\x80", false},   // a lone surrogate half written as UTF-8
        {"\xFF\xFE", false},
    };
    for (const auto& c : cases) EXPECT_EQ(NSString_QV_ContainStr::isHasChineseWithStr(c.text), c.has) << c.text;
}

TEST(StringHelpersTest, NewIdentifiers) {
    const std::string id = NSString_QV_ContainStr::createUUID();
    EXPECT_EQ(id.size(), 36u);
    EXPECT_TRUE(platform::Uuid::isValid(id));
    for (const char ch : id) EXPECT_FALSE(std::islower(static_cast<unsigned char>(ch))) << id;
    EXPECT_NE(NSString_QV_ContainStr::createUUID(), id);
}

TEST(StringHelpersTest, Digests) {
    const std::string empty = "d41d8cd98f00b204e9800998ecf8427e";
    const std::string abc = "900150983cd24fb0d6963f7d28e17f72";
    // A text ends at its first zero byte; bytes are taken whole.
    EXPECT_EQ(NSString_MyExtensions::md5(""), empty);
    EXPECT_EQ(NSString_MyExtensions::md5("abc"), abc);
    EXPECT_EQ(NSString_MyExtensions::md5("abc\0def"s), abc);
    EXPECT_EQ(NSString_MyExtensions::md5("\0abc"s), empty);
    EXPECT_EQ(NSString_MyExtensions::md5("中文"), "a7bac2239fcdcb3a067903d8077c4a07");
    EXPECT_EQ(NSData_MyExtensions::md5(""), empty);
    EXPECT_EQ(NSData_MyExtensions::md5("abc"), abc);
    EXPECT_EQ(NSData_MyExtensions::md5("abc\0def"s), "a5e4d5963ae44c1f4bfb37b1a3d55a3c");
    EXPECT_EQ(NSData_MyExtensions::md5("\0"s), "93b885adfe0da089cdf634904fd59f71");
}
