/*
 * Runs one company's department screen in two modes chosen by ischoose. Normally it lists
 * departments, opens their member lists or group chats and offers a menu to add a department,
 * rename the company or quit it; in choose mode it ticks one department and moves an employee
 * there. Each appearance reloads models, which the table's methods index by section. Entering a
 * chat fetches the room, then opens it, asks to join or waits for a join report, with roomEntry,
 * chatRoom and joinTimer_ carrying the state between these steps. The opener sets the public
 * fields before init().
 */
#include "NoVek_DepartMentViewController.h"

#include "Button.h"
#include "Color.h"
#include "Font.h"
#include "GestureRecognizer.h"
#include "ImageView.h"
#include "Label.h"
#include "Log.h"
#include "NoVek_MemberlistController.h"
#include "QV_ZPAddDepart_QVViewController.h"
#include "QV_SkinManage.h"
#include "QV_ZPConstant.h"
#include "QV_ZPInput_QVVC.h"
#include "QV_ZPProgressIndicator.h"
#include "QV_ZPRoomObject.h"
#include "Screen.h"
#include "TapGestureRecognizer.h"
#include "UIAlertController+QV_Alert.h"
#include "UIControl+QV_Custom.h"
#include "UIFactory.h"
#include "View.h"
#include "ZPGroupJoinRequest.h"
#include "ZPJsonRead.h"
#include "ZPNavigation.h"
#include "ZPServer+Organisation.h"
#include "ZPServer+Room.h"
#include "ZPServer.h"
#include "ZPTableView.h"
#include "ZPXMPP.h"

#include <utility>

namespace {

// An unset text is shown or sent as an empty one.
std::string departMentScreenText(const NoVek_Text& text) { return text.value_or(""); }

// A JSON member as text (a number as its decimal text); empty when absent.
std::string departMentScreenField(const nlohmann::json& object, const char* key) {
    // Checked first because find works on objects alone; a list or null thus gives an empty text
    // instead of a lookup.
    if (!object.is_object()) return {};
    auto it = object.find(key);
    if (it == object.end() || it->is_null()) return {};
    if (it->is_string()) return it->get<std::string>();
    if (it->is_number_integer()) return std::to_string(it->get<int64_t>());
    if (it->is_number_unsigned()) return std::to_string(it->get<uint64_t>());
    // What is neither text nor an integer comes out as its JSON text: true as "true", 1.5 as
    // "1.5".
    return it->dump();
}

} // namespace

NoVek_DepartMentViewController::NoVek_DepartMentViewController() : QV_ZPTableViewController(kScreenDefaults) {}

NoVek_DepartMentViewController::~NoVek_DepartMentViewController() {
    // The room can outlive this screen. Its delegate is cleared only while it is still this
    // screen's own, so that one set since by another screen stays in place.
    if (chatRoom && joinDelegate_ && chatRoom->delegate.lock() == joinDelegate_) chatRoom->delegate.reset();
}

void NoVek_DepartMentViewController::init() {
    // A repeated call does nothing. viewDidLoad reads ischoose and tname, so both must have their
    // values before the first call.
    if (initialised_) return;
    initialised_ = true;
    (void)view();
}

// ---- layout -----------------------------------------------------------------------------------

