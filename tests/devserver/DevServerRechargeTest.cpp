// Top-ups on the development server: "user/recharge/getSign" signs an order
// for each pay type through the client's own request, and a WeChat Pay
// order is paid when the WeChat component's payment consent is answered
// with "pay" (the stack's vendor part takes the report): credited once,
// whatever reports it again; orders the stack did not sign are refused.

#include "DevServerTestSupport.h"

#include "VendorConsent.h"
#include "VendorServices.h"
#include "WeChatComponent.h"
#include "ZPServer+Wallet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>

namespace {

// The registered component, the server options and the reported fields share this id. The refusal
// test swaps in another one to get an order turned down.
constexpr const char* kRechargeAppId = "wx00998877665544bb";

// Keeps what handleOpenURL delivers. The cast leaves a null entry for a response that is not a
// payment's, so a wrong kind of answer fails the callers' ASSERT_TRUE instead of being read as a
// payment.
struct RechargePayAnswer : platform::WeChatDelegate {
    std::vector<std::shared_ptr<platform::WeChatPayResponse>> responses;
    void onResp(const std::shared_ptr<platform::WeChatResponse>& r) override {
        responses.push_back(std::dynamic_pointer_cast<platform::WeChatPayResponse>(r));
    }
};

class DevServerRechargeTest : public DevServerTest {
protected:
    void SetUp() override {
        DevServerTest::SetUp();
        // Runs before the vendor services are pointed at dev->baseUrl(), since they must post to
        // the server started with the recharge options.
        startServer(rechargeOptions(true));
        platform::VendorServices::setBaseUrl(dev->baseUrl());
        platform::VendorServices::setUrlOpener([this](const std::string& url) { opened.push_back(url); });
        // The consent is only stored here, not answered, so that payThroughConsent can decide
        // between allow and cancel.
        platform::VendorConsent::setPresenter(
            [this](const std::shared_ptr<platform::VendorConsent>& consent) { consents.push_back(consent); });
        platform::WeChatComponent::registerApp(kRechargeAppId, "");
        platform::WeChatComponent::setWXAppInstalled(true);
        ann = signedInAccount("13700007700", "Ann");
    }
    void TearDown() override {
        // The callbacks set in SetUp capture this fixture, so the vendor state is reset while the
        // fixture still exists.
        platform::VendorServices::resetForTesting();
        DevServerTest::TearDown();
    }

    // One flag drives the three pay switches together. With false, an otherwise good order meets
    // resultCodes::kNotServed.
    devserver::Options rechargeOptions(bool offered) {
        auto options = serverOptions();
        options.weChatAppId = kRechargeAppId;
        options.weChatAppSecret = "recharge-test-app-secret";
        options.wallet.weChatPay = options.wallet.aliPay = options.wallet.hmPay = offered;
        return options;
    }

    // Pay type 2 asks for a WeChat Pay order and 1 for an AliPay one. actAs comes first because
    // the request goes out as the account in use, and waitFor returns the event recorded by the
    // caller.
    RecordingCaller::Event getSign(const std::string& price, int payType) {
        actAs(ann);
        auto caller = makeCaller();
        server().wallet().QV_getPaySignWithPrice(price, payType, caller);
        return waitFor(caller);
    }
    // The channel is chosen by payWay: 1 gives "wxpay", 2 "alipay" and 3 "bank" in the reply's
    // type.
    RecordingCaller::Event gatewaySign(const std::string& price, long payWay, const std::string& userIp) {
        actAs(ann);
        auto caller = makeCaller();
        server().wallet().hmTransactionPayWithPrice(price, 8, payWay, userIp, caller);
        return waitFor(caller);
    }
    // A change of 0 fen reads the balance without moving money. When no balance comes back the
    // result is -1.
    int64_t fenOf(const Account& who) { return dev->changeBalance(who.userId, 0).value_or(-1); }

