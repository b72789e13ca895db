// Withdrawals to the vendor apps on the development server, through the
// client's own API calls over loopback HTTP: a WeChat code the stack's
// vendor part issued for a consent, turned once into an open id bound to
// the user; an Alipay user id bound and answered; the payouts signed with
// the client's digest over the payee bound to that user, debited once in
// one journal entry and paid out less the exact fee; a retry answered as
// the first; each refusal with its own message; and the money command
// showing the payout and its fee.

#include "DevServerTestSupport.h"

#include "Ledger.h"
#include "VendorConsent.h"
#include "VendorServices.h"
#include "WeChatComponent.h"
#include "Withdrawals.h"
#include "ZPMoneyDigest.h"
#include "ZPServer+Wallet.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr const char* kWithdrawalAppId = "wx00998877665544aa";
constexpr const char* kWithdrawalAppSecret = "wechat-app-secret-of-the-withdrawals";
constexpr const char* kWithdrawalPay = "246810";
constexpr const char* kWithdrawalAlipayId = "2088000000000001";

struct WithdrawalWeChatAnswer : platform::WeChatDelegate {
    std::shared_ptr<platform::WeChatAuthResponse> response;
    void onResp(const std::shared_ptr<platform::WeChatResponse>& r) override {
        response = std::dynamic_pointer_cast<platform::WeChatAuthResponse>(r);
    }
};

class DevServerWithdrawalTest : public DevServerTest {
protected:
    void SetUp() override {
        tokenLifetime = 30.0 * 24 * 3600;
        DevServerTest::SetUp();
        auto options = serverOptions();
        options.weChatAppId = kWithdrawalAppId;
        options.weChatAppSecret = kWithdrawalAppSecret;
        // A fee of 0.6 % and a minimum of 1 yuan.
        options.wallet.transferRatePercent = 0.6;
        options.wallet.minWithdrawToAdmin = "1";
        startServer(options);
        platform::VendorServices::setBaseUrl(dev->baseUrl());
        platform::VendorServices::setUrlOpener([this](const std::string& url) { opened.push_back(url); });
        platform::VendorConsent::setPresenter(
            [this](const std::shared_ptr<platform::VendorConsent>& consent) { consents.push_back(consent); });
        platform::WeChatComponent::registerApp(kWithdrawalAppId, "");
        bob = signedInAccount("13700006901", "Bob");
        ann = signedInAccount("13700006900", "Ann");
        ASSERT_TRUE(dev->setPayPassword(ann.userId, kWithdrawalPay));
        ASSERT_EQ(dev->changeBalance(ann.userId, 10000), 10000);
    }
    void TearDown() override {
        platform::VendorConsent::setPresenter(nullptr);
        platform::VendorServices::resetForTesting();
        platform::WeChatComponent::resetForTesting();
        DevServerTest::TearDown();
    }

    int64_t now() const { return static_cast<int64_t>(serverTime.load()); }

    // One WeChat consent allowed as `account`: the code its answer carries.
    std::string weChatCode(const std::string& account) {
        EXPECT_TRUE(platform::WeChatComponent::sendAuthReq({"snsapi_userinfo", "withdraw", ""}));
        EXPECT_EQ(consents.size(), 1u);
        if (consents.size() != 1) return {};
        consents.front()->allow(account);
        consents.clear();
        EXPECT_TRUE(platform::RunLoop::main().runUntil([&] { return !opened.empty(); }, kPatienceSeconds));
        if (opened.empty()) return {};
        auto answer = std::make_shared<WithdrawalWeChatAnswer>();
        EXPECT_TRUE(platform::WeChatComponent::handleOpenURL(opened.front(), answer));
        opened.clear();
        return answer->response ? answer->response->code : std::string();
    }
    RecordingCaller::Event bindCode(const Account& who, const std::string& code) {
        actAs(who);
        auto caller = makeCaller();
        server().wallet().QV_userBindWXCodeWithCode(code, caller);
        return waitFor(caller);
    }

    struct Payout {
        explicit Payout(std::string p) : payee(std::move(p)) {}
        // WeChat's amount in fen, or Alipay's in yuan.
        Payout& fen(std::string a) { return weChat = true, amount = std::move(a), *this; }
        Payout& yuan(std::string a) { return weChat = false, amount = std::move(a), *this; }
        Payout& paidWith(std::string digits) { return payPassword = std::move(digits), *this; }
        Payout& at(int64_t t) { return time = t, *this; }

