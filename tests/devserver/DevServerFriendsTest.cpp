// Friend requests, the black list and labels, as the client sends them.

#include "DevServerTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Sends the client's friend, black list and label requests and judges them by the answer's type or
// code and by lists fetched afterwards. Requests go out as the acting user, and a sign-in makes
// the new account that user: Alice signs in last in SetUp, so a test starts as her until it calls
// actAs or signs another account in. What one user does is therefore checked from the other's side
// by switching in between.
class DevServerFriendsTest : public DevServerTest {
protected:
    void SetUp() override {
        DevServerTest::SetUp();
        bob = signedInAccount("13700000031", "Bob");
        alice = signedInAccount("13700000030", "Alice");
    }

    // Asks as the acting user. In the answers below, type 1 is a request that waits, 3 one that
    // was waiting already, 2 a friendship made at once and 4 one made by accepting.
    RecordingCaller::Event add(const Account& to) {
        return send("friends/attention/add",
                    {{"toUserId", std::to_string(to.userId)}, {"fromAddType", 6}, {"access_token", tokenField()}});
    }

    // The status of `to` in the acting user's contact list; 0 when absent.
    int64_t listedStatus(const Account& to) {
        // Reads the first page of twelve, which is ample for the two or three accounts of a test.
        auto r = send("friends/attention/list", {{"userId", server().myself->userId}, {"access_token", tokenField()}},
                      "?pageIndex=0&pageSize=12");
        EXPECT_EQ(r.kind, "success");
        for (const auto& item : r.array)
            if (item.value("toUserId", int64_t{0}) == to.userId) return item.value("status", int64_t{0});
        return 0;
    }

    Account alice, bob;
};

TEST_F(DevServerFriendsTest, RequestWaitsForAcceptanceUnlessVerificationIsOff) {
    // Bob verifies requests (the default): Alice's request waits.
    auto r = add(bob);
    ASSERT_EQ(r.kind, "success");
    EXPECT_EQ(r.dict.value("type", 0), 1);
    EXPECT_EQ(add(bob).dict.value("type", 0), 3) << "asking again still waits";
    // Status 1 is the asking side of an open request; Bob's own list, read next, does not show
    // Alice at all.
    EXPECT_EQ(listedStatus(bob), 1);

    // Bob accepts by adding Alice (from the request list: fromAddType 0).
    actAs(bob);
    EXPECT_EQ(listedStatus(alice), 0);
    r = send("friends/attention/add", {{"toUserId", std::to_string(alice.userId)}, {"fromAddType", 0}, {"access_token", tokenField()}});
    // Adding someone whose request is waiting accepts it, so one call brings both lists to status
    // 2.
    EXPECT_EQ(r.dict.value("type", 0), 4);
    EXPECT_EQ(listedStatus(alice), 2);
    actAs(alice);
    EXPECT_EQ(listedStatus(bob), 2);

    // Carol turns verification off: friends at once.
    auto carol = signedInAccount("13700000032", "Carol");
    // Carol is the acting user through her sign-in just above, so the setting changed is hers and
    // not Bob's or Alice's.
    ASSERT_EQ(send("user/settings/update", {{"friendsVerify", 0}, {"access_token", tokenField()}}).kind, "success");
    actAs(alice);
    EXPECT_EQ(add(carol).dict.value("type", 0), 2);
    EXPECT_EQ(listedStatus(carol), 2);

    // Deleting the friend ends the relation on both sides.
    ASSERT_EQ(send("friends/delete", {{"toUserId", std::to_string(carol.userId)}, {"access_token", tokenField()}}).kind,
              "success");
    EXPECT_EQ(listedStatus(carol), 0);
}

TEST_F(DevServerFriendsTest, BlackListStopsRequestsUntilLifted) {
    actAs(bob);
    ASSERT_EQ(send("friends/blacklist/add", {{"toUserId", std::to_string(alice.userId)}, {"access_token", tokenField()}}).kind,
              "success");
    auto list = send("friends/blacklist", {{"access_token", tokenField()}}, "?pageIndex=0&pageSize=12");
    ASSERT_EQ(list.array.size(), 1u);
    EXPECT_EQ(list.array[0].value("toUserId", int64_t{0}), alice.userId);
    // The entry is still a relation, marked by a negative status instead of being removed.
    EXPECT_EQ(list.array[0].value("status", 0), -1);

    // The same fact by another way: Alice's details, fetched by Bob, carry his own mark against
    // her under "friends".
    auto caller = makeCaller();
    server().getUser(std::to_string(alice.userId), caller);
    EXPECT_EQ(waitFor(caller).dict["friends"].value("blacklist", 0), 1);

    actAs(alice);
    auto refused = add(bob);
    EXPECT_EQ(refused.kind, "failed");
    // Blocked is a refusal of its own code, unlike the types of a request that was accepted for
    // waiting.
    EXPECT_EQ(resultCode(refused.dict), 1040301);

    actAs(bob);
    ASSERT_EQ(send("friends/blacklist/delete", {{"toUserId", std::to_string(alice.userId)}, {"access_token", tokenField()}}).kind,
              "success");
    actAs(alice);
    // Type 1 and not 3: the request refused during the block was not kept, so this one counts as
    // the first.
    EXPECT_EQ(add(bob).dict.value("type", 0), 1);
}