    // The WeChat app's report of a payment, as its consent posts it.
    nlohmann::json report(const std::map<std::string, std::string>& order) const {
        // The post carries no access token of Ann's: the order's own fields and signature are what
        // the server has to judge.
        httplib::Params fields(order.begin(), order.end());
        return rawPost("vendor/wechat/pay/confirm", fields).reply;
    }
    // The pay request's fields of a sign reply, as the component reports them.
    static std::map<std::string, std::string> reported(const nlohmann::json& sign) {
        // The sign reply spells its names in mixed case (prepayId) while the report and the
        // signature use lower case (prepayid). This map is where the two meet, so weChatSign can
        // work on it directly.
        return {{"appid", kRechargeAppId},
                {"partnerid", sign.value("partnerId", "")},
                {"prepayid", sign.value("prepayId", "")},
                {"noncestr", sign.value("nonceStr", "")},
                {"timestamp", sign.value("timeStamp", "")},
                {"package", sign.value("package", "")},
                {"sign", sign.value("sign", "")}};
    }
    // WeChat Pay's signature of an app payment, made here from its rule.
    static std::string weChatSign(std::map<std::string, std::string> fields) {
        // The map is taken by value, so dropping the signature, which cannot sign itself, leaves
        // the caller's order whole.
        fields.erase("sign");
        std::string text;
        // The map hands out the names in sorted order, which the signature depends on:
        // appid=...&noncestr=...&package=... and so on, with an "&" after the last pair too.
        for (const auto& [name, value] : fields) text += name + "=" + value + "&";
        // The key follows that last "&" as "key=...". It is the default of devserver::Options, so
        // the check holds only while the server under test runs with that default.
        std::string digest = md5(text + "key=" + devserver::Options().weChatPayKey);
        std::transform(digest.begin(), digest.end(), digest.begin(), [](unsigned char c) { return std::toupper(c); });
        return digest;
    }

    // Sends the pay request of a sign reply and answers its consent: the
    // payment's answer as the app hears it.
    std::shared_ptr<platform::WeChatPayResponse> payThroughConsent(const nlohmann::json& sign, bool pay) {
        platform::PayReq request;
        request.partnerId = sign.value("partnerId", "");
        request.prepayId = sign.value("prepayId", "");
        request.nonceStr = sign.value("nonceStr", "");
        // The reply carries the time as text and the request as a number. The "0" default keeps a
        // missing field from throwing in std::stoul.
        request.timeStamp = static_cast<uint32_t>(std::stoul(sign.value("timeStamp", "0")));
        request.package = sign.value("package", "");
        request.sign = sign.value("sign", "");
        EXPECT_TRUE(platform::WeChatComponent::sendReq(request));
        // The consent has to be presented by the time sendReq returns, since nothing runs the loop
        // in between. The early return below keeps front() off an empty vector.
        EXPECT_EQ(consents.size(), 1u);
        if (consents.size() != 1) return nullptr;
        EXPECT_EQ(consents.front()->purpose, platform::VendorConsent::Purpose::Payment);
        if (pay) consents.front()->allow("ann-at-wechat");
        else consents.front()->cancel();
        // Emptied so that the next payment in the same test can again expect exactly one consent.
        consents.clear();
        // The outcome comes back as a URL handed to the opener, and the main run loop must turn
        // for that to happen. A wait that runs out yields null.
        EXPECT_TRUE(platform::RunLoop::main().runUntil([&] { return !opened.empty(); }, kPatienceSeconds));
        if (opened.empty()) return nullptr;
        auto answer = std::make_shared<RechargePayAnswer>();
        // Turns the URL back into a response and passes it to the delegate, the same way an app
        // would hear it.
        EXPECT_TRUE(platform::WeChatComponent::handleOpenURL(opened.front(), answer));
        opened.clear();
        return answer->responses.empty() ? nullptr : answer->responses.front();
    }

