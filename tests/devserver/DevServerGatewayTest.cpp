// The payment gateway that the development server plays, through the
// client's own requests over loopback HTTP: the submit of an order the
// stack signed ("mobile/chongzhi/xlsubmit", no API signature) answers 1001
// with a pay page on the gateway's host; the page's pay button credits the
// order once and tells the user (99 from "1100"); orders changed on the way
// are refused.

#include "DevServerTestSupport.h"
#include "HttpTestServer.h"

#include "BuildSettings.h"
#include "Ledger.h"
#include "Url.h"
#include "ZPServer+Wallet.h"

#include <gtest/gtest.h>

#include <httplib.h>

#include <map>
#include <regex>

namespace {

// Runs payment orders through the client's wallet calls and plain page requests against a started
// DevServer, and reads the effects from balances, stored rows and posted notices. signedOrder has
// the stack sign an order, submit hands its fields to the gateway, and getPage and pressPay play
// the browser on the URL that comes back. SetUp points the client at the server under test and
// signs in Ann, who places the orders, while xmpp collects what the server posts. The last suite
// needs no server and checks the ledger's conversions between typed amounts and fen.
class DevServerGatewayTest : public DevServerTest {
protected:
    static constexpr const char* kPath = "/zin_room_messages/";
    // signedOrder copies these names out of the reply and submit reads the same ones with at(), so
    // a name dropped here makes submit throw.
    static constexpr const char* kOrderFields[] = {"money", "notify_url", "out_trade_no", "pid", "return_url",
                                                   "sign",  "type",       "userid",       "userip"};

    void SetUp() override {
        // The reply is registered before a server that may post to this path is started.
        xmpp.reply("POST", kPath, TestReply::json("{}"));
        DevServerTest::SetUp();
        auto options = serverOptions();
        options.roomMessagesUrl = xmpp.url(kPath);
        options.wallet.hmPay = true;
        startServer(options);
        // The gateway's address is known only once the server runs, so this follows startServer.
        // The settings object is shared by the whole process, which is why TearDown resets it.
        BuildSettings::shared().set("h5PayGatewayBase", dev->baseUrl());
        ann = signedInAccount("13700006800", "Ann");
    }
    void TearDown() override {
        DevServerTest::TearDown();
        BuildSettings::resetForTesting();
    }

