// Payments by QR code on the development server, through the client's own
// API calls over loopback HTTP: a payee charges the payer's payment code
// ("pay/codePayment"), a payer pays a receiving code's owner
// ("pay/codeReceipt"); the digests the client's wallet makes, the money
// moved once through the journal, a retry answered as the first, a
// payment code fresh only for its window and used once, the refusals, and
// the notices the payment account "1100" sends both sides.

#include "DevServerTestSupport.h"
#include "HttpTestServer.h"

#include "CodePayments.h"
#include "ZPMoneyAmount.h"
#include "ZPMoneyDigest.h"
#include "ZPServer+Wallet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

namespace {

class DevServerCodePaymentTest : public DevServerTest {
protected:
    static constexpr const char* kPath = "/zin_room_messages/";
    static constexpr const char* kPay = "135790";

    void SetUp() override {
        xmpp.reply("POST", kPath, TestReply::json("{}"));
        tokenLifetime = 30.0 * 24 * 3600;
        DevServerTest::SetUp();
        auto options = serverOptions();
        options.roomMessagesUrl = xmpp.url(kPath);
        startServer(options);
        bob = signedInAccount("13700006801", "Bob");
        cy = signedInAccount("13700006802", "Cy");
        ann = signedInAccount("13700006800", "Ann");
        ASSERT_TRUE(dev->setPayPassword(ann.userId, kPay));
        ASSERT_EQ(dev->changeBalance(ann.userId, 10000), 10000);
    }

    int64_t now() const { return static_cast<int64_t>(serverTime.load()); }

    struct Charge {
        explicit Charge(std::string c) : code(std::move(c)) {}
        Charge& withMoney(std::string m) { return money = std::move(m), *this; }
        Charge& at(int64_t t) { return time = t, *this; }
        Charge& withDesc(std::string d) { return desc = std::move(d), *this; }
        Charge& signedWith(std::string s) { return secret = std::move(s), *this; }

        std::string code;
        std::string money = "12.50";
        std::optional<int64_t> time; // now
        std::string desc;
        std::string secret; // the right digest when empty
    };
    // `who` charges a payment code as the amount entry does (mode 1).
    RecordingCaller::Event charge(const Account& who, const Charge& c) {
        actAs(who);
        const int64_t time = c.time.value_or(now());
        const std::string secret =
            c.secret.empty() ? zpmoneydigest::codePayment(zpmoneydigest::Signer::current(), time,
                                                          *ZPMoneyAmount::fromTyped(c.money), c.code)
                             : c.secret;
        auto caller = makeCaller();
        server().wallet().QV_codePaymentWithCodeUrlStr(c.code, c.money, time, c.desc, secret, caller);
        return waitFor(caller);
    }
    // `who` pays the owner of a receiving code with the pay password (mode 2).
    RecordingCaller::Event payCode(const Account& who, int64_t owner, const std::string& money,
                                   const std::string& payPassword = kPay, std::optional<int64_t> at = std::nullopt) {
        actAs(who);
        const int64_t time = at.value_or(now());
        const std::string secret = zpmoneydigest::codeReceipt(zpmoneydigest::Signer::current(), time,
                                                              *ZPMoneyAmount::fromTyped(money), md5(payPassword));
        auto caller = makeCaller();
        server().wallet().QV_codeReceiptWithUserId(std::to_string(owner), money, time, "", secret, caller);
        return waitFor(caller);
    }
    nlohmann::json balanceOf(const Account& who) {
        return as(who, "user/getUserMoeny", {}).dict.value("balance", nlohmann::json());
    }
    std::vector<nlohmann::json> notices() { return postedNotices(xmpp, kPath, kFeedSecret); }
    std::string jidOf(const Account& a) const { return std::to_string(a.userId) + "@localhost"; }

