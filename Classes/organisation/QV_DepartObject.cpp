/*
 * Builds the organisation tree's nodes from JSON records and keeps their lists in step when nodes
 * are added or removed later. A build starts in QV_departmentObjectWith, which puts the flat list
 * and the current path into one Build; initDepart reads a record, and buildDepartes calls
 * initDepart again for the sub-departments found. children_ holds the sub-departments followed by
 * the employees, an order that the index arithmetic here and in the screen relies on. The setters
 * taking records leave children_ alone, while those taking a non-empty list of nodes rebuild it.
 */
#include "QV_DepartObject.h"

#include "Log.h"
#include "ZPJsonRead.h"

#include <algorithm>
#include <typeinfo>
#include <unordered_map>

namespace {

// Ids and names go through here, so a number and a string of the same digits can meet as equal
// text. An array or object under the key counts as unset.
QV_OrgText departObjectText(const nlohmann::json& dict, const char* key) {
    const nlohmann::json* value = ZPEntry(dict, key);
    if (!value || value->is_array() || value->is_object()) return std::nullopt;
    return ZPText(value);
}

bool departObjectHas(const nlohmann::json& dict, const char* key) { return ZPEntry(dict, key) != nullptr; }

} // namespace

// ---- employees

QV_EmployeObject::QV_EmployeObject(const nlohmann::json& dict) {
    if (!dict.is_object()) return;
    companyId = departObjectText(dict, "companyId");
    departmentId = departObjectText(dict, "departmentId");
    employeeId = departObjectText(dict, "id");
    if (const auto* r = ZPEntry(dict, "role")) role = ZPInteger(*r);
    userId = departObjectText(dict, "userId");
    nickName = departObjectText(dict, "nickname");
    position = departObjectText(dict, "position");
}

std::shared_ptr<QV_EmployeObject> QV_EmployeObject::employWithDict(const nlohmann::json& dict) {
    return std::make_shared<QV_EmployeObject>(dict);
}

// ---- departments

struct QV_DepartObject::Build {
    const nlohmann::json* all = nullptr;
    // byParent is filled for ParentIndex alone; Scan compares the parentId of the whole list on
    // each call.
    QV_DepartLookup lookup = QV_DepartLookup::ParentIndex;
    // The records of the flat list by their "parentId" text, in list order.
    std::unordered_map<std::string, std::vector<const nlohmann::json*>> byParent;
    // The ids of the departments from the root down to the one being built.
    std::vector<std::string> path;

    std::vector<const nlohmann::json*> childrenOf(const std::string& id) const {
        if (lookup == QV_DepartLookup::ParentIndex) {
            auto it = byParent.find(id);
            return it == byParent.end() ? std::vector<const nlohmann::json*>{} : it->second;
        }
        std::vector<const nlohmann::json*> found;
        for (const auto& record : *all)
            if (record.is_object() && departObjectText(record, "parentId") == id) found.push_back(&record);
        return found;
    }
};

QV_DepartRef QV_DepartObject::QV_departmentObjectWith(const nlohmann::json& record, const nlohmann::json* allData,
                                                      QV_DepartLookup lookup) {
    auto depart = std::make_shared<QV_DepartObject>();
    // Without a usable list the department is read from its own record and gets no
    // sub-departments. A null list is accepted silently, any other non-array is logged.
    if (!allData || !allData->is_array()) {
        if (allData && !allData->is_null()) ZPLOG_WARN("organisation tree: a department list that is no list is ignored");
        depart->initDepart(record, nullptr);
        return depart;
    }
    Build build;
    build.all = allData;
    build.lookup = lookup;
    // The index holds pointers into allData, so the list must stay unchanged until the build ends.
    // Records without a parentId are not indexed and so become nobody's child.
    if (lookup == QV_DepartLookup::ParentIndex)
        for (const auto& r : *allData)
            if (r.is_object())
                if (auto parent = departObjectText(r, "parentId")) build.byParent[*parent].push_back(&r);
    depart->initDepart(record, &build);
    return depart;
}

