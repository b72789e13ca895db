#pragma once

#include "NoVek_MemberSearch.h"
#include "QV_ZPTableViewController.h"
#include "TableViewCell.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class Button;
class ImageView;
class Label;
class TextField;
class View;
} // namespace platform
class NoVek_EmployeeModel;
class QV_ZPSelectFriends_QVVC;

// One employee row: avatar, name, position and the manager's badge.
class NoVek_MemberlistCell : public platform::TableViewCell {
public:
    explicit NoVek_MemberlistCell(std::string reuseIdentifier);
    void show(const NoVek_EmployeeModel& employee);

    std::shared_ptr<platform::ImageView> icon;
    std::shared_ptr<platform::Label> name;
    std::shared_ptr<platform::Label> job;
    std::shared_ptr<platform::Label> vip;
};

// The employees of one department, with an on-device search over their
// nicknames, breadcrumbs back to the company list and the department
// screen, and the invitation of friends through the friend picker. The
// employees come again ("org/departmemt/empList") when the view loads and
// after each change; the company's employees ("org/department/list", to
// keep them out of the invitation) each time the screen is about to
// appear. Nothing is kept on the device.
//
// Create, set the entry fields, init(), push. Main thread only.
class NoVek_MemberlistController : public QV_ZPTableViewController {
public:
    static constexpr int kMyColleaguesTag = 5203;
    static constexpr int kCompanyTag = 5204;
    static constexpr int kDepartmentTag = 5205;
    // The panel's left margin, of the search field and the first crumb.
    static constexpr double kCrumbMargin = 10;
    static constexpr double kPanelHeight = 160;
    static constexpr double kRowHeight = 55;
    static constexpr double kToastSeconds = 1;
    static constexpr const char* kCellIdentifier = "cell";
    static constexpr const char* kSearchCellIdentifier = "search";

    NoVek_MemberlistController();
    ~NoVek_MemberlistController() override;

    // ---- entry fields
    std::string comId;
    std::string comname;
    std::string tname;
    std::string departId;
    std::string createUserId;

    void init();
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    // ---- state
    std::vector<std::shared_ptr<NoVek_EmployeeModel>> models;
    std::vector<std::shared_ptr<NoVek_EmployeeModel>> _searchs;
    std::vector<std::shared_ptr<NoVek_EmployeeModel>> exits;
    // The nicknames of `models` lower-cased once per reply.
    NoVek_MemberSearch search;

    // ---- views
    std::shared_ptr<platform::View> panel;
    std::shared_ptr<platform::TextField> seekTextField;
    std::shared_ptr<platform::Button> colleaguesButton;
    std::shared_ptr<platform::Button> companyButton;
    std::shared_ptr<platform::Button> departmentButton;
    std::shared_ptr<platform::Button> inviteButton;
    std::shared_ptr<ZPTableView> searchList;

    // ---- actions
    void textFieldDidChange(platform::TextField& field);
    void textFieldDidEnd(platform::TextField& field);
    void clickGrade(int tag);
    void clickInvite();
    // The picker's confirmation.
    void addEmployeeDelegate(QV_ZPSelectFriends_QVVC& picker);
    // The employee detail of a row of either table.
    void openEmployee(const std::shared_ptr<NoVek_EmployeeModel>& employee);
    // ---- loading
    void getEmployees();
    void getDepartments();

    // ---- the tables
    int numberOfRows(platform::TableView& table, int section) override;
    std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView& table,
                                                        const platform::IndexPath& indexPath) override;
    double heightForRow(platform::TableView&, const platform::IndexPath&) override { return kRowHeight; }
    void didSelectRow(platform::TableView& table, const platform::IndexPath& indexPath) override;
    void touchesBegan(ZPTableView& table, const std::vector<platform::Touch>& touches) override;

private:
    void employeesArrived(const nlohmann::json& array);
    void departmentsArrived(const nlohmann::json& array);
    void buildPanel();
    void buildSearchList();
    bool initialised_ = false;
};