TEST_F(DevServerFriendsTest, LabelsHoldContacts) {
    auto created = send("friendGroup/add", {{"groupName", "Work"}, {"access_token", tokenField()}});
    ASSERT_EQ(created.kind, "success");
    const std::string groupId = created.dict.value("groupId", std::string());
    ASSERT_FALSE(groupId.empty());
    // Label names are unique for one user; the second "Work" is refused.
    EXPECT_EQ(resultCode(send("friendGroup/add", {{"groupName", "Work"}, {"access_token", tokenField()}}).dict), 1040302);

    ASSERT_EQ(send("friendGroup/updateGroupUserList",
                   {{"groupId", groupId}, {"userIdListStr", std::to_string(bob.userId)}, {"access_token", tokenField()}})
                  .kind,
              "success");
    // The rename comes after the contact is put in, so the list below also shows that a label
    // keeps its contacts under a new name.
    ASSERT_EQ(send("friendGroup/update", {{"groupId", groupId}, {"groupName", "Office"}, {"access_token", tokenField()}}).kind,
              "success");
    auto labels = send("friendGroup/list", {{"access_token", tokenField()}});
    ASSERT_EQ(labels.array.size(), 1u);
    EXPECT_EQ(labels.array[0].value("groupName", std::string()), "Office");
    EXPECT_EQ(labels.array[0]["userIdList"], nlohmann::json::array({bob.userId}));

    actAs(bob);
    EXPECT_EQ(resultCode(send("friendGroup/delete", {{"groupId", groupId}, {"access_token", tokenField()}}).dict), 1040201)
        << "another user's label is not there for Bob";
    actAs(alice);
    // Succeeds because Bob's attempt above left the label in place.
    ASSERT_EQ(send("friendGroup/delete", {{"groupId", groupId}, {"access_token", tokenField()}}).kind, "success");
    EXPECT_TRUE(send("friendGroup/list", {{"access_token", tokenField()}}).array.empty());
}

TEST_F(DevServerFriendsTest, AFriendsLabelSetComesBareOrInBracketsAndARenameMayKeepTheName) {
    const std::string bobId = std::to_string(bob.userId);
    // Filled in the order of creation: ids[0] is Gym and ids[1] is Choir, the positions membersOf
    // is called with.
    std::vector<std::string> ids;
    for (const char* name : {"Gym", "Choir"}) {
        auto created = send("friendGroup/add", {{"groupName", name}, {"access_token", tokenField()}});
        ASSERT_EQ(created.kind, "success");
        ids.push_back(created.dict.value("groupId", std::string()));
    }
    // Fetches the labels anew at each call. A label that is missing gives null, which equals
    // neither an empty list nor Bob's, so it cannot pass for an empty label.
    const auto membersOf = [&](std::size_t at) {
        for (const auto& label : send("friendGroup/list", {{"access_token", tokenField()}}).array)
            if (label.value("groupId", std::string()) == ids[at]) return label["userIdList"];
        return nlohmann::json();
    };
    struct Case {
        std::string groupIdStr;
        bool inGym, inChoir;
    };
    // The string names the whole set of labels for the friend, replacing the one before. Bob goes
    // from both labels to Choir alone, then to Gym alone, then to none, so both adding and taking
    // away are seen; the empty string clears the set.
    for (const Case& c : {Case{"[" + ids[0] + "," + ids[1] + "]", true, true}, Case{ids[1], false, true},
                          Case{"[" + ids[0] + "]", true, false}, Case{"", false, false}}) {
        ASSERT_EQ(send("friendGroup/updateFriend",
                       {{"toUserId", bobId}, {"groupIdStr", c.groupIdStr}, {"access_token", tokenField()}})
                      .kind,
                  "success")
            << c.groupIdStr;
        const auto bobOnly = nlohmann::json::array({bob.userId});
        EXPECT_EQ(membersOf(0), c.inGym ? bobOnly : nlohmann::json::array()) << c.groupIdStr;
        EXPECT_EQ(membersOf(1), c.inChoir ? bobOnly : nlohmann::json::array()) << c.groupIdStr;
    }
    // The opening bracket has no partner, and the request is refused as a bad value instead of
    // being read as the bare id.
    EXPECT_EQ(resultCode(send("friendGroup/updateFriend",
                              {{"toUserId", bobId}, {"groupIdStr", "[" + ids[0]}, {"access_token", tokenField()}})
                         .dict),
              1010101)
        << "half a bracket names no label";

    // The check for a taken name has to leave out the label being renamed, or saving it unchanged
    // would be refused.
    EXPECT_EQ(send("friendGroup/update", {{"groupId", ids[0]}, {"groupName", "Gym"}, {"access_token", tokenField()}}).kind,
              "success")
        << "a label saved under its own name";
    EXPECT_EQ(resultCode(send("friendGroup/update",
                              {{"groupId", ids[0]}, {"groupName", "Choir"}, {"access_token", tokenField()}})
                         .dict),
              1040302)
        << "another label's name is taken";
}

} // namespace
