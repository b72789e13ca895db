// The organisation directory: companies, departments and employees. The
// paths and field names are the server's own ("departmemt", "keyworld").

#include "ZPServer.h"

using json = nlohmann::json;

void ZPServer::QV_getAutoSearchCompany(const ToView& toView) {
    call("org/company/getByUserId", {{"userId", myId()}, {"access_token", token()}}, toView);
}

void ZPServer::QV_createCompanyWithCompanyName(const std::string& companyName, const ToView& toView) {
    call("org/company/create",
         {{"companyName", companyName}, {"createUserId", myId()}, {"access_token", token()}}, toView);
}

void ZPServer::QV_updataCompanyNameWithCompanyName(const std::string& companyName,
                                                   const std::string& companyId, const ToView& toView) {
    call("org/company/modify",
         {{"companyName", companyName}, {"companyId", companyId}, {"access_token", token()}}, toView);
}

void ZPServer::QV_seachCompanyWithKeywordId(const std::string& keyword, const ToView& toView) {
    call("org/company/search", {{"keyworld", keyword}, {"access_token", token()}}, toView);
}

void ZPServer::QV_quitCompanyWithCompanyId(const std::string& companyId, const ToView& toView) {
    call("org/company/quit", {{"companyId", companyId}, {"userId", myId()}, {"access_token", token()}},
         toView);
}

void ZPServer::QV_getDepartmentListPageWithPageIndex(const json& pageIndex, const std::string& companyId,
                                                     const ToView& toView) {
    call("org/department/list",
         {{"pageIndex", pageIndex}, {"companyId", companyId}, {"access_token", token()}}, toView);
}

void ZPServer::QV_createDepartmentWithCompanyId(const std::string& companyId, const std::string& parentId,
                                                const std::string& departName,
                                                const std::string& /*createUserId*/, const ToView& toView) {
    call("org/department/create",
         {{"companyId", companyId},
          {"parentId", parentId},
          {"createUserId", myId()},
          {"departName", departName},
          {"access_token", token()}},
         toView);
}

void ZPServer::QV_getEmpListWithDepartmentId(const std::string& departmentId, const ToView& toView) {
    call("org/departmemt/empList", {{"departmentId", departmentId}, {"access_token", token()}}, toView);
}

void ZPServer::QV_addEmployeeWithIdArr(const std::vector<std::string>& userIds, const std::string& companyId,
                                       const std::string& departmentId, const json& roleArray,
                                       const ToView& toView) {
    call("org/employee/add",
         {{"userId", joined(userIds)},
          {"companyId", companyId},
          {"departmentId", departmentId},
          {"roleArray", roleArray.is_null() ? json() : json(jsonText(roleArray))},
          {"access_token", token()}},
         toView);
}

void ZPServer::QV_modifyDpartWithUserId(const std::string& userId, const std::string& companyId,
                                        const std::string& newDepartmentId, const ToView& toView) {
    call("org/employee/modifyDpart",
         {{"userId", userId},
          {"companyId", companyId},
          {"newDepartmentId", newDepartmentId},
          {"access_token", token()}},
         toView);
}

void ZPServer::QV_modifyPosition(const std::string& position, const std::string& companyId,
                                 const std::string& userId, const ToView& toView) {
    call("org/employee/modifyPosition",
         {{"userId", userId}, {"position", position}, {"companyId", companyId}, {"access_token", token()}},
         toView);
}

void ZPServer::QV_deleteEmployeeWithDepartmentId(const std::string& departmentId, const std::string& userId,
                                                 const ToView& toView) {
    call("org/employee/delete",
         {{"userIds", userId}, {"departmentId", departmentId}, {"access_token", token()}}, toView);
}

void ZPServer::getEmployeeInfo(const std::string& employeeId, const ToView& toView) {
    call("org/employee/get", {{"employeeId", employeeId}, {"access_token", token()}}, toView);
}
