// Withdrawal ways and accounts on the development server, through the
// client's own API calls over loopback HTTP: the ways the stack's options
// offer, accounts of each way bound, listed in their three arrays and
// looked up by their id, the bindings the server refuses, and deletions of
// the caller's own accounts only.

#include "DevServerTestSupport.h"

#include "Database.h"
#include "WithdrawAccounts.h"
#include "ZPServer+Wallet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using json = nlohmann::json;

// Drives the client's wallet calls against the development server and checks which withdrawal
// accounts may be bound, listed, found and deleted. Each helper first makes the given user the
// acting one, then sends a single call and waits for its recorded answer, so tests can switch
// between Ann and Bob from line to line. Next to that HTTP path, accountOf reads the server's
// database directly, which lets a test compare the list a client receives with what the lookup
// finds. The record builders give accepted bindings, and the refusal tests spoil them one field at
// a time.
class DevServerWithdrawAccountsTest : public DevServerTest {
protected:
    void SetUp() override {
        DevServerTest::SetUp();
        bob = signedInAccount("13700006931", "Bob");
        ann = signedInAccount("13700006930", "Ann");
    }

    RecordingCaller::Event ways(const Account& who) {
        // The wallet call takes no user, so the acting account has to be chosen before it is sent;
        // the other helpers keep the same order.
        actAs(who);
        auto caller = makeCaller();
        server().wallet().userWithdrawWayWithToView(caller);
        return waitFor(caller);
    }
    RecordingCaller::Event accounts(const Account& who) {
        actAs(who);
        auto caller = makeCaller();
        server().wallet().QV_getWithdrawalAccountListWithParam(json::object(), caller);
        return waitFor(caller);
    }
    RecordingCaller::Event add(const Account& who, const json& record) {
        actAs(who);
        auto caller = makeCaller();
        server().wallet().QV_addWithdrawalAccountWithParam(record, caller);
        return waitFor(caller);
    }
    RecordingCaller::Event remove(const Account& who, const std::string& id, const json& type) {
        actAs(who);
        auto caller = makeCaller();
        server().wallet().QV_deleteWithdrawalAccountWithAccountId(id, type, caller);
        return waitFor(caller);
    }
    // The account as withdrawaccounts::accountOf finds it in the server's
    // database (opened on a connection of its own).
    json accountOf(const Account& who, int64_t type, const std::string& id) {
        auto opened = platform::Database::open(dataFolder + "/devserver.sqlite");
        // A failed open gives the same null json as an account not found. This expectation makes
        // the test fail in that case, so the checks for null can't pass on a database that was
        // never read.
        EXPECT_TRUE(opened);
        return opened ? devserver::withdrawaccounts::accountOf(*opened.database, who.userId, type, id) : json();
    }

    static json alipay() { return {{"type", "1"}, {"alipayName", "Ann Lee"}, {"alipayNumber", "ann@example.com"}}; }
    static json bankCard() {
        return {{"type", "5"},
                {"bankUserName", "Ann Lee"},
                {"bankCardNo", "6222000011112222"},
                {"bankName", "Test Bank"},
                {"subBankName", ""},
                {"remarks", ""}};
    }
    // An account of the six-field way as its form sends it: five fields.
    static json otherWay() {
        return {{"type", "7"},           {"otherNode1", "Ann Lee"}, {"otherNode2", "T9abc"}, {"otherNode3", ""},
                {"otherNode4", "13700006930"}, {"otherNode5", ""}};
    }

    Account ann, bob;
};

