/*
 * Shows one department's employees in a table, searches them by nickname in a second table laid
 * over the first, and adds friends to the department. init() loads the view, which builds the
 * panel and both tables and asks for the employees; the reply fills models and the search cache
 * together. Both tables come to the same row methods, which tell them apart by address and read
 * _searchs or models. The company's employees go to exits, which feeds the friend picker's set of
 * existing members. After an invitation or a deletion the employees are asked for again.
 */
#include "NoVek_MemberlistController.h"

#include "AppDelegateHooks.h"
#include "Button.h"
#include "Font.h"
#include "ImageView.h"
#include "Label.h"
#include "Log.h"
#include "NoVek_CompanyListController.h"
#include "NoVek_DepartMentViewController.h"
#include "NoVek_MemberInfoController.h"
#include "NoVek_OrganisationModels.h"
#include "QV_SkinManage.h"
#include "QV_ZPConstant.h"
#include "QV_ZPSelectFriends_QVVC.h"
#include "QV_ZPUserObject.h"
#include "Screen.h"
#include "TextField.h"
#include "UIFactory.h"
#include "ZPHouseStyle.h"
#include "ZPNavigation.h"
#include "ZPServer+Avatar.h"
#include "ZPServer+Organisation.h"
#include "ZPTableView.h"

#include <nlohmann/json.hpp>

#include <set>

namespace {

const platform::Color kMemberlistRed = ZPHouseStyle::kHouseRed;
const platform::Color kMemberlistDark = platform::Color::fromRgb(0x333333);
const platform::Color kMemberlistLine = platform::Color::fromRgb(0xF5F7FA);

// An absent text becomes an empty one, so the label of a reused row is cleared instead of keeping
// the last employee's words.
std::string memberlistText(const NoVek_Text& text) { return text.value_or(std::string()); }

} // namespace

// ---- the cell ---------------------------------------------------------------------------------

NoVek_MemberlistCell::NoVek_MemberlistCell(std::string reuseIdentifier)
    : platform::TableViewCell(platform::TableViewCellStyle::Default, std::move(reuseIdentifier)) {
    const double width = platform::Screen::width();
    setSelectionStyle(platform::TableViewCellSelectionStyle::None);
    icon = std::make_shared<platform::ImageView>(platform::Rect(12, 12, 36, 36));
    // Half of the 36 point side makes a circle, and the clipping cuts the square picture to it.
    icon->setCornerRadius(18);
    icon->setClipsToBounds(true);
    icon->setImage(QV_SkinManage::imageNamed("comlogo"));
    contentView()->addSubview(icon);
    name = std::make_shared<platform::Label>(platform::Rect(70, 10, width - 150, 16));
    name->setFont(platform::Font::systemFont(16));
    name->setTextColor(kMemberlistDark);
    // A member's name keeps to its one line.
    name->setCutsByDesign(true);
    contentView()->addSubview(name);
    job = std::make_shared<platform::Label>(platform::Rect(70, 30, width - 80, 16));
    job->setFont(platform::Font::systemFont(12));
    job->setTextColor(platform::Color::fromRgb(0x969696));
    contentView()->addSubview(job);
    // Placed after the name's provisional width; show() moves the badge once the real name is
    // measured.
    vip = std::make_shared<platform::Label>(platform::Rect(name->frame().maxX() + 10, 10, 70, 20));
    vip->setFont(platform::Font::systemFont(12));
    vip->setTextColor(platform::Color::whiteColor());
    vip->setTextAlignment(platform::TextAlignment::Center);
    vip->setCornerRadius(10);
    vip->setClipsToBounds(true);
    vip->setBackgroundColor(kMemberlistRed);
    vip->setHidden(true);
    contentView()->addSubview(vip);
}

