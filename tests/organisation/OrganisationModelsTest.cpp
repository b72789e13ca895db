// The directory's records as the server's JSON maps into them.

#include "NoVek_OrganisationModels.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

TEST(OrganisationModelsTest, EveryScalarIsTextAndOnlyTheLowerCaseIdFillsID) {
    const auto employee = NoVek_EmployeeModel::modelWithDictionary(nlohmann::json::parse(R"({
        "id": 71, "ID": "no", "userId": 10000002, "nickname": "Bob", "role": 3, "position": "Designer",
        "departmentId": "5", "companyId": 2, "isPause": false, "icon": null, "unknown": "ignored"})"));
    EXPECT_EQ(employee->ID, "71");
    EXPECT_EQ(employee->userId, "10000002");
    EXPECT_EQ(employee->role, "3");
    EXPECT_TRUE(employee->isManager());
    EXPECT_EQ(employee->companyId, "2");
    EXPECT_EQ(employee->departmentId, "5");
    EXPECT_EQ(employee->isPause, "0");
    EXPECT_EQ(employee->icon, std::nullopt);
    EXPECT_EQ(employee->chatNum, std::nullopt);

    // Only "id" fills ID; a role with a leading zero earns no badge.
    const auto capitals = NoVek_EmployeeModel::modelWithDictionary({{"ID", 9}, {"role", "03"}});
    EXPECT_EQ(capitals->ID, std::nullopt);
    EXPECT_FALSE(capitals->isManager());
}

TEST(OrganisationModelsTest, ListsMapElementByElementAndMissingOnesAreEmpty) {
    const auto companies = NoVek_CompanyModel::modelsWithArray(nlohmann::json::parse(R"([
        {"id": 1, "companyName": "Acme", "createUserId": 10000001, "rootDpartId": [11, "12"],
         "departments": [{"id": 11, "departName": "Acme", "employees": [{"id": 5, "nickname": "Ann"}]},
                         {"id": 13, "parentId": 11, "departName": "Design"}]},
        "not an object",
        {"id": 2, "companyName": "Empty"}])"));
    ASSERT_EQ(companies.size(), 2u);
    const auto& acme = *companies[0];
    EXPECT_EQ(acme.ID, "1");
    EXPECT_EQ(acme.createUserId, "10000001");
    EXPECT_EQ(acme.rootDpartId, (std::vector<std::string>{"11", "12"}));
    ASSERT_EQ(acme.departments.size(), 2u);
    EXPECT_EQ(acme.departments[0]->parentId, std::nullopt);
    ASSERT_EQ(acme.departments[0]->employees.size(), 1u);
    EXPECT_EQ(acme.departments[0]->employees[0]->nickname, "Ann");
    EXPECT_EQ(acme.departments[1]->parentId, "11");
    EXPECT_TRUE(acme.departments[1]->employees.empty());
    EXPECT_FALSE(acme.departments[1]->isChoose);
    // No root departments: an empty list, so a department is made without a parent.
    EXPECT_TRUE(companies[1]->rootDpartId.empty());
    EXPECT_TRUE(companies[1]->departments.empty());

    // Anything that is no list, or no object, maps to nothing.
    EXPECT_TRUE(NoVek_DepartModel::modelsWithArray(nlohmann::json::object()).empty());
    EXPECT_FALSE(NoVek_DepartModel::modelWithDictionary(nlohmann::json::array())->ID);
}

} // namespace
