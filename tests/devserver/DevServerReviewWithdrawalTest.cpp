// Withdrawals for review on the development server, through the client's
// own API call over loopback HTTP: the request to one of the user's own
// accounts or to a member account holds its fen at once; the operator's
// approval keeps them out, a refusal books them back once; the bill shows
// the request's row with its review state; a retry is answered as the
// first; the refusals leave the balance as it was.

#include "DevServerTestSupport.h"

#include "ZPServer+Wallet.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

// Drives withdrawals that wait for an operator, from the client's wallet call to the balance and
// the bill. SetUp gives Ann 5000 fen, a pay password and two accounts, and gives Bob a card that
// she must not be able to use. A request is signed by secretOf, sent by withdraw, then settled by
// decide, which plays the operator; fenOf and billRows read the outcome. The server's clock is
// shared state: now() supplies the time that goes into both the request and its digest. Amounts in
// requests are decimal text, while balances are counted in fen.
class DevServerReviewWithdrawalTest : public DevServerTest {
protected:
    static constexpr const char* kPay = "135790";

    // The feature is switched on with a minimum of 10.00 before the server starts. Bob gets no
    // balance or pay password here; the test that needs them sets them itself.
    void SetUp() override {
        DevServerTest::SetUp();
        auto options = serverOptions();
        options.wallet.withdrawToAdmin = true;
        options.wallet.minWithdrawToAdmin = "10";
        startServer(options);
        bob = signedInAccount("13700006911", "Bob");
        ann = signedInAccount("13700006910", "Ann");
        ASSERT_TRUE(dev->setPayPassword(ann.userId, kPay));
        // changeBalance returns the new balance, so this also proves that Ann started from zero.
        ASSERT_EQ(dev->changeBalance(ann.userId, 5000), 5000);
        alipay = addAccount(ann, 1, {{"alipayName", "Ann"}, {"alipayNumber", "ann@example.com"}});
        card = addAccount(ann, 5, {{"bankUserName", "Ann"}, {"bankCardNo", "6222020000000001"}, {"bankName", "ICBC"}});
        bobsCard =
            addAccount(bob, 5, {{"bankUserName", "Bob"}, {"bankCardNo", "6222020000000002"}, {"bankName", "ICBC"}});
        ASSERT_FALSE(alipay.empty() || card.empty() || bobsCard.empty());
    }

    int64_t now() const { return static_cast<int64_t>(serverTime.load()); }

    // An account added through the stack's path; its id as the list gives it.
    std::string addAccount(const Account& who, int64_t type, Form form) {
        // The form is a copy, so the type can be appended without touching the caller's fields.
        form.emplace_back("type", std::to_string(type));
        const auto added = as(who, "user/withdrawMethodSet", form);
        EXPECT_EQ(added.kind, "success") << added.dict.dump();
        const auto listed = as(who, "user/withdrawMethodGet", {});
        const char* list = type == 1 ? "alipayMethod" : type == 5 ? "bankCardMethod" : "otherMethod";
        const char* key = type == 1 ? "alipayId" : type == 5 ? "bankId" : "otherId";
        const auto accounts = listed.dict.value(list, nlohmann::json::array());
        // Takes the last entry as the account just added. An empty list gives an empty id, which
        // the assertion at the end of SetUp stops on.
        return accounts.empty() ? std::string() : accounts.back().value(key, "");
    }

    // The inner digest covers key, time and amount; the outer one adds the user id, the token and
    // the digest of the pay password. The amount enters as text, so "12.5" and "12.50" give
    // different secrets, and the same text must be sent in the request.
    std::string secretOf(const Account& from, int64_t time, const std::string& amount,
                         const std::string& payPassword = kPay) const {
        return md5(md5(std::string(kApiKey) + std::to_string(time) + amount) + std::to_string(from.userId) +
                   from.token + md5(payPassword));
    }

    // The context is the id of an own account, or "name:amount" with an empty type for a member
    // account.
    struct Request {
        std::string amount = "12.5";
        std::string context;
        nlohmann::json type = "1";
        std::optional<int64_t> time = std::nullopt;
        std::string secret = {}; // the right one when empty
    };
    RecordingCaller::Event withdraw(const Account& who, const Request& r) {
        // Fixed once, because the digest and the request must carry the same time.
        const int64_t t = r.time.value_or(now());
        actAs(who);
        auto caller = makeCaller();
        server().wallet().userWithdrawalWithUserId(std::to_string(who.userId), r.amount,
                                                   r.secret.empty() ? secretOf(who, t, r.amount) : r.secret,
                                                   r.context, r.type, caller, t);
        return waitFor(caller);
    }