    std::map<std::string, std::string> signedOrder(const std::string& price, long payWay = 2) {
        actAs(ann);
        auto caller = makeCaller();
        server().wallet().hmTransactionPayWithPrice(price, 8, payWay, "error", caller);
        const auto signedReply = waitFor(caller);
        std::map<std::string, std::string> order;
        // An EXPECT, as gtest's ASSERT macros cannot be used in a function that returns a value.
        // After a failed signing, fields that are missing become empty strings, so the map still
        // has all its keys.
        EXPECT_EQ(signedReply.kind, "success") << signedReply.dict.dump();
        for (const char* name : kOrderFields) order[name] = signedReply.dict.value(name, std::string());
        return order;
    }
    RecordingCaller::Event submit(const std::map<std::string, std::string>& o) {
        auto caller = makeCaller();
        // All nine arguments are strings, so the compiler would not notice two of them swapped;
        // the order here is that of kOrderFields.
        server().wallet().h5PaymentWithMoney(o.at("money"), o.at("notify_url"), o.at("out_trade_no"), o.at("pid"),
                                             o.at("return_url"), o.at("sign"), o.at("type"), o.at("userid"),
                                             o.at("userip"), caller);
        return waitFor(caller);
    }
    // A status of 0 means no HTTP answer was had: the URL did not parse, the form was not found or
    // the request failed. It equals none of the statuses the tests expect.
    struct Page {
        int status = 0;
        std::string body;
    };
    Page getPage(const std::string& url) const {
        const auto parsed = platform::Url::parse(url);
        if (!parsed) return {};
        auto c = rawClient();
        // Only the path and query are taken from the URL, the connection being rawClient's. The
        // host therefore plays no part here and has to be checked apart.
        auto r = c.Get((parsed->path() + "?" + parsed->query().value_or("")).c_str());
        return r ? Page{r->status, r->body} : Page{};
    }
    // The page's form, posted as a browser posts it.
    Page pressPay(const std::string& pageBody) const {
        std::smatch action, order, token;
        // The patterns depend on the page's markup: attributes in this order, double quotes, and
        // lowercase hex for the order and the token.
        const std::regex actionRe(R"re(<form method="post" action="([^"]+)")re");
        const std::regex orderRe(R"re(name="order" value="([0-9a-f]+)")re");
        const std::regex tokenRe(R"re(name="token" value="([0-9a-f]+)")re");
        if (!std::regex_search(pageBody, action, actionRe) || !std::regex_search(pageBody, order, orderRe) ||
            !std::regex_search(pageBody, token, tokenRe))
            return {};
        auto c = rawClient();
        auto r = c.Post(action[1].str().c_str(), httplib::Params{{"order", order[1]}, {"token", token[1]}});
        return r ? Page{r->status, r->body} : Page{};
    }
    nlohmann::json balanceOf(const Account& who) {
        // A reply without a balance gives a JSON null, which does not equal 0, so it cannot pass
        // for an empty account.
        return as(who, "user/getUserMoeny", {}).dict.value("balance", nlohmann::json());
    }

    HttpTestServer xmpp;
    Account ann;
};

TEST_F(DevServerGatewayTest, TheSubmittedOrderOpensAPayPageWhosePayCreditsOnceAndTells) {
    const auto order = signedOrder("20.00");
    const auto answer = submit(order);
    ASSERT_EQ(answer.kind, "success") << answer.dict.dump();
    EXPECT_EQ(answer.dict.value("resultCode", 0), 1001);
    const std::string url = answer.dict.value("resultUrl", std::string());
    const auto page = platform::Url::parse(url);
    ASSERT_TRUE(page) << url;
    EXPECT_EQ(page->host(), platform::Url::parse(dev->baseUrl())->host()) << "on the gateway's host";

    const auto opened = getPage(url);
    ASSERT_EQ(opened.status, 200);
    EXPECT_NE(opened.body.find("id=\"pay\""), std::string::npos) << opened.body;
    EXPECT_NE(opened.body.find("20.00"), std::string::npos);
    EXPECT_EQ(balanceOf(ann), 0) << "nothing before the pay button";

    const auto paid = pressPay(opened.body);
    ASSERT_EQ(paid.status, 200) << paid.body;
    EXPECT_NE(paid.body.find("id=\"paid\""), std::string::npos);
    EXPECT_EQ(balanceOf(ann), 20);
    // The same page body sends the same order and token a second time. The press is answered as
    // before, but the balance stays 20 rather than going to 40.
    EXPECT_EQ(pressPay(opened.body).status, 200) << "pressed again";
    EXPECT_EQ(balanceOf(ann), 20) << "credited once";
    EXPECT_EQ(storedText("SELECT COUNT(*) FROM ledger_journal WHERE reference = ?", order.at("out_trade_no")), "1");
    EXPECT_EQ(getPage(url).body.find("id=\"pay\""), std::string::npos) << "a paid order has no pay button";
    EXPECT_EQ(submit(order).kind, "failed") << "a paid order is not taken again";
    expectLedgerWhole();

    // Read after the second press and the refused submit, so the single notice also shows that
    // neither of those told the user again.
    const auto told = postedNotices(xmpp, kPath, kFeedSecret);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].value("from", std::string()), "1100@localhost");
    EXPECT_EQ(told[0]["to"], nlohmann::json::array({std::to_string(ann.userId) + "@localhost"}));
    const auto& body = told[0]["body"];
    EXPECT_EQ(body.value("type", 0), 99);
    EXPECT_EQ(body.value("objectId", std::string()), order.at("out_trade_no"));
    EXPECT_EQ(body["content"]["amount"], 20);
}

TEST_F(DevServerGatewayTest, ForgedOrdersAndPagesAreRefused) {
    const auto order = signedOrder("1.05");
    // Each row changes one field of a correctly signed order and leaves the others, so the
    // signature no longer fits the fields, or in the sign row the fields no longer fit the
    // signature.
    struct Case {
        const char* what;
        const char* field;
        std::string value;
    } cases[] = {
        {"a changed amount", "money", "100.00"},
        {"another user", "userid", std::to_string(ann.userId + 1)},
        {"a changed channel", "type", "wxpay"},
        {"a forged signature", "sign", std::string(32, '0')},
        {"another merchant", "pid", "9999"},
        {"an order the stack never made", "out_trade_no", std::string(32, 'a')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto forged = order;
        forged[c.field] = c.value;
        const auto answer = submit(forged);
        EXPECT_EQ(answer.kind, "failed") << answer.dict.dump();
        EXPECT_NE(answer.dict.value("resultCode", 0), 1001);
        EXPECT_FALSE(answer.dict.value("resultMsg", std::string()).empty());
    }
    // A forged signature recomputed with the key: still refused, as the key
    // is the merchant's (an order changed and re-signed by someone else).
    auto resigned = order;
    resigned["money"] = "100.00";
    std::string text;
    // The signed text is name=value pairs joined by "&", here starting "money=100.00&notify_url=".
    // The map walks its keys in sorted order, and sign itself and empty values are left out. The
    // key is then appended with no separator before hashing.
    for (const auto& [name, value] : resigned)
        if (name != "sign" && !value.empty()) text += (text.empty() ? "" : "&") + name + "=" + value;
    resigned["sign"] = md5(text + "not-the-merchant-key");
    EXPECT_EQ(submit(resigned).kind, "failed");

    // The untouched order is still accepted after all the refusals, so a forged copy does not use
    // up the real one.
    const auto answer = submit(order);
    ASSERT_EQ(answer.kind, "success") << answer.dict.dump();
    std::string url = answer.dict.value("resultUrl", std::string());
    const auto at = url.find("token=");
    ASSERT_NE(at, std::string::npos);
    // "token=" is six characters long, so at + 6 is where its value begins. Everything from there
    // to the end is replaced, which keeps the other parameters only while the token comes last.
    url.replace(at + 6, std::string::npos, std::string(32, '0'));
    EXPECT_EQ(getPage(url).status, 404) << "a wrong page token";
    EXPECT_EQ(balanceOf(ann), 0);
}

// The amount the gateway is asked for is the one typed, to the fen.
TEST_F(DevServerGatewayTest, TheGatewayOrderCarriesTheTypedAmountExactly) {
    // 0.29 is a telling case: as a double times 100 it falls just under 29, and cutting it to an
    // integer would give 28. An amount typed without a point gains ".00", so "10000" is expected
    // as "10000.00".
    for (const std::string typed : {"0.01", "0.29", "0.53", "1.05", "99.99", "10000", "10000.00"}) {
        SCOPED_TRACE(typed);
        const auto order = signedOrder(typed);
        const std::string expected = typed.find('.') == std::string::npos ? typed + ".00" : typed;
        EXPECT_EQ(order.at("money"), expected);
    }
}

// Every amount from 0.01 to 100.00 as typed is that many fen, and back.
TEST(DevServerGatewayAmount, EveryTypedAmountIsItsFenExactly) {
    for (int64_t fen = 1; fen <= 10000; ++fen) {
        // The fen part is padded to two digits: 5 gives "0.05", 105 gives "1.05" and 10000 gives
        // "100.00".
        const std::string typed = std::to_string(fen / 100) + "." + (fen % 100 < 10 ? "0" : "") + std::to_string(fen % 100);
        ASSERT_EQ(devserver::ledger::fenOfYuan(typed), fen) << typed;
        ASSERT_EQ(devserver::ledger::twoDecimals(fen), typed);
    }
    EXPECT_EQ(devserver::ledger::fenOfYuan("0.53"), 53);
    EXPECT_EQ(devserver::ledger::fenOfYuan("1.05"), 105);
    // Covers what the loop does not: text without a decimal point, and an amount above 100.00.
    EXPECT_EQ(devserver::ledger::fenOfYuan("10000"), 1000000);
}

} // namespace