void NoVek_DepartMentViewController::viewDidLoad() {
    QV_ZPTableViewController::viewDidLoad();
    // tname has two roles: normally it is the company's name and serves as the title; in choose
    // mode it is the name of the employee's present department, which departListArrived uses to
    // set the first tick.
    setTitle(ischoose ? localized("OrgDepart_ChangeTitle") : tname);
    QV_createHeadAndFoot();
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    // The room holds its delegate weakly, so joinDelegate_ has to be kept here for as long as a
    // join report may arrive. The handler in turn holds the screen weakly, which avoids a cycle
    // through the member.
    joinDelegate_ = std::make_shared<ZPGroupJoinDelegate>([weak](QV_ZPRoomObject& room) {
        if (auto self = std::static_pointer_cast<NoVek_DepartMentViewController>(weak.lock()))
            self->xmppRoomDidJoin(room);
    });
    const double width = platform::Screen::width();
    const double headerHeight = standardHeaderHeight();
    if (tableView) {
        tableView->setFrame(platform::Rect(kTableInset, headerHeight, width - 2 * kTableInset,
                                           platform::Screen::height() - headerHeight));
        tableView->setBackgroundColor(UIFactory::sharedUIFactory().globalBgColor);
        tableView->setRowHeight(kRowHeight);
        tableView->setSeparatorStyle(platform::TableViewCellSeparatorStyle::None);
        // Cells share this look in both modes; cellForRow adds the chat button or the tick when a
        // cell is first used.
        tableView->registerCellClass(kCellIdentifier, [] {
            auto cell = std::make_shared<platform::TableViewCell>(platform::TableViewCellStyle::Default,
                                                                  kCellIdentifier);
            cell->setSelectionStyle(platform::TableViewCellSelectionStyle::None);
            cell->setCornerRadius(10);
            cell->setClipsToBounds(true);
            return cell;
        });
    }
    // The mode is settled here for the life of the screen: choose mode gets a prompt and a done
    // button, the other mode the menu button in the header.
    if (ischoose) {
        setEmptyText("ZPEmpty_Departments");
        buildChooseHeaderAndFooter();
    } else {
        // A new company holds only its root department, which is not listed.
        setEmptyText("ZPEmpty_CompanyDepartments", "ZPEmpty_CompanyDepartmentsHint");
        const bool tall = platform::Screen::statusBarHeight() > 20;
        // The factory's image button drops taps closer than 1 s.
        addButton = UIFactory::QV_create_QVButtonWithImageHighlightTargetSelector(
            std::string(kAddImage), std::nullopt, [weak](platform::Control&) {
                if (auto self = std::static_pointer_cast<NoVek_DepartMentViewController>(weak.lock()))
                    self->createMenu();
            });
        addButton->setFrame(platform::Rect(width - 38, tall ? 52 : 28, 28, 28));
        if (qv_tableHeader) qv_tableHeader->addSubview(addButton);
    }
    models.clear();
    // Ended by departListArrived, also when the reply turns out not to be a list.
    startWaiting();
}

void NoVek_DepartMentViewController::buildChooseHeaderAndFooter() {
    if (!tableView) return;
    const double width = platform::Screen::width();
    // Taken from the table's frame, so viewDidLoad must have set that before this runs. The prompt
    // and the button are fitted to the inset table, not to the screen.
    const double tableWidth = tableView->frame().width();
    auto head = std::make_shared<platform::View>(platform::Rect(0, 0, width, 71));
    auto prompt = UIFactory::QV_create_QVLabelWithText(platform::Rect(0, 20, tableWidth, 30),
                                                       localized("OrgDepart_ChoosePrompt"));
    prompt->setFont(platform::Font::systemFont(22));
    prompt->setTextColor(platform::Color::rgba(0.2, 0.2, 0.2));
    head->addSubview(prompt);
    tableView->setTableHeaderView(head);

    auto foot = std::make_shared<platform::View>(platform::Rect(0, 0, width, 71));
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    doneButton = UIFactory::QV_create_QVCommonButton(localized("OrgDepart_Done"), [weak](platform::Control&) {
        if (auto self = std::static_pointer_cast<NoVek_DepartMentViewController>(weak.lock()))
            self->updateeDepartss();
    });
    // Ten points are left free on either side: a table 355 wide gives a button 335 wide. It ends
    // at 13 + 44 = 57, within the foot's 71.
    doneButton->setFrame(platform::Rect(10, 13, tableWidth - 20, 44));
    doneButton->setCornerRadius(5);
    doneButton->setClipsToBounds(true);
    UIControl_QV_Custom::setCustom_acceptEventInterval(*doneButton, kDoneGuardSeconds);
    foot->addSubview(doneButton);
    tableView->setTableFooterView(foot);
}

