// The organisation directory: companies, departments and employees. The
// paths and field names are the server's own ("departmemt", "keyworld").

#include "ZPServer+Organisation.h"

#include "ZPEndpoints.h"
#include "ZPServer.h"

using json = nlohmann::json;

// Directory requests for companies, their departments and their employees are built here and
// passed to the API client's `call`, with `toView` handed along for the reply. Nothing is cached
// or checked on the way: ids and names go out as the caller gave them, and the handle keeps only
// its reference to the client. Where the acting user matters, as in creating or leaving a company,
// the id comes from `server_.myId()` and not from an argument. Optional values are turned into a
// null field, and lists into one text.
void ZPServer::Organisation::QV_getAutoSearchCompany(const ToView& toView) {
    server_.call(zpendpoints::kOrgCompanyGetByUserId, {{"userId", server_.myId()}}, toView);
}

void ZPServer::Organisation::QV_createCompanyWithCompanyName(const std::string& companyName,
                                                             const ToView& toView) {
    server_.call(zpendpoints::kOrgCompanyCreate,
                 {{"companyName", companyName}, {"createUserId", server_.myId()}}, toView);
}

// The new name comes first and the id second. Both are strings, so a swapped call still compiles
// and would send the name as the id.
void ZPServer::Organisation::QV_updataCompanyNameWithCompanyName(const std::string& companyName,
                                                                 const std::string& companyId,
                                                                 const ToView& toView) {
    server_.call(zpendpoints::kOrgCompanyModify, {{"companyName", companyName}, {"companyId", companyId}},
                 toView);
}

// "keyworld" has to stay misspelt, since it is the name the server reads; correcting it here would
// send the keyword under another field.
void ZPServer::Organisation::QV_seachCompanyWithKeywordId(const std::string& keyword, const ToView& toView) {
    server_.call(zpendpoints::kOrgCompanySearch, {{"keyworld", keyword}}, toView);
}

// Only the current user can be taken out this way. To remove someone else, use
// QV_deleteEmployeeWithDepartmentId, which takes the user's id and works by department.
void ZPServer::Organisation::QV_quitCompanyWithCompanyId(const std::string& companyId, const ToView& toView) {
    server_.call(zpendpoints::kOrgCompanyQuit, {{"companyId", companyId}, {"userId", server_.myId()}},
                 toView);
}

// The page index is a json value and is passed on with whatever type the caller gave it: 0 goes as
// a number, "0" as a string.
void ZPServer::Organisation::QV_getDepartmentListPageWithPageIndex(const json& pageIndex,
                                                                   const std::string& companyId,
                                                                   const ToView& toView) {
    server_.call(zpendpoints::kOrgDepartmentList, {{"pageIndex", pageIndex}, {"companyId", companyId}},
                 toView);
}

// The creator argument is unnamed because it isn't read; it remains only as part of the signature,
// and changing it at the call site has no effect.
void ZPServer::Organisation::QV_createDepartmentWithCompanyId(const std::string& companyId,
                                                              const std::string& parentId,
                                                              const std::string& departName,
                                                              const std::string& /*createUserId*/,
                                                              const ToView& toView) {
    server_.call(zpendpoints::kOrgDepartmentCreate,
                 {{"companyId", companyId},
                  // A company without a root department: no parent at all.
                  {"parentId", parentId.empty() ? nlohmann::json() : nlohmann::json(parentId)},
                  {"createUserId", server_.myId()},
                  {"departName", departName}},
                 toView);
}

void ZPServer::Organisation::QV_getEmpListWithDepartmentId(const std::string& departmentId,
                                                           const ToView& toView) {
    server_.call(zpendpoints::kOrgDepartmemtEmpList, {{"departmentId", departmentId}}, toView);
}

// The ids are joined into one text under the singular name "userId". The roles become a JSON
// string inside the parameters, not a nested array. Only a null `roleArray` gives a null field; an
// empty array is not null and is still sent as text.
void ZPServer::Organisation::QV_addEmployeeWithIdArr(const std::vector<std::string>& userIds,
                                                     const std::string& companyId,
                                                     const std::string& departmentId, const json& roleArray,
                                                     const ToView& toView) {
    server_.call(zpendpoints::kOrgEmployeeAdd,
                 {{"userId", joined(userIds)},
                  {"companyId", companyId},
                  {"departmentId", departmentId},
                  {"roleArray", roleArray.is_null() ? json() : json(jsonText(roleArray))}},
                 toView);
}

// Just the target department is named, not the present one, so the user and company together have
// to identify the employee to move.
void ZPServer::Organisation::QV_modifyDpartWithUserId(const std::string& userId, const std::string& companyId,
                                                      const std::string& newDepartmentId,
                                                      const ToView& toView) {
    server_.call(zpendpoints::kOrgEmployeeModifyDpart,
                 {{"userId", userId}, {"companyId", companyId}, {"newDepartmentId", newDepartmentId}},
                 toView);
}

// The argument order differs from QV_modifyDpartWithUserId: the position comes first and the user
// last. All three are strings, so the compiler won't notice a mix-up.
void ZPServer::Organisation::QV_modifyPosition(const std::string& position, const std::string& companyId,
                                               const std::string& userId, const ToView& toView) {
    server_.call(zpendpoints::kOrgEmployeeModifyPosition,
                 {{"userId", userId}, {"position", position}, {"companyId", companyId}}, toView);
}

// The field is the plural "userIds", although one id is passed here; it is sent as given, with no
// joining.
void ZPServer::Organisation::QV_deleteEmployeeWithDepartmentId(const std::string& departmentId,
                                                               const std::string& userId,
                                                               const ToView& toView) {
    server_.call(zpendpoints::kOrgEmployeeDelete, {{"userIds", userId}, {"departmentId", departmentId}},
                 toView);
}

// This takes an employee id, while the operations above that change an employee identify them by
// user id.
void ZPServer::Organisation::getEmployeeInfo(const std::string& employeeId, const ToView& toView) {
    server_.call(zpendpoints::kOrgEmployeeGet, {{"employeeId", employeeId}}, toView);
}

// Renaming uses "dpartmentName", whereas creating a department uses "departName". The two names
// are not interchangeable, so a change to one must not be copied to the other.
void ZPServer::Organisation::QV_updataCompanyDepartmentNameWithName(const std::string& name,
                                                                    const std::string& departmentId,
                                                                    const ToView& toView) {
    server_.call(zpendpoints::kOrgDepartmentModify, {{"dpartmentName", name}, {"departmentId", departmentId}},
                 toView);
}

void ZPServer::Organisation::QV_deleteDepartmentWithId(const std::string& departmentId, const ToView& toView) {
    server_.call(zpendpoints::kOrgDepartmentDelete, {{"departmentId", departmentId}}, toView);
}
