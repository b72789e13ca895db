// The organisation directory: companies with their creator, departments
// under a root named like the company, employees, and the rights the server
// keeps whatever a client sends.

#include "DevServerTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Runs the organisation requests against the development server as three people: Alice, who
// creates the company Acme, Bob, an employee in Sales, and Carol, who starts outside it. Each test
// begins from the tree SetUp builds, a root with Sales and Ops below it, then sends requests
// through the inherited helper that acts as a given account. Results are judged by numeric code
// and by reading the directory back as Alice. The fixture keeps the ids of that tree, so SetUp has
// to create the company, then the departments, then Bob's employment, in that order.
class DevServerOrganisationTest : public DevServerTest {
protected:
    void SetUp() override {
        DevServerTest::SetUp();
        carol = signedInAccount("13700000772", "Carol");
        bob = signedInAccount("13700000771", "Bob");
        alice = signedInAccount("13700000770", "Alice");
        // The creator named here has to be the account that sends the request; the refusals test
        // shows Bob getting 1040301 when he names Alice.
        auto created = as(alice, "org/company/create", {{"companyName", "Acme"}, {"createUserId", alice.userId}});
        ASSERT_EQ(created.kind, "success") << created.dict.dump();
        // Ids come back as numbers but are sent on as form text, so they are kept as decimal
        // strings. A missing id would turn into "0".
        companyId = std::to_string(created.dict.value("id", int64_t{0}));
        // The root id arrives in an array. Its size is asserted first because reading element 0 of
        // an empty array would give a null, and converting that to an integer throws.
        ASSERT_EQ(created.dict["rootDpartId"].size(), 1u);
        rootId = std::to_string(created.dict["rootDpartId"][0].get<int64_t>());
        salesId = makeDepartment("Sales", rootId);
        opsId = makeDepartment("Ops", rootId);
        // Code 1 is the success answer. Being fatal, a failure here ends SetUp, and GoogleTest
        // then skips the test body.
        ASSERT_EQ(codeOf(as(alice, "org/employee/add",
                            {{"userId", std::to_string(bob.userId)}, {"companyId", companyId}, {"departmentId", salesId}})),
                  1);
    }

    std::string makeDepartment(const std::string& name, const std::string& parent) {
        auto r = as(alice, "org/department/create",
                    {{"companyId", companyId}, {"parentId", parent}, {"createUserId", alice.userId}, {"departName", name}});
        // EXPECT rather than ASSERT, because fatal assertions can only be used in functions that
        // return void. After a failure the caller may go on with the id "0".
        EXPECT_EQ(r.kind, "success") << r.dict.dump();
        return std::to_string(r.dict.value("id", int64_t{0}));
    }

    // The company's departments as Alice's list gives them, by name.
    nlohmann::json department(const std::string& name) {
        // The list is requested anew at each call, so a lookup after a rename, move or deletion
        // shows the server's present state and not a remembered one.
        auto r = as(alice, "org/department/list", {{"pageIndex", 0}, {"companyId", companyId}});
        EXPECT_EQ(r.kind, "success");
        for (const auto& d : r.array)
            if (d.value("departName", std::string()) == name) return d;
        // A name that is not in the list gives a JSON null, which the tests tell apart with
        // is_object and is_null.
        return nullptr;
    }

    // Asks as Alice and keeps the order of the server's list. The tests compare it with no id or a
    // single one, so they do not depend on that order.
    std::vector<int64_t> employeeIds(const std::string& departmentId) {
        auto r = as(alice, "org/departmemt/empList", {{"departmentId", departmentId}});
        EXPECT_EQ(r.kind, "success");
        std::vector<int64_t> ids;
        for (const auto& e : r.array) ids.push_back(e.value("userId", int64_t{0}));
        return ids;
    }

    // The department has to exist when this is called, since value() on a JSON null throws. A room
    // id needed after a deletion must therefore be fetched before it.
    std::string roomOf(const std::string& name) { return department(name).value("roomId", std::string()); }

    Account alice, bob, carol;
    std::string companyId, rootId, salesId, opsId;
};