void QV_DepartObject::initDepart(const nlohmann::json& record, Build* build) {
    if (record.is_object()) {
        departName = departObjectText(record, "departName");
        departId = departObjectText(record, "id");
        companyId = departObjectText(record, "companyId");
        createUserId = departObjectText(record, "createUserId");
        if (const auto* n = ZPEntry(record, "empNum")) empNum = ZPInteger(*n);
        // The key is checked first because operator[] on a const JSON object requires it to exist.
        if (departObjectHas(record, "employees")) setEmployees(record["employees"]);
        parentId = departObjectText(record, "parentId");
    }
    // The id is needed to look up sub-departments, so a record without one stays a leaf. When this
    // block is skipped children_ is not filled, even if employees were read above.
    if (build && departId) {
        build_ = build;
        // The id stays on the path just while its sub-tree is built, so the path names ancestors
        // and not siblings. The build_ pointer is cleared afterwards because Build is a local of
        // QV_departmentObjectWith.
        build->path.push_back(*departId);
        buildDepartes(build->childrenOf(*departId), *build);
        build->path.pop_back();
        build_ = nullptr;
        children_.clear();
        children_.insert(children_.end(), departes_.begin(), departes_.end());
        children_.insert(children_.end(), employees_.begin(), employees_.end());
    }
}

void QV_DepartObject::buildDepartes(const std::vector<const nlohmann::json*>& records, Build& build) {
    departes_.clear();
    departes_.reserve(records.size());
    for (const nlohmann::json* r : records) {
        auto id = departObjectText(*r, "id");
        // With ids 1 and 4 on the path, a record with id 1 and parentId 4 is dropped here; without
        // this the recursion would not end. A record with no id passes, since initDepart does not
        // descend from it.
        if (id && std::find(build.path.begin(), build.path.end(), *id) != build.path.end()) {
            ZPLOG_WARN("organisation tree: department {} names a department below itself as its parent; dropped", *id);
            continue;
        }
        auto child = std::make_shared<QV_DepartObject>();
        child->initDepart(*r, &build);
        departes_.push_back(std::move(child));
    }
}

void QV_DepartObject::rebuildChildren() {
    children_.clear();
    children_.reserve(departes_.size() + employees_.size());
    children_.insert(children_.end(), departes_.begin(), departes_.end());
    children_.insert(children_.end(), employees_.begin(), employees_.end());
}

void QV_DepartObject::setDepartes(const nlohmann::json& records) {
    if (!records.is_array() || records.empty()) {
        departes_.clear();
        return;
    }
    std::vector<const nlohmann::json*> list;
    for (const auto& r : records) {
        if (r.is_object()) list.push_back(&r);
        else ZPLOG_WARN("organisation tree: a department record that is no object is dropped");
    }
    // During a build the records get their own sub-trees from the running flat list; outside one,
    // the code below makes them as single nodes.
    if (build_) {
        buildDepartes(list, *build_);
        return;
    }
    departes_.clear();
    for (const nlohmann::json* r : list) departes_.push_back(QV_departmentObjectWith(*r, nullptr));
}

void QV_DepartObject::setDepartes(std::vector<QV_DepartRef> departes) {
    if (departes.empty()) {
        departes_.clear();
        return;
    }
    departes_ = std::move(departes);
    rebuildChildren();
}

void QV_DepartObject::setEmployees(const nlohmann::json& records) {
    employees_.clear();
    if (!records.is_array()) {
        if (!records.is_null()) ZPLOG_WARN("organisation tree: an employee list that is no list is read as empty");
        return;
    }
    // empNum keeps the figure read from the record here, unlike in the overload that takes nodes.
    employees_.reserve(records.size());
    for (const auto& r : records) {
        if (r.is_object()) employees_.push_back(QV_EmployeObject::employWithDict(r));
        else ZPLOG_WARN("organisation tree: an employee record that is no object is dropped");
    }
}

