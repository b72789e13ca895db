/*
 * Runs the organisation tree screen: it loads the companies, turns their department records into
 * nodes and answers the tree view from dataArray. A menu choice leaves its node in a member such
 * as currentOrgObj, item, quitting_ or moving_, and the input screen, picker or alert that follows
 * reports to a delegate method that reads it back. Organisation requests go through operation(),
 * which parks a completion under a number until the reply comes. Completions that add or remove a
 * child change the node lists first and then tell the tree which index changed, so that rows and
 * children() agree.
 */
#include "QV_OrganizTree_QVViewController.h"

#include "Button.h"
#include "Log.h"
#include "NoVek_NoCompanyView.h"
#include "QV_ZP_DownListView.h"
#include "QV_Employee_QVTableViewCell.h"
#include "QV_Organiz_QVTableViewCell.h"
#include "QV_ZPAddDepart_QVViewController.h"
#include "QV_ZPConstant.h"
#include "QV_ZPProgressIndicator.h"
#include "QV_ZPSelectFriends_QVVC.h"
#include "QV_ZPUserBaseObj.h"
#include "QV_ZPUserInfo_QVVC.h"
#include "QV_ZPUserObject.h"
#include "RefreshControl.h"
#include "Screen.h"
#include "UIFactory.h"
#include "ZPJsonRead.h"
#include "ZPNavigation.h"
#include "ZPServer+Organisation.h"
#include "ZPServer.h"

#include <algorithm>
#include <utility>

namespace {

using Tree = QV_OrganizTree_QVViewController;
using Input = QV_ZPAddDepart_QVViewController;

// A record's member as text (a number in decimal); empty when absent.
std::string orgTreeField(const nlohmann::json& record, const char* key) { return ZPTextOrEmpty(ZPEntry(record, key)); }

// Unset text becomes the empty string, which lets it serve as a map key or request argument.
std::string orgTreeText(const QV_OrgText& text) { return text.value_or(""); }

bool orgTreeHas(const nlohmann::json& record, const char* key) {
    // Presence alone counts, so a key holding null is still there. A department is therefore a
    // root when its record lacks parentId altogether.
    return record.is_object() && record.contains(key);
}

} // namespace

Tree::QV_OrganizTree_QVViewController() : TGBaseViewController(kScreenDefaults) {}
Tree::~QV_OrganizTree_QVViewController() = default;

void Tree::init() {
    // A second call does nothing, so the companies are requested once per screen.
    if (initialised_) return;
    initialised_ = true;
    qv_heightHeader = standardHeaderHeight();
    qv_heightFooter = 0;
    qv_isGotoBack = true;
    qv_isFreeOnClose = true;
    setTitle(localized("OrganizVC_Organiz"));
    (void)view();
    // The view is asked for before the request is made, because autoConstructTreeView has nothing
    // to fill without tree_. No toast key is passed: loading succeeds silently.
    ZPServer::sharedServer().organisation().QV_getAutoSearchCompany(
        operation(nullptr, [this](const nlohmann::json&, const nlohmann::json& array) { autoConstructTreeView(array); }));
}

void Tree::viewDidLoad() {
    TGBaseViewController::viewDidLoad();
    createHeadAndFoot();
    wait = QV_ZPProgressIndicator::sharedInstance();
    if (qv_tableBody) qv_tableBody->setBackgroundColor(bodyColor());
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    // The screen owns the button and the button owns this handler, so a strong pointer to the
    // screen would keep both alive for good.
    moreButton = UIFactory::QV_create_QVButtonWithImageHighlightTargetSelector(
        std::string(kMoreImage), std::nullopt, [weak](platform::Control&) {
            if (auto self = std::static_pointer_cast<Tree>(weak.lock())) self->onMore();
        });
    const bool tall = standardHeaderHeight() == kHeaderHeightTall;
    // On a screen 375 wide the button starts at x = 335; the y follows the taller or the lower
    // header.
    moreButton->setFrame(platform::Rect(platform::Screen::width() - 40, tall ? 50 : 26, kMoreButtonSide, kMoreButtonSide));
    if (qv_tableHeader) qv_tableHeader->addSubview(moreButton);
    QV_create_QVTreeView();
}

void Tree::viewWillAppear(bool animated) {
    TGBaseViewController::viewWillAppear(animated);
    // Rows are drawn again on each appearance, since a screen pushed from here may have been on
    // top meanwhile.
    if (tree_) tree_->reloadRows();
}

void Tree::actionQuit() {
    // Dropping the parked completions means that a reply arriving after this finds no entry in
    // operation() and changes nothing. It also lets go of the nodes those completions had
    // captured.
    rowActionAfterRequestBlock.clear();
    expandTimer_.reset();
    refreshTimer_.reset();
    TGBaseViewController::actionQuit();
}

void Tree::QV_create_QVTreeView() {
    const platform::Rect body = qv_tableBody ? qv_tableBody->frame() : view()->bounds();
    tree_ = QV_makeOrganizTreeView(body, kRowHeight);
    // cellForItem asks for employee cells by this same identifier and casts them to this class, so
    // the two places must change together.
    tree_->registerCellClass(kEmployeeCellIdentifier, [] { return std::make_shared<QV_Employee_QVTableViewCell>(); });
    tree_->tableView()->setEmptyText(localized("ZPEmpty_Companies"), localized("ZPEmpty_TreeCompaniesHint"));
    // shared_from_this works only once a shared_ptr owns the screen. That is why this setup cannot
    // run from the constructor.
    auto self = std::static_pointer_cast<Tree>(shared_from_this());
    tree_->setDataSource(std::static_pointer_cast<platform::TreeViewDataSource>(self));
    tree_->setDelegate(std::static_pointer_cast<platform::TreeViewDelegate>(self));
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    tree_->scrollView()->setRefreshHeader(std::make_shared<platform::RefreshControl>([weak] {
        if (auto screen = std::static_pointer_cast<Tree>(weak.lock())) screen->refreshControlChanged();
    }));
    view()->addSubview(tree_);
    treeView = tree_;
}