// Fills new and reused rows alike, so the texts, the picture and the badge's visibility are set on
// every call, whatever the last employee left.
void NoVek_MemberlistCell::show(const NoVek_EmployeeModel& employee) {
    name->setText(memberlistText(employee.nickname));
    // As wide as the name (a reused row's last width is no limit), up to
    // the row's room.
    const double room = platform::Screen::width() - 150;
    platform::Rect nameFrame = name->frame();
    // On a screen 375 wide the room is 225. A name measuring 100 ends at x 170 and the badge
    // starts at 180; a name of 300 is held to 225, ends at 295 and leaves 80 for the gap and the
    // badge.
    nameFrame.size = {std::min(room, name->sizeThatFits({0, 0}).width), 20};
    name->setFrame(nameFrame);
    job->setText(memberlistText(employee.position));
    // Set before the avatar is asked for, so a reused row falls back to the placeholder and not to
    // the last employee's picture.
    icon->setImage(QV_SkinManage::imageNamed("comlogo"));
    ZPServer::sharedServer().avatars().QV_getHeadImageLargeWithUserId(memberlistText(employee.userId),
                                                                       memberlistText(employee.nickname), icon);
    if (employee.isManager()) {
        vip->setText(localized("OrgMember_ManagerBadge"));
        vip->sizeToFit();
        // sizeToFit() has given the text's own width; the 20 added below leave 10 on each side of
        // the centred text, so a text 36 wide gets a badge of 56.
        platform::Rect frame = vip->frame();
        frame.origin.x = nameFrame.maxX() + 10;
        frame.origin.y = 10;
        frame.size.width += 20;
        frame.size.height = 20;
        vip->setFrame(frame);
        vip->setHidden(false);
    } else {
        vip->setHidden(true);
    }
}

// ---- the screen -------------------------------------------------------------------------------

NoVek_MemberlistController::NoVek_MemberlistController() : QV_ZPTableViewController(kScreenDefaults) {}

NoVek_MemberlistController::~NoVek_MemberlistController() = default;

// Sets the title and has the view loaded by asking for it. The entry fields must be filled by
// then: tname becomes the title, buildPanel() reads comname and tname, and getEmployees() reads
// departId. A second call does nothing.
void NoVek_MemberlistController::init() {
    if (initialised_) return;
    initialised_ = true;
    isFrom = -1; // no pull controls
    setTitle(tname);
    (void)view();
}

// The order matters: the table's top is the panel's bottom, the search list is added after both so
// that it lies above them, and the request goes out once there is a table to reload.
void NoVek_MemberlistController::viewDidLoad() {
    QV_ZPTableViewController::viewDidLoad();
    models.clear();
    _searchs.clear();
    exits.clear();
    QV_createHeadAndFoot();
    buildPanel();
    const double width = platform::Screen::width();
    const double top = panel->frame().maxY();
    tableView->setFrame(platform::Rect(0, top, width, view()->bounds().height() - top));
    tableView->setBackgroundColor(UIFactory::sharedUIFactory().globalBgColor);
    tableView->setRowHeight(kRowHeight);
    tableView->setSeparatorStyle(platform::TableViewCellSeparatorStyle::None);
    tableView->registerCellClass(kCellIdentifier, [] { return std::make_shared<NoVek_MemberlistCell>(kCellIdentifier); });
    buildSearchList();
    getEmployees();
}

// Coming back from the friend picker or a detail screen passes here too, so exits is asked for
// again before the next invitation.
void NoVek_MemberlistController::viewWillAppear(bool animated) {
    QV_ZPTableViewController::viewWillAppear(animated);
    getDepartments();
}