void QV_DepartObject::setEmployees(std::vector<QV_EmployeRef> employees) {
    if (employees.empty()) {
        employees_.clear();
        return;
    }
    employees_ = std::move(employees);
    empNum = static_cast<std::int64_t>(employees_.size());
    rebuildChildren();
}

void QV_DepartObject::setChildren(std::vector<platform::TreeViewItemRef> children) {
    if (!children.empty()) {
        // The first element alone decides, and a null one fails both casts, so the list is then
        // ignored. departes_ and employees_ are not adjusted to the new list.
        const auto* first = children.front().get();
        if (!dynamic_cast<const QV_DepartObject*>(first) && !dynamic_cast<const QV_EmployeObject*>(first)) return;
    }
    children_ = std::move(children);
}

void QV_DepartObject::QV_addChild(const platform::TreeViewItemRef& child) {
    if (!child) return;
    const platform::TreeViewItem& node = *child;
    // typeid on the reference gives the node's real class, so a subclass of either node type
    // matches neither branch.
    const std::type_info& kind = typeid(node);
    if (kind == typeid(QV_DepartObject)) {
        departes_.insert(departes_.begin(), std::static_pointer_cast<QV_DepartObject>(child));
        children_.insert(children_.begin(), child);
    } else if (kind == typeid(QV_EmployeObject)) {
        employees_.insert(employees_.begin(), std::static_pointer_cast<QV_EmployeObject>(child));
        // First among the employees: right after the sub-departments.
        auto at = std::min(departes_.size(), children_.size());
        // With two sub-departments and three employees the new node goes to index 2. The min above
        // keeps the position inside children_ when that list is shorter than departes_, as after
        // setDepartes with records.
        children_.insert(children_.begin() + static_cast<std::ptrdiff_t>(at), child);
        empNum = static_cast<std::int64_t>(employees_.size());
    }
}

void QV_DepartObject::QV_removeChild(const platform::TreeViewItemRef& child) {
    if (!child) return;
    const platform::TreeViewItem& node = *child;
    const std::type_info& kind = typeid(node);
    if (kind == typeid(QV_DepartObject)) {
        // Nodes are matched by address, not by id. The argument must not be a reference to an
        // element of these lists, as erasing shifts elements while the comparison still reads it.
        std::erase_if(departes_, [&](const QV_DepartRef& d) { return d.get() == child.get(); });
    } else if (kind == typeid(QV_EmployeObject)) {
        std::erase_if(employees_, [&](const QV_EmployeRef& e) { return e.get() == child.get(); });
        empNum = static_cast<std::int64_t>(employees_.size());
    }
    std::erase_if(children_, [&](const platform::TreeViewItemRef& c) { return c.get() == child.get(); });
}

// ---- the generic node

QV_Organiz_QVObject::QV_Organiz_QVObject(const nlohmann::json& dict) {
    if (!dict.is_object()) return;
    nodeName = departObjectText(dict, "nickname");
    // Kept as raw JSON, so its type survives; a missing key leaves it null.
    if (dict.contains("userId")) userId = dict["userId"];
}

QV_OrganizRef QV_Organiz_QVObject::QV_organizObjectWithDict(const nlohmann::json& dict) {
    return std::make_shared<QV_Organiz_QVObject>(dict);
}

void QV_Organiz_QVObject::setChildren(const nlohmann::json& records) {
    children_.clear();
    if (!records.is_array()) return;
    // A record that is no object still adds an empty node, so the list keeps the length of the
    // array.
    for (const auto& r : records) children_.push_back(QV_organizObjectWithDict(r));
}

void QV_Organiz_QVObject::QV_addChild(const QV_OrganizRef& child) {
    if (child) children_.insert(children_.begin(), child);
}

void QV_Organiz_QVObject::QV_removeChild(const QV_OrganizRef& child) {
    std::erase_if(children_, [&](const QV_OrganizRef& c) { return c.get() == child.get(); });
}