// Pulling only ends the pull: the tree is not asked for again.
void Tree::refreshControlChanged() {
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    // The timer holds a weak pointer and checks the tree and its header again, as the screen may
    // be gone when the delay is over. A further pull replaces the stored timer.
    refreshTimer_ = platform::RunLoop::main().postAfter(kRefreshEndDelay, [weak] {
        auto self = std::static_pointer_cast<Tree>(weak.lock());
        if (self && self->tree_ && self->tree_->scrollView()->refreshHeader())
            self->tree_->scrollView()->refreshHeader()->endRefreshing();
    });
}

// ---- requests ---------------------------------------------------------------------------------

ZPReplyBuilder Tree::operation(const char* toastKey, Completion done) {
    // The request's state is this number and its entry in the map, not a pointer to the
    // completion. Success takes the entry out and runs it; failure and error both remove it unrun.
    // In all three cases the waiting indicator is stopped.
    const std::uint64_t number = ++nextOperation_;
    rowActionAfterRequestBlock[number] = std::move(done);
    auto dropped = [this, number] {
        stopWaiting();
        rowActionAfterRequestBlock.erase(number);
        return 1;
    };
    return reply()
        .onStart([this] { startWaiting(); })
        .onOk([this, number, toastKey](const nlohmann::json& dict, const nlohmann::json& array) {
            stopWaiting();
            // The entry is missing once actionQuit has cleared the map; the toast is then skipped
            // as well.
            auto found = rowActionAfterRequestBlock.find(number);
            if (found == rowActionAfterRequestBlock.end()) return;
            // The completion is moved out and its entry erased before it runs, because it may call
            // operation() itself and add to the same map, as addCompanyDelegate does.
            Completion completion = std::move(found->second);
            rowActionAfterRequestBlock.erase(found);
            if (toastKey) ZPServer::sharedServer().showMsg(localized(toastKey));
            if (completion) completion(dict, array);
        })
        .onFail(dropped)
        .onError(dropped);
}

// ---- building the tree ------------------------------------------------------------------------

std::vector<QV_DepartRef> Tree::constructDepartObject(const nlohmann::json& departments) {
    // Works in two passes because a sub-department may stand before its root in the list. The
    // first finds the roots and opens a member set for their companies; the second can then file
    // employees whatever the order. For records {id 1} and {id 2, parentId 1} one root comes back,
    // with department 2 below it, and both records are in allDataDict.
    std::vector<QV_DepartRef> roots;
    if (!departments.is_array()) return roots;
    std::vector<const nlohmann::json*> rootRecords;
    for (const auto& record : departments) {
        if (!record.is_object()) continue;
        if (!orgTreeHas(record, "parentId")) {
            rootRecords.push_back(&record);
            // try_emplace keeps a set that is already there, so members gathered earlier for the
            // company are not lost.
            employeesDict.try_emplace(orgTreeField(record, "companyId"));
        }
    }
    for (const auto& record : departments) {
        if (!record.is_object()) continue;
        const std::string id = orgTreeField(record, "id");
        // The record is kept by department id for rootRecordOf, which climbs from record to record
        // through parentId.
        if (!id.empty()) allDataDict[id] = record;
        const auto* staff = ZPEntry(record, "employees");
        if (!staff || !staff->is_array()) continue;
        auto members = employeesDict.find(orgTreeField(record, "companyId"));
        // Staff of a company for which no root has been met is not collected. Below, an employee
        // record counts as a member when it has both a departmentId and a userId.
        if (members == employeesDict.end()) continue;
        for (const auto& employee : *staff)
            if (orgTreeHas(employee, "departmentId") && orgTreeHas(employee, "userId"))
                members->second.insert(orgTreeField(employee, "userId"));
    }
    // The roots are built last and from the complete list, in which QV_departmentObjectWith looks
    // up their sub-departments.
    for (const auto* record : rootRecords)
        roots.push_back(QV_DepartObject::QV_departmentObjectWith(*record, &departments));
    return roots;
}

void Tree::constructCompanyObject(const nlohmann::json& companies) {
    std::vector<QV_DepartRef> roots;
    for (const auto& company : companies) {
        if (!company.is_object()) {
            ZPLOG_WARN("organisation tree: a company that is no object; left out");
            continue;
        }
        // isCreatorOf later reads createUserId from this record, so it is stored even when the
        // company brings no departments.
        companyDict[orgTreeField(company, "id")] = company;
        auto built = constructDepartObject(ZPValueIn(company, "departments"));
        roots.insert(roots.end(), built.begin(), built.end());
    }
    // Replaces the top level as a whole, whereas addCompanyTreeView appends to it. The roots keep
    // the order of the companies in the reply.
    dataArray = std::move(roots);
}

void Tree::autoConstructTreeView(const nlohmann::json& companies) {
    // A reply that is no list is taken to mean that there is no company, and the view offering to
    // create one is shown.
    if (!companies.is_array()) {
        showNoCompanyView();
        return;
    }
    constructCompanyObject(companies);
    if (dataArray.empty() || !tree_) return;
    tree_->reloadData();
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    // The roots are opened a little after the reload and not within it. The weak pointer covers a
    // screen closed during the delay.
    expandTimer_ = platform::RunLoop::main().postAfter(kExpandDelay, [weak] {
        if (auto self = std::static_pointer_cast<Tree>(weak.lock())) self->expandAllRows();
    });
}

void Tree::expandAllRows() {
    if (!tree_) return;
    // This loop asks for the top-level departments alone, those whose parentId is unset or empty.
    for (const auto& root : dataArray)
        if (!root->parentId || root->parentId->empty()) tree_->expandItem(root, false, platform::TreeViewRowAnimation::Automatic);
    tree_->reloadRows();
}