// Stacks the panel in bands: the search field down to 46, the breadcrumbs to 90, the invitation
// row to 150 and a plain band to 160, which is kPanelHeight. The numbers depend on each other, and
// buildSearchList() counts on the 46 as well.
void NoVek_MemberlistController::buildPanel() {
    const double width = platform::Screen::width();
    panel = std::make_shared<platform::View>(platform::Rect(0, qv_heightHeader, width, kPanelHeight));
    panel->setBackgroundColor(platform::Color::whiteColor());
    view()->addSubview(panel);

    seekTextField = UIFactory::QV_create_QVSearchField(platform::Rect(10, 8, width - 20, 30),
                                                       localized("OrgMember_SearchColleagues"));
    seekTextField->delegate().didChange = [this](platform::TextField& field) { textFieldDidChange(field); };
    seekTextField->delegate().didEndEditing = [this](platform::TextField& field) { textFieldDidEnd(field); };
    panel->addSubview(seekTextField);

    const std::string titles[] = {localized("OrgMember_MyColleagues"), comname, tname};
    // The addresses of the three fields, in the order of the titles, let one loop build the crumbs
    // and still leave each in its own field.
    std::shared_ptr<platform::Button>* buttons[] = {&colleaguesButton, &companyButton, &departmentButton};
    for (int i = 0; i < 3; ++i) {
        // The first crumb keeps the panel's margin, as the search field
        // does; every crumb ends where its arrow needs it.
        const double left = i == 0 ? kCrumbMargin : i * 103;
        // The crumbs run from 10 to 80, from 103 to 183 and from 206 to 286. Each arrow starts 8
        // after its crumb, at 88 and 191, and is 7 wide, so it fits the gap of 23.
        auto button = std::make_shared<platform::Button>(platform::Rect(left, 46, i * 103 + 80 - left, 44));
        button->setTitle(titles[i], platform::ControlState::Normal);
        button->titleLabel()->setFont(platform::Font::systemFont(15));
        // Longer names (a translated "my colleagues", a company's) shrink
        // to the button rather than lose their middle.
        button->titleLabel()->setAdjustsFontSizeToFitWidth(true);
        button->titleLabel()->setMinimumScaleFactor(0.6);
        // The last crumb is the department already on show, so it gets a paler colour than the two
        // that lead somewhere.
        button->setTitleColor(i == 2 ? platform::Color::fromRgb(0xBAC3D5) : kMemberlistRed,
                              platform::ControlState::Normal);
        // Gives 5203, 5204 and 5205, the three tag constants; the loop relies on their being
        // consecutive and in the order of the crumbs.
        const int tag = kMyColleaguesTag + i;
        button->setTag(tag);
        button->addTarget(platform::ControlEvent::TouchUpInside, [this, tag](platform::Control&) { clickGrade(tag); });
        panel->addSubview(button);
        *buttons[i] = button;
        if (i < 2) {
            // Centred on the crumb's height: 62 + 6 and 46 + 22 are both 68.
            auto arrow = std::make_shared<platform::ImageView>(platform::Rect(button->frame().maxX() + 8, 62, 7, 12));
            arrow->setImage(QV_SkinManage::imageNamed("emarrow"));
            panel->addSubview(arrow);
        }
    }
    for (double y : {46.0, 90.0}) {
        auto line = std::make_shared<platform::View>(platform::Rect(0, y, width, 0.5));
        line->setBackgroundColor(kMemberlistLine);
        panel->addSubview(line);
    }
    auto band = std::make_shared<platform::View>(platform::Rect(0, 150, width, 10));
    band->setBackgroundColor(kMemberlistLine);
    panel->addSubview(band);

    inviteButton = std::make_shared<platform::Button>(platform::Rect(0, 90, width, 60));
    inviteButton->addTarget(platform::ControlEvent::TouchUpInside, [this](platform::Control&) { clickInvite(); });
    auto image = std::make_shared<platform::ImageView>(platform::Rect(12, 12, 36, 36));
    image->setImage(QV_SkinManage::imageNamed("邀请"));
    // The picture and the label lie on top of the button and must let touches through, or a tap on
    // them would not reach its action.
    image->setUserInteractionEnabled(false);
    inviteButton->addSubview(image);
    auto label = std::make_shared<platform::Label>(platform::Rect(image->frame().maxX() + 24, 12, 200, 36));
    label->setFont(platform::Font::systemFont(16));
    label->setTextColor(kMemberlistDark);
    label->setText(localized("OrgMember_InviteColleagues"));
    label->setUserInteractionEnabled(false);
    inviteButton->addSubview(label);
    panel->addSubview(inviteButton);
}

// Lays the results over all that is below the search field. The top is 46 under the header, where
// the breadcrumbs begin, so while the list shows it covers them, the invitation row and the member
// table.
void NoVek_MemberlistController::buildSearchList() {
    const double width = platform::Screen::width();
    const double top = qv_heightHeader + 46;
    searchList = std::make_shared<ZPTableView>(platform::Rect(0, top, width, view()->bounds().height() - top));
    // shared_from_this() needs the controller to be owned by a shared_ptr already; without such an
    // owner it throws.
    auto self = std::static_pointer_cast<NoVek_MemberlistController>(shared_from_this());
    searchList->setDelegate(std::static_pointer_cast<platform::TableViewDelegate>(self));
    searchList->setDataSource(std::static_pointer_cast<platform::TableViewDataSource>(self));
    searchList->setBackgroundColor(UIFactory::sharedUIFactory().globalBgColor);
    searchList->setRowHeight(kRowHeight);
    searchList->setSeparatorStyle(platform::TableViewCellSeparatorStyle::None);
    searchList->registerCellClass(kSearchCellIdentifier,
                                  [] { return std::make_shared<NoVek_MemberlistCell>(kSearchCellIdentifier); });
    searchList->setHidden(true);
    view()->addSubview(searchList);
}