// ---- loading ----------------------------------------------------------------------------------

void NoVek_DepartMentViewController::viewWillAppear(bool animated) {
    QV_ZPTableViewController::viewWillAppear(animated);
    QV_getServerData();
}

void NoVek_DepartMentViewController::QV_getServerData() {
    _isLoading = true;
    // Page 0 is the one page asked for, and its reply replaces the whole list instead of adding to
    // it.
    ZPServer::sharedServer().organisation().QV_getDepartmentListPageWithPageIndex(
        0, comId, quietReply().onOk([this](const nlohmann::json&, const nlohmann::json& list) {
            departListArrived(list);
        }));
}

bool NoVek_DepartMentViewController::isRootDepartment(const nlohmann::json& department) const {
    // Both signs are needed. For a company named "North", an entry "North" without a parentId is
    // the root; a "North" with parentId "7" and a "Sales" without one are both listed. The
    // contains check must come first, because reading a missing key of a const JSON object is
    // undefined.
    const bool noParent = !department.contains("parentId") || department["parentId"].is_null();
    return noParent && departMentScreenField(department, "departName") == companyName;
}

void NoVek_DepartMentViewController::departListArrived(const nlohmann::json& list) {
    stopWaiting();
    QV_stopLoading();
    // Rebuilding the models also drops a tick the user has set, so after a new load the tick is
    // back on the department named by tname.
    models.clear();
    if (!list.is_array()) {
        ZPLOG_WARN("departments: the department list is no list; shown empty");
    } else {
        for (const auto& entry : list) {
            if (!entry.is_object()) {
                ZPLOG_WARN("departments: a department that is no object; left out");
                continue;
            }
            if (isRootDepartment(entry)) continue;
            auto department = NoVek_DepartModel::modelWithDictionary(entry);
            // The present department is known here by name, not by id, so the name decides which
            // row starts ticked.
            if (ischoose && department->departName == tname) department->isChoose = true;
            models.push_back(std::move(department));
        }
    }
    // Also reached when the reply was no list: the table then shows the empty text instead of rows
    // without models behind them.
    if (tableView) tableView->reloadData();
}

// ---- the table --------------------------------------------------------------------------------

std::string NoVek_DepartMentViewController::rowTitle(const NoVek_DepartModel& department) {
    // "Sales" with three employees becomes "Sales(3)". The number counts the employees in the
    // model, whereas clickChatGroup decides by empNum.
    return departMentScreenText(department.departName) + "(" + std::to_string(department.employees.size()) + ")";
}

std::shared_ptr<platform::View> NoVek_DepartMentViewController::viewForHeader(platform::TableView&, int) {
    return std::make_shared<platform::View>();
}

std::shared_ptr<platform::View> NoVek_DepartMentViewController::viewForFooter(platform::TableView&, int) {
    return std::make_shared<platform::View>();
}