TEST_F(DevServerWithdrawAccountsTest, TheWaysComeFromTheStacksOptionsInTheirOrder) {
    const auto r = ways(ann);
    ASSERT_EQ(r.kind, "success") << r.dict.dump();
    // The count is asserted, not just expected, because the loop and the lookup of entry 2 below
    // index a const array, where nlohmann::json does no range check.
    ASSERT_EQ(r.array.size(), 3u) << r.array.dump();
    const std::vector<std::string> sorts = {"1", "5", "7"};
    for (size_t i = 0; i < sorts.size(); ++i) {
        const auto& way = r.array[i];
        SCOPED_TRACE(way.dump());
        EXPECT_EQ(way["withdrawWaySort"], sorts[i]);
        EXPECT_EQ(way["withdrawWayStatus"], "1");
        for (const char* key : {"withdrawWayKeyId", "withdrawWayName", "withdrawWayTime"})
            EXPECT_TRUE(way[key].is_string() && !way[key].get<std::string>().empty()) << key;
        EXPECT_TRUE(way["withdrawKeyDetails"].is_array());
    }
    const auto& fields = r.array[2]["withdrawKeyDetails"];
    ASSERT_EQ(fields.size(), 6u);
    EXPECT_EQ(fields[0], json({{"withdrawName", "姓名"}, {"withdrawStatus", 1}}));
    // Entry 2 is the third field, sent as otherNode3. Status 0 marks it as optional, which is why
    // otherWay() may leave it empty and still be bound.
    EXPECT_EQ(fields[2]["withdrawStatus"], 0);
    EXPECT_EQ(fields[5]["withdrawStatus"], 1) << "the sixth field is required, and no account holds it";

    // The operator takes a way off: it is listed as not offered, and no
    // account of it is bound any more.
    auto options = serverOptions();
    // Index 2 is the way of sort "7", the same position it has in the answer, since the list keeps
    // the order of the options.
    options.withdrawWays[2].offered = false;
    startServer(options);
    // Ann doesn't sign in again after the restart; the calls go on with the account from SetUp.
    const auto off = ways(ann);
    ASSERT_EQ(off.array.size(), 3u);
    EXPECT_EQ(off.array[2]["withdrawWayStatus"], "0");
    EXPECT_EQ(codeOf(add(ann, otherWay())), resultCodes::kNotPermitted);
}

TEST_F(DevServerWithdrawAccountsTest, AnAccountOfEachWayIsListedInItsArrayAndFoundByItsId) {
    ASSERT_EQ(codeOf(accounts(ann)), 1);
    // The whole answer is compared, so a user without accounts must get all three keys with empty
    // arrays and nothing besides.
    EXPECT_EQ(accounts(ann).dict,
              json({{"alipayMethod", json::array()}, {"bankCardMethod", json::array()}, {"otherMethod", json::array()}}));

    // The client leaves out what the record lacks: the bank card without
    // branch and remark, the way's account with only the five nodes.
    json card = bankCard();
    card.erase("subBankName");
    card.erase("remarks");
    // The records are bound in the order 7, 5, 1, unlike the order of the arrays, so each must be
    // sorted by its type and not by when it arrived.
    for (const auto& record : {otherWay(), card, alipay()}) ASSERT_EQ(codeOf(add(ann, record)), 1) << record.dump();

    const auto listed = accounts(ann);
    ASSERT_EQ(listed.kind, "success");
    // The three sizes guard the [0] lookups that follow, which would be undefined on an empty
    // const array.
    ASSERT_EQ(listed.dict["alipayMethod"].size(), 1u);
    ASSERT_EQ(listed.dict["bankCardMethod"].size(), 1u);
    ASSERT_EQ(listed.dict["otherMethod"].size(), 1u);
    const json a = listed.dict["alipayMethod"][0];
    const json b = listed.dict["bankCardMethod"][0];
    const json o = listed.dict["otherMethod"][0];
    EXPECT_EQ(a["type"], "1");
    EXPECT_EQ(a["alipayName"], "Ann Lee");
    EXPECT_EQ(a["alipayNumber"], "ann@example.com");
    EXPECT_EQ(b["type"], "5");
    EXPECT_EQ(b["bankCardNo"], "6222000011112222");
    EXPECT_EQ(b["bankName"], "Test Bank");
    EXPECT_EQ(b["subBankName"], "") << "a branch left out is kept empty";
    EXPECT_EQ(b["remarks"], "");
    EXPECT_EQ(o["type"], "7");
    EXPECT_EQ(o["otherNode1"], "Ann Lee");
    EXPECT_EQ(o["otherNode4"], "13700006930");
    // The sixth field is required by the way's description, yet the binding passed without it and
    // the listed account doesn't invent an empty one.
    EXPECT_FALSE(o.contains("otherNode6"));
    // Each id under the key its type names, a text.
    ASSERT_TRUE(a["alipayId"].is_string() && b["bankId"].is_string() && o["otherId"].is_string());

    // The full records are compared, so the lookup must return the same fields as the list,
    // including the type and the id key.
    EXPECT_EQ(accountOf(ann, 1, a["alipayId"]), a);
    EXPECT_EQ(accountOf(ann, 5, b["bankId"]), b);
    EXPECT_EQ(accountOf(ann, 7, o["otherId"]), o);
    // Another user's, another type's, and ids that are no account's.
    EXPECT_TRUE(accountOf(bob, 1, a["alipayId"]).is_null());
    // Ann does have a bank card, so this also shows that its id differs from that of her Alipay
    // account.
    EXPECT_TRUE(accountOf(ann, 5, a["alipayId"]).is_null());
    // "1 OR 1=1" starts with a digit: a conversion that stops at the first other character would
    // read it as 1. "99999" is a well-formed number that simply belongs to no account.
    for (const char* id : {"", "x1", "1 OR 1=1", "99999"}) EXPECT_TRUE(accountOf(ann, 1, id).is_null()) << id;
    EXPECT_EQ(accounts(bob).dict["alipayMethod"], json::array()) << "Bob has none of Ann's";
}

