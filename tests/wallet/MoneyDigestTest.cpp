// The money digests, one known answer per form, and the signer and time
// they are made with (a server clock behind the device's included).
//
// The expected values were made once with the openssl command line and
// pasted here, K = "zpTestKey", userId "10001", token "token-1", pay password
// "123456", t = 1700000000:
//   m(){ printf %s "$1" | openssl md5 | awk '{print $NF}'; }
//   MP=$(m 123456)
//   spending 8:      m "$(m "zpTestKey17000000008")10001token-1$MP"
//   code payment:    m "$(m "zpTestKey17000000000.29code-42")10001token-1"
//   code receipt:    m "$(m "zpTestKey17000000001.05$MP")10001token-1"
//   WeChat:          m "zpTestKeyopenid-710001$(m "token-18201700000000")$MP"
//   Alipay:          m "zpTestKey208800110001$(m "token-112.501700000000")$MP"
//   for review:      m "$(m "zpTestKey1700000000100")10001token-1$MP"
//   8 at t - 2:      m "$(m "zpTestKey16999999988")10001token-1$MP"

#include "BuildSettings.h"
#include "ManualClockTest.h"
#include "QV_ZPUserObject.h"
#include "ZPMoneyDigest.h"
#include "ZPServer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

constexpr int64_t kMoneyDigestTime = 1700000000;
constexpr const char* kMoneyDigestPayPassword = "123456";
constexpr const char* kMoneyDigestPayPasswordMd5 = "e10adc3949ba59abbe56e057f20f883e";

const zpmoneydigest::Signer kMoneyDigestSigner{"zpTestKey", "10001", "token-1"};

ZPMoneyAmount moneyDigestTyped(const char* text) { return *ZPMoneyAmount::fromTyped(text); }

TEST(MoneyDigestTest, EachFormMatchesItsKnownAnswer) {
    using namespace zpmoneydigest;
    const auto& s = kMoneyDigestSigner;
    const int64_t t = kMoneyDigestTime;
    const std::pair<std::string, const char*> cases[] = {
        {spending(s, t, moneyDigestTyped("8."), kMoneyDigestPayPassword), "802087c60b68156e58903aa4850b4720"},
        {spending(s, t, moneyDigestTyped("8.00"), kMoneyDigestPayPassword), "802087c60b68156e58903aa4850b4720"},
        {spending(s, t, moneyDigestTyped("12.50"), kMoneyDigestPayPassword), "024e9cb037ebc333adcb049c70d5e4e1"},
        {codePayment(s, t, moneyDigestTyped("0.29"), "code-42"), "429478a07c2227ce6f43a5f93860ba60"},
        {codeReceipt(s, t, moneyDigestTyped("1.05"), kMoneyDigestPayPasswordMd5), "eaa5739f4c6df2e7db12acda52b6070d"},
        {withdrawalToPayee(s, "openid-7", "820", t, kMoneyDigestPayPassword), "377d32442cb33bb915f0617a220f095e"},
        {withdrawalToPayee(s, "2088001", "12.50", t, kMoneyDigestPayPassword), "cba1a43822087e734104f5ce6cbab44d"},
        {withdrawalForReview(s, t, "100", kMoneyDigestPayPassword), "d48b3f6b58167f77fefafa41c50580e3"},
    };
    for (const auto& [digest, expected] : cases) EXPECT_EQ(digest, expected);
}

TEST(MoneyDigestTest, EveryInputChangesTheDigest) {
    using zpmoneydigest::spending;
    const auto amount = moneyDigestTyped("8");
    const std::string base = spending(kMoneyDigestSigner, kMoneyDigestTime, amount, kMoneyDigestPayPassword);
    auto otherUser = kMoneyDigestSigner;
    otherUser.userId = "10002";
    auto otherToken = kMoneyDigestSigner;
    otherToken.accessToken = "token-2";
    auto otherKey = kMoneyDigestSigner;
    otherKey.key = "zpTestKez";
    for (const std::string& changed :
         {spending(otherUser, kMoneyDigestTime, amount, kMoneyDigestPayPassword),
          spending(otherToken, kMoneyDigestTime, amount, kMoneyDigestPayPassword),
          spending(otherKey, kMoneyDigestTime, amount, kMoneyDigestPayPassword),
          spending(kMoneyDigestSigner, kMoneyDigestTime + 1, amount, kMoneyDigestPayPassword),
          spending(kMoneyDigestSigner, kMoneyDigestTime, moneyDigestTyped("8.01"), kMoneyDigestPayPassword),
          spending(kMoneyDigestSigner, kMoneyDigestTime, amount, "123457")}) {
        EXPECT_NE(changed, base);
    }
    EXPECT_EQ(spending(otherUser, kMoneyDigestTime, amount, kMoneyDigestPayPassword),
              "f40e47527e5fd41399b353c98823fa69");
}

class MoneyDigestSignerTest : public ManualClockTest {
protected:
    void TearDown() override {
        ZPServer::resetForTesting();
        BuildSettings::resetForTesting();
        ManualClockTest::TearDown();
    }
};

TEST_F(MoneyDigestSignerTest, TheCurrentSignerOnAServerClockBehindTheDevice) {
    BuildSettings::shared().set("apiKey", "zpTestKey");
    auto& server = ZPServer::sharedServer();
    server.myself = std::make_shared<QV_ZPUserObject>();
    server.myself->userId = "10001";
    server.access_token = "token-1";
    // The device reads 1700000000.7; the server is 1.5 s behind.
    advance(0.7);
    server.timeDifference = -1500;
    const int64_t t = server.signingTime();
    EXPECT_EQ(t, kMoneyDigestTime - 2);
    EXPECT_EQ(zpmoneydigest::spending(zpmoneydigest::Signer::current(), t, moneyDigestTyped("8."),
                                      kMoneyDigestPayPassword),
              "5f3d892f357d2eab0972d71a7df9c4e2");
}

TEST_F(MoneyDigestSignerTest, NoUserSignsWithEmptyIdAndToken) {
    BuildSettings::shared().set("apiKey", "zpTestKey");
    auto& server = ZPServer::sharedServer();
    server.myself.reset();
    server.access_token.reset();
    const auto signer = zpmoneydigest::Signer::current();
    EXPECT_EQ(signer.key, "zpTestKey");
    EXPECT_EQ(signer.userId, "");
    EXPECT_EQ(signer.accessToken, "");
}

} // namespace
