// The coin portal on the development server, through the client's own API
// calls over loopback HTTP: every request wants the login token as
// "accessToken"; orders take the acceptor of their pay type, move once
// between their states and are seen and moved by their buyer only; the
// stack's release credits the coins once; withdrawals debit whole coins,
// 5 % of them the fee, never more than held; the acceptors' payment QR
// pictures are served as PNGs that read back.

#include "DevServerTestSupport.h"

#include "CodeScanner.h"
#include "CoinPortal.h"
#include "Image.h"
#include "ZPServer+Wallet.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

// Exercises the coin portal of a running development server as two signed-in buyers, Ann and Bob,
// whose wallet calls go out over HTTP. Each client call passes through by(), which switches
// account, sends the request and waits for its answer, so a test reads as a strict sequence in
// which a step may build on the one before. Stack commands play the operator who releases or sets
// coins, and their money report is the second witness: tests compare it with what the client was
// told. A refusal shows in two ways, as a failed event or as a successful one whose data carries
// resultCode 0.
class DevServerCoinPortalTest : public DevServerTest {
protected:
    // The base set-up goes first because the sign-ins use what it prepares. Which of the two
    // signed in last does not matter to the tests, since by() names the acting account for each
    // call.
    void SetUp() override {
        DevServerTest::SetUp();
        bob = signedInAccount("13700007011", "Bob");
        ann = signedInAccount("13700007010", "Ann");
    }

    using Request = std::function<void(ZPServer::Wallet&, const ZPServer::ToView&)>;
    // The account is switched before the wallet is taken, so the request runs as who. Waiting here
    // makes an asynchronous call look synchronous. The request must therefore start one API call
    // that reports to the view it is handed, or the wait has nothing to return.
    RecordingCaller::Event by(const Account& who, const Request& request) {
        actAs(who);
        auto caller = makeCaller();
        auto wallet = server().wallet();
        request(wallet, caller);
        return waitFor(caller);
    }

    // The amount is text and not a number, so that tests can send input such as "abc" or "1e3"
    // unchanged. The default pay type "3" is the bank card.
    RecordingCaller::Event place(const Account& who, const std::string& money, const std::string& zfid = "3",
                                 const std::string& zfzh = "buyer-account") {
        return by(who, [&](auto& w, const auto& v) { w.paySystem_commitRechargeOrderWithMoney(money, zfid, zfzh, v); });
    }
    // An order placed; its data ({"id", "ordernum", ...}).
    nlohmann::json placed(const Account& who, const std::string& money, const std::string& zfid = "3") {
        // These are EXPECTs because gtest's ASSERT macros return without a value and do not
        // compile in a function that has a result. After a failure the caller goes on with
        // whatever data came.
        const auto r = place(who, money, zfid);
        EXPECT_EQ(r.kind, "success") << r.dict.dump();
        EXPECT_EQ(r.dict.value("resultCode", int64_t{-1}), 1) << r.dict.dump();
        return r.dict;
    }
    RecordingCaller::Event detail(const Account& who, const std::string& id) {
        return by(who, [&](auto& w, const auto& v) { w.paySystem_getOrderDetailWithId(id, v); });
    }
    // No id is passed: the server picks the order. The tests expect the newest one still waiting,
    // in state 5 or 1, and a not-found failure when there is none.
    RecordingCaller::Event openOrder(const Account& who) {
        return by(who, [&](auto& w, const auto& v) { w.paySystem_getOrderWithToView(v); });
    }
    // types filters by state, with "0" for every state, and pages count from "1". The result is in
    // the event's array, not in its dict.
    RecordingCaller::Event list(const Account& who, const std::string& types, const std::string& page) {
        return by(who, [&](auto& w, const auto& v) { w.paySystem_getOrderListWithTypes(types, page, v); });
    }
    // Cancelling and paying go by the order number, while detail() goes by the id. Both come from
    // the data that placed() returns, and mixing them up looks like an order that does not exist.
    RecordingCaller::Event cancel(const Account& who, const std::string& ordernum) {
        return by(who, [&](auto& w, const auto& v) { w.paySystem_getCancelOrderWithOrderNum(ordernum, v); });
    }
    RecordingCaller::Event pay(const Account& who, const std::string& ordernum) {
        return by(who, [&](auto& w, const auto& v) { w.paySystem_getPayOrderWithOrderNum(ordernum, v); });
    }
    RecordingCaller::Event withdraw(const Account& who, const std::string& nums, const std::string& address) {
        return by(who, [&](auto& w, const auto& v) { w.paySystem_withdrawCoinWithNums(nums, address, v); });
    }