std::shared_ptr<platform::TableViewCell> NoVek_DepartMentViewController::cellForRow(
    platform::TableView& table, const platform::IndexPath& indexPath) {
    auto cell = table.dequeueReusableCell(kCellIdentifier);
    if (!cell) return std::make_shared<platform::TableViewCell>();
    // Each department has its own section, so the section number is the index into models. An
    // index outside it gets the cell back without new content.
    if (indexPath.section < 0 || static_cast<size_t>(indexPath.section) >= models.size()) return cell;
    const auto& department = *models[static_cast<size_t>(indexPath.section)];
    cell->textLabel()->setText(rowTitle(department));
    const double tableWidth = table.frame().width();
    auto& content = *cell->contentView();
    if (!ischoose) {
        // A reused cell still has its button, so it is looked up by tag and built only once. Its
        // title and image are the same for every department and need no update.
        auto button = std::dynamic_pointer_cast<platform::Button>(content.viewWithTag(kChatButtonTag));
        if (!button) {
            button = std::make_shared<platform::Button>(platform::Rect(tableWidth - 120, 0, 120, kRowHeight));
            button->setTag(kChatButtonTag);
            button->setTitle(localized("OrgDepart_GroupChat"));
            button->setImage(QV_SkinManage::imageNamed(kChatImage));
            button->titleLabel()->setFont(platform::Font::systemFont(15));
            button->setTitleColor(platform::Color::rgba(143 / 255.0, 156 / 255.0, 187 / 255.0));
            button->setTitleEdgeInsets(platform::EdgeInsets{0, 13, 0, 0});
            std::weak_ptr<platform::ViewController> weak = weak_from_this();
            // The cell contains the button, so a strong pointer in the handler would keep both
            // alive for good.
            std::weak_ptr<platform::TableViewCell> weakCell = cell;
            button->addTarget(platform::ControlEvent::TouchUpInside, [weak, weakCell](platform::Control&) {
                auto self = std::static_pointer_cast<NoVek_DepartMentViewController>(weak.lock());
                auto owner = weakCell.lock();
                if (!self || !owner || !self->tableView) return;
                // The section is looked up at the time of the tap, because the cell may by then
                // have been reused for a department other than the one it was built for.
                if (auto path = self->tableView->indexPathForCell(*owner))
                    self->clickChatGroup(static_cast<size_t>(path->section));
            });
            content.addSubview(button);
        }
    } else {
        auto tick = std::dynamic_pointer_cast<platform::ImageView>(content.viewWithTag(kTickTag));
        if (!tick) {
            tick = std::make_shared<platform::ImageView>(platform::Rect(tableWidth - 30, 13, 20, 20));
            tick->setTag(kTickTag);
            content.addSubview(tick);
        }
        // Set on every pass, unlike the frame and tag: a reused cell still shows the state of its
        // former department.
        tick->setImage(QV_SkinManage::imageNamed(department.isChoose ? kTickedImage : kUntickedImage));
    }
    return cell;
}

void NoVek_DepartMentViewController::didSelectRow(platform::TableView& table, const platform::IndexPath& indexPath) {
    QV_ZPTableViewController::didSelectRow(table, indexPath);
    if (indexPath.section < 0 || static_cast<size_t>(indexPath.section) >= models.size()) return;
    // A copy of the pointer, so the model stays alive even if models is replaced while it is in
    // use.
    const auto chosen = models[static_cast<size_t>(indexPath.section)];
    if (!ischoose) {
        openMemberList(*chosen);
        return;
    }
    // At most one department is ticked.
    const bool ticked = !chosen->isChoose;
    // The new state is read before this loop clears all ticks. With A ticked, a tap on B leaves
    // only B; a tap on A itself leaves none, and updateeDepartss then reports that nothing is
    // chosen.
    for (const auto& department : models) department->isChoose = false;
    chosen->isChoose = ticked;
    table.reloadData();
}

void NoVek_DepartMentViewController::openMemberList(const NoVek_DepartModel& department) {
    // The member list is pushed with comId, the title shown now as the
    // company's name, the department's name, id and creator.
    auto list = std::make_shared<NoVek_MemberlistController>();
    list->comId = comId;
    list->comname = title();
    list->tname = departMentScreenText(department.departName);
    list->departId = departMentScreenText(department.ID);
    list->createUserId = departMentScreenText(department.createUserId);
    list->init();
    ZPNavigation::push(list);
}

// ---- the menu ---------------------------------------------------------------------------------