TEST_F(DevServerOrganisationTest, ACompanyHasARootNamedLikeItAndItsCreatorAsManager) {
    auto r = as(alice, "org/company/getByUserId", {{"userId", alice.userId}});
    ASSERT_EQ(r.kind, "success");
    ASSERT_EQ(r.array.size(), 1u);
    const auto& company = r.array[0];
    EXPECT_EQ(company.value("companyName", std::string()), "Acme");
    EXPECT_EQ(company.value("createUserId", int64_t{0}), alice.userId);
    // Two employees in the whole company: Alice in the root and Bob in Sales. The three
    // departments checked next are the root, Sales and Ops.
    EXPECT_EQ(company.value("empNum", int64_t{0}), 2);
    ASSERT_EQ(company["departments"].size(), 3u);

    const auto root = department("Acme");
    ASSERT_TRUE(root.is_object());
    // The root has no parentId field at all, rather than a null or a zero.
    EXPECT_FALSE(root.contains("parentId"));
    // A department lists only those directly in it: the root shows Alice alone although the
    // company counts two.
    ASSERT_EQ(root["employees"].size(), 1u);
    EXPECT_EQ(root["employees"][0].value("userId", int64_t{0}), alice.userId);
    // Role 3 marks the creator here; an invited employee gets role 1, as the refusals test checks.
    EXPECT_EQ(root["employees"][0].value("role", int64_t{0}), 3);
    const auto sales = department("Sales");
    EXPECT_EQ(std::to_string(sales.value("parentId", int64_t{0})), rootId);
    EXPECT_EQ(sales.value("empNum", int64_t{0}), 1);
    EXPECT_EQ(sales["employees"][0].value("nickname", std::string()), "Bob");
    EXPECT_FALSE(sales.value("roomId", std::string()).empty());

    // A rename keeps the root department and its room in step.
    auto renamed = as(alice, "org/company/modify", {{"companyName", "Acme Ltd"}, {"companyId", companyId}});
    ASSERT_EQ(renamed.kind, "success");
    EXPECT_EQ(renamed.dict.value("companyName", std::string()), "Acme Ltd");
    ASSERT_TRUE(department("Acme Ltd").is_object());
    // The room id is looked up under the new name, and the room is then asked for its own name, so
    // the department and the room are checked separately.
    auto room = as(alice, "room/getRoom", {{"roomId", roomOf("Acme Ltd")}});
    ASSERT_EQ(room.kind, "success");
    EXPECT_EQ(room.dict.value("name", std::string()), "Acme Ltd");

    // Bob sees the company; Carol has none; the search finds it by part.
    auto bobs = as(bob, "org/company/getByUserId", {{"userId", bob.userId}});
    ASSERT_EQ(bobs.array.size(), 1u);
    EXPECT_TRUE(as(carol, "org/company/getByUserId", {{"userId", carol.userId}}).array.empty());
    // "me L" runs across the space in "Acme Ltd", so the match may start inside a word. Carol
    // belongs to no company and still finds it.
    auto found = as(carol, "org/company/search", {{"keyworld", "me L"}});
    ASSERT_EQ(found.array.size(), 1u);
    EXPECT_EQ(found.array[0].value("companyName", std::string()), "Acme Ltd");
}

