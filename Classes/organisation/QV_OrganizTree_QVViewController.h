#pragma once

#include "AddDepartDelegate.h"
#include "AppDelegateHooks.h"
#include "QV_DepartObject.h"
#include "QV_ZPSelDepart_QVViewController.h"
#include "RunLoop.h"
#include "TGBaseViewController.h"
#include "TreeView.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace platform {
class Button;
class View;
} // namespace platform
class QV_ZP_DownListView;
class QV_ZPSelectFriends_QVVC;

// Every company of the signed-in user as one expandable tree: the company
// (its root department), its departments at any depth, their employees.
// Loaded once from "org/company/getByUserId"; nothing is kept on the
// device. The "more" button offers a new company; a department row's add
// button opens its menu (company: new department, rename, leave;
// department: new sub-department, add employees, rename, delete); an
// employee row opens the employee's menu (profile, move, position,
// remove). Entries that need the company's creator ("createUserId" of the
// company record) are shown disabled to others; the server decides what is
// allowed.
//
// Each request carries its own completion, stored under the operation's
// number when it is sent: only that request's success reply runs it, and
// its failure or connection error, and the screen's leaving, drop it. The
// tree changes only after the server has confirmed. Names come from the
// name input, employees from the friend picker, a move's target from the
// department chooser. Create, init(), push. Main thread only.
class QV_OrganizTree_QVViewController : public TGBaseViewController,
                                        public platform::TreeViewDataSource,
                                        public platform::TreeViewDelegate,
                                        public AddDepartDelegate,
                                        public SelDepartDelegate,
                                        public AppAlertDelegate {
public:
    static constexpr double kRowHeight = 44;
    static constexpr double kExpandDelay = 0.1;
    static constexpr double kRefreshEndDelay = 0.5;
    static constexpr double kNoChildToastSeconds = 1.8;
    static constexpr double kMoreButtonSide = 30;
    static constexpr int kQuitAlertTag = 1001;
    static constexpr int kDeleteAlertTag = 2001;
    static constexpr const char* kDepartCellIdentifier = "QV_Organiz_QVTableViewCell";
    static constexpr const char* kEmployeeCellIdentifier = "QV_Employee_QVTableViewCell";
    static constexpr const char* kMoreImage = "im_003_more_button_normal";
    static constexpr const char* kMenuIcon = "me_press";
    static platform::Color bodyColor() { return platform::Color::fromRgb(0xE0EEEE); }

    // What a confirmed request changes: the reply's data record and list.
    using Completion = std::function<void(const nlohmann::json& dict, const nlohmann::json& array)>;
    // One menu entry: its text key and whether the user may choose it.
    struct MenuEntry {
        std::string key;
        bool enabled = true;
        bool operator==(const MenuEntry&) const = default;
    };

    QV_OrganizTree_QVViewController();
    ~QV_OrganizTree_QVViewController() override;
    // Builds the screen and asks for the user's companies.
    void init();

    // ---- state
    // The top level: each company's root department, in reply order.
    std::vector<QV_DepartRef> dataArray;
    std::weak_ptr<platform::TreeView> treeView;
    std::shared_ptr<platform::Button> moreButton;
    // The node whose menu was opened last.
    platform::TreeViewItemRef currentOrgObj;
    // The node being deleted.
    platform::TreeViewItemRef item;
    bool isNotDele = false;
    // Every department record of every loaded company, by id.
    std::map<std::string, nlohmann::json> allDataDict;
    // The user ids of each company's members, by company id.
    std::map<std::string, std::set<std::string>> employeesDict;
    // The company records as received, by id.
    std::map<std::string, nlohmann::json> companyDict;
    // The pending completions, by operation number.
    std::map<std::uint64_t, Completion> rowActionAfterRequestBlock;
    std::shared_ptr<platform::View> noCompanyView;
    // The pop-up list while one is open (the last one made).
    std::shared_ptr<QV_ZP_DownListView> downList;

    // ---- answers of the screens this one opens
    void inputDelegateType(int32_t type, const std::string& text) override;
    void selNewDepartmentWith(const QV_DepartRef& depart) override;
    void addEmployeeDelegate(QV_ZPSelectFriends_QVVC& picker);
    void alertView(const std::shared_ptr<AppAlert>& alert, long buttonIndex) override;

    // ---- permissions and menus
    // The company record under `companyId` names the signed-in user as its creator.
    bool isCreatorOf(const QV_OrgText& companyId) const;
    std::vector<MenuEntry> moreMenu() const;
    std::vector<MenuEntry> departMenu(const QV_DepartRef& depart) const;
    std::vector<MenuEntry> employeeMenu(const QV_EmployeRef& employee) const;
    void onMore();
    void showDepartDownListView(const QV_DepartRef& depart, const platform::Rect& anchor);
    void QV_showEmployeeDownListView(const QV_EmployeRef& employee, const platform::Rect& anchor);

    // ---- operations
    void showNoCompanyView();
    void showAddCompanyView();
    void QV_addDepartWithParent(const QV_DepartRef& depart);
    void QV_chooseEmployeeWithParent(const QV_DepartRef& depart);
    void QV_changeDepartNameWithParent(const QV_DepartRef& depart);
    void modifyCompanyNameWith(const QV_DepartRef& company);
    void quitCompanyWith(const QV_DepartRef& company);
    void deleteNodeWithItem(const platform::TreeViewItemRef& node);
    // Whether the sub-tree below `depart` holds an employee whose user id is
    // `creatorId` (sets isNotDele).
    bool deleteObject(const QV_DepartRef& depart, std::int64_t creatorId);
    void deleNode();
    void employeeDetailWith(const QV_EmployeRef& employee);
    void employChangeDepartWith(const QV_EmployeRef& employee);
    void showChooseDepartCurrent(const QV_EmployeRef& employee);
    void modifyEmployeePositionWith(const QV_EmployeRef& employee);
    void inputViewController(int32_t type, const std::string& oldName);
    void addCompanyDelegate(const std::string& text);
    void addDepartDelegate(const std::string& text);
    void updateDepartmentNameDelegate(const std::string& text);
    void updateCompanyNameDelegate(const std::string& text);
    void modifyEmployeePositionDelegate(const std::string& text);
    // The record of the company root of the department `departmentId`
    // (following "parentId" through allDataDict); null when there is none.
    nlohmann::json rootRecordOf(const std::string& departmentId) const;

    // ---- building
    // The roots of one company's department records; fills allDataDict and
    // employeesDict.
    std::vector<QV_DepartRef> constructDepartObject(const nlohmann::json& departments);
    void constructCompanyObject(const nlohmann::json& companies);
    void autoConstructTreeView(const nlohmann::json& companies);
    void addCompanyTreeView(const nlohmann::json& departments);
    void expandAllRows();
    void refreshControlChanged();

    // ---- the tree's questions
    int numberOfChildren(platform::TreeView&, const platform::TreeViewItemRef& node) override;
    platform::TreeViewItemRef child(platform::TreeView&, int index, const platform::TreeViewItemRef& node) override;
    std::shared_ptr<platform::TableViewCell> cellForItem(platform::TreeView& tree,
                                                         const platform::TreeViewItemRef& node) override;
    double heightForItem(platform::TreeView&, const platform::TreeViewItemRef&) override { return kRowHeight; }
    void willExpandItem(platform::TreeView& tree, const platform::TreeViewItemRef& node) override;
    void willCollapseItem(platform::TreeView& tree, const platform::TreeViewItemRef& node) override;
    void didSelectItem(platform::TreeView& tree, const platform::TreeViewItemRef& node) override;

    void actionQuit() override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    // A reply that keeps `done` under a new operation number until its own
    // request ends: the success toast `toastKey` (none when null), then
    // `done`; a failure or a connection error drops it.
    ZPReplyBuilder operation(const char* toastKey, Completion done);
    void QV_create_QVTreeView();
    void expandRow(const QV_DepartRef& depart);
    void showMenu(const std::vector<MenuEntry>& entries, const platform::Rect& anchor,
                  std::function<void(std::int64_t)> choose);
    // The child's index under `parent` (an employee by its user id as an
    // integer, a department by identity); -1 when it is not there.
    static int indexOfChild(const QV_DepartRef& parent, const platform::TreeViewItemRef& node);
    QV_DepartRef parentOf(const platform::TreeViewItemRef& node) const;

    std::shared_ptr<platform::TreeView> tree_;
    std::uint64_t nextOperation_ = 0;
    // The employee being moved while the chooser is open.
    QV_EmployeRef moving_;
    // The company the leave alert asks about.
    QV_DepartRef quitting_;
    platform::TimerToken expandTimer_;
    platform::TimerToken refreshTimer_;
    bool initialised_ = false;
};