    // What the payment account told of a payment: the notices since the
    // last call are one to each side, of the types given, from "1100"
    // one-to-one, each with the payment as the notice list reads it.
    struct Side {
        const Account* who;
        int type;
    };
    void expectToldBoth(const RecordingCaller::Event& payment, Side first, Side second, int kind,
                        const Account& owner, const Account& scanner, const nlohmann::json& money) {
        const auto told = notices();
        ASSERT_EQ(told.size(), 2u);
        for (const Side& side : {first, second}) {
            SCOPED_TRACE(side.type);
            const auto at = std::find_if(told.begin(), told.end(), [&](const nlohmann::json& entry) {
                return entry["to"] == nlohmann::json::array({jidOf(*side.who)}) &&
                       entry["body"].value("type", 0) == side.type;
            });
            ASSERT_NE(at, told.end());
            EXPECT_EQ(at->value("from", std::string()), "1100@localhost");
            EXPECT_FALSE(at->contains("room"));
            const auto& body = (*at)["body"];
            EXPECT_EQ(body.value("fromUserId", std::string()), "1100");
            EXPECT_EQ(body.value("toUserId", std::string()), std::to_string(side.who->userId));
            EXPECT_EQ(body.value("objectId", std::string()), payment.dict.value("id", std::string()));
            const auto& content = body["content"];
            EXPECT_EQ(content.value("type", 0), kind);
            EXPECT_EQ(content.value("userId", int64_t{0}), owner.userId) << "the code's owner";
            EXPECT_EQ(content.value("userName", std::string()), nameOf(owner));
            EXPECT_EQ(content.value("toUserId", int64_t{0}), scanner.userId) << "who scanned it";
            EXPECT_EQ(content.value("toUserName", std::string()), nameOf(scanner));
            EXPECT_EQ(content["money"], money);
            EXPECT_EQ(content.value("createTime", int64_t{0}), now());
        }
    }
    std::string nameOf(const Account& a) const { return &a == &ann ? "Ann" : &a == &bob ? "Bob" : "Cy"; }

    HttpTestServer xmpp;
    Account ann, bob, cy;
};

TEST_F(DevServerCodePaymentTest, ChargingAPaymentCodeMovesTheMoneyOnceAndTellsBothSides) {
    const std::string code = paymentCodeOf(ann.userId, 100, now() - 5);
    const auto first = charge(bob, Charge(code).withDesc("lunch"));
    ASSERT_EQ(first.kind, "success") << first.dict.dump();
    EXPECT_EQ(balanceOf(ann), 87.5);
    EXPECT_EQ(balanceOf(bob), 12.5);

    expectToldBoth(first, {&ann, 90}, {&bob, 91}, 1, ann, bob, 12.5);

    // The reply was lost: the same request again is answered as the first.
    serverTime = serverTime + 20;
    const auto retry = charge(bob, Charge(code).at(now() - 20).withDesc("lunch"));
    ASSERT_EQ(retry.kind, "success") << retry.dict.dump();
    EXPECT_EQ(retry.dict, first.dict);
    EXPECT_EQ(balanceOf(ann), 87.5) << "charged once";
    EXPECT_TRUE(notices().empty());
    // A new request with the same code is not a retry.
    EXPECT_EQ(codeOf(charge(bob, Charge(code))), resultCodes::kConflict);

    actAs(bob);
    auto caller = makeCaller();
    server().wallet().QV_getConsumeRecordWithIndex(0, caller);
    const auto bill = waitFor(caller);
    ASSERT_EQ(bill.dict["pageData"].size(), 1u);
    EXPECT_EQ(bill.dict["pageData"][0]["money"], 12.5);
    EXPECT_EQ(bill.dict["pageData"][0].value("desc", std::string()), "Received from Ann by code");
    expectLedgerWhole();
}

TEST_F(DevServerCodePaymentTest, APaymentCodeServesWhileFreshForEitherDivisor) {
    struct Case {
        const char* name;
        int64_t a;
        int64_t age; // the server's clock minus T * a
        bool passes;
    };
    std::vector<Case> cases;
    for (int64_t a : {100, 101}) {
        cases.push_back({"used 59 s after drawing, T * a just before the drawing", a, 59, true});
        cases.push_back({"used 59 s after drawing, drawn a - 1 s past T * a", a, 59 + a - 1, true});
        cases.push_back({"at the end of the window", a, 120 + a, true});
        cases.push_back({"a second past the window", a, 121 + a, false});
        cases.push_back({"a device 30 s ahead", a, -30, true});
        cases.push_back({"a device 31 s ahead", a, -31, false});
    }
    int64_t expectedFen = 10000;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(std::string(c.name) + ", a = " + std::to_string(c.a));
        // A clock where T * a = now - age exactly; each case a new code.
        serverTime = kStartTime + 1000.0 * static_cast<double>(i + 1);
        const int64_t drawnAt = (now() - c.age) / c.a * c.a;
        serverTime = static_cast<double>(drawnAt + c.age);
        ASSERT_EQ(now() - drawnAt, c.age);
        const auto r = charge(bob, Charge(paymentCodeOf(ann.userId, c.a, drawnAt)).withMoney("1"));
        EXPECT_EQ(codeOf(r), c.passes ? 1 : resultCodes::kStaleTime) << r.dict.dump();
        if (c.passes) expectedFen -= 100;
        EXPECT_EQ(balanceOf(ann), nlohmann::json(static_cast<double>(expectedFen) / 100.0));
    }
    expectLedgerWhole();
}

