/*
 * Shows the user's companies as cards and leads on to a company's departments, the organisation
 * tree or the name input. Each appearance sends a request; a successful reply reaches listArrived,
 * which switches between the list with its head view and the empty state, replaces models and
 * reloads the table. The table's methods look up models by section number, so the two have to
 * change together. Creating a company and the callback given to the department screen lead back to
 * getCompanies. Callbacks kept by buttons and other screens hold this one weakly, so they don't
 * keep it alive.
 */
#include "NoVek_CompanyListController.h"

#include "AppDelegateHooks.h"
#include "Button.h"
#include "Color.h"
#include "Font.h"
#include "ImageView.h"
#include "Label.h"
#include "Log.h"
#include "NoVek_CompanyCell.h"
#include "NoVek_DepartMentViewController.h"
#include "NoVek_NoCompanyView.h"
#include "NoVek_OrganisationModels.h"
#include "QV_OrganizTree_QVViewController.h"
#include "QV_SkinManage.h"
#include "QV_ZPAddDepart_QVViewController.h"
#include "QV_ZPConstant.h"
#include "QV_ZPProgressIndicator.h"
#include "Screen.h"
#include "UIFactory.h"
#include "ZPNavigation.h"
#include "ZPServer+Organisation.h"

#include <algorithm>

namespace {

const platform::Color kCompanyListTextColor = platform::Color::rgba(0.2, 0.2, 0.2);

// Under the tall header everything placed by hand sits 24 points lower: the two header buttons at
// 52 instead of 28, the empty state at 188 instead of 164.
bool companyListTallStatusBar() {
    return TGBaseViewController::standardHeaderHeight() == TGBaseViewController::kHeaderHeightTall;
}

} // namespace

NoVek_CompanyListController::NoVek_CompanyListController() : QV_ZPTableViewController(kScreenDefaults) {}

NoVek_CompanyListController::~NoVek_CompanyListController() = default;

void NoVek_CompanyListController::init() {
    if (initialised_) return;
    initialised_ = true;
    isFrom = -1; // no pull controls
    // Set before view() is asked for below, because customView places the table by
    // qv_heightHeader.
    qv_heightHeader = standardHeaderHeight();
    qv_heightFooter = 0;
    qv_isGotoBack = true;
    setTitle(localized("ZPContacts_Colleagues"));
    setEmptyText("ZPEmpty_Companies", "ZPEmpty_CompaniesHint");
    (void)view();
}

void NoVek_CompanyListController::viewDidLoad() {
    QV_ZPTableViewController::viewDidLoad();
    customView();
    wait = QV_ZPProgressIndicator::sharedInstance();
    // The first stopWaiting for this comes from listArrived, once the request sent by
    // viewWillAppear has its answer.
    startWaiting();
    models.clear();
}

void NoVek_CompanyListController::customView() {
    QV_createHeadAndFoot();
    const double width = platform::Screen::width();
    const double height = platform::Screen::height();
    // Left of the create button: the whole organisation tree.
    manageButton = std::make_shared<platform::Button>(platform::Rect(0, 0, 0, 28));
    manageButton->setTitle(localized("OrgaVC_ManageTree"));
    manageButton->setTitleColor(kCompanyListTextColor);
    manageButton->titleLabel()->setFont(platform::Font::systemFont(15));
    // The width follows the translated title, and the right edge stays 8 points left of the create
    // button. A title 60 wide gives 68: on a screen 375 wide the button runs from 261 to 329, and
    // the create button starts at 337.
    const double manageWidth = manageButton->titleLabel()->sizeThatFits({1000, 28}).width + 8;
    manageButton->setFrame(platform::Rect(width - 38 - 8 - manageWidth, companyListTallStatusBar() ? 52 : 28,
                                          manageWidth, 28));
    // The screen owns the button and the button owns this handler, so a strong pointer here would
    // form a cycle and neither would be released.
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    manageButton->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
        if (auto self = weak.lock()) static_cast<NoVek_CompanyListController&>(*self).openTree();
    });
    if (qv_tableHeader) qv_tableHeader->addSubview(manageButton);
    const double tableWidth = width - 20;
    tableView->setFrame(platform::Rect(10, qv_heightHeader, tableWidth, height - qv_heightHeader));
    tableView->setBackgroundColor(UIFactory::sharedUIFactory().globalBgColor);
    tableView->setRowHeight(kRowHeight);
    tableView->setSeparatorStyle(platform::TableViewCellSeparatorStyle::None);
    tableView->registerCellClass(NoVek_CompanyCell::kReuseIdentifier,
                                 [] { return std::make_shared<NoVek_CompanyCell>(); });

    // Kept in a member because listArrived takes it off the table when a reply has no list and
    // puts the same view back when a later one does.
    _head = std::make_shared<platform::View>(platform::Rect(0, 0, width, kHeadHeight));
    auto joined = std::make_shared<platform::Label>(platform::Rect(10, 25, tableWidth, 30));
    joined->setText(localized("OrgaVC_CompanyListJoined"));
    joined->setFont(platform::Font::systemFont(22));
    joined->setTextColor(kCompanyListTextColor);
    _head->addSubview(joined);
    auto together = std::make_shared<platform::Label>(platform::Rect(10, 65, tableWidth, 20));
    together->setText(localized("OrgaVC_CompanyListTogether"));
    together->setFont(platform::Font::systemFont(13));
    together->setTextColor(kCompanyListTextColor);
    _head->addSubview(together);
    tableView->setTableHeaderView(_head);
}