    // States as the tests meet them: 5 placed, 1 reported paid, 2 released, 3 cancelled. A reply
    // without a state, such as a refusal, gives -1, which matches none of them.
    int64_t stateOf(const Account& who, const std::string& id) {
        return detail(who, id).dict.value("state", int64_t{-1});
    }
    // The coin portal's part of the stack's "money USER".
    nlohmann::json moneyOf(const Account& who) {
        // Both look-ups fall back to an empty object, so a command without data yields {} here and
        // -1 from coinsOf(). That keeps a failed report apart from a real balance of 0.
        const auto r = stackCommand({{"command", "money"}, {"user", who.phone}});
        return r.value("data", nlohmann::json::object()).value("coinPortal", nlohmann::json::object());
    }
    int64_t coinsOf(const Account& who) { return moneyOf(who).value("coins", int64_t{-1}); }
    // Without an order number the key is left out of the body altogether, and the stack looks for
    // an order of this user that awaits release.
    nlohmann::json release(const Account& who, const std::string& ordernum = {}) {
        nlohmann::json body = {{"command", "release-coins"}, {"user", who.phone}};
        if (!ordernum.empty()) body["ordernum"] = ordernum;
        return stackCommand(body);
    }
    nlohmann::json setCoins(const Account& who, const std::string& coins) {
        return stackCommand({{"command", "set-coins"}, {"user", who.phone}, {"coins", coins}});
    }

    Account ann, bob;
};

// The portal's own answer: a reply that succeeded, its data's "resultCode".
int64_t coinPortalTestCode(const RecordingCaller::Event& r) {
    // Three outcomes stay distinct: -2 when the call itself failed, -1 when it succeeded without a
    // code, and otherwise the portal's code, where 0 is its refusal.
    return r.kind == "success" ? r.dict.value("resultCode", int64_t{-1}) : -2;
}

