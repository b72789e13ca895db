// Partner apps' orders on the development server, through the client's own
// calls over loopback HTTP: "make-order" gives the app's "qxPay" link,
// "pay/getOrderInfo" shows the order and "pay/passwordPayment" pays it once
// with the secret M(userId + token + M(time + M(pay password))), computed
// here on its own; a replayed secret, a stale time, a wrong sign, password
// or app are refused and move nothing.

#include "DevServerTestSupport.h"

#include "ZPServer+Wallet.h"

#include <gtest/gtest.h>

namespace {

// Pays partner apps' orders from Ann's wallet and checks that money moves once, by the order's own
// amount, or not at all. SetUp starts a server that knows one app, then gives Ann a pay password
// and 5000 fen. makeOrder creates an order and signs it, secretAt builds the payment secret for a
// given time, and pay sends both through the client's wallet call. Each part is passed in
// separately, so a test can spoil one and keep the others right.
class DevServerOutsideOrderTest : public DevServerTest {
protected:
    static constexpr const char* kPay = "246810";
    static constexpr const char* kAppSecret = "secret-of-the-partner-app";

    void SetUp() override {
        DevServerTest::SetUp();
        auto options = serverOptions();
        options.openApps = {{"PartnerApp", kAppSecret, "Partner", "", false}};
        // The app is part of the options this server starts with, so Ann, her pay password and her
        // money are set up on it afterwards.
        startServer(options);
        ann = signedInAccount("13700007300", "Ann");
        ASSERT_TRUE(dev->setPayPassword(ann.userId, kPay));
        // The call returns the new balance. Amounts here are in fen, so 5000 shows up as 50 in
        // balance().
        ASSERT_EQ(dev->changeBalance(ann.userId, 5000), 5000);
    }

    // Reads the server time the tests set. Until a test moves it, repeated calls give the same
    // second and therefore the same secret.
    int64_t now() const { return static_cast<int64_t>(serverTime.load()); }

    struct Order {
        std::string prepayId, sign, link;
    };
    Order makeOrder(const std::string& fen) {
        const auto reply = stackCommand({{"command", "make-order"}, {"appId", "PartnerApp"}, {"fen", fen},
                                         {"desc", "Two tickets"}});
        Order o;
        const auto& data = reply["data"];
        o.prepayId = data.value("prepayId", std::string());
        o.link = data.value("link", std::string());
        // The sign covers the app, this one order and the app's secret, so it does not fit another
        // order.
        o.sign = md5("PartnerApp" + o.prepayId + md5(kAppSecret));
        return o;
    }
    std::string secretAt(int64_t time, const std::string& pay = kPay) const {
        // The order is not part of the secret: at the same second Ann's secret is the same string
        // for every order.
        return md5(std::to_string(ann.userId) + ann.token + md5(std::to_string(time) + md5(pay)));
    }
    RecordingCaller::Event pay(const std::string& appId, const Order& o, const std::string& sign, int64_t time,
                               const std::string& secret) {
        actAs(ann);
        auto caller = makeCaller();
        server().wallet().payPasswordPaymentWithAppId(appId, o.prepayId, sign, time, secret, caller);
        return waitFor(caller);
    }
    // Returned as JSON so that it compares with both 50 and 37.5; a missing balance becomes null
    // and equals neither.
    nlohmann::json balance() { return as(ann, "user/getUserMoeny", {}).dict.value("balance", nlohmann::json()); }

    Account ann;
};

TEST_F(DevServerOutsideOrderTest, AnOrderIsShownAndPaidOnceAtItsOwnAmount) {
    const Order order = makeOrder("1250");
    EXPECT_EQ(order.link, "zpchat://qxPay?appId=PartnerApp&prepayId=" + order.prepayId + "&sign=" + order.sign);

    actAs(ann);
    auto caller = makeCaller();
    server().wallet().QV_payGetOrderInfoWithAppId("PartnerApp", order.prepayId, caller);
    const auto info = waitFor(caller);
    ASSERT_EQ(info.kind, "success") << info.dict.dump();
    // 1250 fen are shown as the text "12.50".
    EXPECT_EQ(info.dict.value("money", std::string()), "12.50");
    EXPECT_EQ(info.dict.value("desc", std::string()), "Two tickets");
    EXPECT_EQ(info.dict.value("appName", std::string()), "Partner");

    const auto paid = pay("PartnerApp", order, order.sign, now(), secretAt(now()));
    ASSERT_EQ(paid.kind, "success") << paid.dict.dump();
    EXPECT_EQ(paid.dict.value("status", 0), 1);
    // 50 less 12.50 leaves 37.5.
    EXPECT_EQ(balance(), 37.5);

    // The same secret again, for this order or another: refused.
    const Order other = makeOrder("100");
    EXPECT_EQ(codeOf(pay("PartnerApp", order, order.sign, now(), secretAt(now()))), resultCodes::kConflict);
    // This order is unpaid and its sign is right, so the conflict can only come from the secret
    // already spent on the first one.
    EXPECT_EQ(codeOf(pay("PartnerApp", other, other.sign, now(), secretAt(now()))), resultCodes::kConflict);
    // A fresh secret for the paid order: it is paid already.
    serverTime = serverTime + 1;
    EXPECT_EQ(codeOf(pay("PartnerApp", order, order.sign, now(), secretAt(now()))), resultCodes::kConflict);
    EXPECT_EQ(balance(), 37.5);
    expectLedgerWhole();
}

TEST_F(DevServerOutsideOrderTest, RefusalsMoveNothing) {
    const Order order = makeOrder("700");
    const int64_t t = now();
    struct Case {
        const char* what;
        std::string appId, sign;
        int64_t time;
        std::string secret;
        int64_t code;
    };
    // Each case spoils one thing only. The stale one, for instance, builds its secret from the
    // same old time, so nothing but the age of 301 seconds is wrong.
    const Case cases[] = {
        {"unknown app", "OtherApp", order.sign, t, secretAt(t), resultCodes::kNotPermitted},
        {"wrong sign", "PartnerApp", md5("PartnerApp" + order.prepayId), t, secretAt(t), resultCodes::kBadSignature},
        {"wrong pay password", "PartnerApp", order.sign, t, secretAt(t, "111111"), resultCodes::kWrongLogin},
        {"stale time", "PartnerApp", order.sign, t - 301, secretAt(t - 301), resultCodes::kStaleTime},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(codeOf(pay(c.appId, order, c.sign, c.time, c.secret)), c.code);
    }
    EXPECT_EQ(balance(), 50);
    Order missing = order;
    missing.prepayId = "no-such-order";
    // The sign belongs to the old id, yet the answer is that the order is not found, not that the
    // sign is bad.
    EXPECT_EQ(codeOf(pay("PartnerApp", missing, order.sign, t, secretAt(t))), resultCodes::kNotFound);
    // Too little money: refused, and the order stays open.
    const Order big = makeOrder("6000");
    // 6000 fen are 60, more than the 50 Ann has.
    EXPECT_EQ(codeOf(pay("PartnerApp", big, big.sign, t, secretAt(t))), resultCodes::kBalanceLow);
    // One second later gives a secret not sent before. The refusals above have not used up the
    // order: it is paid now, and 50 less 7 leaves 43.
    ASSERT_EQ(pay("PartnerApp", order, order.sign, t + 1, secretAt(t + 1)).kind, "success");
    EXPECT_EQ(balance(), 43);
}

} // namespace