void Tree::addCompanyTreeView(const nlohmann::json& departments) {
    auto roots = constructDepartObject(departments);
    if (roots.empty() || !tree_) return;
    // The new roots go to the end, so the companies already shown keep their positions. The reload
    // has to come before expandItem, which refers to nodes the tree must know by then.
    dataArray.insert(dataArray.end(), roots.begin(), roots.end());
    tree_->reloadData();
    for (const auto& root : roots) tree_->expandItem(root, true, platform::TreeViewRowAnimation::Right);
}

// ---- the tree's questions ---------------------------------------------------------------------

int Tree::numberOfChildren(platform::TreeView&, const platform::TreeViewItemRef& node) {
    // A null node stands for the invisible top level, whose children are the root departments.
    // Employees fail the cast and report no children.
    if (!node) return static_cast<int>(dataArray.size());
    auto depart = std::dynamic_pointer_cast<QV_DepartObject>(node);
    return depart ? static_cast<int>(depart->children().size()) : 0;
}

platform::TreeViewItemRef Tree::child(platform::TreeView&, int index, const platform::TreeViewItemRef& node) {
    // Indexes out of range give null instead of reading past the list. The index counts through
    // children(), where sub-departments precede employees.
    if (index < 0) return nullptr;
    const auto at = static_cast<size_t>(index);
    if (!node) return at < dataArray.size() ? dataArray[at] : nullptr;
    auto depart = std::dynamic_pointer_cast<QV_DepartObject>(node);
    if (!depart || at >= depart->children().size()) return nullptr;
    return depart->children()[at];
}

// Employees are recognised first; other nodes take the department cell. The tree supplies level
// and expansion state, which the nodes themselves do not store.
std::shared_ptr<platform::TableViewCell> Tree::cellForItem(platform::TreeView& tree,
                                                           const platform::TreeViewItemRef& node) {
    if (auto employee = std::dynamic_pointer_cast<QV_EmployeObject>(node)) {
        auto cell = std::dynamic_pointer_cast<QV_Employee_QVTableViewCell>(tree.dequeueReusableCell(kEmployeeCellIdentifier));
        if (!cell) return nullptr;
        cell->setupWithData(employee, tree.levelForItem(node));
        cell->setSelectionStyle(platform::TableViewCellSelectionStyle::None);
        return cell;
    }
    auto depart = std::dynamic_pointer_cast<QV_DepartObject>(node);
    auto cell = std::dynamic_pointer_cast<QV_Organiz_QVTableViewCell>(tree.dequeueReusableCell(kDepartCellIdentifier));
    // A node that is no department gets its cell back unfilled, and a failed dequeue gives null.
    if (!cell || !depart) return cell;
    cell->setupWithData(depart, tree.levelForItem(node), tree.isItemExpanded(node));
    cell->setSelectionStyle(platform::TableViewCellSelectionStyle::None);
    // The cell keeps this action, so it holds screen and department weakly: a strong pointer would
    // keep a deleted department alive for as long as the cell exists. Assigning it on each fill
    // makes a reused cell act on its present department.
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    std::weak_ptr<QV_DepartObject> weakDepart = depart;
    cell->additionButtonTapAction = [weak, weakDepart](platform::Button& button) {
        auto self = std::static_pointer_cast<Tree>(weak.lock());
        auto target = weakDepart.lock();
        // Taps are ignored while the tree is being edited, as well as when the screen or the
        // department is gone.
        if (!self || !target || (self->tree_ && self->tree_->isEditing())) return;
        self->showDepartDownListView(target, button.frameInWindow());
    };
    return cell;
}

void Tree::willExpandItem(platform::TreeView& tree, const platform::TreeViewItemRef& node) {
    // With no cell for the row the cast gives null and nothing happens; the arrow is then set by
    // cellForItem from isItemExpanded when the row is next filled.
    if (auto cell = std::dynamic_pointer_cast<QV_Organiz_QVTableViewCell>(tree.cellForItem(node)))
        cell->setQv_arrowExpand(true);
}

void Tree::willCollapseItem(platform::TreeView& tree, const platform::TreeViewItemRef& node) {
    if (auto cell = std::dynamic_pointer_cast<QV_Organiz_QVTableViewCell>(tree.cellForItem(node)))
        cell->setQv_arrowExpand(false);
}

void Tree::didSelectItem(platform::TreeView& tree, const platform::TreeViewItemRef& node) {
    if (auto employee = std::dynamic_pointer_cast<QV_EmployeObject>(node)) {
        auto cell = tree.cellForItem(node);
        const platform::Rect row = cell ? cell->frameInWindow() : platform::Rect();
        // Employee rows have no menu button here, so the menu gets a 22-point square near the
        // row's right end. For a row ending at x = 375 and starting at y = 200 that is (333, 220).
        QV_showEmployeeDownListView(employee, platform::Rect(row.maxX() - 42, row.minY() + 20, 22, 22));
        return;
    }
    auto depart = std::dynamic_pointer_cast<QV_DepartObject>(node);
    // An empty department has nothing to open, so a message says so. Departments with children
    // need no action here.
    if (depart && depart->children().empty())
        ZPServer::sharedServer().showMsgDelay(localized("OrgaVC_DepartNoChild"), kNoChildToastSeconds);
}

namespace {

// The department whose children hold `node`, searched below `depart`.
QV_DepartRef orgTreeParentBelow(const QV_DepartRef& depart, const platform::TreeViewItemRef& node) {
    // Searches depth first, looking at the direct children before going down. Nodes are compared
    // by pointer, so an equal employee held in another node is not found. `depart` must not be
    // null.
    const auto& children = depart->children();
    if (std::find(children.begin(), children.end(), node) != children.end()) return depart;
    for (const auto& below : depart->departes())
        if (auto found = orgTreeParentBelow(below, node)) return found;
    return nullptr;
}

} // namespace