TEST_F(DevServerCoinPortalTest, EveryPathWantsTheLoginTokenAsAccessToken) {
    // A real order of Ann's is named in the requests below, so a path that acted without checking
    // the token would find something to show, cancel or pay.
    const auto order = placed(ann, "100");
    const std::string id = order.value("id", "");
    const std::string ordernum = order.value("ordernum", "");
    // The order of the rows matters: the loop at the end picks the reading paths by index. Put a
    // new path last, or adjust those indices.
    const std::vector<std::pair<std::string, httplib::Params>> paths = {
        {"portal/index/GetZhxx", {}},
        {"portal/index/PostCz", {{"money", "100"}, {"zfid", "3"}, {"zfzh", "buyer"}}},
        {"portal/index/GetOrderList", {{"types", "0"}, {"pagenum", "1"}}},
        {"portal/index/GetOrder", {}},
        {"portal/index/GetOrderDetail", {{"id", id}}},
        {"portal/index/GetCancelOrder", {{"ordernum", ordernum}}},
        {"portal/index/GetPayOrder", {{"ordernum", ordernum}}},
        {"portal/index/PostTb", {{"nums", "1"}, {"address", "somewhere"}}},
    };
    // Signed with the API key alone, as a request without a token is.
    const auto refusal = [&](const std::string& path, httplib::Params fields) {
        // One text serves both as the time field and as the tail of the hashed string, so the two
        // cannot disagree and the signature stays valid.
        const std::string time = std::to_string(static_cast<int64_t>(serverTime.load()));
        fields.emplace("time", time);
        fields.emplace("secret", md5(std::string(kApiKey) + time));
        auto c = rawClient();
        const auto r = c.Post("/" + path, fields);
        // Parsing with exceptions off turns a body that is not JSON into a discarded value instead
        // of a throw. No HTTP answer at all gives -1. Despite its name the helper also returns the
        // code of a success, which the last loop uses.
        return r ? resultCode(nlohmann::json::parse(r->body, nullptr, false)) : -1;
    };
    for (const auto& [path, fields] : paths) {
        SCOPED_TRACE(path);
        EXPECT_EQ(refusal(path, fields), resultCodes::kTokenInvalid) << "no token";
        // Each variant starts from a fresh copy, so it differs from the row by its token field
        // alone. The token added here is genuine, which leaves the field's name as the one reason
        // to refuse it.
        auto underOtherName = fields;
        underOtherName.emplace("access_token", ann.token);
        EXPECT_EQ(refusal(path, underOtherName), resultCodes::kTokenInvalid) << "the token as \"access_token\"";
        // A token that is present but belongs to nobody shows that the server looks it up and does
        // not merely ask whether the field is filled.
        auto wrong = fields;
        wrong.emplace("accessToken", std::string(32, 'a'));
        EXPECT_EQ(refusal(path, wrong), resultCodes::kTokenInvalid) << "a token of no one";
    }
    // By now 24 requests were refused, eight paths with three variants each. State 5 rules out a
    // cancel, which gives 3, and a payment report, which gives 1; a list of one rules out a second
    // purchase.
    EXPECT_EQ(stateOf(ann, id), 5) << "nothing moved the order";
    EXPECT_EQ(list(ann, "0", "1").array.size(), 1u) << "nothing placed another";
    EXPECT_EQ(coinsOf(ann), 0);
    // The counter-check: with the same fields and signing, adding the token brings code 1, so the
    // refusals above were due to the token and not to a bad signature. Rows 1, 5, 6 and 7 are
    // skipped because they would place, cancel, pay or withdraw.
    for (std::size_t i : {0u, 2u, 3u, 4u}) {
        auto right = paths[i].second;
        right.emplace("accessToken", ann.token);
        EXPECT_EQ(refusal(paths[i].first, right), 1) << paths[i].first << " signed so, with the token";
    }
}

