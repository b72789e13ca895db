#pragma once

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

// The organisation directory's records, mapped from the server's JSON and
// never stored on the device. Every scalar is held as text: a number arrives
// as its decimal text (a role of 3 is "3"), a missing key leaves the field
// empty (nullopt). The JSON key of a field is its own name, except `ID`,
// which takes "id" (and only "id"). Keys no field names are ignored; a value
// of the wrong shape (a list where a text belongs) leaves the field empty.
// A screen owns the records of its last reply; the lists are shared, not
// copied.

using NoVek_Text = std::optional<std::string>;

class NoVek_EmployeeModel {
public:
    // A record of the object; an empty one for anything that is no object.
    static std::shared_ptr<NoVek_EmployeeModel> modelWithDictionary(const nlohmann::json& dict);
    // The objects of a list, in order; elements that are no object are
    // dropped with a log line. Anything that is no list gives an empty list.
    static std::vector<std::shared_ptr<NoVek_EmployeeModel>> modelsWithArray(const nlohmann::json& list);

    NoVek_Text chatNum;
    NoVek_Text createTime;
    NoVek_Text departmentId;
    NoVek_Text ID;
    NoVek_Text isCustomer;
    NoVek_Text isPause;
    NoVek_Text nickname;
    NoVek_Text companyId;
    NoVek_Text icon;
    NoVek_Text userId;
    NoVek_Text role;
    NoVek_Text position;
    NoVek_Text operationType;

    // The role that earns the manager's badge.
    bool isManager() const { return role && *role == "3"; }
};

class NoVek_DepartModel {
public:
    static std::shared_ptr<NoVek_DepartModel> modelWithDictionary(const nlohmann::json& dict);
    static std::vector<std::shared_ptr<NoVek_DepartModel>> modelsWithArray(const nlohmann::json& list);

    NoVek_Text companyId;
    NoVek_Text createTime;
    NoVek_Text createUserId;
    NoVek_Text departName;
    NoVek_Text empNum;
    NoVek_Text ID;
    // Absent on a company's root department.
    NoVek_Text parentId;
    NoVek_Text roomId;
    NoVek_Text type;
    std::vector<std::shared_ptr<NoVek_EmployeeModel>> employees;
    // Screen state only (the department ticked in a chooser), never in JSON.
    bool isChoose = false;
};

class NoVek_CompanyModel {
public:
    static std::shared_ptr<NoVek_CompanyModel> modelWithDictionary(const nlohmann::json& dict);
    static std::vector<std::shared_ptr<NoVek_CompanyModel>> modelsWithArray(const nlohmann::json& list);

    NoVek_Text companyName;
    NoVek_Text createTime;
    NoVek_Text createUserId;
    NoVek_Text deleteTime;
    NoVek_Text deleteUserId;
    NoVek_Text empNum;
    NoVek_Text ID;
    NoVek_Text noticeContent;
    NoVek_Text noticeTime;
    NoVek_Text type;
    // The root department ids (texts), in order; the first is the parent of
    // departments made from the department screen.
    std::vector<std::string> rootDpartId;
    std::vector<std::shared_ptr<NoVek_DepartModel>> departments;
};