// The tree's answer; for a node in a collapsed department, the model's.
QV_DepartRef Tree::parentOf(const platform::TreeViewItemRef& node) const {
    if (!node) return nullptr;
    if (tree_)
        if (auto parent = std::dynamic_pointer_cast<QV_DepartObject>(tree_->parentForItem(node))) return parent;
    // A root department is in no child list, so the search ends in null for it, and
    // deleteNodeWithItem then leaves it alone.
    for (const auto& root : dataArray)
        if (auto found = orgTreeParentBelow(root, node)) return found;
    return nullptr;
}

void Tree::expandRow(const QV_DepartRef& depart) {
    // An open row is left as it is, so callers can ask without checking first.
    if (!tree_ || !depart || tree_->isItemExpanded(depart)) return;
    tree_->expandItem(depart, false, platform::TreeViewRowAnimation::None);
    if (auto cell = std::dynamic_pointer_cast<QV_Organiz_QVTableViewCell>(tree_->cellForItem(depart)))
        cell->setArrowExpand(true, false);
}

// ---- menus ------------------------------------------------------------------------------------

bool Tree::isCreatorOf(const QV_OrgText& companyId) const {
    // False for a company whose record was not stored. An empty creator id is refused as well;
    // otherwise a record without one would match an empty user id.
    auto company = companyDict.find(orgTreeText(companyId));
    if (company == companyDict.end()) return false;
    const std::string creator = orgTreeField(company->second, "createUserId");
    return !creator.empty() && creator == QV_ZPUserBaseObj::myUserId();
}

std::vector<Tree::MenuEntry> Tree::moreMenu() const { return {{"OrgaVC_CreateNewCompany", true}}; }

std::vector<Tree::MenuEntry> Tree::departMenu(const QV_DepartRef& depart) const {
    // Being the creator decides whether an entry is enabled, not whether it is listed. The
    // positions therefore stay fixed, and showDepartDownListView depends on them.
    const bool creator = depart && isCreatorOf(depart->companyId);
    // A department at level 0 stands for its company and has a menu of three entries. Index 2
    // means quitting there but renaming in the menu below, so the order has to match the two
    // switches in showDepartDownListView.
    if (tree_ && tree_->levelForItem(depart) == 0)
        return {{"OrgaVC_CreateDepart", creator}, {"OrgaVC_UpdateCompany", creator}, {"OrgaVC_QuitCompany", true}};
    return {{"OrgaVC_CreateDepart", creator},
            {"OrgaVC_CreateEmployee", true},
            {"OrgaVC_UpdaeDepart", creator},
            {"ZP_Delete", creator}};
}

std::vector<Tree::MenuEntry> Tree::employeeMenu(const QV_EmployeRef& employee) const {
    const bool creator = employee && isCreatorOf(employee->companyId);
    // Employees may change their own position even when they did not create the company; moving
    // and deleting remain with the creator. The order of the entries matches the switch in
    // QV_showEmployeeDownListView.
    const bool self = employee && employee->userId && *employee->userId == QV_ZPUserBaseObj::myUserId();
    return {{"OrgaVC_EmployeeDetail", true},
            {"OrgaVC_EmployeeChangeDepart", creator},
            {"OrgaVC_ModifyEmployeePosition", creator || self},
            {"ZP_Delete", creator}};
}

void Tree::showMenu(const std::vector<MenuEntry>& entries, const platform::Rect& anchor,
                    std::function<void(std::int64_t)> choose) {
    downList = std::make_shared<QV_ZP_DownListView>(view()->bounds());
    // The three lists run in parallel, one slot per entry, so they must be filled together. The
    // index handed to `choose` is the position in `entries`, disabled ones included.
    for (const auto& entry : entries) {
        downList->qv_listContents.push_back(localized(entry.key));
        downList->qv_listImages.emplace_back(kMenuIcon);
        downList->qv_listEnables.push_back(entry.enabled);
    }
    downList->QV_downlistPopOption([choose = std::move(choose)](std::int64_t index, const std::string&) { choose(index); },
                                   anchor, true);
    downList->show();
}

void Tree::onMore() {
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    const platform::Rect anchor = moreButton ? moreButton->frameInWindow() : platform::Rect();
    showMenu(moreMenu(), anchor, [weak](std::int64_t index) {
        auto self = std::static_pointer_cast<Tree>(weak.lock());
        if (self && index == 0) self->showAddCompanyView();
    });
}

void Tree::showDepartDownListView(const QV_DepartRef& depart, const platform::Rect& anchor) {
    // Remembered because the input screen and the picker report back without naming a node; the
    // delegate methods take the department from here.
    currentOrgObj = depart;
    // Decided when the menu opens and captured, so the chosen index is read against the menu that
    // was shown even if the tree changes meanwhile.
    const bool company = tree_ && tree_->levelForItem(depart) == 0;
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    showMenu(departMenu(depart), anchor, [weak, depart, company](std::int64_t index) {
        auto self = std::static_pointer_cast<Tree>(weak.lock());
        if (!self) return;
        if (company) {
            switch (index) {
            case 0: self->QV_addDepartWithParent(depart); break;
            case 1: self->modifyCompanyNameWith(depart); break;
            case 2: self->quitCompanyWith(depart); break;
            default: break;
            }
            return;
        }
        switch (index) {
        case 0: self->QV_addDepartWithParent(depart); break;
        case 1: self->QV_chooseEmployeeWithParent(depart); break;
        case 2: self->QV_changeDepartNameWithParent(depart); break;
        case 3: self->deleteNodeWithItem(depart); break;
        default: break;
        }
    });
}

void Tree::QV_showEmployeeDownListView(const QV_EmployeRef& employee, const platform::Rect& anchor) {
    // modifyEmployeePositionDelegate reads the employee from here once the new position has been
    // entered.
    currentOrgObj = employee;
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    showMenu(employeeMenu(employee), anchor, [weak, employee](std::int64_t index) {
        auto self = std::static_pointer_cast<Tree>(weak.lock());
        if (!self) return;
        switch (index) {
        case 0: self->employeeDetailWith(employee); break;
        case 1: self->employChangeDepartWith(employee); break;
        case 2: self->modifyEmployeePositionWith(employee); break;
        case 3: self->deleteNodeWithItem(employee); break;
        default: break;
        }
    });
}