TEST_F(DevServerCoinPortalTest, OrdersTakeTheAcceptorOfTheirPayType) {
    const auto types = by(ann, [](auto& w, const auto& v) { w.paySystem_getPayTypeToView(v); });
    ASSERT_EQ(types.kind, "success");
    // The whole array is compared, so the order of the pay types, their keys and the text form of
    // the ids are fixed as well.
    EXPECT_EQ(types.array, nlohmann::json::parse(R"([{"zfid": "1", "zfmc": "支付宝"}, {"zfid": "2", "zfmc": "微信支付"},
                                                     {"zfid": "3", "zfmc": "银行卡"}])"));
    const std::string base = dev->baseUrl();
    struct Case {
        std::string zfid, types;
        bool picture;
    };
    // Earlier orders stay open while later ones are placed. By the third round three are open,
    // which gives the check for the newest one something to choose from.
    for (const Case& c : {Case{"1", "支付宝", true}, Case{"2", "微信支付", true}, Case{"3", "银行卡", false}}) {
        SCOPED_TRACE(c.zfid);
        const auto order = placed(ann, "100", c.zfid);
        EXPECT_FALSE(order.value("ordernum", "").empty());
        const auto r = detail(ann, order.value("id", ""));
        ASSERT_EQ(r.kind, "success") << r.dict.dump();
        const auto& d = r.dict;
        // Every one of these keys must be there as text, even where the pay type has no use for
        // it: a bank card order carries an empty zfpic, not a missing one. The state is left out
        // of the list because it is a number.
        for (const char* key : {"id", "money", "zfje", "ordernum", "zhmc", "zhanghao", "types", "zfpic", "mobile",
                                "nickname", "des", "khdz", "khyh"})
            EXPECT_TRUE(d.contains(key) && d[key].is_string()) << key;
        EXPECT_EQ(d.value("id", ""), order.value("id", ""));
        EXPECT_EQ(d.value("ordernum", ""), order.value("ordernum", ""));
        EXPECT_EQ(d.value("money", ""), "100");
        EXPECT_EQ(d.value("zfje", ""), "100");
        EXPECT_EQ(d.value("state", int64_t{0}), 5);
        EXPECT_EQ(d.value("types", ""), c.types);
        EXPECT_FALSE(d.value("zhanghao", "").empty());
        EXPECT_FALSE(d.value("zhmc", "").empty());
        const std::string mobile = d.value("mobile", "");
        ASSERT_FALSE(mobile.empty());
        // A plus sign may stand at the front only. For "+8613800000002" the search starts at index
        // 1 and must find nothing but digits from there on.
        EXPECT_EQ(mobile.find_first_not_of("0123456789", mobile[0] == '+' ? 1 : 0), std::string::npos) << mobile;
        if (c.picture) {
            // rfind with position 0 looks at the start alone, so a result of 0 means that the
            // address begins with this prefix. The base URL ends in a slash, hence none before
            // "portal".
            EXPECT_EQ(d.value("zfpic", "").rfind(base + "portal/picture/", 0), 0u) << d.value("zfpic", "");
        } else {
            // The fallback "x" makes a missing key fail, since it would otherwise pass for the
            // empty text wanted here.
            EXPECT_EQ(d.value("zfpic", "x"), "");
            EXPECT_FALSE(d.value("khyh", "").empty());
            EXPECT_FALSE(d.value("khdz", "").empty());
        }
        EXPECT_EQ(openOrder(ann).dict.value("id", ""), order.value("id", "")) << "the newest open order";
    }
    // Ids "1" and "2" are the orders of the first two rounds. This holds because ids count up from
    // 1 and nothing was placed before the loop.
    EXPECT_EQ(detail(ann, "1").dict.value("mobile", "").rfind("+", 0), std::string::npos);
    EXPECT_EQ(detail(ann, "2").dict.value("mobile", "").rfind("+", 0), 0u) << "one acceptor's number has a \"+\"";
}

TEST_F(DevServerCoinPortalTest, APurchaseIsAWholeNumberOfCoinsFromOneToTenThousand) {
    // placed is the expected outcome. Each refused row spoils a single field, so its refusal can
    // be put down to that field.
    struct Case {
        std::string money, zfid, zfzh;
        bool placed;
    };
    // 1 and 10000 are the accepted ends, with 0 and 10001 just outside. "1e3" would be 1000 as a
    // number, so its refusal shows that the amount must be written in plain digits.
    const Case cases[] = {
        {"1", "3", "buyer", true},        {"10000", "1", "buyer", true}, {"0", "3", "buyer", false},
        {"0.5", "3", "buyer", false},     {"10001", "3", "buyer", false}, {"abc", "3", "buyer", false},
        {"", "3", "buyer", false},        {"-5", "3", "buyer", false},   {"1e3", "3", "buyer", false},
        {"100", "9", "buyer", false},     {"100", "", "buyer", false},   {"100", "2", "", false},
    };
    std::size_t orders = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE("\"" + c.money + "\" zfid \"" + c.zfid + "\" zfzh \"" + c.zfzh + "\"");
        const auto r = place(ann, c.money, c.zfid, c.zfzh);
        // A bad purchase does not fail the call: it succeeds with resultCode 0 and a message for
        // the user. Acting on another buyer's order, in contrast, fails the call.
        ASSERT_EQ(r.kind, "success") << "the portal answers in its data";
        EXPECT_EQ(r.dict.value("resultCode", int64_t{-1}), c.placed ? 1 : 0) << r.dict.dump();
        EXPECT_FALSE(r.dict.value("resultMsg", "").empty());
        EXPECT_EQ(r.dict.contains("ordernum"), c.placed);
        if (c.placed) ++orders;
        // Counting after each row catches an order that was stored although the reply refused it.
        // The count reaches 2 with the second row and stays there through the ten refusals.
        EXPECT_EQ(list(ann, "0", "1").array.size(), orders);
    }
    EXPECT_EQ(list(ann, "0", "1").array[0].value("zfje", ""), "10000");
}

