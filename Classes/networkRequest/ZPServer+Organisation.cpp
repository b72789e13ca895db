// The organisation directory: companies, departments and employees. The
// paths and field names are the server's own ("departmemt", "keyworld").

#include "ZPServer.h"

#include "ZPEndpoints.h"

using json = nlohmann::json;

void ZPServer::QV_getAutoSearchCompany(const ToView& toView) {
    call(zpendpoints::kOrgCompanyGetByUserId, {{"userId", myId()}}, toView);
}

void ZPServer::QV_createCompanyWithCompanyName(const std::string& companyName, const ToView& toView) {
    call(zpendpoints::kOrgCompanyCreate, {{"companyName", companyName}, {"createUserId", myId()}}, toView);
}

void ZPServer::QV_updataCompanyNameWithCompanyName(const std::string& companyName,
                                                   const std::string& companyId, const ToView& toView) {
    call(zpendpoints::kOrgCompanyModify, {{"companyName", companyName}, {"companyId", companyId}}, toView);
}

void ZPServer::QV_seachCompanyWithKeywordId(const std::string& keyword, const ToView& toView) {
    call(zpendpoints::kOrgCompanySearch, {{"keyworld", keyword}}, toView);
}

void ZPServer::QV_quitCompanyWithCompanyId(const std::string& companyId, const ToView& toView) {
    call(zpendpoints::kOrgCompanyQuit, {{"companyId", companyId}, {"userId", myId()}}, toView);
}

void ZPServer::QV_getDepartmentListPageWithPageIndex(const json& pageIndex, const std::string& companyId,
                                                     const ToView& toView) {
    call(zpendpoints::kOrgDepartmentList, {{"pageIndex", pageIndex}, {"companyId", companyId}}, toView);
}

void ZPServer::QV_createDepartmentWithCompanyId(const std::string& companyId, const std::string& parentId,
                                                const std::string& departName,
                                                const std::string& /*createUserId*/, const ToView& toView) {
    call(zpendpoints::kOrgDepartmentCreate,
         {{"companyId", companyId},
          {"parentId", parentId},
          {"createUserId", myId()},
          {"departName", departName}},
         toView);
}

void ZPServer::QV_getEmpListWithDepartmentId(const std::string& departmentId, const ToView& toView) {
    call(zpendpoints::kOrgDepartmemtEmpList, {{"departmentId", departmentId}}, toView);
}

void ZPServer::QV_addEmployeeWithIdArr(const std::vector<std::string>& userIds, const std::string& companyId,
                                       const std::string& departmentId, const json& roleArray,
                                       const ToView& toView) {
    call(zpendpoints::kOrgEmployeeAdd,
         {{"userId", joined(userIds)},
          {"companyId", companyId},
          {"departmentId", departmentId},
          {"roleArray", roleArray.is_null() ? json() : json(jsonText(roleArray))}},
         toView);
}

void ZPServer::QV_modifyDpartWithUserId(const std::string& userId, const std::string& companyId,
                                        const std::string& newDepartmentId, const ToView& toView) {
    call(zpendpoints::kOrgEmployeeModifyDpart,
         {{"userId", userId},
          {"companyId", companyId},
          {"newDepartmentId", newDepartmentId}},
         toView);
}

void ZPServer::QV_modifyPosition(const std::string& position, const std::string& companyId,
                                 const std::string& userId, const ToView& toView) {
    call(zpendpoints::kOrgEmployeeModifyPosition,
         {{"userId", userId}, {"position", position}, {"companyId", companyId}},
         toView);
}

void ZPServer::QV_deleteEmployeeWithDepartmentId(const std::string& departmentId, const std::string& userId,
                                                 const ToView& toView) {
    call(zpendpoints::kOrgEmployeeDelete, {{"userIds", userId}, {"departmentId", departmentId}}, toView);
}

void ZPServer::getEmployeeInfo(const std::string& employeeId, const ToView& toView) {
    call(zpendpoints::kOrgEmployeeGet, {{"employeeId", employeeId}}, toView);
}