// ---- names ------------------------------------------------------------------------------------

void Tree::showNoCompanyView() {
    // Made once and used again afterwards; the superview check below keeps it from being added a
    // second time while it is showing.
    if (!noCompanyView) {
        std::weak_ptr<platform::ViewController> weak = weak_from_this();
        // At the top of the body, over the (empty) tree.
        const double top = qv_tableBody ? qv_tableBody->frame().minY() : 0;
        noCompanyView = NoVek_makeNoCompanyView(top, [weak] {
            if (auto self = std::static_pointer_cast<Tree>(weak.lock())) self->showAddCompanyView();
        });
    }
    if (!noCompanyView->superview()) view()->addSubview(noCompanyView);
}

void Tree::showAddCompanyView() { inputViewController(Input::kCreateCompany, std::string()); }

void Tree::inputViewController(int32_t type, const std::string& oldName) {
    auto input = std::make_shared<Input>();
    // The delegate, the type and the old name are set before init(). The type comes back in
    // inputDelegateType and selects the request to send.
    input->delegate = std::static_pointer_cast<Tree>(shared_from_this());
    input->type = type;
    input->oldName = oldName;
    input->init();
    ZPNavigation::push(input);
}

void Tree::inputDelegateType(int32_t type, const std::string& text) {
    switch (type) {
    // Creating and searching a company end in the same request. A type not listed here is ignored.
    case Input::kCreateCompany:
    case Input::kSearchCompany: addCompanyDelegate(text); break;
    case Input::kAddDepartment: addDepartDelegate(text); break;
    case Input::kRenameDepartment: updateDepartmentNameDelegate(text); break;
    case Input::kRenameCompany: updateCompanyNameDelegate(text); break;
    case Input::kPosition: modifyEmployeePositionDelegate(text); break;
    default: break;
    }
}

void Tree::QV_addDepartWithParent(const QV_DepartRef& depart) {
    // The parent is opened first, so that the row addDepartDelegate inserts later falls under an
    // open department.
    expandRow(depart);
    inputViewController(Input::kAddDepartment, std::string());
}

void Tree::QV_changeDepartNameWithParent(const QV_DepartRef& depart) {
    inputViewController(Input::kRenameDepartment, orgTreeText(depart ? depart->departName : std::nullopt));
}

void Tree::modifyCompanyNameWith(const QV_DepartRef& company) {
    // The company's name is shown through its root department, hence departName and not a field of
    // the company record.
    inputViewController(Input::kRenameCompany, orgTreeText(company ? company->departName : std::nullopt));
}

void Tree::modifyEmployeePositionWith(const QV_EmployeRef& employee) {
    inputViewController(Input::kPosition, orgTreeText(employee ? employee->position : std::nullopt));
}

void Tree::addCompanyDelegate(const std::string& text) {
    // Hidden as soon as the request is sent. On success the view is taken out and its hidden flag
    // reset, so showNoCompanyView can put the same view back later.
    if (noCompanyView) noCompanyView->setHidden(true);
    ZPServer::sharedServer().organisation().QV_createCompanyWithCompanyName(
        text, operation("OrgaVC_CreateCompanySuccess", [this](const nlohmann::json& dict, const nlohmann::json&) {
            if (noCompanyView) {
                noCompanyView->removeFromSuperview();
                noCompanyView->setHidden(false);
            }
            const std::string id = orgTreeField(dict, "id");
            // Without an id the departments cannot be asked for, so the steps below are skipped.
            if (id.empty()) return;
            // Stored before the departments arrive, so that isCreatorOf already knows the company
            // when the first menu opens on its new root.
            companyDict[id] = dict;
            // A second request, started from the first one's completion. It passes no toast key,
            // since the success message has been shown by then.
            ZPServer::sharedServer().organisation().QV_getDepartmentListPageWithPageIndex(
                0, id, operation(nullptr, [this](const nlohmann::json&, const nlohmann::json& array) {
                    addCompanyTreeView(array);
                }));
        }));
}

void Tree::addDepartDelegate(const std::string& text) {
    // currentOrgObj may hold either kind of node; if it is not a department nothing is sent. The
    // completion captures `depart` itself, because another menu may change currentOrgObj before
    // the reply.
    auto depart = std::dynamic_pointer_cast<QV_DepartObject>(currentOrgObj);
    if (!depart) return;
    // The API client sends my own id as the creator.
    ZPServer::sharedServer().organisation().QV_createDepartmentWithCompanyId(
        orgTreeText(depart->companyId), orgTreeText(depart->departId), text, QV_ZPUserBaseObj::myUserId(),
        operation("OrgaVC_CreateDepartSuccess", [this, depart](const nlohmann::json& dict, const nlohmann::json&) {
            if (!dict.is_object()) return;
            // Kept with the others, so that an employee moved here finds its company.
            const std::string id = orgTreeField(dict, "id");
            if (!id.empty()) allDataDict[id] = dict;
            // Made without a flat list, so the new department starts with no sub-departments.
            depart->QV_addChild(QV_DepartObject::QV_departmentObjectWith(dict, nullptr));
            if (!tree_) return;
            // Index 0 matches QV_addChild, which puts a department first. The parent's own row is
            // drawn again afterwards, as its children have changed.
            tree_->insertItems({0}, depart, platform::TreeViewRowAnimation::Left);
            tree_->reloadItems({depart}, platform::TreeViewRowAnimation::None);
        }));
}