    Account ann;
    // Filled by the presenter and the opener from SetUp, and cleared by payThroughConsent once
    // used, so each payment starts with both lists empty.
    std::vector<std::shared_ptr<platform::VendorConsent>> consents;
    std::vector<std::string> opened;
};

TEST_F(DevServerRechargeTest, EachPayTypeGetsAnOrderSignedByTheStack) {
    const auto weChat = getSign("12.50", 2);
    ASSERT_EQ(weChat.kind, "success") << weChat.dict.dump();
    EXPECT_EQ(weChat.dict.value("package", ""), "Sign=WXPay");
    EXPECT_EQ(weChat.dict.value("partnerId", ""), devserver::Options().weChatMerchantId);
    EXPECT_FALSE(weChat.dict.value("prepayId", "").empty());
    EXPECT_FALSE(weChat.dict.value("nonceStr", "").empty());
    // The server's clock has not moved since the start, so the order's time is exactly kStartTime.
    EXPECT_EQ(weChat.dict.value("timeStamp", ""), std::to_string(static_cast<int64_t>(kStartTime)));
    // The signature is worked out a second time from the reply's own fields, so a field changed
    // after signing would show.
    EXPECT_EQ(weChat.dict.value("sign", ""), weChatSign(reported(weChat.dict)));

    const auto aliPay = getSign("12.50", 1);
    ASSERT_EQ(aliPay.kind, "success") << aliPay.dict.dump();
    EXPECT_NE(aliPay.dict.value("orderInfo", "").find("total_amount=12.50"), std::string::npos);
    EXPECT_FALSE(aliPay.dict.contains("package"));

    // The user's address is expected back unchanged, even when it is the word "error".
    struct Case {
        long payWay;
        std::string userIp;
        std::string type;
    } cases[] = {{2, "error", "alipay"}, {1, "127.0.0.1", "wxpay"}, {3, "error", "bank"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        const auto gateway = gatewaySign("0.29", c.payWay, c.userIp);
        ASSERT_EQ(gateway.kind, "success") << gateway.dict.dump();
        std::map<std::string, std::string> fields;
        for (const char* name : {"money", "notify_url", "out_trade_no", "pid", "return_url", "sign", "type", "userid",
                                 "userip"}) {
            // Asserted before the get, which would throw on a value that is not a string.
            ASSERT_TRUE(gateway.dict.contains(name) && gateway.dict[name].is_string()) << name;
            fields[name] = gateway.dict[name].get<std::string>();
        }
        EXPECT_EQ(fields["money"], "0.29");
        EXPECT_EQ(fields["type"], c.type);
        EXPECT_EQ(fields["userid"], std::to_string(ann.userId));
        EXPECT_EQ(fields["userip"], c.userIp);
        EXPECT_EQ(fields["pid"], devserver::Options().gatewayMerchantId);
        EXPECT_EQ(fields["out_trade_no"].size(), 32u);
        // Copied out before the erase, because the signed text must not contain the signature.
        const std::string sign = fields["sign"];
        fields.erase("sign");
        std::string text;
        // Unlike WeChat Pay's rule, the pairs are joined with "&" only between them and the key is
        // appended bare: money=0.29&notify_url=...&userip=error followed by the key, with the
        // digest left in lower case.
        for (const auto& [name, value] : fields) text += (text.empty() ? "" : "&") + name + "=" + value;
        EXPECT_EQ(sign, md5(text + devserver::Options().gatewayKey));
    }
}

TEST_F(DevServerRechargeTest, BadOrdersAreRefusedAndNothingIsPlaced) {
    struct Case {
        const char* what;
        std::string price;
        int payType;
    } cases[] = {{"zero", "0", 2},           {"zero with decimals", "0.00", 2}, {"a third decimal", "0.001", 2},
                 {"not a number", "ten", 1}, {"a sign", "-1", 1},              {"an unknown pay type", "1", 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The prices fail on value or form, and the last case has a good price, so only its pay
        // type 3 can refuse it.
        EXPECT_EQ(codeOf(getSign(c.price, c.payType)), resultCodes::kBadParameter);
    }
    EXPECT_EQ(codeOf(gatewaySign("1", 0, "error")), resultCodes::kBadParameter) << "no gateway channel 0";
    // A request without the user-bound signature.
    const auto unsigned_ = rawPost("user/recharge/getSign", signedFields({{"access_token", ann.token},
                                                                          {"price", "1"},
                                                                          {"payType", "2"}}));
    EXPECT_EQ(resultCode(unsigned_.reply), resultCodes::kBadSignature);
    // The condition is true for the bound "any", so the count covers the whole table. It shows
    // that none of the refusals above left an order behind.
    EXPECT_EQ(storedText("SELECT COUNT(*) FROM recharge_orders WHERE ? IS NOT NULL", "any"), "0");

    // Switched off in the configuration: no pay type is served.
    startServer(rechargeOptions(false));
    // Both types were served under the first configuration, so the refusal comes from the switch
    // and not from the parameter.
    for (int payType : {1, 2}) EXPECT_EQ(codeOf(getSign("1", payType)), resultCodes::kNotServed) << payType;
    EXPECT_EQ(codeOf(gatewaySign("1", 2, "error")), resultCodes::kNotServed);
}

TEST_F(DevServerRechargeTest, PayOnTheConsentCreditsTheOrderOnce) {
    const auto sign = getSign("10.05", 2);
    ASSERT_EQ(sign.kind, "success") << sign.dict.dump();
    // Read after the order is signed, so the differences below come from payments alone.
    const int64_t before = fenOf(ann);

    // Cancelling does not use up the order: the same sign reply is paid just below.
    auto cancelled = payThroughConsent(sign.dict, false);
    ASSERT_TRUE(cancelled);
    EXPECT_EQ(cancelled->errorCode, platform::WeChatResponse::kUserCancel);
    EXPECT_EQ(fenOf(ann), before) << "a cancelled payment takes nothing";

    auto paid = payThroughConsent(sign.dict, true);
    ASSERT_TRUE(paid);
    EXPECT_EQ(paid->errorCode, platform::WeChatResponse::kSuccess);
    // 10.05 yuan is 1005 fen.
    EXPECT_EQ(fenOf(ann), before + 1005);

    // The same order reported again, by the consent or anyone: answered,
    // and nothing changes.
    EXPECT_EQ(payThroughConsent(sign.dict, true)->errorCode, platform::WeChatResponse::kSuccess);
    // The default of -1 makes a reply without errcode fail instead of passing as a success.
    EXPECT_EQ(report(reported(sign.dict)).value("errcode", -1), 0);
    EXPECT_EQ(fenOf(ann), before + 1005);
    // The journal entry refers to the prepay id. One row after three reports shows the repeats
    // were not booked, which a balance alone would not prove.
    EXPECT_EQ(storedText("SELECT COUNT(*) FROM ledger_journal WHERE reference = ?", sign.dict.value("prepayId", "")),
              "1");
    const auto records = as(ann, "user/consumeRecord/list", {});
    ASSERT_EQ(records.kind, "success");
    ASSERT_FALSE(records.dict["pageData"].empty());
    EXPECT_EQ(records.dict["pageData"][0].value("money", nlohmann::json()), 10.05);
}

TEST_F(DevServerRechargeTest, OrdersTheStackDidNotSignAreRefused) {
    const auto sign = getSign("3", 2);
    ASSERT_EQ(sign.kind, "success") << sign.dict.dump();
    const auto aliPay = getSign("3", 1);
    ASSERT_EQ(aliPay.kind, "success");
    const int64_t before = fenOf(ann);

    auto unknown = reported(sign.dict);
    unknown["prepayid"] = "wx0000000000000000000000000000000000";
    // Signed again after the change, so the signature is right and only the unknown prepay id can
    // refuse the order.
    unknown["sign"] = weChatSign(unknown);
    auto forged = reported(sign.dict);
    // Made with the right key but over the prepay id alone, so it does not match the order's full
    // set of fields.
    forged["sign"] = weChatSign({{"prepayid", forged["prepayid"]}});
    auto otherNonce = reported(sign.dict);
    otherNonce["noncestr"] = "0123456789abcdef";
    // The signature fits the altered nonce, so the server must compare the report with what it
    // signed, not just check that the report agrees with itself.
    otherNonce["sign"] = weChatSign(otherNonce);
    auto otherApp = reported(sign.dict);
    otherApp["appid"] = "wx1111111111111111";
    struct Case {
        const char* what;
        std::map<std::string, std::string> order;
    } cases[] = {{"an order WeChat Pay did not make", unknown},
                 {"a wrong signature", forged},
                 {"fields the order was not signed with", otherNonce},
                 {"another app", otherApp}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto answer = report(c.order);
        // Here the default is 0, so a reply without errcode counts as accepted and fails the
        // check.
        EXPECT_NE(answer.value("errcode", 0), 0) << answer.dump();
    }
    EXPECT_EQ(fenOf(ann), before);

    // Through the consent: the app hears a failure.
    auto refusedSign = sign.dict;
    // The request can still be sent and allowed. The server's refusal then reaches the app as
    // kCommon, distinct from the kUserCancel of a cancelled payment.
    refusedSign["prepayId"] = "wx0000000000000000000000000000000000";
    auto refused = payThroughConsent(refusedSign, true);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->errorCode, platform::WeChatResponse::kCommon);
    EXPECT_EQ(fenOf(ann), before);
}

} // namespace