void NoVek_DepartMentViewController::createMenu() {
    auto* root = view().get();
    if (!root) return;
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    // Built on the first opening and kept afterwards; clickDismiss merely takes it off the screen.
    if (!menuView) {
        menuView = std::make_shared<platform::View>(root->bounds());
        menuView->setBackgroundColor(platform::Color::rgba(0, 0, 0, 0.3));
        // The panel ends 10 points from the right edge: on a screen 375 wide it runs from 220 to
        // 365. Three items of 45 fill 135 of its 136 points.
        auto panel = std::make_shared<platform::View>(
            platform::Rect(platform::Screen::width() - 155, standardHeaderHeight(), 145, 136));
        panel->setBackgroundColor(platform::Color::whiteColor());
        panel->setCornerRadius(12);
        const std::pair<const char*, int> items[] = {{"OrgDepart_MenuAdd", kMenuAddTag},
                                                     {"OrgDepart_MenuRename", kMenuRenameTag},
                                                     {"OrgDepart_MenuQuit", kMenuQuitTag}};
        int index = 0;
        // The items lie at 0, 45 and 90, in the order of the array. Another item needs a taller
        // panel and its own case in clickMenu.
        for (const auto& [key, tag] : items) {
            auto button = std::make_shared<platform::Button>(platform::Rect(0, index++ * 45, 145, 45));
            button->setTitle(localized(key));
            button->titleLabel()->setFont(platform::Font::systemFont(16));
            button->setTitleColor(platform::Color::rgba(0.2, 0.2, 0.2));
            button->setTag(tag);
            // The tag is copied by an initialiser, since C++17 doesn't let a lambda capture a
            // structured binding directly.
            button->addTarget(platform::ControlEvent::TouchUpInside, [weak, tag = tag](platform::Control&) {
                if (auto self = std::static_pointer_cast<NoVek_DepartMentViewController>(weak.lock()))
                    self->clickMenu(tag);
            });
            panel->addSubview(button);
        }
        menuView->addSubview(panel);
    }
    // One tap recogniser at a time, however often the menu opens.
    const auto old = menuView->gestureRecognizers();
    for (const auto& recogniser : old) menuView->removeGestureRecognizer(recogniser);
    auto tap = std::make_shared<platform::TapGestureRecognizer>();
    tap->addTarget([weak](platform::GestureRecognizer&) {
        if (auto self = std::static_pointer_cast<NoVek_DepartMentViewController>(weak.lock())) self->clickDismiss();
    });
    menuView->addGestureRecognizer(tap);
    root->addSubview(menuView);
}

void NoVek_DepartMentViewController::clickDismiss() {
    if (menuView) menuView->removeFromSuperview();
}

void NoVek_DepartMentViewController::clickMenu(int tag) {
    // The menu goes first, so it covers neither the alert nor this screen when the user returns
    // from the name input.
    clickDismiss();
    switch (tag) {
    case kMenuAddTag: openNameInput(kInputNewDepartment, std::string()); break;
    case kMenuRenameTag: openNameInput(kInputCompanyName, localized("OrgDepart_MenuRename")); break;
    case kMenuQuitTag: {
        std::weak_ptr<platform::ViewController> weak = weak_from_this();
        UIAlertController_QV_Alert::showAlertViewWithTitle(
            localized("OrgDepart_QuitConfirm"), std::string(), this,
            [weak](int64_t button) {
                auto self = std::static_pointer_cast<NoVek_DepartMentViewController>(weak.lock());
                // Nothing is sent unless the confirming button was pressed and the screen still
                // exists; the alert may be answered later than either is certain.
                if (!self || button != UIAlertController_QV_Alert::kOtherButton) return;
                ZPServer::sharedServer().organisation().QV_quitCompanyWithCompanyId(
                    self->comId, self->actionReply().onOk([raw = self.get()] {
                        raw->stopWaiting();
                        raw->QV_stopLoading();
                        ZPServer::sharedServer().showMsg(localized("OrgDepart_QuitSuccess"));
                        // The opener is told before this screen leaves, so that its company list
                        // is already being asked for again.
                        if (raw->deleteCom) raw->deleteCom();
                        raw->actionQuit();
                    }));
            },
            localized("OrgDepart_Cancel"), localized("OrgDepart_OK"));
        break;
    }
    default: break;
    }
}

void NoVek_DepartMentViewController::openNameInput(int32_t type, const std::string& oldName) {
    // The name input is pushed with this screen as its delegate, the form
    // and the old name.
    auto input = std::make_shared<QV_ZPAddDepart_QVViewController>();
    // The input reports back through inputDelegateType with the same type, which decides there
    // between renaming and adding. All three fields are set before init().
    input->delegate = std::static_pointer_cast<NoVek_DepartMentViewController>(shared_from_this());
    input->type = type;
    input->oldName = oldName;
    input->init();
    ZPNavigation::push(input);
}