        std::string payee; // the payee the digest is made for
        bool weChat = true;
        std::string amount = "820";
        std::string payPassword = kWithdrawalPay;
        std::optional<int64_t> time; // now
    };
    // A withdrawal as the withdrawal screen sends it: the digest over the
    // payee, the amount text and the time.
    RecordingCaller::Event withdraw(const Account& who, const Payout& p) {
        actAs(who);
        const int64_t time = p.time.value_or(now());
        const std::string secret = zpmoneydigest::withdrawalToPayee(zpmoneydigest::Signer::current(), p.payee,
                                                                    p.amount, time, p.payPassword);
        auto caller = makeCaller();
        if (p.weChat)
            server().wallet().QV_transferWXPayWithAmount(p.amount, secret, time, caller);
        else
            server().wallet().QV_alipayTransferWithAmount(p.amount, secret, time, caller);
        return waitFor(caller);
    }
    nlohmann::json balanceOf(const Account& who) {
        return as(who, "user/getUserMoeny", {}).dict.value("balance", nlohmann::json());
    }
    // Ann's bill: one row per journal entry.
    nlohmann::json billOf(const Account& who) {
        actAs(who);
        auto caller = makeCaller();
        server().wallet().QV_getConsumeRecordWithIndex(0, caller);
        return waitFor(caller).dict.value("pageData", nlohmann::json::array());
    }

    std::vector<std::string> opened;
    std::vector<std::shared_ptr<platform::VendorConsent>> consents;
    Account ann, bob;
};

TEST_F(DevServerWithdrawalTest, AWeChatCodeBindsItsOpenIdOnceAndThePayoutIsDebitedOnceLessTheFee) {
    const std::string code = weChatCode("ann-at-wechat");
    ASSERT_FALSE(code.empty());
    const auto bound = bindCode(ann, code);
    ASSERT_EQ(bound.kind, "success") << bound.dict.dump();
    const std::string openId = bound.dict.value("openid", std::string());
    ASSERT_FALSE(openId.empty());
    // A code is used up by its first exchange; one the stack never issued
    // is refused too.
    EXPECT_EQ(codeOf(bindCode(ann, code)), resultCodes::kExternalRefused);
    EXPECT_EQ(codeOf(bindCode(bob, code)), resultCodes::kExternalRefused);
    EXPECT_EQ(codeOf(bindCode(ann, "0123456789abcdef0123456789abcdef")), resultCodes::kExternalRefused);
    EXPECT_EQ(codeOf(bindCode(ann, "")), resultCodes::kBadParameter);

    // 8.20 in fen: debited whole, 5 fen kept (0.6 % of 820 is 4.92).
    const int64_t time = now();
    const auto paid = withdraw(ann, Payout(openId).at(time));
    ASSERT_EQ(paid.kind, "success") << paid.dict.dump();
    EXPECT_EQ(paid.dict["amount"], 8.2);
    EXPECT_EQ(paid.dict["fee"], 0.05);
    EXPECT_EQ(paid.dict["paidOut"], 8.15);
    EXPECT_EQ(balanceOf(ann), 91.8);

    // The reply was lost: the same request again is answered as the first.
    serverTime = serverTime + 30;
    const auto retry = withdraw(ann, Payout(openId).at(time));
    ASSERT_EQ(retry.kind, "success") << retry.dict.dump();
    EXPECT_EQ(retry.dict, paid.dict);
    EXPECT_EQ(balanceOf(ann), 91.8) << "paid once";

    // One journal entry, an outgoing one.
    const auto bill = billOf(ann);
    ASSERT_EQ(bill.size(), 2u) << bill.dump();
    EXPECT_EQ(bill[0]["money"], -8.2);
    EXPECT_EQ(bill[0]["type"], static_cast<int>(devserver::ledger::Kind::VendorWithdrawal));
    expectLedgerWhole();

    // The operator sees the payout and its fee.
    const auto money = stackCommand({{"command", "money"}, {"user", std::to_string(ann.userId)}});
    const auto& data = money["data"];
    EXPECT_EQ(data.value("balance", std::string()), "91.80");
    ASSERT_EQ(data["payouts"].size(), 1u) << money.dump();
    EXPECT_EQ(devserver::withdrawals::payoutLines(data["payouts"]),
              "WeChat payout 8.20 to " + openId + ": fee 0.05, paid out 8.15\n");
}

