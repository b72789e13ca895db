// Organisation directory requests.

#include "EndpointTestSupport.h"

#include "ZPServer+Organisation.h"

namespace {

// Checks the requests that manage companies, their departments and their employees. The rows share
// one plain shape, a call on s.organisation() followed by a path and the expected fields, and are
// handed to the same parameterised test as the other request tables. No row names a signing mode,
// a query string or file parts, so the defaults of EndpointCase hold for the whole table. Where a
// request needs the acting user and the caller passes none, as in creating or quitting a company,
// the row expects the logged-in user's id.
std::vector<EndpointCase> organisationEndpointCases() {
    using namespace endpoint_login;
    // No call in this table is passed the token, yet each row expects it as the last field, so it
    // has to come from the login state that the test prepares.
    const std::string a = kToken;
    // A list of ids becomes one field joined by commas: three ids are expected as
    // 10043,10044,10045, and the null roles argument leaves no field behind. The creator passed to
    // QV_createDepartmentWithCompanyId is not used, since 99999 goes in and the logged-in user
    // comes out. An empty parent id drops parentId altogether. Field names vary between similar
    // calls, such as userId when adding and userIds when deleting, so take them from the row in
    // question and not from its neighbour.
    return {
        {"QV_getAutoSearchCompany",
         ENDPOINT(s.organisation().QV_getAutoSearchCompany(c)),
         "org/company/getByUserId",
         {{"userId", kUser}, {"access_token", a}}},
        {"QV_createCompanyWithCompanyName",
         ENDPOINT(s.organisation().QV_createCompanyWithCompanyName("Acme", c)),
         "org/company/create",
         {{"companyName", "Acme"}, {"createUserId", kUser}, {"access_token", a}}},
        {"QV_updataCompanyNameWithCompanyName",
         ENDPOINT(s.organisation().QV_updataCompanyNameWithCompanyName("Acme 2", "co-1", c)),
         "org/company/modify",
         {{"companyName", "Acme 2"}, {"companyId", "co-1"}, {"access_token", a}}},
        {"QV_seachCompanyWithKeywordId",
         ENDPOINT(s.organisation().QV_seachCompanyWithKeywordId("acm", c)),
         "org/company/search",
         {{"keyworld", "acm"}, {"access_token", a}}},
        {"QV_quitCompanyWithCompanyId",
         ENDPOINT(s.organisation().QV_quitCompanyWithCompanyId("co-1", c)),
         "org/company/quit",
         {{"companyId", "co-1"}, {"userId", kUser}, {"access_token", a}}},
        {"QV_getDepartmentListPageWithPageIndex",
         ENDPOINT(s.organisation().QV_getDepartmentListPageWithPageIndex(0, "co-1", c)),
         "org/department/list",
         {{"pageIndex", "0"}, {"companyId", "co-1"}, {"access_token", a}}},
        {"QV_createDepartmentWithCompanyId, another creator given",
         ENDPOINT(s.organisation().QV_createDepartmentWithCompanyId("co-1", "dep-root", "Sales", "99999", c)),
         "org/department/create",
         {{"companyId", "co-1"},
          {"parentId", "dep-root"},
          {"createUserId", kUser},
          {"departName", "Sales"},
          {"access_token", a}}},
        {"QV_createDepartmentWithCompanyId, a company without a root department",
         ENDPOINT(s.organisation().QV_createDepartmentWithCompanyId("co-1", "", "Sales", "", c)),
         "org/department/create",
         {{"companyId", "co-1"}, {"createUserId", kUser}, {"departName", "Sales"}, {"access_token", a}}},
        {"QV_getEmpListWithDepartmentId",
         ENDPOINT(s.organisation().QV_getEmpListWithDepartmentId("dep-2", c)),
         "org/departmemt/empList",
         {{"departmentId", "dep-2"}, {"access_token", a}}},
        {"QV_addEmployeeWithIdArr, no roles",
         ENDPOINT(s.organisation().QV_addEmployeeWithIdArr({"10043", "10044", "10045"}, "co-1", "dep-2",
                                                           nullptr, c)),
         "org/employee/add",
         {{"userId", "10043,10044,10045"},
          {"companyId", "co-1"},
          {"departmentId", "dep-2"},
          {"access_token", a}}},
        {"QV_modifyDpartWithUserId",
         ENDPOINT(s.organisation().QV_modifyDpartWithUserId("10043", "co-1", "dep-3", c)),
         "org/employee/modifyDpart",
         {{"userId", "10043"}, {"companyId", "co-1"}, {"newDepartmentId", "dep-3"}, {"access_token", a}}},
        {"QV_modifyPosition",
         ENDPOINT(s.organisation().QV_modifyPosition("Lead", "co-1", "10043", c)),
         "org/employee/modifyPosition",
         {{"userId", "10043"}, {"position", "Lead"}, {"companyId", "co-1"}, {"access_token", a}}},
        {"QV_deleteEmployeeWithDepartmentId",
         ENDPOINT(s.organisation().QV_deleteEmployeeWithDepartmentId("dep-2", "10043", c)),
         "org/employee/delete",
         {{"userIds", "10043"}, {"departmentId", "dep-2"}, {"access_token", a}}},
        {"getEmployeeInfo",
         ENDPOINT(s.organisation().getEmployeeInfo("emp-7", c)),
         "org/employee/get",
         {{"employeeId", "emp-7"}, {"access_token", a}}},
        {"QV_updataCompanyDepartmentNameWithName",
         ENDPOINT(s.organisation().QV_updataCompanyDepartmentNameWithName("Sales 2", "dep-2", c)),
         "org/department/modify",
         {{"dpartmentName", "Sales 2"}, {"departmentId", "dep-2"}, {"access_token", a}}},
        {"QV_deleteDepartmentWithId",
         ENDPOINT(s.organisation().QV_deleteDepartmentWithId("dep-2", c)),
         "org/department/delete",
         {{"departmentId", "dep-2"}, {"access_token", a}}},
    };
}

} // namespace

// The first argument becomes the prefix of the test names, so a filter on Organisation/ runs just
// this table. It must differ from the prefixes of the other EndpointCallTest suites linked into
// the same program.
INSTANTIATE_TEST_SUITE_P(Organisation, EndpointCallTest, ::testing::ValuesIn(organisationEndpointCases()),
                         endpointCaseName);