void Tree::updateDepartmentNameDelegate(const std::string& text) {
    auto depart = std::dynamic_pointer_cast<QV_DepartObject>(currentOrgObj);
    if (!depart) return;
    ZPServer::sharedServer().organisation().QV_updataCompanyDepartmentNameWithName(
        text, orgTreeText(depart->departId),
        operation("OrgaVC_UpdateDepartNameSuccess", [this, depart](const nlohmann::json& dict, const nlohmann::json&) {
            // The name is taken from the reply and not from the typed text. If the reply holds
            // none, the node and its row stay as they were.
            const std::string name = orgTreeField(dict, "departName");
            if (name.empty()) return;
            depart->departName = name;
            if (tree_) tree_->reloadItems({depart}, platform::TreeViewRowAnimation::None);
        }));
}

void Tree::updateCompanyNameDelegate(const std::string& text) {
    auto company = std::dynamic_pointer_cast<QV_DepartObject>(currentOrgObj);
    if (!company) return;
    // Identifies the company by companyId, not by the root department's own id, and the reply
    // carries the name under companyName.
    ZPServer::sharedServer().organisation().QV_updataCompanyNameWithCompanyName(
        text, orgTreeText(company->companyId),
        operation("OrgaVC_UpdateCompanyNameSuccess", [this, company](const nlohmann::json& dict, const nlohmann::json&) {
            const std::string name = orgTreeField(dict, "companyName");
            if (name.empty()) return;
            company->departName = name;
            if (tree_) tree_->reloadItems({company}, platform::TreeViewRowAnimation::None);
        }));
}

void Tree::modifyEmployeePositionDelegate(const std::string& text) {
    auto employee = std::dynamic_pointer_cast<QV_EmployeObject>(currentOrgObj);
    if (!employee) return;
    ZPServer::sharedServer().organisation().QV_modifyPosition(
        text, orgTreeText(employee->companyId), orgTreeText(employee->userId),
        operation("OrgaVC_ModifyEmployeePositionSuccess",
                  [this, employee](const nlohmann::json& dict, const nlohmann::json&) {
                      // As with the names, the reply's value is what gets shown, and an empty one
                      // changes nothing.
                      const std::string position = orgTreeField(dict, "position");
                      if (position.empty()) return;
                      employee->position = position;
                      if (tree_) tree_->reloadItems({employee}, platform::TreeViewRowAnimation::Fade);
                  }));
}

// ---- leaving a company ------------------------------------------------------------------------

void Tree::quitCompanyWith(const QV_DepartRef& company) {
    // The alert reports just its tag and a button, so the company waits here until alertView picks
    // it up.
    quitting_ = company;
    AppDelegateHooks::shared().showAlertDelegateTagOnlyConfirm(
        localized("OrgaVC_ConfirmQuit"), std::static_pointer_cast<Tree>(shared_from_this()), kQuitAlertTag, false);
}

void Tree::alertView(const std::shared_ptr<AppAlert>& alert, long buttonIndex) {
    if (!alert) return;
    if (alert->tag == kQuitAlertTag) {
        // Taken out for whichever button was pressed, so a cancelled question leaves no company
        // behind for a later alert. Button 1 is the confirming one.
        auto company = std::move(quitting_);
        quitting_.reset();
        if (buttonIndex != 1 || !company) return;
        const std::string companyId = orgTreeText(company->companyId);
        ZPServer::sharedServer().organisation().QV_quitCompanyWithCompanyId(
            companyId, operation("OrgaVC_CompanyQuitSuccess", [this, companyId](const nlohmann::json&, const nlohmann::json&) {
                // Removes all top-level departments of the company, as one company may have
                // brought several roots. The id is captured as a copy and does not depend on the
                // nodes being erased.
                std::erase_if(dataArray, [&](const QV_DepartRef& root) { return orgTreeText(root->companyId) == companyId; });
                if (tree_) tree_->reloadData();
            }));
    } else if (alert->tag == kDeleteAlertTag && buttonIndex == 1) {
        // deleNode works on `item`, which deleteNodeWithItem set before it raised the alert.
        deleNode();
    }
}

// ---- deleting ---------------------------------------------------------------------------------

int Tree::indexOfChild(const QV_DepartRef& parent, const platform::TreeViewItemRef& node) {
    // Gives the position in children(), which is also the index the tree uses for the row, or -1.
    // Departments are matched by pointer, employees by the number in their userId, so a different
    // node for the same user is found too.
    if (!parent || !node) return -1;
    const auto& children = parent->children();
    auto employee = std::dynamic_pointer_cast<QV_EmployeObject>(node);
    for (size_t i = 0; i < children.size(); ++i) {
        if (!employee) {
            if (children[i] == node) return static_cast<int>(i);
            continue;
        }
        auto other = std::dynamic_pointer_cast<QV_EmployeObject>(children[i]);
        if (other && ZPIntegerOfText(orgTreeText(other->userId)) == ZPIntegerOfText(orgTreeText(employee->userId)))
            return static_cast<int>(i);
    }
    return -1;
}

bool Tree::deleteObject(const QV_DepartRef& depart, std::int64_t creatorId) {
    // Deletes nothing: it searches this department and those below for an employee whose user
    // number is `creatorId`. The first hit sets isNotDele and ends the search. An unset department
    // counts as no hit.
    if (!depart) return false;
    for (const auto& employee : depart->employees())
        if (ZPIntegerOfText(orgTreeText(employee->userId)) == creatorId) return isNotDele = true;
    for (const auto& below : depart->departes())
        if (deleteObject(below, creatorId)) return true;
    return false;
}