void NoVek_DepartMentViewController::inputDelegateType(int32_t type, const std::string& text) {
    auto organisation = ZPServer::sharedServer().organisation();
    if (type == kInputCompanyName) {
        organisation.QV_updataCompanyNameWithCompanyName(
            text, comId, actionReply().onOk([this](const nlohmann::json& dict) {
                stopWaiting();
                QV_stopLoading();
                ZPServer::sharedServer().showMsg(localized("OrgDepart_RenameSuccess"));
                // The name the server returns is used, not the text entered. Without one the old
                // title and fields stay, although the success message has been shown.
                const std::string name = departMentScreenField(dict, "companyName");
                if (name.empty()) {
                    ZPLOG_WARN("departments: the rename's reply carries no company name");
                    return;
                }
                // Both fields have to follow the rename: tname is the title, and isRootDepartment
                // compares against companyName to keep the root department out of the list.
                tname = name;
                companyName = name;
                setTitle(tname);
            }));
    } else if (type == kInputNewDepartment) {
        // The API client sends my own id as the creator.
        organisation.QV_createDepartmentWithCompanyId(comId, parentId, text, std::string(),
                                                      actionReply().onOk([this] {
                                                          stopWaiting();
                                                          QV_stopLoading();
                                                          ZPServer::sharedServer().showMsg(
                                                              localized("OrgDepart_AddSuccess"));
                                                          // The new department isn't added to models here; the
                                                          // list is loaded again, which brings its id and its
                                                          // other fields from the server.
                                                          QV_getServerData();
                                                      }));
    }
}

// Used for the requests the user starts: quitting, renaming, adding, moving and fetching a room.
// On failure it ends the waiting state, which the success handlers otherwise do themselves. The
// list load uses quietReply directly.
ZPReplyBuilder NoVek_DepartMentViewController::actionReply() {
    return quietReply().onFail([this] {
        stopWaiting();
        QV_stopLoading();
        return 1;
    });
}

// ---- moving an employee -----------------------------------------------------------------------

void NoVek_DepartMentViewController::updateeDepartss() {
    for (const auto& department : models) {
        if (!department->isChoose) continue;
        // Kept in a member because the reply arrives after this loop has ended and updateDepart
        // still needs the name then.
        depname = departMentScreenText(department->departName);
        // A ticked department without an id can't be the target of a move. Leaving the loop ends
        // at the same message as having no tick.
        if (!department->ID || department->ID->empty()) break;
        ZPServer::sharedServer().organisation().QV_modifyDpartWithUserId(
            userId, comId, *department->ID, actionReply().onOk([this] {
                stopWaiting();
                QV_stopLoading();
                ZPServer::sharedServer().showMsg(localized("OrgDepart_MoveSuccess"));
                // The opener gets the new name before the screen closes; an empty name is not
                // passed on.
                if (updateDepart && !depname.empty()) updateDepart(depname);
                actionQuit();
            }));
        // One move is sent at most, and the return skips the message below, which is meant for the
        // case where no request went out.
        return;
    }
    ZPServer::sharedServer().showMsg(localized("OrgDepart_NoneChosen"));
}

// ---- the department's group chat --------------------------------------------------------------

void NoVek_DepartMentViewController::clickChatGroup(std::size_t section) {
    if (section >= models.size()) return;
    const auto& department = *models[section];
    // The count from empNum decides, so a department with "0" gets the message and no room is
    // asked for, whatever number its row shows.
    if (ZPIntegerOfText(departMentScreenText(department.empNum)) == 0) {
        ZPServer::sharedServer().showMsg(localized("OrgDepart_NoMembers"));
        return;
    }
    if (!department.roomId || department.roomId->empty()) {
        ZPServer::sharedServer().showMsg(localized("OrgDepart_NoRoom"));
        return;
    }
    // The department holds just the room's id; goGroupRoom needs the whole room entry, with its
    // jid, so that is fetched first.
    ZPServer::sharedServer().rooms().QV_roomGetRoom(
        *department.roomId, actionReply().onOk([this](const nlohmann::json& dict) {
            stopWaiting();
            QV_stopLoading();
            goGroupRoom(dict);
        }));
}