TEST_F(DevServerWithdrawalTest, EachRefusalHasItsOwnMessageAndMovesNothing) {
    const auto bound = bindCode(ann, weChatCode("ann-at-wechat"));
    ASSERT_EQ(bound.kind, "success");
    const std::string openId = bound.dict.value("openid", std::string());
    // Bob's own WeChat account: a digest over it does not pay to Ann's.
    const auto bobBound = bindCode(bob, weChatCode("bob-at-wechat"));
    ASSERT_EQ(bobBound.kind, "success");
    const std::string bobOpenId = bobBound.dict.value("openid", std::string());
    ASSERT_NE(bobOpenId, openId);

    struct Case {
        const char* name;
        Payout payout;
        int64_t code;
        const char* message; // a part of the refusal's message
    };
    const Case cases[] = {
        {"no Alipay account bound", Payout(kWithdrawalAlipayId).yuan("8.2"),
         resultCodes::kNotPermitted, "No Alipay account is bound"},
        {"a digest over another user's payee", Payout(bobOpenId), resultCodes::kWrongLogin, "digest is wrong"},
        {"a wrong pay password", Payout(openId).paidWith("111111"), resultCodes::kWrongLogin,
         "digest is wrong"},
        {"below the minimum", Payout(openId).fen("99"), resultCodes::kBadParameter, "at least 1.00 yuan"},
        {"over the balance", Payout(openId).fen("10001"), resultCodes::kBalanceLow,
         "does not cover this withdrawal"},
        {"a time six minutes old", Payout(openId).at(now() - 360), resultCodes::kStaleTime, "five minutes"},
        {"fen with a point", Payout(openId).fen("8.2"), resultCodes::kBadParameter, "whole number of fen"},
        {"fen with a leading zero", Payout(openId).fen("0820"), resultCodes::kBadParameter,
         "whole number of fen"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto r = withdraw(ann, c.payout);
        EXPECT_EQ(codeOf(r), c.code) << r.dict.dump();
        EXPECT_NE(r.dict.value("resultMsg", std::string()).find(c.message), std::string::npos) << r.dict.dump();
    }
    // The whole balance passes; what is left is then too little.
    EXPECT_EQ(withdraw(ann, Payout(openId).fen("10000")).kind, "success");
    EXPECT_EQ(codeOf(withdraw(ann, Payout(openId).fen("100"))), resultCodes::kBalanceLow);
    EXPECT_EQ(balanceOf(ann), 0);
    expectLedgerWhole();
}

TEST_F(DevServerWithdrawalTest, AnAlipayIdBoundIsAnsweredAndPaysTheTypedYuan) {
    actAs(ann);
    auto info = [&] {
        auto caller = makeCaller();
        server().wallet().QV_getAliPayAuthInfoToView(caller);
        return waitFor(caller);
    };
    auto first = info();
    ASSERT_EQ(first.kind, "success") << first.dict.dump();
    EXPECT_TRUE(first.dict.contains("aliUserId"));
    EXPECT_TRUE(first.dict["aliUserId"].is_null());
    EXPECT_FALSE(first.dict.value("authInfo", std::string()).empty());

    auto bind = [&](const std::string& id) {
        auto caller = makeCaller();
        server().wallet().QV_safeAliPayUserIdWithUserId(id, caller);
        return waitFor(caller);
    };
    for (const char* bad : {"(null)", "2088", "20880000000000012", "1088000000000001", "208800000000000a"})
        EXPECT_EQ(codeOf(bind(bad)), resultCodes::kBadParameter) << bad;
    ASSERT_EQ(bind(kWithdrawalAlipayId).kind, "success");
    EXPECT_EQ(info().dict.value("aliUserId", std::string()), kWithdrawalAlipayId);

    const auto paid = withdraw(ann, Payout(kWithdrawalAlipayId).yuan("12.5"));
    ASSERT_EQ(paid.kind, "success") << paid.dict.dump();
    EXPECT_EQ(paid.dict["fee"], 0.08);
    EXPECT_EQ(balanceOf(ann), 87.5);
    // Yuan with a third decimal are not an amount.
    EXPECT_EQ(codeOf(withdraw(ann, Payout(kWithdrawalAlipayId).yuan("1.005"))),
              resultCodes::kBadParameter);
    // Bob has bound nothing: Ann's id is not his payee.
    EXPECT_EQ(codeOf(withdraw(bob, Payout(kWithdrawalAlipayId).yuan("1"))),
              resultCodes::kNotPermitted);
    expectLedgerWhole();
}

TEST(DevServerWithdrawalFee, IsTheRateOfTheAmountRoundedUpToTheFen) {
    struct Case {
        int64_t fen;
        double rate;
        int64_t fee;
    };
    for (const Case& c : {
             Case{10000, 0.6, 60}, // exactly 0.60: no binary rounding
             Case{1000, 0.6, 6},
             Case{1, 0.6, 1},
             Case{5000, 1, 50},
             Case{820, 0.6, 5},
             Case{999999, 1.5, 15000},
             Case{820, 0, 0},
             Case{820, 100, 820},
             Case{devserver::ledger::kMaxFen, 0.6, 6000000000},
         }) {
        SCOPED_TRACE(std::to_string(c.fen) + " at " + std::to_string(c.rate));
        EXPECT_EQ(devserver::withdrawals::feeOf(c.fen, c.rate), c.fee);
    }
}

} // namespace