TEST_F(DevServerWithdrawAccountsTest, ABindingOfNoOfferedWayOrWithoutARequiredFieldIsRefused) {
    struct Case {
        const char* what;
        json record;
    };
    json noName = bankCard();
    noName["bankUserName"] = "";
    json nilNumber = alipay();
    // "(null)" is the text that formatting a nil object produces in Objective-C. It is not empty,
    // so a check for emptiness alone would accept it.
    nilNumber["alipayNumber"] = "(null)";
    json noAddress = otherWay();
    // Here the key is absent altogether, whereas the bank card above carries its key with an empty
    // value; both count as missing.
    noAddress.erase("otherNode2");
    json nilPhone = otherWay();
    nilPhone["otherNode4"] = "(null)";
    json unknownWay = otherWay();
    unknownWay["type"] = "9";
    const Case cases[] = {{"bank card without its holder", noName},
                          {"Alipay account of \"(null)\"", nilNumber},
                          {"required node left out", noAddress},
                          {"required node of \"(null)\"", nilPhone},
                          {"no way of that sort", unknownWay}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto r = add(ann, c.record);
        EXPECT_NE(codeOf(r), 1);
        EXPECT_FALSE(r.dict.value("resultMsg", std::string()).empty());
    }
    // Checked once after all cases: a record stored despite its refusal would show up in one of
    // the arrays.
    const auto listed = accounts(ann).dict;
    EXPECT_TRUE(listed["alipayMethod"].empty() && listed["bankCardMethod"].empty() && listed["otherMethod"].empty());
}

TEST_F(DevServerWithdrawAccountsTest, AUserDeletesOnlyHisOwnAccounts) {
    ASSERT_EQ(codeOf(add(ann, alipay())), 1);
    // The second account is there to show later that deleting one leaves the other in place.
    ASSERT_EQ(codeOf(add(ann, otherWay())), 1);
    const auto mine = accounts(ann).dict;
    const std::string alipayId = mine["alipayMethod"][0]["alipayId"];
    const std::string otherId = mine["otherMethod"][0]["otherId"];

    struct Case {
        const char* what;
        const Account* who;
        std::string id;
        json type;
    };
    // Each case departs from the valid call (Ann, alipayId, "1") in one argument only, so the
    // refusal can be put down to that argument.
    const Case refused[] = {{"another user's", &bob, alipayId, "1"},
                            {"the id under another type", &ann, alipayId, "5"},
                            {"an unknown id", &ann, "424242", "1"},
                            {"no id at all", &ann, "", "1"}};
    for (const auto& c : refused) {
        SCOPED_TRACE(c.what);
        const auto r = remove(*c.who, c.id, c.type);
        EXPECT_NE(codeOf(r), 1);
        EXPECT_FALSE(r.dict.value("resultMsg", std::string()).empty());
    }
    EXPECT_EQ(accounts(ann).dict["alipayMethod"].size(), 1u) << "nothing was deleted";

    // The same call without any change succeeds, which confirms that the id and type used in the
    // refused cases were good.
    const auto r = remove(ann, alipayId, "1");
    ASSERT_EQ(codeOf(r), 1) << r.dict.dump();
    const auto left = accounts(ann).dict;
    EXPECT_TRUE(left["alipayMethod"].empty());
    EXPECT_EQ(left["otherMethod"].size(), 1u);
    // The account must be gone from the database lookup too, not only from the list sent to the
    // client.
    EXPECT_TRUE(accountOf(ann, 1, alipayId).is_null());
    EXPECT_NE(codeOf(remove(ann, alipayId, "1")), 1) << "a second deletion finds nothing";
    ASSERT_EQ(codeOf(remove(ann, otherId, "7")), 1);
}

} // namespace