void Tree::deleteNodeWithItem(const platform::TreeViewItemRef& node) {
    // Set before the checks, because deleNode reads it either directly below or later from
    // alertView.
    item = node;
    auto parent = parentOf(node);
    // A root department has no parent and stops here; a company is left through quitCompanyWith
    // instead.
    if (!parent || indexOfChild(parent, node) < 0) return;
    const std::int64_t parentCreator = ZPIntegerOfText(orgTreeText(parent->createUserId));
    if (auto depart = std::dynamic_pointer_cast<QV_DepartObject>(node)) {
        if (!depart->children().empty()) {
            // The flag is a member and may still be set from an earlier attempt, so it is reset
            // before the search.
            isNotDele = false;
            deleteObject(depart, parentCreator);
            // A department stays if the creator of its parent department works in it or anywhere
            // below it.
            if (isNotDele) {
                ZPServer::sharedServer().showMsg(localized("ZP_YouCannotDelete"));
                return;
            }
        }
        // A department counting at least one employee needs a confirmation, which continues in
        // alertView; with a count of 0 it goes on to deleNode at once.
        if (depart->empNum >= 1) {
            AppDelegateHooks::shared().showAlertDelegateTagOnlyConfirm(
                localized("ZP_ConfirmToBeDeleted"), std::static_pointer_cast<Tree>(shared_from_this()), kDeleteAlertTag,
                false);
            return;
        }
        deleNode();
        return;
    }
    auto employee = std::dynamic_pointer_cast<QV_EmployeObject>(node);
    if (!employee) return;
    // The creator of a department cannot be removed from that department's employees.
    if (ZPIntegerOfText(orgTreeText(employee->userId)) == parentCreator) {
        ZPServer::sharedServer().showMsg(localized("ZP_Can'tDelete"));
        return;
    }
    deleNode();
}

void Tree::deleNode() {
    // Node and parent are copied into locals and captured, because `item` may point elsewhere by
    // the time the reply arrives.
    auto node = item;
    auto parent = parentOf(node);
    if (!node || !parent) return;
    auto done = [this, node, parent](const nlohmann::json&, const nlohmann::json&) {
        // The position is looked up when the reply comes, not when the request is sent, since the
        // list may have changed in between. If the node is gone already, nothing more happens.
        const int index = indexOfChild(parent, node);
        const int before = static_cast<int>(parent->children().size());
        if (index < 0) return;
        // A copy, not a reference: QV_removeChild erases from the very list this element sits in.
        const auto removed = parent->children()[static_cast<size_t>(index)];
        parent->QV_removeChild(removed);
        if (auto employee = std::dynamic_pointer_cast<QV_EmployeObject>(removed)) {
            auto members = employeesDict.find(orgTreeText(parent->companyId));
            // Keeps the company's member set in step, as QV_chooseEmployeeWithParent hands that
            // set to the picker.
            if (members != employeesDict.end()) members->second.erase(orgTreeText(employee->userId));
        }
        if (!tree_ || index >= before) return;
        // The index is the one from before the removal, which is where the tree still shows the
        // row.
        tree_->deleteItems({index}, parent, platform::TreeViewRowAnimation::Right);
        tree_->reloadItems({parent}, platform::TreeViewRowAnimation::None);
    };
    auto organisation = ZPServer::sharedServer().organisation();
    if (auto employee = std::dynamic_pointer_cast<QV_EmployeObject>(node)) {
        // An employee is deleted by department and user, so departmentId has to be current;
        // selNewDepartmentWith updates it after a move.
        organisation.QV_deleteEmployeeWithDepartmentId(orgTreeText(employee->departmentId), orgTreeText(employee->userId),
                                                       operation("OrgaVC_DelEmployeeSuccess", std::move(done)));
    } else if (auto depart = std::dynamic_pointer_cast<QV_DepartObject>(node)) {
        organisation.QV_deleteDepartmentWithId(orgTreeText(depart->departId),
                                               operation("OrgaVC_DelDepartSuccess", std::move(done)));
    }
}

// ---- employees --------------------------------------------------------------------------------

void Tree::employeeDetailWith(const QV_EmployeRef& employee) {
    if (!employee) return;
    auto profile = std::make_shared<QV_ZPUserInfo_QVVC>();
    // The user id is put in place before init() and the push.
    profile->qv_userId = orgTreeText(employee->userId);
    profile->qv_fromAddType = 6;
    profile->init();
    ZPNavigation::push(profile);
}

void Tree::QV_chooseEmployeeWithParent(const QV_DepartRef& depart) {
    expandRow(depart);
    auto picker = std::make_shared<QV_ZPSelectFriends_QVVC>();
    picker->delegate = weak_from_this();
    // The set covers the whole company, so the picker also learns of people who work in its other
    // departments. A company without a set leaves existSet as the picker made it.
    auto members = employeesDict.find(orgTreeText(depart ? depart->companyId : std::nullopt));
    if (members != employeesDict.end()) picker->existSet = members->second;
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    picker->didSelect = [weak](QV_ZPSelectFriends_QVVC& chosen) {
        if (auto self = std::static_pointer_cast<Tree>(weak.lock())) self->addEmployeeDelegate(chosen);
    };
    picker->init();
    ZPNavigation::push(picker);
}

