/*
 * Turns the server's JSON into company, department and employee records. Each
 * modelWithDictionary() reads its texts through orgModelText(), and the modelsWithArray() methods
 * share orgModelsOf(), which calls modelWithDictionary() for the elements. A company thereby fills
 * its departments, and these their employees. The records handed out are never null, which callers
 * may rely on.
 */
#include "NoVek_OrganisationModels.h"

#include "Log.h"
#include "ZPJsonRead.h"

namespace {

// The text of a scalar under `key`; empty for a missing key, null or a list
// or object.
NoVek_Text orgModelText(const nlohmann::json& dict, const char* key) {
    // The pointer is tested before the value is looked at, as a missing key gives none. Lists and
    // objects are turned away here, so ZPText() is asked only about scalars.
    const nlohmann::json* value = ZPEntry(dict, key);
    if (!value || value->is_null() || value->is_array() || value->is_object()) return std::nullopt;
    return ZPText(value);
}

template <typename Model>
std::vector<std::shared_ptr<Model>> orgModelsOf(const nlohmann::json& list, const char* what) {
    std::vector<std::shared_ptr<Model>> models;
    if (!list.is_array()) {
        // A null counts as an ordinary empty list and stays out of the log; another shape, such as
        // an object, is logged.
        if (!list.is_null()) ZPLOG_WARN("organisation: a list of {} that is no list is read as empty", what);
        return models;
    }
    models.reserve(list.size());
    for (const auto& element : list) {
        if (!element.is_object()) {
            // A bad element costs only itself: an object, a 7 and another object give two models,
            // so an index in the result need not be the index in the JSON.
            ZPLOG_WARN("organisation: an element of a list of {} that is no object is dropped", what);
            continue;
        }
        models.push_back(Model::modelWithDictionary(element));
    }
    return models;
}

} // namespace

std::shared_ptr<NoVek_EmployeeModel> NoVek_EmployeeModel::modelWithDictionary(const nlohmann::json& dict) {
    // Made before the check, so input that is no object still gives a record, with its fields
    // empty.
    auto m = std::make_shared<NoVek_EmployeeModel>();
    if (!dict.is_object()) return m;
    m->chatNum = orgModelText(dict, "chatNum");
    m->createTime = orgModelText(dict, "createTime");
    m->departmentId = orgModelText(dict, "departmentId");
    m->ID = orgModelText(dict, "id");
    m->isCustomer = orgModelText(dict, "isCustomer");
    m->isPause = orgModelText(dict, "isPause");
    m->nickname = orgModelText(dict, "nickname");
    m->companyId = orgModelText(dict, "companyId");
    m->icon = orgModelText(dict, "icon");
    m->userId = orgModelText(dict, "userId");
    m->role = orgModelText(dict, "role");
    m->position = orgModelText(dict, "position");
    m->operationType = orgModelText(dict, "operationType");
    return m;
}

std::vector<std::shared_ptr<NoVek_EmployeeModel>> NoVek_EmployeeModel::modelsWithArray(const nlohmann::json& list) {
    return orgModelsOf<NoVek_EmployeeModel>(list, "employees");
}

std::shared_ptr<NoVek_DepartModel> NoVek_DepartModel::modelWithDictionary(const nlohmann::json& dict) {
    auto m = std::make_shared<NoVek_DepartModel>();
    if (!dict.is_object()) return m;
    m->companyId = orgModelText(dict, "companyId");
    m->createTime = orgModelText(dict, "createTime");
    m->createUserId = orgModelText(dict, "createUserId");
    m->departName = orgModelText(dict, "departName");
    m->empNum = orgModelText(dict, "empNum");
    m->ID = orgModelText(dict, "id");
    m->parentId = orgModelText(dict, "parentId");
    m->roomId = orgModelText(dict, "roomId");
    m->type = orgModelText(dict, "type");
    // Without the key the list stays empty, just as for an empty array, so a screen cannot tell
    // the two apart.
    if (const nlohmann::json* employees = ZPEntry(dict, "employees"))
        m->employees = NoVek_EmployeeModel::modelsWithArray(*employees);
    return m;
}

std::vector<std::shared_ptr<NoVek_DepartModel>> NoVek_DepartModel::modelsWithArray(const nlohmann::json& list) {
    return orgModelsOf<NoVek_DepartModel>(list, "departments");
}

std::shared_ptr<NoVek_CompanyModel> NoVek_CompanyModel::modelWithDictionary(const nlohmann::json& dict) {
    auto m = std::make_shared<NoVek_CompanyModel>();
    if (!dict.is_object()) return m;
    m->companyName = orgModelText(dict, "companyName");
    m->createTime = orgModelText(dict, "createTime");
    m->createUserId = orgModelText(dict, "createUserId");
    m->deleteTime = orgModelText(dict, "deleteTime");
    m->deleteUserId = orgModelText(dict, "deleteUserId");
    m->empNum = orgModelText(dict, "empNum");
    m->ID = orgModelText(dict, "id");
    m->noticeContent = orgModelText(dict, "noticeContent");
    m->noticeTime = orgModelText(dict, "noticeTime");
    m->type = orgModelText(dict, "type");
    // An id that ZPIdText() cannot read is skipped, so the first entry is the first readable id,
    // not necessarily the first in the JSON.
    if (const nlohmann::json* roots = ZPEntry(dict, "rootDpartId"); roots && roots->is_array()) {
        for (const auto& id : *roots)
            if (auto text = ZPIdText(&id)) m->rootDpartId.push_back(*text);
    }
    // Reads the departments with their employees in one pass; they form a flat list, linked by
    // parentId.
    if (const nlohmann::json* departments = ZPEntry(dict, "departments"))
        m->departments = NoVek_DepartModel::modelsWithArray(*departments);
    return m;
}

std::vector<std::shared_ptr<NoVek_CompanyModel>> NoVek_CompanyModel::modelsWithArray(const nlohmann::json& list) {
    return orgModelsOf<NoVek_CompanyModel>(list, "companies");
}