// Bob, an employee, forges each of the creator's requests; Carol, no
// employee, asks for what employees see; the rooms' requests that would
// part a department's room from its department. Nothing changes.
TEST_F(DevServerOrganisationTest, RequestsOutsideTheirRightsAreRefused) {
    const std::string bobId = std::to_string(bob.userId);
    // One forged request. The account is held by pointer, which is fine because the accounts are
    // fixture members and outlive the table.
    struct Case {
        const char* what;
        const Account* who;
        std::string path;
        Form fields;
    };
    // The whole table is built before its first request is sent, so the room ids in it are read
    // from the untouched company.
    const std::vector<Case> cases = {
        {"rename the company", &bob, "org/company/modify", {{"companyName", "Mine"}, {"companyId", companyId}}},
        {"add a department", &bob, "org/department/create",
         {{"companyId", companyId}, {"parentId", rootId}, {"createUserId", alice.userId}, {"departName", "X"}}},
        {"rename a department", &bob, "org/department/modify", {{"dpartmentName", "X"}, {"departmentId", salesId}}},
        {"delete a department", &bob, "org/department/delete", {{"departmentId", opsId}}},
        {"move an employee", &bob, "org/employee/modifyDpart",
         {{"userId", bobId}, {"companyId", companyId}, {"newDepartmentId", opsId}}},
        {"another's position", &bob, "org/employee/modifyPosition",
         {{"userId", alice.userId}, {"position", "Intern"}, {"companyId", companyId}}},
        {"remove an employee", &bob, "org/employee/delete", {{"userIds", bobId}, {"departmentId", salesId}}},
        {"another's companies", &bob, "org/company/getByUserId", {{"userId", alice.userId}}},
        {"a company in another's name", &bob, "org/company/create",
         {{"companyName", "Forged"}, {"createUserId", alice.userId}}},
        {"departments of a stranger's company", &carol, "org/department/list",
         {{"pageIndex", 0}, {"companyId", companyId}}},
        {"employees of a stranger's company", &carol, "org/departmemt/empList", {{"departmentId", salesId}}},
        {"invite into a stranger's company", &carol, "org/employee/add",
         {{"userId", std::to_string(carol.userId)}, {"companyId", companyId}, {"departmentId", salesId}}},
        {"a department's room", &carol, "room/getRoom", {{"roomId", roomOf("Sales")}}},
        {"a department's room with members", &carol, "room/get", {{"roomId", roomOf("Sales")}}},
        {"join a department's room", &carol, "room/member/update",
         {{"roomId", roomOf("Sales")}, {"userId", carol.userId}}},
        {"invite a stranger into a department's room", &alice, "room/member/update",
         {{"roomId", roomOf("Sales")}, {"text", nlohmann::json::array({carol.userId}).dump()}}},
        {"leave a department's room alone", &bob, "room/member/delete",
         {{"roomId", roomOf("Sales")}, {"userId", bob.userId}}},
        {"delete a department's room", &alice, "room/delete", {{"roomId", roomOf("Sales")}}},
        {"hand a department's room over", &alice, "room/transfer",
         {{"roomId", roomOf("Sales")}, {"toUserId", bob.userId}}},
    };
    // Every case expects the same code for a missing right. EXPECT lets the loop run on, so one
    // run names each request that was answered otherwise.
    for (const auto& c : cases) EXPECT_EQ(codeOf(as(*c.who, c.path, c.fields)), 1040301) << c.what;

    auto refused = as(bob, "org/employee/delete", {{"userIds", bobId}, {"departmentId", salesId}});
    EXPECT_FALSE(refused.dict["data"].value("resultMsg", std::string()).empty()) << "the message inside the data";
    // A refusal code alone would not show that nothing happened, so the state is read back: the
    // root still has its name, Ops still exists, Bob is still in Sales and still has exactly one
    // company.
    EXPECT_TRUE(department("Acme").is_object());
    EXPECT_TRUE(department("Ops").is_object());
    EXPECT_EQ(employeeIds(salesId), std::vector<int64_t>{bob.userId});
    EXPECT_EQ(as(bob, "org/company/getByUserId", {{"userId", bob.userId}}).array.size(), 1u);

    // What an employee may do: set their own position, invite, see the room.
    auto position = as(bob, "org/employee/modifyPosition",
                       {{"userId", bobId}, {"position", "Seller"}, {"companyId", companyId}});
    ASSERT_EQ(position.kind, "success");
    EXPECT_EQ(position.dict.value("position", std::string()), "Seller");
    EXPECT_EQ(codeOf(as(bob, "room/getRoom", {{"roomId", roomOf("Sales")}})), 1);
    // An ordinary employee may invite. The request also lists Bob himself, who is already
    // employed, and asks for role 3, the creator's.
    auto invited = as(bob, "org/employee/add",
                      {{"userId", std::to_string(carol.userId) + "," + bobId},
                       {"companyId", companyId},
                       {"departmentId", opsId},
                       {"roleArray", "[3]"}});
    ASSERT_EQ(invited.kind, "success");
    // Bob is passed over without failing the request or moving him to Ops; only Carol comes back
    // as added.
    ASSERT_EQ(invited.array.size(), 1u) << "Bob stays in Sales";
    EXPECT_EQ(invited.array[0].value("userId", int64_t{0}), carol.userId);
    EXPECT_EQ(invited.array[0].value("role", int64_t{0}), 1) << "no role from the request";
    // Employment opens the room: Carol was refused the Sales room while she was a stranger and now
    // gets the one of Ops.
    EXPECT_EQ(codeOf(as(carol, "room/getRoom", {{"roomId", roomOf("Ops")}})), 1);
}