TEST_F(DevServerCoinPortalTest, AUserSeesAndMovesOnlyHisOwnOrders) {
    // Pay type 2 is chosen because its order has the most to give away: a phone number with a plus
    // sign and a picture address, both searched for below.
    const auto order = placed(ann, "100", "2");
    const std::string id = order.value("id", "");
    const std::string ordernum = order.value("ordernum", "");
    const auto seen = detail(bob, id);
    EXPECT_EQ(seen.kind, "failed");
    EXPECT_EQ(codeOf(seen), resultCodes::kNotFound);
    // The whole reply is searched as text, so a detail leaked through a message or an unexpected
    // key counts too.
    for (const char* secret : {"zin_test_acceptor", "+8613800000002", "portal/picture", ordernum.c_str()})
        EXPECT_EQ(seen.dict.dump().find(secret), std::string::npos) << "nothing of the order: " << secret;
    EXPECT_EQ(detail(bob, "999").kind, "failed") << "an id of no order";
    EXPECT_EQ(codeOf(cancel(bob, ordernum)), resultCodes::kNotFound);
    EXPECT_EQ(codeOf(pay(bob, ordernum)), resultCodes::kNotFound);
    EXPECT_EQ(codeOf(openOrder(bob)), resultCodes::kNotFound) << "Bob has no open order";
    EXPECT_TRUE(list(bob, "0", "1").array.empty());
    // An empty number must not be taken to mean the buyer's latest order, even though Ann has one
    // open.
    EXPECT_EQ(codeOf(cancel(ann, "")), resultCodes::kNotFound);
    EXPECT_EQ(stateOf(ann, id), 5) << "untouched";
    // The order is still unpaid, which for Ann herself would be a conflict. Bob gets not-found
    // instead, so ownership is decided before the state.
    EXPECT_EQ(resultCode(release(bob, ordernum)), resultCodes::kNotFound) << "released only for its buyer";
    EXPECT_EQ(stateOf(ann, id), 5);
}