    // A change of 0 reads the balance. A failure gives -1, which no expected balance equals.
    int64_t fenOf(const Account& who) { return dev->changeBalance(who.userId, 0).value_or(-1); }

    // The bill's rows of one type, newest first.
    nlohmann::json billRows(const Account& who, int64_t type) {
        // Reads a single page of 50 rows, so a test with a longer bill would miss some.
        const auto bill = as(who, "user/consumeRecord/list", {{"pageIndex", 0}, {"pageSize", 50}});
        EXPECT_EQ(bill.kind, "success") << bill.dict.dump();
        nlohmann::json rows = nlohmann::json::array();
        for (const auto& row : bill.dict.value("pageData", nlohmann::json::array()))
            if (row.value("type", int64_t{0}) == type) rows.push_back(row);
        return rows;
    }

    // Names the user but no request, so tests keep at most one request waiting when they call it.
    nlohmann::json decide(const char* command, const Account& who) {
        return stackCommand({{"command", command}, {"user", who.phone}});
    }

    Account ann, bob;
    std::string alipay, card, bobsCard;
};

TEST_F(DevServerReviewWithdrawalTest, ARequestHoldsTheMoneyUntilTheOperatorApprovesOrRefusesIt) {
    const auto first = withdraw(ann, {"12.5", alipay, "1"});
    ASSERT_EQ(first.kind, "success") << first.dict.dump();
    EXPECT_EQ(resultCode(first.dict), 1) << "the screen reads the whole reply";
    // 12.5 is 1250 fen, which leaves 3750 before any decision is made.
    EXPECT_EQ(fenOf(ann), 5000 - 1250) << "held at once";
    auto rows = billRows(ann, 15);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["status"], 2) << "waiting for review";
    EXPECT_EQ(rows[0]["money"], -12.5);

    const auto approved = decide("approve-withdrawal", ann);
    ASSERT_EQ(resultCode(approved), 1) << approved.dump();
    // The operator's reply gives the balance as text with two decimals, whereas the bill's money
    // is a number.
    EXPECT_EQ(approved["data"]["balance"], "37.50");
    EXPECT_EQ(billRows(ann, 15)[0]["status"], 1);
    EXPECT_EQ(fenOf(ann), 3750) << "paid out: nothing comes back";

    // Moves the clock on a second, so the next request and its digest carry a time of their own.
    serverTime = serverTime.load() + 1;
    const auto second = withdraw(ann, {"20", card, "5"});
    ASSERT_EQ(second.kind, "success") << second.dict.dump();
    EXPECT_EQ(fenOf(ann), 1750);
    const auto refused = decide("refuse-withdrawal", ann);
    ASSERT_EQ(resultCode(refused), 1) << refused.dump();
    EXPECT_EQ(refused["data"]["balance"], "37.50");
    EXPECT_EQ(fenOf(ann), 3750) << "a refusal gives the fen back";
    rows = billRows(ann, 15);
    ASSERT_EQ(rows.size(), 2u);
    // Newest first: row 0 is the refused 20 and row 1 the approved 12.5, whose state the refusal
    // must not change.
    EXPECT_EQ(rows[0]["status"], 3);
    EXPECT_EQ(rows[1]["status"], 1);
    // The refund is a row of its own with type 17 and a positive amount; the refused request stays
    // in the bill beside it.
    const auto returned = billRows(ann, 17);
    ASSERT_EQ(returned.size(), 1u);
    EXPECT_EQ(returned[0]["money"], 20);

    // Nothing is waiting any more, so a second refusal finds no request and the 20 isn't booked
    // back twice.
    EXPECT_EQ(resultCode(decide("refuse-withdrawal", ann)), resultCodes::kNotFound) << "decided once";
    EXPECT_EQ(fenOf(ann), 3750);
    expectLedgerWhole();
}

TEST_F(DevServerReviewWithdrawalTest, AMemberAccountNamesItselfWithTheAmountAndAnEmptyType) {
    const auto sent = withdraw(ann, {"10", "ab12:10", ""});
    ASSERT_EQ(sent.kind, "success") << sent.dict.dump();
    EXPECT_EQ(fenOf(ann), 4000);
    // The context's amount is compared by value: 10.50 matches 10.5, and 1050 fen leave 2950. The
    // amount field itself is stricter, as the refusals show for "12.50".
    const auto typed = withdraw(ann, {"10.5", "ab12:10.50", "", now() + 1});
    ASSERT_EQ(typed.kind, "success") << "the context's amount as typed: " << typed.dict.dump();
    EXPECT_EQ(fenOf(ann), 2950);
}