TEST_F(DevServerCodePaymentTest, TheServerRefusesCodesAndChargesTheClientsChecksLetThrough) {
    const std::string fresh = paymentCodeOf(ann.userId, 101, now() - 10);
    ASSERT_EQ(charge(cy, Charge(paymentCodeOf(ann.userId, 100, now() - 10)).withMoney("0.01")).kind, "success");
    struct Case {
        const char* name;
        const char* refusal; // its message tells it from the others
        const Account* who;
        Charge charge;
        int64_t code;
    };
    const auto drawn = [&](int64_t owner, int64_t ago) { return paymentCodeOf(owner, 100, now() - ago); };
    const std::string used = drawn(ann.userId, 10);
    std::string flipped = zpmoneydigest::codePayment({kApiKey, std::to_string(bob.userId), bob.token}, now(),
                                                     *ZPMoneyAmount::fromTyped("1"), fresh);
    flipped[3] = flipped[3] == 'a' ? 'b' : 'a';
    std::map<std::string, std::set<std::string>> messages;
    for (const Case& c : {
             Case{"stale", "stale", &bob, Charge(drawn(ann.userId, 400)), resultCodes::kStaleTime},
             Case{"ahead of the clock", "ahead", &bob, Charge(drawn(ann.userId, -200)), resultCodes::kStaleTime},
             Case{"used", "used", &bob, Charge(used), resultCodes::kConflict},
             Case{"letters", "malformed", &bob, Charge("8abcdefgh10017000000"), resultCodes::kBadParameter},
             Case{"divisor 102", "malformed", &bob,
                  Charge("8" + std::to_string(ann.userId + 111) + "102" + std::to_string(now() / 102)),
                  resultCodes::kBadParameter},
             Case{"cut short", "malformed", &bob, Charge(fresh.substr(0, 11)), resultCodes::kBadParameter},
             Case{"unknown owner", "unknown owner", &bob, Charge(drawn(cy.userId + 100, 10)), resultCodes::kNotFound},
             Case{"own code", "own code", &ann, Charge(fresh), resultCodes::kNotPermitted},
             Case{"over the balance", "over the balance", &bob, Charge(fresh).withMoney("100"),
                  resultCodes::kBalanceLow},
             Case{"one flipped character", "wrong digest", &bob, Charge(fresh).withMoney("1").signedWith(flipped),
                  resultCodes::kBadSignature},
             Case{"the digest over the typed text", "wrong digest", &bob,
                  Charge(fresh).withMoney("8.00").signedWith(
                      md5(md5(std::string(kApiKey) + std::to_string(now()) + "8.00" + fresh) +
                          std::to_string(bob.userId) + bob.token)),
                  resultCodes::kBadSignature},
             Case{"a request time six minutes behind", "request time", &bob, Charge(fresh).at(now() - 360),
                  resultCodes::kStaleTime},
             Case{"zero", "amount", &bob, Charge(fresh).withMoney("0").signedWith(std::string(32, 'a')),
                  resultCodes::kBadParameter},
         }) {
        SCOPED_TRACE(c.name);
        const auto r = charge(*c.who, c.charge);
        EXPECT_EQ(codeOf(r), c.code) << r.dict.dump();
        messages[c.refusal].insert(r.dict.value("resultMsg", std::string()));
        EXPECT_EQ(balanceOf(ann), 99.99) << "nothing moved";
    }
    // Each refusal says what it is.
    std::set<std::string> distinct;
    for (const auto& [refusal, texts] : messages) {
        EXPECT_EQ(texts.size(), 1u) << refusal;
        EXPECT_FALSE(texts.contains("")) << refusal;
        distinct.insert(texts.begin(), texts.end());
    }
    EXPECT_EQ(distinct.size(), messages.size());

    // The whole balance may go.
    const auto all = charge(bob, Charge(fresh).withMoney("99.99"));
    ASSERT_EQ(all.kind, "success") << all.dict.dump();
    EXPECT_EQ(balanceOf(ann), 0);
    expectLedgerWhole();
}