void Tree::addEmployeeDelegate(QV_ZPSelectFriends_QVVC& picker) {
    // The department whose menu opened the picker. It is captured below, so a later menu does not
    // redirect the reply.
    auto depart = std::dynamic_pointer_cast<QV_DepartObject>(currentOrgObj);
    if (!depart) return;
    std::vector<std::string> ids;
    // The picks as the picker keeps them: positions in its list name
    // someone else once a search came or went.
    for (const auto& entry : picker.pickedRows)
        if (entry && !entry->userId.empty()) ids.push_back(entry->userId);
    // With nothing picked, no request is sent.
    if (ids.empty()) return;
    ZPServer::sharedServer().organisation().QV_addEmployeeWithIdArr(
        ids, orgTreeText(depart->companyId), orgTreeText(depart->departId), nullptr,
        operation("OrgaVC_AddEmployeeSuccess", [this, depart](const nlohmann::json&, const nlohmann::json& array) {
            if (!array.is_array()) return;
            // The reply is the department's whole list after the addition;
            // the nodes already shown stay, the new ones are inserted.
            std::vector<QV_EmployeRef> employees;
            std::vector<int> inserted;
            // operator[] creates the set if the company has none yet, so the new ids can be added
            // in either case.
            auto& members = employeesDict[orgTreeText(depart->companyId)];
            // Employee rows come after the sub-departments, so their tree indexes start at this
            // offset.
            const int offset = static_cast<int>(depart->departes().size());
            for (const auto& record : array) {
                if (!orgTreeHas(record, "userId")) continue;
                auto fresh = QV_EmployeObject::employWithDict(record);
                // Users are matched by number, as in indexOfChild, and a match keeps its existing
                // node, so the tree goes on referring to the same item.
                const auto id = ZPIntegerOfText(orgTreeText(fresh->userId));
                auto known = std::find_if(depart->employees().begin(), depart->employees().end(), [&](const QV_EmployeRef& e) {
                    return ZPIntegerOfText(orgTreeText(e->userId)) == id;
                });
                if (known != depart->employees().end()) {
                    employees.push_back(*known);
                    continue;
                }
                // The index in the finished list, taken before the node is appended. With 2
                // sub-departments and a reply of two known employees followed by a new one, the
                // new row gets 2 + 2 = 4.
                inserted.push_back(offset + static_cast<int>(employees.size()));
                members.insert(orgTreeText(fresh->userId));
                employees.push_back(std::move(fresh));
            }
            // Has to come before insertItems: it rebuilds children() and the count, and the tree's
            // indexes refer to that new list.
            depart->setEmployees(std::move(employees));
            if (!tree_) return;
            if (!inserted.empty()) tree_->insertItems(inserted, depart, platform::TreeViewRowAnimation::Right);
            tree_->reloadItems({depart}, platform::TreeViewRowAnimation::Right);
        }));
}

nlohmann::json Tree::rootRecordOf(const std::string& departmentId) const {
    std::set<std::string> seen;
    std::string id = departmentId;
    // Climbs from record to record: for department 9 under 4 under 1 it visits 9, 4 and 1 and
    // returns the record of 1, which has no parentId. The set of visited ids ends the walk if
    // parents form a loop; a loop or an unknown id gives null.
    while (!id.empty() && seen.insert(id).second) {
        auto found = allDataDict.find(id);
        if (found == allDataDict.end()) return nullptr;
        if (!orgTreeHas(found->second, "parentId")) return found->second;
        id = orgTreeField(found->second, "parentId");
    }
    return nullptr;
}

void Tree::employChangeDepartWith(const QV_EmployeRef& employee) { showChooseDepartCurrent(employee); }

void Tree::showChooseDepartCurrent(const QV_EmployeRef& employee) {
    if (!employee) return;
    const nlohmann::json root = rootRecordOf(orgTreeText(employee->departmentId));
    const std::string rootId = orgTreeField(root, "id");
    // An empty root id is ruled out first, because a root without an id would otherwise compare
    // equal to it.
    auto company = std::find_if(dataArray.begin(), dataArray.end(),
                                [&](const QV_DepartRef& top) { return !rootId.empty() && orgTreeText(top->departId) == rootId; });
    if (company == dataArray.end()) {
        ZPLOG_WARN("organisation tree: no company root for department {}", orgTreeText(employee->departmentId));
        ZPServer::sharedServer().showMsg(localized("OrgaVC_MoveNoCompany"));
        return;
    }
    // Held until selNewDepartmentWith is called, which receives the chosen department but not the
    // employee.
    moving_ = employee;
    auto chooser = std::make_shared<QV_ZPSelDepart_QVViewController>();
    chooser->setDelegate(std::static_pointer_cast<Tree>(shared_from_this()));
    chooser->setQv_oldDepart(parentOf(employee));
    // The chooser is given this one company's tree, so the departments offered belong to the
    // employee's own company.
    chooser->setQv_dataArray({*company});
    chooser->init();
    ZPNavigation::push(chooser);
}

void Tree::selNewDepartmentWith(const QV_DepartRef& depart) {
    // Taken out at once, so one choice moves the employee once and a further call without a new
    // choice does nothing.
    auto employee = std::move(moving_);
    moving_.reset();
    if (!employee || !depart) return;
    auto current = parentOf(employee);
    const std::string target = orgTreeText(depart->departId);
    // The same department can be recognised by its node or by its id; either way no request is
    // sent.
    if (depart == current || target == orgTreeText(employee->departmentId)) {
        ZPServer::sharedServer().showMsg(localized("OrgaVC_MoveSameDepart"));
        return;
    }
    ZPServer::sharedServer().organisation().QV_modifyDpartWithUserId(
        orgTreeText(employee->userId), orgTreeText(employee->companyId), target,
        operation("OrgaVC_ModifyEmployeeSuccess", [this, employee, depart](const nlohmann::json&, const nlohmann::json&) {
            // Parent and position are looked up again at reply time, and before the node is
            // removed, because indexOfChild needs it still in the list. If no parent is found the
            // index is -1.
            auto old = parentOf(employee);
            const int oldIndex = indexOfChild(old, employee);
            // The next move starts from this id in rootRecordOf, and a deletion sends it along, so
            // it has to follow the employee.
            employee->departmentId = depart->departId;
            if (old) old->QV_removeChild(employee);
            // The tree hears of the removal before the node joins its new department, so at each
            // step it sees one change to children().
            if (tree_ && oldIndex >= 0) tree_->deleteItems({oldIndex}, old, platform::TreeViewRowAnimation::None);
            depart->QV_addChild(employee);
            if (!tree_) return;
            // Without an old index the stale row cannot be named to the tree, so the whole tree is
            // loaded again.
            if (oldIndex < 0) {
                tree_->reloadData();
                return;
            }
            const auto& children = depart->children();
            // QV_addChild puts the employee right after the sub-departments: with three of them
            // the new row is at index 3. The position is read from the list, not assumed.
            const auto at = std::find(children.begin(), children.end(), employee) - children.begin();
            tree_->insertItems({static_cast<int>(at)}, depart, platform::TreeViewRowAnimation::None);
        }));
    // The target department is opened without waiting for the reply, so the moved employee's row
    // can appear under an open parent.
    expandRow(depart);
}
