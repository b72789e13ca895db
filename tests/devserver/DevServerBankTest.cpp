// Top-ups by bank transfer on the development server, through the client's
// own API calls over loopback HTTP: the operator's receiving accounts, the
// paying cards bound, listed and deleted under the user-bound secret, the
// order that waits ten minutes on the server's clock, and the stack's
// confirmation that credits it once and tells the user (98 from "1100").

#include "DevServerTestSupport.h"
#include "HttpTestServer.h"

#include "ZPServer+Wallet.h"

#include <gtest/gtest.h>

namespace {

// Drives bank cards and top-up orders through the client's wallet calls and confirms the transfers
// with a stack command, as the operator's side would. The server under test posts its notices to a
// second local HTTP server, xmpp, where the tests pick them up. Time comes from serverTime, which
// the tests move forward by hand to reach the end of an order's life without waiting. A top-up
// runs from order through confirm to the balance, the notice and the bill.
class DevServerBankTest : public DevServerTest {
protected:
    static constexpr const char* kPath = "/zin_room_messages/";

    void SetUp() override {
        // The answer is in place before any server could post to this path.
        xmpp.reply("POST", kPath, TestReply::json("{}"));
        DevServerTest::SetUp();
        auto options = serverOptions();
        options.roomMessagesUrl = xmpp.url(kPath);
        // The notice address is a start option, so the server is started again with it. The
        // accounts are signed in afterwards, at the server the tests talk to.
        startServer(options);
        cy = signedInAccount("13700006902", "Cy");
        ann = signedInAccount("13700006900", "Ann");
    }

    // Whole seconds of the clock the server goes by, for comparison with its expireTime.
    int64_t now() const { return static_cast<int64_t>(serverTime.load()); }

    // Like the helpers below, switches the acting account and leaves it switched, so a direct call
    // afterwards goes out as this user.
    RecordingCaller::Event cards(const Account& who) {
        actAs(who);
        auto caller = makeCaller();
        server().wallet().getBankInfoByUserIdReqWithToView(caller);
        return waitFor(caller);
    }
    RecordingCaller::Event bind(const Account& who, const std::string& name, const std::string& number) {
        actAs(who);
        auto caller = makeCaller();
        server().wallet().userBindBankInfoReqWithRealName(name, number, caller);
        return waitFor(caller);
    }
    RecordingCaller::Event unbind(const Account& who, const std::string& bankId) {
        actAs(who);
        auto caller = makeCaller();
        server().wallet().deleteBankInfoByIdReqWithBankId(bankId, caller);
        return waitFor(caller);
    }
    // The amount stays text, so that values such as "ten" can reach the server.
    RecordingCaller::Event order(const Account& who, const std::string& amount) {
        actAs(who);
        auto caller = makeCaller();
        server().wallet().payGetOrderDetailsReqWithSerialAmount(amount, caller);
        return waitFor(caller);
    }
    // Names the user by phone and gives no order number; the server has to find the waiting order
    // itself.
    nlohmann::json confirm(const Account& who) {
        return stackCommand({{"command", "confirm-bank-order"}, {"user", who.phone}});
    }
    // A missing balance gives null, which does not equal 0, so a failed request cannot pass for an
    // empty account.
    nlohmann::json balanceOf(const Account& who) {
        return as(who, "user/getUserMoeny", {}).dict.value("balance", nlohmann::json());
    }