// ---- loading ----------------------------------------------------------------------------------

void NoVek_MemberlistController::getEmployees() {
    // Both outcomes end the loading state: employeesArrived() and the failure branch each call
    // QV_stopLoading(). After a failure models keeps what it had.
    _isLoading = true;
    ZPServer::sharedServer().organisation().QV_getEmpListWithDepartmentId(
        departId, reply()
                      .onOk([this](const nlohmann::json&, const nlohmann::json& array) { employeesArrived(array); })
                      .onFail([this] {
                          QV_stopLoading();
                          return 0;
                      }));
}

// A failure leaves exits as the last successful reply made it.
void NoVek_MemberlistController::getDepartments() {
    ZPServer::sharedServer().organisation().QV_getDepartmentListPageWithPageIndex(
        0, comId, reply()
                      .onOk([this](const nlohmann::json&, const nlohmann::json& array) { departmentsArrived(array); })
                      .onFail([] { return 0; }));
}

void NoVek_MemberlistController::employeesArrived(const nlohmann::json& array) {
    QV_stopLoading();
    models = NoVek_EmployeeModel::modelsWithArray(array);
    // The cache is rebuilt from the very list the table shows. Replacing models alone would let a
    // search go on finding employees of the previous reply.
    search.reset(models);
    if (tableView) tableView->reloadData();
}

// Flattens the departments into one list. modelsWithArray() puts no null into its result, so
// depart needs no check. An employee listed under two departments enters twice, which does no harm
// because clickInvite() only collects the ids into a set.
void NoVek_MemberlistController::departmentsArrived(const nlohmann::json& array) {
    exits.clear();
    for (const auto& depart : NoVek_DepartModel::modelsWithArray(array))
        exits.insert(exits.end(), depart->employees.begin(), depart->employees.end());
}

// ---- search -----------------------------------------------------------------------------------

void NoVek_MemberlistController::textFieldDidChange(platform::TextField& field) {
    const std::string text = field.text();
    // An emptied field brings the member table back; matches() finds nothing for an empty text,
    // and an empty list would otherwise stay on top.
    if (text.empty()) {
        searchList->setHidden(true);
        return;
    }
    // Set before the reload, since the search list takes its row count and its rows from _searchs.
    _searchs = search.matches(text);
    searchList->setHidden(false);
    searchList->reloadData();
}

// Neither the typed text nor _searchs is cleared here; the next change to a text that is not empty
// shows the list again.
void NoVek_MemberlistController::textFieldDidEnd(platform::TextField&) { searchList->setHidden(true); }

void NoVek_MemberlistController::touchesBegan(ZPTableView& table, const std::vector<platform::Touch>&) {
    // Only a touch on the member table gives up the focus. Doing the same for the search list
    // would end the editing, hide the list through textFieldDidEnd() and take the row away from
    // under the finger.
    if (&table == tableView.get() && seekTextField) seekTextField->resignFirstResponder();
}

// ---- the tables -------------------------------------------------------------------------------

int NoVek_MemberlistController::numberOfRows(platform::TableView& table, int) {
    // Any table other than the search list counts models, which also holds while searchList is
    // still null.
    return static_cast<int>(&table == searchList.get() ? _searchs.size() : models.size());
}

