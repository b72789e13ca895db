// Following the stack's public account: at once, with no request to accept;
// the followed list names it as a public account ("toUserType" 2), and an
// unfollow takes it off that list, once.

#include "DevServerTestSupport.h"

#include "PublicAccounts.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

class DevServerPublicAccountsTest : public DevServerTest {
protected:
    const std::string account = std::to_string(devserver::kPublicAccountId);

    // The item of the public account in the acting user's followed list.
    std::optional<nlohmann::json> listedAccount() {
        auto r = send("friends/attention/list", {{"userId", server().myself->userId}, {"access_token", tokenField()}},
                      "?pageIndex=0&pageSize=12");
        EXPECT_EQ(r.kind, "success") << r.dict.dump();
        for (const auto& item : r.array)
            if (item.value("toUserId", int64_t{0}) == devserver::kPublicAccountId) return item;
        return std::nullopt;
    }
    RecordingCaller::Event unfollow() {
        return send("friends/attention/delete", {{"toUserId", account}, {"access_token", tokenField()}});
    }
};

TEST_F(DevServerPublicAccountsTest, FollowedAtOnceListedAsPublicAndUnfollowedOnce) {
    signedInAccount("13700000095", "Alice");
    EXPECT_FALSE(listedAccount());
    auto followed = send("friends/attention/add", {{"toUserId", account}, {"fromAddType", 4}, {"access_token", tokenField()}});
    ASSERT_EQ(followed.kind, "success") << followed.dict.dump();
    EXPECT_EQ(followed.dict.value("type", 0), 2) << "no request waits for the account";

    auto item = listedAccount();
    ASSERT_TRUE(item);
    EXPECT_EQ(item->value("toUserType", 0), 2);
    EXPECT_EQ(item->value("status", 0), 2);
    EXPECT_EQ(item->value("toNickname", std::string()), devserver::kPublicAccountName);
    EXPECT_EQ(item->value("fromAddType", 0), 4);
    // Following again changes nothing.
    EXPECT_EQ(send("friends/attention/add", {{"toUserId", account}, {"access_token", tokenField()}}).dict.value("type", 0), 2);

    ASSERT_EQ(unfollow().kind, "success");
    EXPECT_FALSE(listedAccount());
    auto again = unfollow();
    EXPECT_EQ(again.kind, "failed") << "nothing left to unfollow";

    // A second user's follow is theirs alone.
    signedInAccount("13700000096", "Bob");
    EXPECT_FALSE(listedAccount());
    ASSERT_EQ(send("friends/attention/add", {{"toUserId", account}, {"access_token", tokenField()}}).dict.value("type", 0), 2);
    EXPECT_TRUE(listedAccount());
}

TEST_F(DevServerPublicAccountsTest, AnOrdinaryUserStillWaitsForAcceptance) {
    auto bob = signedInAccount("13700000097", "Bob");
    signedInAccount("13700000098", "Alice");
    auto r = send("friends/attention/add",
                  {{"toUserId", std::to_string(bob.userId)}, {"access_token", tokenField()}});
    EXPECT_EQ(r.dict.value("type", 0), 1);
}

} // namespace