void NoVek_DepartMentViewController::goGroupRoom(const nlohmann::json& room) {
    ZPXMPP& session = ZPXMPP::sharedInstance();
    // Checked when the room has arrived, since entering it depends on the chat session at that
    // moment, not at the time of the tap.
    if (session.isLogined != 1) {
        session.showXmppOfflineAlert();
        return;
    }
    if (!room.is_object()) {
        ZPLOG_WARN("departments: the room reply is no object; not entered");
        return;
    }
    // Stored before entering, because xmppRoomDidJoin compares a join report with this entry and
    // showChatView opens the chat from it.
    roomEntry = room;
    const auto entering = zpGroupEnter(room, joinDelegate_);
    chatRoom = entering.room;
    switch (entering.kind) {
    case ZPGroupEntering::Member: showChatView(); break;
    case ZPGroupEntering::Ask:
        // Nothing is joined or pooled before the owner agrees.
        roomJid = departMentScreenField(room, "jid");
        roomUserName = departMentScreenField(room, "nickname");
        roomUserId = departMentScreenField(room, "userId");
        // The dialog answers later and hands back only the text, so the room's details are put
        // into members first for onInputHello to use.
        reasonInput = zpGroupOpenReasonDialog(ZPSelector<QV_ZPInput_QVVC>(
            std::static_pointer_cast<NoVek_DepartMentViewController>(shared_from_this()),
            &NoVek_DepartMentViewController::onInputHello));
        break;
    case ZPGroupEntering::Join: {
        wait = QV_ZPProgressIndicator::sharedInstance();
        if (wait) wait->start(localized("ZPAlert_AddRoomIng"));
        std::weak_ptr<platform::ViewController> weak = weak_from_this();
        joinTimer_ = platform::RunLoop::main().postAfter(kJoinWaitSeconds, [weak] {
            auto self = std::static_pointer_cast<NoVek_DepartMentViewController>(weak.lock());
            if (!self) return;
            ZPLOG_INFO("departments: the chat server did not report the join in time");
            // Letting go of the delegate keeps a late join report from opening the chat after the
            // user has been told it timed out. A delegate that belongs to someone else is left
            // alone.
            if (self->chatRoom && self->chatRoom->delegate.lock() == self->joinDelegate_)
                self->chatRoom->delegate.reset();
            self->stopWaiting();
            ZPServer::sharedServer().showMsg(localized("OrgDepart_JoinTimedOut"));
        });
        break;
    }
    case ZPGroupEntering::Unusable: break;
    }
}

void NoVek_DepartMentViewController::stopJoinWait() {
    // The timer goes together with the indicator; if it stayed, the timeout message could still
    // follow a successful join.
    joinTimer_.reset();
    stopWaiting();
}

void NoVek_DepartMentViewController::xmppRoomDidJoin(QV_ZPRoomObject& room) {
    // The user may have tapped another department meanwhile. After A and then B, roomEntry holds
    // B, so a late report for A opens nothing.
    if (room.roomJid != departMentScreenField(roomEntry, "jid")) return;
    // One report is enough; without the reset a further one for the same room would open the chat
    // again.
    room.delegate.reset();
    showChatView();
}

void NoVek_DepartMentViewController::showChatView() {
    // Members come here straight from goGroupRoom with no join timer of their own, and resetting
    // an empty one does no harm.
    stopJoinWait();
    zpGroupOpenChat(roomEntry, chatRoom);
}

void NoVek_DepartMentViewController::onInputHello(QV_ZPInput_QVVC& input) {
    zpGroupAskToJoin(roomJid, roomUserId, roomUserName, input.inputText);
}