TEST_F(DevServerCoinPortalTest, EachMoveHappensOncePerOrderAndTheReleaseCreditsOnce) {
    // The amounts differ so that the balance tells what was credited: 40 is right, 70 would
    // include the cancelled order and 80 would be a double credit.
    const auto first = placed(ann, "30");
    const std::string one = first.value("ordernum", "");
    // code is the portal's answer and state the one the order has afterwards. A refused move
    // reports the state too, unchanged.
    struct Move {
        bool cancelling;
        int64_t code, state;
    };
    const auto check = [&](const std::string& ordernum, const Move& m) {
        const auto r = m.cancelling ? cancel(ann, ordernum) : pay(ann, ordernum);
        SCOPED_TRACE(std::string(m.cancelling ? "cancel " : "pay ") + r.dict.dump());
        EXPECT_EQ(coinPortalTestCode(r), m.code);
        EXPECT_EQ(r.dict.value("state", int64_t{-1}), m.state);
        EXPECT_FALSE(r.dict.value("resultMsg", "").empty());
    };
    check(one, {true, 1, 3});
    check(one, {true, 1, 3});  // a repeat answers the state reached
    check(one, {false, 0, 3}); // a cancelled order is not paid
    EXPECT_EQ(codeOf(openOrder(ann)), resultCodes::kNotFound) << "a cancelled order is not open";

    const auto second = placed(ann, "40");
    const std::string two = second.value("ordernum", "");
    // The same unpaid order gives two answers. Named, it is found but in the wrong state, a
    // conflict; unnamed, the search for an order awaiting release comes back empty.
    EXPECT_EQ(resultCode(release(ann, two)), resultCodes::kConflict) << "not reported paid yet";
    EXPECT_EQ(resultCode(release(ann)), resultCodes::kNotFound) << "none awaits release";
    check(two, {false, 1, 1});
    check(two, {false, 1, 1});
    check(two, {true, 0, 1}); // a paid order is not cancelled
    EXPECT_EQ(openOrder(ann).dict.value("ordernum", ""), two) << "awaiting release is still open";
    EXPECT_EQ(coinsOf(ann), 0) << "nothing credited before the release";

    const auto released = release(ann);
    ASSERT_EQ(resultCode(released), 1) << released.dump();
    EXPECT_EQ(released["data"].value("ordernum", ""), two);
    // The fallback is the opposite of the wanted value, here false and in the repeat below true,
    // so a reply without the key fails both times.
    EXPECT_EQ(released["data"].value("released", false), true);
    EXPECT_EQ(coinsOf(ann), 40);
    EXPECT_EQ(stateOf(ann, second.value("id", "")), 2);
    EXPECT_EQ(resultCode(release(ann)), resultCodes::kNotFound) << "nothing awaits release any more";
    const auto again = release(ann, two);
    ASSERT_EQ(resultCode(again), 1) << again.dump();
    EXPECT_EQ(again["data"].value("released", true), false) << "says it changed nothing";
    EXPECT_EQ(coinsOf(ann), 40) << "credited once";
    // Once released, a repeated payment report still answers 1 but with state 2. A client that
    // retries late learns how far the order got and does not push it back to 1.
    check(two, {false, 1, 2}); // the report was made; the order went on
    check(two, {true, 0, 2});
    EXPECT_EQ(coinsOf(ann), 40);
    EXPECT_EQ(codeOf(openOrder(ann)), resultCodes::kNotFound);
    EXPECT_EQ(resultCode(release(ann, one)), resultCodes::kConflict) << "a cancelled order is never released";
    // What `run-server money USER` prints of them.
    const std::string lines = devserver::coinportal::moneyLines(moneyOf(ann));
    // The balance has to be the first line, hence the match at position 0. The order lines may
    // stand anywhere after it.
    EXPECT_EQ(lines.rfind("coins 40\n", 0), 0u) << lines;
    EXPECT_NE(lines.find("coin order " + two + ": 40 coins by 银行卡, done\n"), std::string::npos) << lines;
    EXPECT_NE(lines.find("coin order " + one + ": 30 coins by 银行卡, cancelled\n"), std::string::npos) << lines;
}