void NoVek_CompanyListController::viewWillAppear(bool animated) {
    QV_ZPTableViewController::viewWillAppear(animated);
    getCompanies();
}

// ---- loading ----------------------------------------------------------------------------------

void NoVek_CompanyListController::getCompanies() {
    _isLoading = true;
    auto answer = quietReply().onOk(
        [this](const nlohmann::json&, const nlohmann::json& array) { listArrived(array); });
    ZPServer::sharedServer().organisation().QV_getAutoSearchCompany(answer);
}

void NoVek_CompanyListController::listArrived(const nlohmann::json& array) {
    stopWaiting();
    QV_stopLoading();
    // An empty array counts as a list: the head view and create button stay, models becomes empty
    // and the table has no sections. A reply that is no array, null for instance, goes to the
    // other branch.
    if (array.is_array()) {
        if (_noCompanyView) _noCompanyView->removeFromSuperview();
        if (!tableView->tableHeaderView()) tableView->setTableHeaderView(_head);
        addCreateButton();
        setEmptyText("ZPEmpty_Companies", "ZPEmpty_CompaniesHint");
        models = NoVek_CompanyModel::modelsWithArray(array);
    } else {
        tableView->setTableHeaderView(nullptr);
        // The empty state says it and offers the way.
        setEmptyText(nullptr);
        showNoCompanyView();
        models.clear();
    }
    // Reloaded last, since numberOfSections and cellForRow read models, which both branches have
    // replaced or cleared by now.
    tableView->reloadData();
}

void NoVek_CompanyListController::addCreateButton() {
    // Runs for every list that arrives, hence the search by tag. This class doesn't take the
    // button off again, so it also stays beside the empty state once a list has been shown.
    if (!qv_tableHeader || qv_tableHeader->viewWithTag(kCreateButtonTag)) return;
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    auto button = UIFactory::QV_create_QVButtonWithImageHighlightTargetSelector(
        kCreateImage, std::nullopt, [weak](platform::Control&) {
            if (auto self = std::static_pointer_cast<NoVek_CompanyListController>(weak.lock()))
                self->showAddCompanyView();
        });
    const double width = platform::Screen::width();
    button->setFrame(platform::Rect(width - 38, companyListTallStatusBar() ? 52 : 28, 28, 28));
    button->setTag(kCreateButtonTag);
    qv_tableHeader->addSubview(button);
}

void NoVek_CompanyListController::showNoCompanyView() {
    if (!_noCompanyView) {
        std::weak_ptr<platform::ViewController> weak = weak_from_this();
        _noCompanyView = NoVek_makeNoCompanyView(companyListTallStatusBar() ? 188 : 164, [weak] {
            if (auto self = std::static_pointer_cast<NoVek_CompanyListController>(weak.lock()))
                self->showAddCompanyView();
        });
    }
    // Several replies without a list may follow one another; a view that is already on screen is
    // not added again.
    if (!_noCompanyView->superview()) view()->addSubview(_noCompanyView);
}

// ---- creating a company -----------------------------------------------------------------------

void NoVek_CompanyListController::showAddCompanyView() {
    auto input = std::make_shared<QV_ZPAddDepart_QVViewController>();
    // The shared pointer is of a base class unrelated to AddDepartDelegate, so only a dynamic cast
    // can cross from one base to the other. The delegate and the form are set before init().
    input->delegate = std::dynamic_pointer_cast<AddDepartDelegate>(shared_from_this());
    input->type = QV_ZPAddDepart_QVViewController::kCreateCompany;
    input->init();
    ZPNavigation::push(input);
}