TEST_F(DevServerReviewWithdrawalTest, ARetryWithTheSameTimeAndSecretIsAnsweredAsTheFirst) {
    // With one time for both calls, the two secrets come out equal as well, which is what marks
    // the second as a retry.
    const int64_t t = now();
    const auto first = withdraw(ann, {"12.5", alipay, "1", t});
    ASSERT_EQ(first.kind, "success") << first.dict.dump();
    const auto again = withdraw(ann, {"12.5", alipay, "1", t});
    ASSERT_EQ(again.kind, "success") << again.dict.dump();
    EXPECT_EQ(again.dict["data"], first.dict["data"]);
    EXPECT_EQ(fenOf(ann), 3750) << "held once";
    EXPECT_EQ(billRows(ann, 15).size(), 1u);
}

TEST_F(DevServerReviewWithdrawalTest, TheUserIsTheTokensWhateverTheFormSays) {
    // Bob could pay for the request himself, so charging the user named in the form would show in
    // his balance.
    ASSERT_TRUE(dev->setPayPassword(bob.userId, kPay));
    ASSERT_EQ(dev->changeBalance(bob.userId, 3000), 3000);
    const int64_t t = now();
    // Sent without withdraw(), which takes the form's user and the session from the same account.
    // The digest is made with Ann's id and token.
    const auto r = as(ann, "user/transferToAdmin",
                      {{"userId", std::to_string(bob.userId)},
                       {"amount", "12.5"},
                       {"secret", secretOf(ann, t, "12.5")},
                       {"context", alipay},
                       {"type", "1"},
                       {"time", t}});
    ASSERT_EQ(r.kind, "success") << r.dict.dump();
    EXPECT_EQ(fenOf(ann), 3750);
    EXPECT_EQ(fenOf(bob), 3000);
}

TEST_F(DevServerReviewWithdrawalTest, TheRefusalsLeaveTheBalanceAsItWas) {
    struct Case {
        const char* what;
        Request request;
        int64_t code;
    };
    // Has the form of a real digest, so its value is what gets refused.
    const std::string wrong = md5("not the digest");
    // The limits are tested one fen off: 9.99 against the minimum of 10 and 50.01 against a
    // balance of 50.00. An unknown account, Bob's card and an id under the wrong type all get the
    // same answer.
    for (const auto& c : {
             Case{"below the minimum", {"9.99", alipay, "1"}, resultCodes::kNotPermitted},
             Case{"above the balance", {"50.01", alipay, "1"}, resultCodes::kBalanceLow},
             Case{"the wrong digest", {"12.5", alipay, "1", std::nullopt, wrong}, resultCodes::kWrongLogin},
             Case{"an unknown account", {"12.5", "999999", "1"}, resultCodes::kNotFound},
             Case{"someone else's account", {"12.5", bobsCard, "5"}, resultCodes::kNotFound},
             Case{"an account of another type", {"12.5", alipay, "5"}, resultCodes::kNotFound},
             Case{"a member account's other amount", {"12.5", "ab12:12", ""}, resultCodes::kBadParameter},
             Case{"a member account without its name", {"12.5", ":12.5", ""}, resultCodes::kBadParameter},
             Case{"a member account without the amount", {"12.5", "ab12", ""}, resultCodes::kBadParameter},
             Case{"an amount not in its shortest form", {"12.50", alipay, "1"}, resultCodes::kBadParameter},
             Case{"no amount", {"abc", alipay, "1"}, resultCodes::kBadParameter},
         }) {
        SCOPED_TRACE(c.what);
        const auto r = withdraw(ann, c.request);
        EXPECT_EQ(codeOf(r), c.code) << r.dict.dump();
    }
    EXPECT_EQ(fenOf(ann), 5000);
    // A refused request must not leave a row in the bill either.
    EXPECT_TRUE(billRows(ann, 15).empty());
    // Exactly the balance is still allowed: 5000 fen held from 5000 leaves 0.
    const auto exact = withdraw(ann, {"50", alipay, "1"});
    ASSERT_EQ(exact.kind, "success") << "the whole balance: " << exact.dict.dump();
    EXPECT_EQ(fenOf(ann), 0);
    expectLedgerWhole();
}

} // namespace