TEST_F(DevServerCoinPortalTest, TheListPagesTwentyNewestFirstByState) {
    std::vector<nlohmann::json> orders;
    // Order i costs i coins, so orders[22] is the one of 23. Odd amounts use pay type 1 and even
    // ones type 3, which lets neighbours in the list be told apart by their pay type.
    for (int i = 1; i <= 23; ++i) orders.push_back(placed(ann, std::to_string(i), i % 2 ? "1" : "3"));
    // Bob's order is the newest of all. If the list were not limited to its buyer, it would push
    // Ann's order of 23 from the top.
    placed(bob, "5");
    for (int i : {0, 1, 2}) cancel(ann, orders[i].value("ordernum", ""));
    // Both are reported paid first, because a release of an unpaid order is refused. Afterwards
    // index 3 is in state 1, index 4 in state 2 and 18 orders are left in state 5.
    for (int i : {3, 4}) pay(ann, orders[i].value("ordernum", ""));
    release(ann, orders[4].value("ordernum", ""));

    const auto page1 = list(ann, "0", "1");
    ASSERT_EQ(page1.kind, "success");
    ASSERT_EQ(page1.array.size(), 20u);
    EXPECT_EQ(page1.array[0].value("id", ""), orders[22].value("id", "")) << "newest first";
    EXPECT_EQ(page1.array[0].value("zfje", ""), "23");
    EXPECT_EQ(page1.array[0].value("zhifu", ""), "支付宝");
    EXPECT_EQ(page1.array[0].value("ordernum", ""), orders[22].value("ordernum", ""));
    // The fallbacks differ, "" against "?", so two missing accounts cannot compare as equal.
    EXPECT_EQ(page1.array[0].value("skzh", ""), detail(ann, orders[22].value("id", "")).dict.value("zhanghao", "?"));
    EXPECT_EQ(page1.array[1].value("zhifu", ""), "银行卡");
    const auto page2 = list(ann, "0", "2");
    ASSERT_EQ(page2.array.size(), 3u);
    EXPECT_EQ(page2.array[2].value("id", ""), orders[0].value("id", ""));
    // A page past the end is an empty success, which lets a client stop paging; page "0" below is
    // an error.
    EXPECT_TRUE(list(ann, "0", "3").array.empty());
    std::set<std::string> ids;
    for (const auto* page : {&page1, &page2})
        for (const auto& o : page->array) ids.insert(o.value("id", ""));
    EXPECT_EQ(ids.size(), 23u) << "no order twice, none left out";

    // types doubles as the expected state: apart from "0", the filter's text is the number that
    // each returned order must carry.
    struct Tab {
        std::string types;
        std::vector<int> orders; // indices, newest first
    };
    for (const Tab& t : {Tab{"3", {2, 1, 0}}, Tab{"1", {3}}, Tab{"2", {4}}}) {
        SCOPED_TRACE("types " + t.types);
        const auto r = list(ann, t.types, "1");
        ASSERT_EQ(r.array.size(), t.orders.size());
        for (std::size_t i = 0; i < t.orders.size(); ++i) {
            EXPECT_EQ(r.array[i].value("id", ""), orders[t.orders[i]].value("id", ""));
            EXPECT_EQ(r.array[i].value("state", int64_t{0}), std::stoll(t.types));
        }
    }
    // 23 orders less three cancelled, one reported and one released leave 18, few enough for a
    // single page.
    EXPECT_EQ(list(ann, "5", "1").array.size(), 18u);
    for (const char* bad : {"4", "-1", "x"}) EXPECT_EQ(list(ann, bad, "1").kind, "failed") << bad;
    EXPECT_EQ(list(ann, "0", "0").kind, "failed");
}

