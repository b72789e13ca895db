// Group rooms: members and their roles.

#include "DevServerTestSupport.h"

#include <gtest/gtest.h>

namespace {

class DevServerRoomsTest : public DevServerTest {
protected:
    void SetUp() override {
        DevServerTest::SetUp();
        carol = signedInAccount("13700000042", "Carol");
        bob = signedInAccount("13700000041", "Bob");
        alice = signedInAccount("13700000040", "Alice");
        auto created = send("room/add", {{"jid", "4f2a9c0d1e3b4a5c6d7e8f9011223344"},
                                         {"name", "Team"},
                                         {"desc", "our room"},
                                         {"isLook", 1},
                                         {"isNeedVerify", 0},
                                         {"showMember", 1},
                                         {"category", 0},
                                         {"text", nlohmann::json::array({bob.userId, std::to_string(carol.userId)}).dump()},
                                         {"access_token", tokenField()}});
        ASSERT_EQ(created.kind, "success");
        roomId = created.dict.value("id", std::string());
    }

    // Role of each member as room/get lists them; 0 for a non-member.
    int64_t roleOf(const Account& who) {
        auto r = send("room/get", {{"roomId", roomId}, {"pageSize", 20000}, {"access_token", tokenField()}});
        EXPECT_EQ(r.kind, "success");
        for (const auto& m : r.dict["members"])
            if (m.value("userId", int64_t{0}) == who.userId) return m.value("role", int64_t{0});
        return 0;
    }

    int64_t removeMember(const Account& who) {
        auto r = send("room/member/delete", {{"roomId", roomId}, {"userId", who.userId}, {"access_token", tokenField()}});
        return r.kind == "success" ? 1 : resultCode(r.dict);
    }

    Account alice, bob, carol;
    std::string roomId;
};

TEST_F(DevServerRoomsTest, RolesDecideWhoMayChangeTheRoom) {
    EXPECT_EQ(roleOf(alice), 1);
    EXPECT_EQ(roleOf(bob), 3);
    EXPECT_EQ(roleOf(carol), 3);

    actAs(carol);
    EXPECT_EQ(removeMember(bob), 1040301) << "a member removes nobody";
    EXPECT_EQ(resultCode(send("room/update", {{"roomId", roomId}, {"roomName", "Mine"}, {"access_token", tokenField()}}).dict),
              1040301);

    actAs(alice);
    ASSERT_EQ(send("room/set/admin", {{"roomId", roomId}, {"touserId", std::to_string(bob.userId)}, {"type", 2},
                                      {"access_token", tokenField()}})
                  .kind,
              "success");
    actAs(bob);
    EXPECT_EQ(removeMember(alice), 1040301) << "an administrator cannot remove the owner";
    ASSERT_EQ(send("room/update", {{"roomId", roomId}, {"notice", "Meeting at ten"}, {"allowForceNotice", "1"},
                                   {"access_token", tokenField()}})
                  .kind,
              "success");
    EXPECT_EQ(removeMember(carol), 1);
    EXPECT_EQ(roleOf(carol), 0);

    auto room = send("room/getRoom", {{"roomId", roomId}, {"access_token", tokenField()}});
    EXPECT_EQ(room.dict["notice"].value("text", std::string()), "Meeting at ten");
    EXPECT_EQ(room.dict.value("userSize", 0), 2);
    EXPECT_FALSE(room.dict.contains("members"));
    EXPECT_EQ(room.dict.value("s", 0), 1) << "a room in use, as the chat's lock reads it";

    actAs(alice);
    EXPECT_EQ(removeMember(alice), 1040302) << "the owner hands the room over before leaving";
    ASSERT_EQ(send("room/transfer", {{"roomId", roomId}, {"toUserId", std::to_string(bob.userId)}, {"access_token", tokenField()}})
                  .kind,
              "success");
    EXPECT_EQ(roleOf(bob), 1);
    EXPECT_EQ(removeMember(alice), 1) << "now Alice may leave";
    auto mine = send("room/list/his", {{"type", 0}, {"access_token", tokenField()}}, "?pageSize=1000&pageIndex=0");
    EXPECT_EQ(mine.kind, "success");
    EXPECT_TRUE(mine.array.empty());
}

TEST_F(DevServerRoomsTest, JoiningFollowsTheRoomsVerificationSwitch) {
    auto dave = signedInAccount("13700000043", "Dave");
    auto join = [&] {
        auto r = send("room/member/update",
                      {{"roomId", roomId}, {"userId", std::to_string(dave.userId)}, {"nickname", "D"}, {"access_token", tokenField()}});
        return r.kind == "success" ? 1 : resultCode(r.dict);
    };
    actAs(alice);
    ASSERT_EQ(send("room/update", {{"roomId", roomId}, {"isNeedVerify", 1}, {"access_token", tokenField()}}).kind, "success");
    actAs(dave);
    EXPECT_EQ(join(), 1040301);
    actAs(alice);
    ASSERT_EQ(send("room/update", {{"roomId", roomId}, {"isNeedVerify", 0}, {"access_token", tokenField()}}).kind, "success");
    actAs(dave);
    EXPECT_EQ(join(), 1);
    auto member = send("room/member/get", {{"roomId", roomId}, {"userId", dave.userId}, {"access_token", tokenField()}});
    EXPECT_EQ(member.dict.value("nickname", std::string()), "D");
    EXPECT_EQ(member.dict.value("role", 0), 3);
    auto found = send("room/list", {{"roomName", "Tea"}, {"access_token", tokenField()}}, "?pageIndex=0");
    ASSERT_EQ(found.array.size(), 1u);
    EXPECT_EQ(found.array[0].value("jid", std::string()), "4f2a9c0d1e3b4a5c6d7e8f9011223344");
}

} // namespace
