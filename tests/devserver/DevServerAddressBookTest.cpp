// Phone address books as the client uploads them: which numbers belong to
// users of the stack, and whether those are friends already.

#include "DevServerTestSupport.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <set>

namespace {

// Uploads phone lists as Alice and compares the server's matches with the accounts it knows. The
// reply to an upload covers just the entries of that upload, while getAll reads back everything
// the user has stored so far, so the tests use the pair to tell matching from keeping. Requests go
// out under the token of the acting account, which actAs switches. Malformed lists are sent past
// the upload helper as raw text, and getAll then shows that nothing was stored.
class DevServerAddressBookTest : public DevServerTest {
protected:
    void SetUp() override {
        DevServerTest::SetUp();
        // Bob comes first because the account signed in last is the acting one, and the tests
        // start out as Alice.
        bob = signedInAccount("13700000031", "Bob");
        alice = signedInAccount("13700000030", "Alice");
    }

    static nlohmann::json entry(const std::string& number, const std::string& name) {
        return {{"toTelephone", number}, {"toRemarkName", name}};
    }
    // The list travels as JSON text inside a single form field, hence the dump().
    RecordingCaller::Event upload(const nlohmann::json& entries) {
        return send("addressBook/upload", {{"uploadJsonStr", entries.dump()}, {"access_token", tokenField()}});
    }
    RecordingCaller::Event getAll() { return send("addressBook/getAll", {{"access_token", tokenField()}}); }
    // A set makes the comparison independent of the reply's order. An item without toUserId adds
    // 0, which matches no expected set.
    static std::set<int64_t> usersIn(const nlohmann::json& items) {
        std::set<int64_t> ids;
        for (const auto& item : items) ids.insert(item.value("toUserId", int64_t{0}));
        return ids;
    }

    Account alice, bob;
};

TEST_F(DevServerAddressBookTest, UploadedNumbersOfUsersComeBackWithThoseUsers) {
    // The uploaded numbers carry 86 in front of the registered ones: 8613700000031 finds the
    // account 13700000031. The second number has no account until Carol registers it further down.
    auto r = upload(nlohmann::json::array({entry("8613700000031", "Bobby"), entry("8613999999999", "Nobody"),
                                           entry("8613700000030", "Me")}));
    ASSERT_EQ(r.kind, "success") << r.dict.dump();
    // Only Bob is a user (my own number is not a contact of mine).
    ASSERT_EQ(r.array.size(), 1u) << r.array.dump();
    const auto& item = r.array[0];
    EXPECT_EQ(item.value("toUserId", int64_t{0}), bob.userId);
    EXPECT_EQ(item.value("toUserName", ""), "Bob");
    EXPECT_EQ(item.value("toTelephone", ""), "8613700000031");
    EXPECT_EQ(item.value("toRemarkName", ""), "Bobby");
    EXPECT_EQ(item.value("registerEd", 0), 1);
    EXPECT_GT(item.value("registerTime", int64_t{0}), 0);
    // The default of -1 keeps a missing status from passing as 0.
    EXPECT_EQ(item.value("status", -1), 0) << "not friends yet";

    // Friends both ways: the next upload says so.
    ASSERT_EQ(send("friends/attention/add", {{"toUserId", std::to_string(bob.userId)}, {"access_token", tokenField()}})
                  .kind,
              "success");
    actAs(bob);
    ASSERT_EQ(
        send("friends/attention/add", {{"toUserId", std::to_string(alice.userId)}, {"access_token", tokenField()}}).kind,
        "success");
    EXPECT_TRUE(getAll().array.empty()) << "Bob uploaded nothing";
    actAs(alice);
    r = upload(nlohmann::json::array({entry("8613700000031", "Bob B.")}));
    ASSERT_EQ(r.array.size(), 1u);
    EXPECT_EQ(r.array[0].value("status", -1), 1);
    EXPECT_EQ(r.array[0].value("toRemarkName", ""), "Bob B.");

    // The whole list is kept: a number registered later shows in it.
    auto carol = signedInAccount("13999999999", "Carol");
    actAs(alice);
    const auto all = getAll();
    ASSERT_EQ(all.kind, "success");
    // Carol's number was in the first upload only, so the second upload added to the stored list
    // and did not replace it.
    EXPECT_EQ(usersIn(all.array), (std::set<int64_t>{bob.userId, carol.userId}));
    for (const auto& i : all.array) EXPECT_FALSE(i.contains("status")) << i.dump();
    // An empty upload is answered with an empty list.
    r = upload(nlohmann::json::array());
    ASSERT_EQ(r.kind, "success");
    EXPECT_TRUE(r.array.empty());
}

TEST_F(DevServerAddressBookTest, MalformedUploadsAreRefusedWholeAndStoreNothing) {
    // Where a list holds a bad entry next to Bob's valid one, the valid one must not be stored
    // either.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"not JSON", "[{"},
        {"an object", entry("8613700000031", "Bob").dump()},
        {"a list of texts", R"(["8613700000031"])"},
        {"letters in a number", nlohmann::json::array({entry("8613700000031", "Bob"), entry("86137abc", "X")}).dump()},
        {"a number too short", nlohmann::json::array({entry("8613700000031", "Bob"), entry("86", "X")}).dump()},
        {"a name too long", nlohmann::json::array({entry("8613700000031", std::string(200, 'n'))}).dump()},
    };
    for (const auto& [what, text] : cases) {
        SCOPED_TRACE(what);
        const auto r = send("addressBook/upload", {{"uploadJsonStr", text}, {"access_token", tokenField()}});
        EXPECT_EQ(r.kind, "failed");
        EXPECT_EQ(r.dict.value("resultCode", 0), 1010101);
    }
    EXPECT_TRUE(getAll().array.empty());
    // Without a token nothing is served.
    server().access_token = "not-a-token";
    EXPECT_EQ(getAll().kind, "failed");
}

} // namespace