TEST_F(DevServerOrganisationTest, TheCreatorManagesTheTreeWithinItsRules) {
    const std::string bobId = std::to_string(bob.userId);
    auto moved = as(alice, "org/employee/modifyDpart",
                    {{"userId", bobId}, {"companyId", companyId}, {"newDepartmentId", opsId}});
    ASSERT_EQ(moved.kind, "success") << moved.dict.dump();
    EXPECT_EQ(std::to_string(moved.dict.value("departmentId", int64_t{0})), opsId);
    EXPECT_TRUE(employeeIds(salesId).empty());
    EXPECT_EQ(employeeIds(opsId), std::vector<int64_t>{bob.userId});
    // Alice has the right to move people, so this refusal is 1040302, a broken rule of the tree,
    // and not the 1040301 of a missing right.
    EXPECT_EQ(codeOf(as(alice, "org/employee/modifyDpart",
                        {{"userId", bobId}, {"companyId", companyId}, {"newDepartmentId", opsId}})),
              1040302)
        << "into the department he is in";

    auto renamed = as(alice, "org/department/modify", {{"dpartmentName", "Operations"}, {"departmentId", opsId}});
    ASSERT_EQ(renamed.kind, "success");
    EXPECT_EQ(renamed.dict.value("departName", std::string()), "Operations");
    // The root takes its name from the company, so it is renamed through "org/company/modify" and
    // not by itself.
    EXPECT_EQ(codeOf(as(alice, "org/department/modify", {{"dpartmentName", "X"}, {"departmentId", rootId}})), 1040302);

    // The creator moved below Sales: Sales cannot go, nor can he.
    const std::string eastId = makeDepartment("East", salesId);
    // East is a child of Sales, and Bob has already gone to Ops. Sales thus has no employees of
    // its own, and only the creator further down can be what blocks its deletion.
    ASSERT_EQ(codeOf(as(alice, "org/employee/modifyDpart",
                        {{"userId", alice.userId}, {"companyId", companyId}, {"newDepartmentId", eastId}})),
              1);
    EXPECT_EQ(codeOf(as(alice, "org/department/delete", {{"departmentId", salesId}})), 1040302);
    EXPECT_EQ(codeOf(as(alice, "org/department/delete", {{"departmentId", rootId}})), 1040302);
    // Even the creator cannot remove herself this way; she leaves through "org/company/quit",
    // which ends the company.
    EXPECT_EQ(codeOf(as(alice, "org/employee/delete", {{"userIds", alice.userId}, {"departmentId", eastId}})), 1040302);

    // Deleting a department takes its employees and its room.
    const std::string opsRoom = roomOf("Operations");
    // Bob is still in this department, so one with employees can be deleted as long as the creator
    // is not below it.
    ASSERT_EQ(codeOf(as(alice, "org/department/delete", {{"departmentId", opsId}})), 1);
    EXPECT_TRUE(department("Operations").is_null());
    // Bob's only place in the company went with the department, so the company is gone from his
    // list too.
    EXPECT_TRUE(as(bob, "org/company/getByUserId", {{"userId", bob.userId}}).array.empty());
    EXPECT_EQ(codeOf(as(alice, "room/getRoom", {{"roomId", opsRoom}})), 1040201);

    // An employee leaves alone; the creator leaving dissolves the company.
    ASSERT_EQ(codeOf(as(alice, "org/employee/add",
                        {{"userId", std::to_string(carol.userId)}, {"companyId", companyId}, {"departmentId", salesId}})),
              1);
    ASSERT_EQ(codeOf(as(carol, "org/company/quit", {{"companyId", companyId}, {"userId", carol.userId}})), 1);
    EXPECT_TRUE(employeeIds(salesId).empty());
    // Bob is employed again so that the end of the company can also be seen from an employee who
    // did not quit.
    EXPECT_EQ(codeOf(as(alice, "org/employee/add",
                        {{"userId", std::to_string(bob.userId)}, {"companyId", companyId}, {"departmentId", salesId}})),
              1);
    // Fetched now because the department cannot be looked up once the company is dissolved.
    const std::string salesRoom = roomOf("Sales");
    ASSERT_EQ(codeOf(as(alice, "org/company/quit", {{"companyId", companyId}, {"userId", alice.userId}})), 1);
    EXPECT_TRUE(as(alice, "org/company/getByUserId", {{"userId", alice.userId}}).array.empty());
    EXPECT_TRUE(as(bob, "org/company/getByUserId", {{"userId", bob.userId}}).array.empty());
    // 1040201 and not 1040301: the room no longer exists, which is a different answer from Bob
    // having no right to see it.
    EXPECT_EQ(codeOf(as(bob, "room/getRoom", {{"roomId", salesRoom}})), 1040201);
    // The search itself succeeds, so the empty list checked next means no match and not a failed
    // request.
    EXPECT_EQ(codeOf(as(bob, "org/company/search", {{"keyworld", "Acme"}})), 1);
    EXPECT_TRUE(as(bob, "org/company/search", {{"keyworld", "Acme"}}).array.empty());
}

} // namespace