std::shared_ptr<platform::TableViewCell> NoVek_MemberlistController::cellForRow(platform::TableView& table,
                                                                                const platform::IndexPath& indexPath) {
    const bool searching = &table == searchList.get();
    const auto& rows = searching ? _searchs : models;
    auto cell = std::dynamic_pointer_cast<NoVek_MemberlistCell>(
        table.dequeueReusableCell(searching ? kSearchCellIdentifier : kCellIdentifier));
    // Covers a queue that returns nothing as well as a cell of another class, for which the cast
    // gives null.
    if (!cell) cell = std::make_shared<NoVek_MemberlistCell>(searching ? kSearchCellIdentifier : kCellIdentifier);
    const auto row = static_cast<size_t>(indexPath.row);
    // A row past the end or a null entry leaves the cell as it came instead of reading outside the
    // list.
    if (row < rows.size() && rows[row]) cell->show(*rows[row]);
    return cell;
}

void NoVek_MemberlistController::didSelectRow(platform::TableView& table, const platform::IndexPath& indexPath) {
    QV_ZPTableViewController::didSelectRow(table, indexPath);
    // The list must follow the tapped table: row 2 of the results is usually another employee than
    // row 2 of models.
    const auto& rows = &table == searchList.get() ? _searchs : models;
    const auto row = static_cast<size_t>(indexPath.row);
    if (row < rows.size()) openEmployee(rows[row]);
}

void NoVek_MemberlistController::openEmployee(const std::shared_ptr<NoVek_EmployeeModel>& employee) {
    if (!employee) return;
    auto detail = std::make_shared<NoVek_MemberInfoController>();
    detail->employeeId = memberlistText(employee->ID);
    detail->comname = comname;
    // The title was set from tname in init(), so this is the department's name.
    detail->departname = title();
    detail->createUserId = createUserId;
    // The callback holds only a weak reference, so the detail screen does not keep this one alive,
    // and a deletion reported after this screen has gone does nothing.
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    detail->deleteEmploy = [weak] {
        if (auto self = std::static_pointer_cast<NoVek_MemberlistController>(weak.lock())) self->getEmployees();
    };
    detail->init();
    ZPNavigation::push(detail);
}

// ---- breadcrumbs and invitation ---------------------------------------------------------------

void NoVek_MemberlistController::clickGrade(int tag) {
    auto navigation = ZPNavigation::appNavigator();
    if (tag == kMyColleaguesTag) {
        if (navigation) navigation->popToViewController<NoVek_CompanyListController>(true);
    } else if (tag == kCompanyTag) {
        if (navigation) navigation->popToViewController<NoVek_DepartMentViewController>(true);
    }
}

void NoVek_MemberlistController::clickInvite() {
    auto picker = std::make_shared<QV_ZPSelectFriends_QVVC>();
    // Takes exits and not models, so members of the company's other departments count as existing
    // too. An employee without a userId cannot be matched to a friend and is left out.
    for (const auto& employee : exits)
        if (employee && employee->userId) picker->existSet.insert(*employee->userId);
    picker->delegate = weak_from_this();
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    picker->didSelect = [weak](QV_ZPSelectFriends_QVVC& chosen) {
        if (auto self = std::static_pointer_cast<NoVek_MemberlistController>(weak.lock()))
            self->addEmployeeDelegate(chosen);
    };
    picker->init();
    ZPNavigation::push(picker);
}

// Gathers the ids to send in the order of pickedRows, each once. With picks A, B, A, C and B
// already in existSet, ids becomes A, C.
void NoVek_MemberlistController::addEmployeeDelegate(QV_ZPSelectFriends_QVVC& picker) {
    std::vector<std::string> ids;
    std::set<std::string> seen;
    // The picks as the picker keeps them: positions in its list name
    // someone else once a search came or went.
    for (const auto& entry : picker.pickedRows) {
        if (!entry || entry->userId.empty()) continue;
        // The picker shows existing members ticked; they are never sent.
        if (picker.existSet.count(entry->userId) || !seen.insert(entry->userId).second) continue;
        ids.push_back(entry->userId);
    }
    // With nobody new among the picks, no request goes out and no success is announced.
    if (ids.empty()) return;
    // A refusal shows the server's message; the list is asked again
    // either way.
    ZPServer::sharedServer().organisation().QV_addEmployeeWithIdArr(
        ids, comId, departId, nullptr,
        reply()
            .onOk([this] {
                AppDelegateHooks::shared().showAlert(localized("OrgaVC_AddEmployeeSuccess"));
                getEmployees();
            })
            .onFail([this] {
                getEmployees();
                return 1;
            }));
}
