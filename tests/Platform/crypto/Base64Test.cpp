/*
 * Checks Base64 encoding and its two decoders against fixed vectors, the openssl command line tool
 * and round trips of many lengths. The lenient decoder skips what is outside the alphabet and
 * accepts missing padding. The strict one returns an empty optional unless the text is exactly
 * what the encoder would write. For canonical text both must give the same bytes.
 */
#include "Base64.h"

#include "OpenSslTool.h"

#include <gtest/gtest.h>

namespace {

using platform::base64Decode;
using platform::base64DecodeStrict;
using platform::base64Encode;
using platform::toString;

// Includes the zero byte and values from 128 up, which catch code that stops at a terminator or
// mixes up signed and unsigned characters.
std::string allByteValues() {
    std::string bytes;
    for (int i = 0; i < 256; ++i) bytes.push_back(static_cast<char>(i));
    return bytes;
}

TEST(Base64Test, EncodesAndDecodesTheRfc4648Vectors) {
    // For example, "fo" has 16 bits, which need three characters holding 18; the two spare bits
    // are zero and one "=" fills the group, giving "Zm8=".
    const struct {
        std::string_view plain;
        std::string_view encoded;
    } cases[] = {
        {"", ""},         {"f", "Zg=="},       {"fo", "Zm8="},        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
        {"\xfb\xff", "+/8="}, // the last two alphabet characters
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.encoded));
        EXPECT_EQ(base64Encode(c.plain), c.encoded);
        EXPECT_EQ(toString(base64Decode(c.encoded)), c.plain);
        auto strict = base64DecodeStrict(c.encoded);
        // Must hold before the next line dereferences the optional.
        ASSERT_TRUE(strict);
        EXPECT_EQ(toString(*strict), c.plain);
    }
}

// Long input stays on one line and matches `openssl base64 -A`; the tool's
// default output, wrapped every 64 characters, decodes leniently.
TEST(Base64Test, AgreesWithTheCommandLineTool) {
    OpenSslTool tool;
    // 256 + 12 + 256 = 524 bytes, which encode to 700 characters, so the tool's default output is
    // sure to wrap.
    const std::string input = allByteValues() + "中文内容" + allByteValues();
    const std::string ours = base64Encode(input);
    EXPECT_EQ(ours.find_first_of("\r\n"), std::string::npos);

    auto oneLine = tool.run("base64 -A", input);
    ASSERT_TRUE(oneLine) << tool.lastError();
    EXPECT_EQ(ours, *oneLine);

    auto wrapped = tool.run("base64", input);
    ASSERT_TRUE(wrapped) << tool.lastError();
    // Without a line break in this text, the next two checks would not show how the decoders
    // differ.
    ASSERT_NE(wrapped->find('\n'), std::string::npos);
    EXPECT_EQ(toString(base64Decode(*wrapped)), input);
    EXPECT_FALSE(base64DecodeStrict(*wrapped));

    auto decoded = tool.run("base64 -d -A", ours);
    ASSERT_TRUE(decoded) << tool.lastError();
    EXPECT_EQ(*decoded, input);
}

TEST(Base64Test, LenientDecodingSkipsForeignCharactersAndMissingPadding) {
    // "-" and "_" count as foreign here, not as the URL alphabet's last two characters:
    // "Zm*9v-Y\tm_Fy!" reduces to "Zm9vYmFy". In "Zm9vY" the last character has just 6 bits, too
    // few for a byte.
    const struct {
        std::string_view text;
        std::string_view plain;
    } cases[] = {
        {"Zm9v\r\nYmFy\r\n", "foobar"},
        {"  Zm9v YmE=\n", "fooba"},
        {"Zm9vYg", "foob"},                // padding missing
        {"Zm9vYmE", "fooba"},
        {"Zm*9v-Y\tm_Fy!", "foobar"},      // stray characters
        {"Zm9vY", "foo"},                  // a dangling character is dropped
        {"Zm=9v", "foo"},                  // "=" inside the text is skipped too
        {"\xe4\xb8\xad Zg==", "f"},
        {"!!!", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text));
        EXPECT_EQ(toString(base64Decode(c.text)), c.plain);
    }
}

TEST(Base64Test, StrictDecodingRejectsAnythingNonCanonical) {
    // In "Zh==" the second character is 33, binary 100001. The byte "f" uses only its top two
    // bits, so the low four should be zero as in "Zg==". Accepting both would give one byte two
    // spellings.
    const std::string_view bad[] = {
        "Zm9vYg",      // padding missing
        "Zm9vYg=",     // padding short
        "Zm9v\nYmFy",  // line break
        " Zm9v",       // space
        "Zm9=Zm9v",    // padding in the middle
        "Z===",        // three padding characters
        "====",
        "Zm9*",        // character outside the alphabet
        "Zh==",        // unused bits not zero
    };
    for (auto text : bad) {
        SCOPED_TRACE(std::string(text));
        EXPECT_FALSE(base64DecodeStrict(text));
    }
    // The length is given because the view would otherwise end at the zero byte and hold just
    // "Zm8=", which is valid.
    EXPECT_FALSE(base64DecodeStrict(std::string_view("Zm8=\0", 5)));
}

TEST(Base64Test, RoundTripsEveryLength) {
    const std::string bytes = allByteValues();
    for (std::size_t length = 0; length <= bytes.size(); ++length) {
        // Takes the bytes from the end, so even the shortest inputs have high values: length 1 is
        // the byte 255.
        const std::string input = bytes.substr(bytes.size() - length);
        const std::string encoded = base64Encode(input);
        // Each started group of three bytes gives four characters: 4 bytes make (4 + 2) / 3 * 4 =
        // 8, and 256 make 344.
        ASSERT_EQ(encoded.size(), (length + 2) / 3 * 4);
        auto strict = base64DecodeStrict(encoded);
        ASSERT_TRUE(strict) << encoded;
        ASSERT_EQ(toString(*strict), input);
        ASSERT_EQ(toString(base64Decode(encoded)), input);
    }
}

} // namespace