void NoVek_CompanyListController::inputDelegateType(int32_t type, const std::string& text) {
    // This screen opens the input for a new company alone; the other forms are ignored.
    if (type != QV_ZPAddDepart_QVViewController::kCreateCompany) return;
    auto answer = quietReply().onOk([this](const nlohmann::json& dict) {
        stopWaiting();
        if (_noCompanyView) _noCompanyView->removeFromSuperview();
        AppDelegateHooks::shared().showAlert(localized("OrgaVC_CreateCompanySuccess"));
        // Only a reply naming the new company's id reloads the list.
        const auto id = dict.is_object() ? dict.find("id") : dict.end();
        // Both "id": "12" and "id": 12 count, while a missing, null or empty one doesn't. For a
        // reply that is no object, id is already end(), so nothing is dereferenced.
        const bool hasId =
            id != dict.end() && ((id->is_string() && !id->get<std::string>().empty()) || id->is_number());
        if (hasId) getCompanies();
    });
    ZPServer::sharedServer().organisation().QV_createCompanyWithCompanyName(text, answer);
}

// ---- opening a company ------------------------------------------------------------------------

void NoVek_CompanyListController::openCompany(const NoVek_CompanyModel& company) {
    auto departments = std::make_shared<NoVek_DepartMentViewController>();
    departments->comId = company.ID.value_or("");
    departments->tname = company.companyName.value_or("");
    departments->companyName = company.companyName.value_or("");
    // The department screen creates new departments under parentId. Without a root department it
    // keeps its default.
    if (!company.rootDpartId.empty()) departments->parentId = company.rootDpartId.front();
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    // Called by the department screen after the user has quit the company, so that the list is
    // asked for again without it waiting for the next appearance.
    departments->deleteCom = [weak] {
        if (auto self = std::static_pointer_cast<NoVek_CompanyListController>(weak.lock())) self->getCompanies();
    };
    departments->init();
    ZPNavigation::push(departments);
}

// ---- the table --------------------------------------------------------------------------------

int NoVek_CompanyListController::numberOfSections(platform::TableView&) { return static_cast<int>(models.size()); }

int NoVek_CompanyListController::numberOfRows(platform::TableView&, int section) {
    return section >= 0 && section < static_cast<int>(models.size()) ? 1 : 0;
}

std::shared_ptr<platform::TableViewCell> NoVek_CompanyListController::cellForRow(platform::TableView& table,
                                                                                 const platform::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<NoVek_CompanyCell>(
        table.dequeueReusableCell(NoVek_CompanyCell::kReuseIdentifier));
    // The cast gives null if the table has no cell of this class; refresh below relies on the
    // class.
    if (!cell) return nullptr;
    cell->setCornerRadius(10);
    cell->setClipsToBounds(true);
    cell->setSelectionStyle(platform::TableViewCellSelectionStyle::None);
    if (indexPath.section >= 0 && indexPath.section < static_cast<int>(models.size()) && models[indexPath.section])
        cell->refresh(*models[indexPath.section]);
    return cell;
}

double NoVek_CompanyListController::heightForRow(platform::TableView&, const platform::IndexPath&) {
    return kRowHeight;
}

// Each company is a section with one row, so this footer is the gap between two cards: three
// companies give three sections, each followed by 12 points.
double NoVek_CompanyListController::heightForFooter(platform::TableView&, int) { return kSectionFooterHeight; }

std::shared_ptr<platform::View> NoVek_CompanyListController::viewForFooter(platform::TableView&, int) {
    return std::make_shared<platform::View>();
}

void NoVek_CompanyListController::didSelectRow(platform::TableView& table, const platform::IndexPath& indexPath) {
    QV_ZPTableViewController::didSelectRow(table, indexPath);
    if (indexPath.section < 0 || indexPath.section >= static_cast<int>(models.size())) return;
    // The copied pointer keeps the model alive while openCompany reads it, even if a reload
    // replaces models meanwhile.
    if (const auto company = models[indexPath.section]) openCompany(*company);
}

void NoVek_CompanyListController::openTree() {
    auto tree = std::make_shared<QV_OrganizTree_QVViewController>();
    tree->init();
    ZPNavigation::push(tree, true);
}
