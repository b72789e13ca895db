// The departments' rooms on a real Prosody: made by the API server with the
// company's creator as owner, their members following the employees'
// moves and removals, and gone with a dissolved company.

#include "DevServerProsodySupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class DevServerOrganisationStackTest : public DevServerStackSuite {
protected:
    std::string departmentRoomJid(const Account& who, const nlohmann::json& department) {
        auto r = as(who, "room/getRoom", {{"roomId", department.value("roomId", std::string())}});
        EXPECT_EQ(r.kind, "success") << r.dict.dump();
        return r.dict.value("jid", std::string());
    }

    // The types of the records `roomJid` sent the client while it was not in it.
    std::vector<int> typesFromOutside(const RoomCommandsClient& client, const std::string& roomJid) {
        std::vector<int> types;
        for (const auto& m : client.direct) {
            if (m.attribute("from") != roomJid + "@" + prosody->mucDomain()) continue;
            const auto body = nlohmann::json::parse(m.body(), nullptr, false);
            if (body.is_object()) types.push_back(body.value("type", 0));
        }
        return types;
    }
};

TEST_F(DevServerOrganisationStackTest, DepartmentRoomsFollowTheirEmployees) {
    auto bob = signedInAccount("13700000781", "Bob");
    auto alice = signedInAccount("13700000780", "Alice");
    auto company = as(alice, "org/company/create", {{"companyName", "Acme"}, {"createUserId", alice.userId}});
    ASSERT_EQ(company.kind, "success") << company.dict.dump();
    const std::string companyId = std::to_string(company.dict.value("id", int64_t{0}));
    const std::string rootId = std::to_string(company.dict["rootDpartId"][0].get<int64_t>());
    const auto makeDepartment = [&](const std::string& name) {
        auto r = as(alice, "org/department/create", {{"companyId", companyId}, {"parentId", rootId}, {"departName", name}});
        EXPECT_EQ(r.kind, "success") << r.dict.dump();
        return r.dict;
    };
    const auto sales = makeDepartment("Sales");
    const auto ops = makeDepartment("Ops");
    const std::string opsId = std::to_string(ops.value("id", int64_t{0}));
    ASSERT_EQ(codeOf(as(alice, "org/employee/add",
                        {{"userId", std::to_string(bob.userId)},
                         {"companyId", companyId},
                         {"departmentId", std::to_string(sales.value("id", int64_t{0}))}})),
              1);
    const std::string rootJid = departmentRoomJid(alice, company.dict["departments"][0]);
    const std::string salesJid = departmentRoomJid(bob, sales);
    const std::string opsJid = departmentRoomJid(alice, ops);

    auto& owner = connect(alice, rootJid);
    owner.room->join();
    ASSERT_TRUE(wait([&] { return owner.joined; }));
    EXPECT_EQ(owner.affiliation, "owner");
    auto& member = connect(bob, salesJid);
    bool left = false;
    member.room->onLeft = [&](const platform::XmppRoom::Presence&) { left = true; };
    member.room->join();
    ASSERT_TRUE(wait([&] { return member.joined; }));
    EXPECT_EQ(member.affiliation, "member");

    // Moved: out of the Sales room, told by the Ops room he is in it.
    ASSERT_EQ(codeOf(as(alice, "org/employee/modifyDpart",
                        {{"userId", std::to_string(bob.userId)}, {"companyId", companyId}, {"newDepartmentId", opsId}})),
              1);
    ASSERT_TRUE(wait([&] { return left && !typesFromOutside(member, opsJid).empty(); }));
    EXPECT_EQ(typesFromOutside(member, opsJid), std::vector<int>{907});
    auto opsRoom = as(bob, "room/get", {{"roomId", ops.value("roomId", std::string())}});
    ASSERT_EQ(opsRoom.kind, "success");
    std::vector<int64_t> opsMembers;
    for (const auto& m : opsRoom.dict["members"]) opsMembers.push_back(m.value("userId", int64_t{0}));
    EXPECT_EQ(opsMembers, (std::vector<int64_t>{alice.userId, bob.userId}));

    // Removed: the Ops room tells him he is gone.
    ASSERT_EQ(codeOf(as(alice, "org/employee/delete", {{"userIds", std::to_string(bob.userId)}, {"departmentId", opsId}})),
              1);
    ASSERT_TRUE(wait([&] { return typesFromOutside(member, opsJid).size() == 2; }));
    EXPECT_EQ(typesFromOutside(member, opsJid).back(), 904);

    // The creator quits: the company goes, its rooms with it.
    ASSERT_EQ(codeOf(as(alice, "org/company/quit", {{"companyId", companyId}, {"userId", alice.userId}})), 1);
    ASSERT_TRUE(wait([&] { return owner.destroyed; }));
}

} // namespace