    HttpTestServer xmpp;
    Account ann, cy;
};

TEST_F(DevServerBankTest, TheOperatorsAccountsAndTheUsersCardsHaveTheShapesTheScreenReads) {
    actAs(ann);
    auto caller = makeCaller();
    server().wallet().getPayBankListWithView(caller);
    const auto accounts = waitFor(caller);
    ASSERT_EQ(accounts.kind, "success");
    ASSERT_GE(accounts.array.size(), 2u) << "tabs to choose from";
    // Each field must be non-empty text, including id, payType and status, which could easily turn
    // into numbers.
    for (const auto& account : accounts.array)
        for (const char* key : {"id", "bankName", "accountName", "bankNumber", "accountAddr", "payType", "name", "status"})
            EXPECT_TRUE(account[key].is_string() && !account[key].get<std::string>().empty()) << key;

    auto listed = cards(ann);
    ASSERT_EQ(listed.kind, "success") << listed.dict.dump();
    EXPECT_EQ(listed.dict["pageData"], nlohmann::json::array());

    const auto bound = bind(ann, "Ann Lee", "6222020200112233445");
    ASSERT_EQ(bound.kind, "success") << bound.dict.dump();
    EXPECT_EQ(bound.dict.value("code", 0), 1);
    EXPECT_FALSE(bound.dict.value("msg", std::string()).empty());
    listed = cards(ann);
    ASSERT_EQ(listed.dict["pageData"].size(), 1u);
    const auto card = listed.dict["pageData"][0];
    EXPECT_EQ(card.value("bankNumber", std::string()), "6222020200112233445");
    EXPECT_EQ(card.value("bankUserName", std::string()), "Ann Lee");
    EXPECT_FALSE(card.value("bankName", std::string()).empty());
    const std::string bankId = card.value("bankId", std::string());
    ASSERT_FALSE(bankId.empty());
    EXPECT_EQ(cards(cy).dict["pageData"], nlohmann::json::array()) << "each user's own";

    // A card the server cannot take is answered with "code" 0 and its
    // message, which the pop-up shows.
    for (const auto& [name, number] : {std::pair{"Ann Lee", "6222020200112233445"}, std::pair{"Ann Lee", "62220202001"},
                                       std::pair{"Ann Lee", "62220202001122334455"},
                                       std::pair{"Ann Lee", "6222 0202 0011 2233"}, std::pair{"   ", "6222020200112233"}}) {
        SCOPED_TRACE(std::string(name) + " / " + number);
        // The rows are the card already bound, 11 digits, 20 digits, digits with spaces, and a
        // blank name. The 19 digits bound above are accepted. The call itself counts as a success,
        // so a caller has to read "code" to learn of the refusal.
        const auto refused = bind(ann, name, number);
        ASSERT_EQ(refused.kind, "success") << refused.dict.dump();
        EXPECT_EQ(refused.dict.value("code", -1), 0);
        EXPECT_FALSE(refused.dict.value("msg", std::string()).empty());
    }
    EXPECT_EQ(cards(ann).dict["pageData"].size(), 1u);

    // Someone else's card gets the same answer as one that does not exist, and the next line shows
    // it was not deleted.
    EXPECT_EQ(codeOf(unbind(cy, bankId)), resultCodes::kNotFound) << "another user's card";
    ASSERT_EQ(unbind(ann, bankId).kind, "success");
    EXPECT_EQ(cards(ann).dict["pageData"], nlohmann::json::array());
    EXPECT_EQ(codeOf(unbind(ann, bankId)), resultCodes::kNotFound) << "gone";

    // The card paths take only their user-bound secret.
    const std::string t = std::to_string(now());
    for (const auto& [path, extra] :
         {std::pair<std::string, httplib::Params>{"bank/getBankInfoByUserId", {}},
          std::pair<std::string, httplib::Params>{"bank/userBindBandInfo", {{"realName", "A"}, {"cardNum", "6222020200112233"}}},
          std::pair<std::string, httplib::Params>{"bank/delBankInfoById", {{"bankId", bankId}}}}) {
        SCOPED_TRACE(path);
        // Both secrets use the right key and the current time, so a stale time cannot be the
        // reason for the refusal. The second adds the user id and token and still does not satisfy
        // these paths.
        for (const std::string& secret :
             {md5(std::string(kApiKey) + t), md5(std::string(kApiKey) + t + std::to_string(ann.userId) + ann.token)}) {
            auto fields = extra;
            fields.emplace("access_token", ann.token);
            fields.emplace("time", t);
            fields.emplace("secret", secret);
            // The card in bankId is already deleted, so this code, rather than the one for not
            // found, shows that the signature is checked before the lookup.
            EXPECT_EQ(resultCode(rawPost(path, fields).reply), resultCodes::kBadSignature);
        }
    }
    EXPECT_EQ(cards(ann).dict["pageData"], nlohmann::json::array());
}

TEST_F(DevServerBankTest, AnOrderWaitsTenMinutesAndTheConfirmationCreditsItOnce) {
    const auto placed = order(ann, "10.00");
    ASSERT_EQ(placed.kind, "success") << placed.dict.dump();
    EXPECT_EQ(placed.dict.value("resultCode", 0), 1) << "what the screen reads";
    EXPECT_EQ(placed.dict.value("expireTime", int64_t{0}), now() + 600);
    EXPECT_EQ(balanceOf(ann), 0) << "nothing until the transfer arrives";

    // The last second in which the order still waits: it runs out at 600.
    serverTime = serverTime + 599;
    const auto confirmed = confirm(ann);
    ASSERT_EQ(resultCode(confirmed), 1) << confirmed.dump();
    // The confirmation gives amounts as text with two decimals, while the user's balance and the
    // notice carry the plain number 10.
    EXPECT_EQ(confirmed["data"].value("amount", std::string()), "10.00");
    EXPECT_EQ(confirmed["data"].value("balance", std::string()), "10.00");
    EXPECT_EQ(balanceOf(ann), 10);

    // Hands over the notices posted since the last call, which is why the same call further down
    // can expect an empty list.
    const auto told = postedNotices(xmpp, kPath, kFeedSecret);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].value("from", std::string()), "1100@localhost");
    EXPECT_EQ(told[0]["to"], nlohmann::json::array({std::to_string(ann.userId) + "@localhost"}));
    const auto& body = told[0]["body"];
    EXPECT_EQ(body.value("type", 0), 98);
    EXPECT_EQ(body.value("fromUserId", std::string()), "1100");
    EXPECT_EQ(body["content"].value("payStatus", -1), 1);
    EXPECT_EQ(body["content"]["amount"], 10);
    EXPECT_FALSE(body["content"].value("statusMsg", std::string()).empty());

    const auto again = confirm(ann);
    EXPECT_EQ(resultCode(again), resultCodes::kNotFound) << "credited once";
    EXPECT_FALSE(again.value("resultMsg", std::string()).empty());
    EXPECT_EQ(balanceOf(ann), 10);
    EXPECT_TRUE(postedNotices(xmpp, kPath, kFeedSecret).empty());

    // Ten minutes later an order no longer waits.
    ASSERT_EQ(order(ann, "5").kind, "success");
    // Exactly the expireTime of this order, so the end itself no longer counts as waiting.
    serverTime = serverTime + 600;
    EXPECT_EQ(resultCode(confirm(ann)), resultCodes::kNotFound) << "ran out";
    EXPECT_EQ(resultCode(confirm(cy)), resultCodes::kNotFound) << "no order at all";
    EXPECT_EQ(balanceOf(ann), 10);

    // Zero in either spelling, a negative amount, a third decimal and a word are refused when the
    // order is placed.
    for (const char* amount : {"0", "0.00", "-1", "1.234", "ten"})
        EXPECT_EQ(codeOf(order(ann, amount)), resultCodes::kBadParameter) << amount;

    actAs(ann);
    auto caller = makeCaller();
    server().wallet().QV_getConsumeRecordWithIndex(0, caller);
    const auto bill = waitFor(caller);
    // Two orders were placed and several confirmations tried, but only the credited top-up makes a
    // record.
    ASSERT_EQ(bill.dict["pageData"].size(), 1u);
    EXPECT_EQ(bill.dict["pageData"][0]["money"], 10);
    EXPECT_EQ(bill.dict["pageData"][0].value("desc", std::string()), "Top-up by bank transfer");
    expectLedgerWhole();
}

} // namespace