TEST_F(DevServerCodePaymentTest, AReceivingCodeIsPaidWithThePayPasswordOnce) {
    const auto first = payCode(ann, bob.userId, "8.00");
    ASSERT_EQ(first.kind, "success") << first.dict.dump();
    EXPECT_EQ(balanceOf(ann), 92);
    EXPECT_EQ(balanceOf(bob), 8);
    expectToldBoth(first, {&ann, 92}, {&bob, 93}, 2, bob, ann, 8);

    const auto retry = payCode(ann, bob.userId, "8.00", kPay, now());
    ASSERT_EQ(retry.kind, "success");
    EXPECT_EQ(retry.dict, first.dict) << "a retry is answered as the first";
    EXPECT_EQ(balanceOf(ann), 92) << "paid once";
    EXPECT_TRUE(notices().empty());

    struct Case {
        const char* name;
        const Account* who;
        int64_t owner;
        std::string money;
        std::string payPassword;
        int64_t lateBy;
        int64_t code;
    };
    for (const Case& c : {
             Case{"a wrong pay password", &ann, bob.userId, "1", "135791", 0, resultCodes::kWrongLogin},
             Case{"unknown owner", &ann, cy.userId + 100, "1", kPay, 0, resultCodes::kNotFound},
             Case{"own code", &ann, ann.userId, "1", kPay, 0, resultCodes::kNotPermitted},
             Case{"over the balance", &ann, bob.userId, "92.01", kPay, 0, resultCodes::kBalanceLow},
             Case{"a time six minutes behind", &ann, bob.userId, "1", kPay, 360, resultCodes::kStaleTime},
             Case{"no pay password set", &cy, bob.userId, "1", kPay, 0, resultCodes::kNotPermitted},
         }) {
        SCOPED_TRACE(c.name);
        const auto r = payCode(*c.who, c.owner, c.money, c.payPassword, now() - c.lateBy);
        EXPECT_EQ(codeOf(r), c.code) << r.dict.dump();
        EXPECT_EQ(balanceOf(ann), 92) << "nothing moved";
    }
    EXPECT_EQ(payCode(ann, bob.userId, "92").kind, "success") << "the whole balance";
    EXPECT_EQ(balanceOf(ann), 0);
    expectLedgerWhole();
}

TEST(DevServerPaymentCodeTest, TheOwnerDivisorAndTimeAreReadBackFromACode) {
    using devserver::codepayments::readPaymentCode;
    struct Drawn {
        int64_t owner;
        int64_t a;
        int64_t deviceTime;
    };
    for (const Drawn& d : {Drawn{10000001, 101, 1717000000}, Drawn{10000001, 100, 1717000099},
                           Drawn{1, 100, 17000}, Drawn{2099999891, 101, 1700000000}}) {
        const std::string code = paymentCodeOf(d.owner, d.a, d.deviceTime);
        SCOPED_TRACE(code);
        const auto read = readPaymentCode(code);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->owner, d.owner);
        EXPECT_EQ(read->divisor, d.a);
        EXPECT_EQ(read->drawnAt, d.deviceTime / d.a * d.a);
    }
    for (const char* malformed : {
             "8100001111021700000", // divisor 102
             "810000111101",        // no time
             "2110100170",          // S shorter than any
             "3109100170",          // S - a - 9 is 0
             "31101000170",         // a time with a leading zero
             "8 10000111101170",
             "",
         })
        EXPECT_FALSE(readPaymentCode(malformed)) << malformed;
}

} // namespace
