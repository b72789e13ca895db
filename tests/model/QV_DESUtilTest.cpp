// The content cipher against vectors made with the openssl command-line
// tool, independently of this code:
//
//   key text  = "1700000000" + "0123456789abcdef0123456789abcdef"
//   md5       = printf '%s' "$keytext" | openssl dgst -md5 -r
//             = a64c37818f49141945df3914fef52fa5
//   -K        = hex of the first 24 characters of that digest
//             = 613634633337383138663439313431393435646633393134
//   printf '%s' "$plain" | openssl enc -des-ede3-cbc -K <-K> -iv 5A3C91E70B6D42F8 -base64 -A

#include "QV_DESUtil.h"

#include "AppHome.h"
#include "BuildSettings.h"
#include "Log.h"
#include "QV_ZPMessageObject.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr const char* kKey = "a64c37818f49141945df3914fef52fa5";

class DESUtilTest : public ::testing::Test {
protected:
    void SetUp() override { BuildSettings::resetForTesting(); }
    void TearDown() override { BuildSettings::resetForTesting(); }
};

TEST_F(DESUtilTest, MatchesTheOpensslTool) {
    struct Vector {
        std::string plain;
        std::string cipher;
    };
    const std::vector<Vector> vectors = {
        {"Hello, 世界! Meet at 8.", "U/qh9nAihiffAjrvPejM5+3oBkdXWMMwjWjABzbyXNQ="},
        {"12345678", "hhtVYkjy0U6oTVtTlr5whQ=="}, // a whole block gains a block of padding
    };
    for (const auto& v : vectors) {
        EXPECT_EQ(QV_DESUtil::encryptDESStr(v.plain, std::string(kKey)), v.cipher);
        EXPECT_EQ(QV_DESUtil::decryptDESStr(v.cipher, std::string(kKey)), v.plain);
    }
    // Only the first 24 bytes of the key count.
    EXPECT_EQ(QV_DESUtil::encryptDESStr(std::string("12345678"), std::string(kKey).substr(0, 24)),
              "hhtVYkjy0U6oTVtTlr5whQ==");
    // The record's content key is the digest that the vectors used.
    EXPECT_EQ(QV_ZPMessageObject::contentKeyFor(1700000000.75, std::string("0123456789abcdef0123456789abcdef")),
              kKey);
    EXPECT_EQ(QV_ZPMessageObject::contentKeyFor(-1.5, std::nullopt), QV_ZPMessageObject::contentKeyFor(-1, ""));
}

TEST_F(DESUtilTest, EdgeCases) {
    const std::optional<std::string> key = std::string(kKey);
    EXPECT_EQ(QV_DESUtil::encryptDESStr(std::string(), key), "");
    EXPECT_EQ(QV_DESUtil::encryptDESStr(std::nullopt, key), "");
    EXPECT_EQ(QV_DESUtil::encryptDESStr(std::string("x"), std::nullopt), "");
    EXPECT_EQ(QV_DESUtil::encryptDESStr(std::string("x"), std::string()), "");
    EXPECT_EQ(QV_DESUtil::decryptDESStr(std::string(), key), "");
    EXPECT_EQ(QV_DESUtil::decryptDESStr(std::string("x"), std::nullopt), "");
    // Not Base64 at all: nothing to decipher.
    EXPECT_EQ(QV_DESUtil::decryptDESStr(std::string("!!!! ????"), key), "");
    // Characters outside the alphabet are skipped.
    EXPECT_EQ(QV_DESUtil::decryptDESStr(std::string("hhtVYkjy\n0U6oTVtT lr5whQ=="), key), "12345678");
    // A cut cipher text (not whole blocks) and a wrong key: the empty text.
    EXPECT_EQ(QV_DESUtil::decryptDESStr(std::string("hhtVYkjy0U6o"), key), "");
    EXPECT_EQ(QV_DESUtil::decryptDESStr(std::string("U/qh9nAihiffAjrvPejM5+3oBkdXWMMwjWjABzbyXNQ="),
                                        std::string("ffffffffffffffffffffffff")),
              "");
    // Bytes that are not UTF-8 give no text.
    const auto binary = QV_DESUtil::encryptDESStr(std::string("\xFF\xFE\xFD", 3), key);
    ASSERT_FALSE(binary.empty());
    EXPECT_EQ(QV_DESUtil::decryptDESStr(binary, key), std::nullopt);
    // A key shorter than 24 bytes is refused, not read past its end.
    EXPECT_EQ(QV_DESUtil::encryptDESStr(std::string("x"), std::string("short key")), "");
    EXPECT_EQ(QV_DESUtil::decryptDESStr(std::string("hhtVYkjy0U6oTVtTlr5whQ=="), std::string("short key")), "");
}

TEST_F(DESUtilTest, TheIvIsTheBuiltInSetting) {
    // The shipped value.
    EXPECT_EQ(BuildSettings::shared().string(QV_DESUtil::kIvSettingKey), "5A3C91E70B6D42F8");
    EXPECT_EQ(QV_DESUtil::contentIv(), std::string("\x5A\x3C\x91\xE7\x0B\x6D\x42\xF8", 8));

    // Another deployment's IV gives another cipher text (openssl, -iv 0001020304050607).
    BuildSettings::shared().set(QV_DESUtil::kIvSettingKey, "0001020304050607");
    EXPECT_EQ(QV_DESUtil::encryptDESStr(std::string("12345678"), std::string(kKey)), "ksn4fgTlIxEE+wufho1iOw==");

    // An unusable setting switches the cipher off, with a log line.
    platform::setLogCapture(true);
    for (const char* bad : {"", "5A3C91E70B6D42", "5A3C91E70B6D42F8FF", "not hex at all!"}) {
        BuildSettings::shared().set(QV_DESUtil::kIvSettingKey, bad);
        platform::clearCapturedLog();
        EXPECT_EQ(QV_DESUtil::encryptDESStr(std::string("12345678"), std::string(kKey)), "") << bad;
        EXPECT_EQ(QV_DESUtil::decryptDESStr(std::string("hhtVYkjy0U6oTVtTlr5whQ=="), std::string(kKey)), "")
            << bad;
        EXPECT_NE(platform::capturedLog().find("messageContentIv"), std::string::npos);
        EXPECT_EQ(platform::capturedLog().find(kKey), std::string::npos);
    }
    platform::setLogCapture(false);
}

} // namespace
