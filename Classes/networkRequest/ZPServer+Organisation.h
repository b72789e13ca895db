#pragma once

// The organisation directory: companies, departments and employees. The
// paths and field names are the server's own ("departmemt", "keyworld").
//
// Declared on ZPServer::Organisation, a handle on the API client:
//     ZPServer::sharedServer().organisation().<operation>(...);
// defined in ZPServer+Organisation.cpp.

#include "ZPServerCall.h"

class ZPServer::Organisation {
public:
    explicit Organisation(ZPServer& server) : server_(server) {}

    void QV_getAutoSearchCompany(const ToView& toView);
    void QV_createCompanyWithCompanyName(const std::string& companyName, const ToView& toView);
    void QV_updataCompanyNameWithCompanyName(const std::string& companyName, const std::string& companyId,
                                             const ToView& toView);
    void QV_seachCompanyWithKeywordId(const std::string& keyword, const ToView& toView);
    void QV_quitCompanyWithCompanyId(const std::string& companyId, const ToView& toView);
    void QV_getDepartmentListPageWithPageIndex(const nlohmann::json& pageIndex, const std::string& companyId,
                                               const ToView& toView);
    // "createUserId" is always my own id, whatever the argument holds; an
    // empty `parentId` is left out.
    void QV_createDepartmentWithCompanyId(const std::string& companyId, const std::string& parentId,
                                          const std::string& departName, const std::string& createUserId,
                                          const ToView& toView);
    void QV_getEmpListWithDepartmentId(const std::string& departmentId, const ToView& toView);
    // `roleArray` (null: none) travels as JSON text.
    void QV_addEmployeeWithIdArr(const std::vector<std::string>& userIds, const std::string& companyId,
                                 const std::string& departmentId, const nlohmann::json& roleArray,
                                 const ToView& toView);
    void QV_modifyDpartWithUserId(const std::string& userId, const std::string& companyId,
                                  const std::string& newDepartmentId, const ToView& toView);
    void QV_modifyPosition(const std::string& position, const std::string& companyId,
                           const std::string& userId, const ToView& toView);
    void QV_deleteEmployeeWithDepartmentId(const std::string& departmentId, const std::string& userId,
                                           const ToView& toView);
    void getEmployeeInfo(const std::string& employeeId, const ToView& toView);
    // "dpartmentName" is the server's spelling.
    void QV_updataCompanyDepartmentNameWithName(const std::string& name, const std::string& departmentId,
                                                const ToView& toView);
    void QV_deleteDepartmentWithId(const std::string& departmentId, const ToView& toView);

private:
    ZPServer& server_;
};

inline ZPServer::Organisation ZPServer::organisation() { return Organisation(*this); }
