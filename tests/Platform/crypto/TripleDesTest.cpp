#include "TripleDes.h"

#include "Hex.h"
#include "Log.h"
#include "OpenSslTool.h"
#include "SecureRandom.h"

#include <gtest/gtest.h>

#include <openssl/err.h>

namespace {

using platform::asStringView;
using platform::Bytes;
using platform::toString;
using platform::tripleDesDecrypt;
using platform::tripleDesEncrypt;

std::string fromHex(std::string_view hex) {
    auto bytes = platform::hexDecode(hex);
    EXPECT_TRUE(bytes) << hex;
    return bytes ? toString(*bytes) : std::string();
}

std::string xorBlocks(std::string_view a, std::string_view b) {
    std::string out(a);
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = static_cast<char>(out[i] ^ b[i]);
    return out;
}

const std::string kKeyHex = "0123456789abcdeffedcba987654321089abcdef01234567";
const std::string kIvHex = "1234567890abcdef";

// NIST SP 800-67 example: three-key TDEA on "The qufck brown fox jump".
// The published values are ECB blocks; feeding each plaintext block XORed
// with the previous cipher block (IV zero for the first) makes CBC produce
// exactly those blocks, so the chaining is checked too.
TEST(TripleDesTest, ReproducesTheNistKnownAnswerInCbcMode) {
    const std::string key = fromHex("0123456789ABCDEF23456789ABCDEF01456789ABCDEF0123");
    const std::string iv(8, '\0');
    const std::string p[] = {fromHex("5468652071756663"), fromHex("6B2062726F776E20"),
                             fromHex("666F78206A756D70")};
    const std::string c[] = {fromHex("A826FD8CE53B855F"), fromHex("CCE21C8112256FE6"),
                             fromHex("68D5C05DD9B6B900")};
    const std::string plain = p[0] + xorBlocks(p[1], c[0]) + xorBlocks(p[2], c[1]);

    auto cipher = tripleDesEncrypt(plain, key, iv);
    ASSERT_TRUE(cipher);
    ASSERT_EQ(cipher->size(), 32u); // three blocks and one full block of padding
    EXPECT_EQ(toString(*cipher).substr(0, 24), c[0] + c[1] + c[2]);

    auto back = tripleDesDecrypt(asStringView(*cipher), key, iv);
    ASSERT_TRUE(back);
    EXPECT_EQ(toString(*back), plain);
}

// Both directions against `openssl enc -des-ede3-cbc`, including lengths
// that are whole blocks (a full block of padding) and UTF-8 Chinese text.
TEST(TripleDesTest, AgreesWithTheCommandLineToolBothWays) {
    OpenSslTool tool;
    const std::string key = fromHex(kKeyHex);
    const std::string iv = fromHex(kIvHex);
    const std::string args = "enc -des-ede3-cbc -K " + kKeyHex + " -iv " + kIvHex;
    const std::string inputs[] = {
        "",
        "a",
        "12345678",
        "1234567890abcdef",
        "中文测试消息内容",     // 24 bytes
        "你好，世界！Hello",    // 23 bytes
        std::string("\0\xff\0\x80zero bytes\0", 15),
        std::string(1001, 'm') + "长消息",
    };
    for (const auto& input : inputs) {
        SCOPED_TRACE(platform::hexEncode(input.substr(0, 32)));
        auto ours = tripleDesEncrypt(input, key, iv);
        ASSERT_TRUE(ours);
        EXPECT_EQ(ours->size() % 8, 0u);

        auto reference = tool.run(args, input);
        ASSERT_TRUE(reference) << tool.lastError();
        EXPECT_EQ(toString(*ours), *reference);

        auto theirsOfOurs = tool.run(args + " -d", asStringView(*ours));
        ASSERT_TRUE(theirsOfOurs) << tool.lastError();
        EXPECT_EQ(*theirsOfOurs, input);

        auto oursOfTheirs = tripleDesDecrypt(*reference, key, iv);
        ASSERT_TRUE(oursOfTheirs);
        EXPECT_EQ(toString(*oursOfTheirs), input);
    }
}

TEST(TripleDesTest, RefusesKeysAndIvsOfTheWrongSize) {
    platform::setLogCapture(true);
    const std::string goodKey = fromHex(kKeyHex);
    const std::string goodIv = fromHex(kIvHex);
    const std::string cipher = toString(*tripleDesEncrypt("text", goodKey, goodIv));
    const struct {
        std::string key;
        std::string iv;
    } cases[] = {
        {"", goodIv},
        {"this-key-is-too-short", goodIv},               // 21 bytes
        {goodKey.substr(0, 16), goodIv},                 // two-key size
        {goodKey + "x", goodIv},                         // 25 bytes
        {"a key of thirty-two bytes long!!", goodIv},    // 32 bytes
        {goodKey, ""},
        {goodKey, goodIv.substr(0, 7)},
        {goodKey, goodIv + "x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.key.size()) + "/" + std::to_string(c.iv.size()));
        EXPECT_FALSE(tripleDesEncrypt("text", c.key, c.iv));
        EXPECT_FALSE(tripleDesDecrypt(cipher, c.key, c.iv));
    }
    const std::string log = platform::capturedLog();
    EXPECT_NE(log.find("key must be 24 bytes"), std::string::npos);
    EXPECT_EQ(log.find("this-key-is-too-short"), std::string::npos);
}

TEST(TripleDesTest, BadCipherTextIsAnErrorNotACrash) {
    const std::string key = fromHex(kKeyHex);
    const std::string iv = fromHex(kIvHex);
    const std::string plain = "会议室密码是 1234，请勿外传";
    const std::string cipher = toString(*tripleDesEncrypt(plain, key, iv));
    std::string flipped = cipher;
    flipped.back() = static_cast<char>(flipped.back() ^ 0x5a);
    std::string wrongKey = key;
    wrongKey[23] = static_cast<char>(wrongKey[23] ^ 0x10);

    const struct {
        const char* name;
        std::string cipher;
        std::string key;
    } cases[] = {
        {"wrong key", cipher, wrongKey},
        {"other wrong key", cipher, "abcdefghijklmnopqrstuvwx"},
        {"empty", "", key},
        {"shorter than a block", cipher.substr(0, 5), key},
        {"not a whole number of blocks", cipher + "x", key},
        {"last block missing", cipher.substr(0, cipher.size() - 8), key},
        {"last byte corrupt", flipped, key},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(tripleDesDecrypt(c.cipher, c.key, iv));
        // Nothing stale is left in OpenSSL's per-thread error queue, where a
        // later TLS read on this thread would find it.
        EXPECT_EQ(ERR_peek_error(), 0u);
    }

    // A random wrong key occasionally passes the padding check (about one in
    // 256); what it must never do is crash or give back the plain text.
    for (int i = 0; i < 64; ++i) {
        auto randomKey = platform::randomBytes(24);
        auto result = tripleDesDecrypt(cipher, asStringView(randomKey), iv);
        if (result) {
            EXPECT_NE(toString(*result), plain);
        }
    }
}

} // namespace
