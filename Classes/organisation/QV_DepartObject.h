#pragma once

#include "TreeView.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The nodes of the organisation tree, built from the records of the org/
// replies and held in memory only. Department and employee nodes are the
// tree view's items themselves. A field whose key is missing from the
// record stays unset (nullopt, or 0 for the integers).

using QV_OrgText = std::optional<std::string>;

class QV_EmployeObject : public platform::TreeViewItem {
public:
    QV_EmployeObject() = default;
    // A record that is no object gives an empty employee.
    explicit QV_EmployeObject(const nlohmann::json& dict);
    static std::shared_ptr<QV_EmployeObject> employWithDict(const nlohmann::json& dict);

    QV_OrgText companyId;
    QV_OrgText departmentId;
    QV_OrgText employeeId; // "id"
    std::int64_t role = 0;
    QV_OrgText userId; // a number as its decimal text
    QV_OrgText nickName; // "nickname"
    QV_OrgText position;
};
using QV_EmployeRef = std::shared_ptr<QV_EmployeObject>;

class QV_DepartObject;
using QV_DepartRef = std::shared_ptr<QV_DepartObject>;

// How a build finds a department's sub-departments in the flat list: an
// index of the records by parent, made once per build, or a scan of the
// whole list for every department (kept to measure the index against).
enum class QV_DepartLookup { ParentIndex, Scan };

class QV_DepartObject : public platform::TreeViewItem {
public:
    QV_DepartObject() = default;
    // A department and, when `allData` (the flat list of the company's
    // department records) is given, its whole sub-tree: sub-departments
    // are the records whose "parentId" equals this one's id as text, in
    // the flat list's order. A record that would close a loop (naming a
    // department on its own path as its parent) is dropped with a log line.
    static QV_DepartRef QV_departmentObjectWith(const nlohmann::json& record, const nlohmann::json* allData,
                                                QV_DepartLookup lookup = QV_DepartLookup::ParentIndex);

    QV_OrgText departName;
    QV_OrgText departId; // "id"
    QV_OrgText parentId; // absent on a company's root department
    QV_OrgText companyId;
    QV_OrgText createUserId;
    // Kept equal to the number of employees whenever employee nodes are
    // set, added or removed.
    std::int64_t empNum = 0;

    const std::vector<QV_EmployeRef>& employees() const { return employees_; }
    const std::vector<QV_DepartRef>& departes() const { return departes_; }
    // The tree's child list: the sub-departments, then the employees.
    const std::vector<platform::TreeViewItemRef>& children() const { return children_; }

    // Department records (built with the flat list of a running build, if
    // any; `children` stays as it is) or nodes (`children` rebuilt). An
    // empty list empties `departes` and leaves `children`.
    void setDepartes(const nlohmann::json& records);
    void setDepartes(std::vector<QV_DepartRef> departes);
    // Employee records (`children` and `empNum` stay as they are) or nodes
    // (`empNum` becomes their count, `children` rebuilt). An empty list
    // empties `employees` and leaves the rest.
    void setEmployees(const nlohmann::json& records);
    void setEmployees(std::vector<QV_EmployeRef> employees);
    // Stored when empty or when its first element is a department or an
    // employee node; otherwise ignored.
    void setChildren(std::vector<platform::TreeViewItemRef> children);

    // After a confirmed change: a department goes first among the
    // sub-departments, an employee first among the employees; anything
    // else (by exact class) changes nothing.
    void QV_addChild(const platform::TreeViewItemRef& child);
    // Removes every occurrence of the node.
    void QV_removeChild(const platform::TreeViewItemRef& child);

private:
    struct Build;
    void initDepart(const nlohmann::json& record, Build* build);
    void buildDepartes(const std::vector<const nlohmann::json*>& records, Build& build);
    void rebuildChildren();

    std::vector<QV_EmployeRef> employees_;
    std::vector<QV_DepartRef> departes_;
    std::vector<platform::TreeViewItemRef> children_;
    // The running build (the flat list and the path), only during it.
    Build* build_ = nullptr;
};

// A generic node of the same family (name, ids, type, children).
class QV_Organiz_QVObject;
using QV_OrganizRef = std::shared_ptr<QV_Organiz_QVObject>;

class QV_Organiz_QVObject {
public:
    QV_Organiz_QVObject() = default;
    explicit QV_Organiz_QVObject(const nlohmann::json& dict);
    static QV_OrganizRef QV_organizObjectWithDict(const nlohmann::json& dict);

    QV_OrgText nodeName; // "nickname"
    QV_OrgText nodeId;
    QV_OrgText parentId;
    std::int32_t type = 0;
    nlohmann::json userId; // as the record holds it

    const std::vector<QV_OrganizRef>& children() const { return children_; }
    void setChildren(const nlohmann::json& records);
    void setChildren(std::vector<QV_OrganizRef> children) { children_ = std::move(children); }
    void QV_addChild(const QV_OrganizRef& child);
    void QV_removeChild(const QV_OrganizRef& child);

private:
    std::vector<QV_OrganizRef> children_;
};