TEST_F(DevServerCoinPortalTest, AWithdrawalDebitsWholeCoinsAndFivePercentIsTheFee) {
    // 107 is the sum of the two withdrawals that are to succeed, 100 and 7, so the last row can
    // ask for a coin with nothing left.
    ASSERT_EQ(resultCode(setCoins(ann, "107")), 1);
    // coinsAfter is the running balance, so the rows depend on their order. The fee is text with
    // two decimals.
    struct Case {
        std::string nums, address;
        bool accepted;
        std::string fee;
        int64_t coinsAfter;
    };
    // The fee is part of the sum and not added to it: 100 coins cost exactly 100, leaving 7, with
    // 5.00 as the fee. Withdrawing those 7 gives 0.35 and reaches zero, which a fee on top would
    // not allow.
    const Case cases[] = {
        {"100", "exchange-address-1", true, "5.00", 7},
        {"8", "exchange-address-1", false, "", 7}, // more than held
        {"0", "exchange-address-1", false, "", 7},
        {"", "exchange-address-1", false, "", 7},
        {"1.5", "exchange-address-1", false, "", 7},
        {"-1", "exchange-address-1", false, "", 7},
        {"abc", "exchange-address-1", false, "", 7},
        {"3", "", false, "", 7},
        {"7", "exchange-address-2", true, "0.35", 0},
        {"1", "exchange-address-2", false, "", 0},
    };
    std::vector<std::string> orderids;
    for (const auto& c : cases) {
        SCOPED_TRACE("\"" + c.nums + "\" to \"" + c.address + "\"");
        const auto r = withdraw(ann, c.nums, c.address);
        ASSERT_EQ(r.kind, "success");
        EXPECT_EQ(r.dict.value("resultCode", int64_t{-1}), c.accepted ? 1 : 0) << r.dict.dump();
        EXPECT_FALSE(r.dict.value("resultMsg", "").empty());
        if (c.accepted) {
            EXPECT_EQ(r.dict.value("fee", ""), c.fee);
            EXPECT_EQ(r.dict.value("nums", ""), c.nums);
            EXPECT_EQ(r.dict.value("address", ""), c.address);
            orderids.push_back(r.dict.value("orderid", ""));
            EXPECT_FALSE(orderids.back().empty());
        }
        EXPECT_EQ(coinsOf(ann), c.coinsAfter);
    }
    const auto money = moneyOf(ann);
    ASSERT_EQ(money["coinWithdrawals"].size(), 2u) << money.dump();
    // The stack reports the newest first while orderids is in the order made, so the indices
    // cross. Its nums is a number, unlike the text in the client's reply.
    EXPECT_EQ(money["coinWithdrawals"][0].value("orderid", ""), orderids[1]);
    EXPECT_EQ(money["coinWithdrawals"][0].value("fee", ""), "0.35");
    EXPECT_EQ(money["coinWithdrawals"][1].value("orderid", ""), orderids[0]);
    EXPECT_EQ(money["coinWithdrawals"][1].value("nums", int64_t{0}), 100);
    EXPECT_EQ(coinsOf(bob), 0) << "Bob's coins are his own";
    const std::string lines = devserver::coinportal::moneyLines(money);
    EXPECT_NE(lines.find("coin withdrawal " + orderids[0] + ": 100 coins to exchange-address-1, fee 5.00\n"),
              std::string::npos)
        << lines;

    EXPECT_NE(resultCode(setCoins(ann, "-1")), 1) << "never below zero";
    EXPECT_EQ(coinsOf(ann), 0);
    // A missing balance becomes -1 and fails. Two withdrawals and a setting of coins have gone
    // before, and none may show up in this account.
    EXPECT_EQ(as(ann, "user/getUserMoeny", {}).dict.value("balance", nlohmann::json(-1)), 0)
        << "the yuan balance is kept apart";
}

TEST_F(DevServerCoinPortalTest, TheAcceptorsQrPicturesAreServedAsPngsThatRead) {
    for (const std::string zfid : {"1", "2"}) {
        SCOPED_TRACE(zfid);
        const auto order = placed(ann, "10", zfid);
        const std::string url = detail(ann, order.value("id", "")).dict.value("zfpic", "");
        ASSERT_EQ(url.rfind(dev->baseUrl(), 0), 0u) << url;
        // The picture is asked for with nothing but its address: no token, time or signature goes
        // along.
        auto c = rawClient();
        // Cutting off the base URL takes its final slash too, so one is put back to make an
        // absolute path.
        const auto r = c.Get(("/" + url.substr(dev->baseUrl().size())).c_str());
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, 200);
        EXPECT_EQ(r->get_header_value("Content-Type"), "image/png");
        // The length is given so that exactly the eight bytes of the PNG signature are compared,
        // control characters included.
        EXPECT_EQ(r->body.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
        // Decoding the picture and reading its code back shows that it is whole and belongs to the
        // right acceptor, which a status and a header cannot.
        const auto image = platform::Image::decode(r->body);
        ASSERT_TRUE(image);
        const auto text = platform::CodeScanner::firstQrCode(*image);
        ASSERT_TRUE(text);
        // The acceptors are in the order of the pay types, so type "1" is at index 0 and type "2"
        // at index 1.
        const auto& acceptors = devserver::defaultCoinAcceptors();
        EXPECT_EQ(*text, acceptors[zfid == "1" ? 0 : 1].qrText);
    }
    auto c = rawClient();
    // In turn: a pay type without a picture, one that does not exist, a wrong ending and no name
    // at all.
    for (const char* path : {"/portal/picture/3.png", "/portal/picture/9.png", "/portal/picture/1.jpg",
                             "/portal/picture/"}) {
        const auto r = c.Get(path);
        ASSERT_TRUE(r) << path;
        EXPECT_EQ(r->status, 404) << path;
    }
}

} // namespace
