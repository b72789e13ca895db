/*
 * Shows the signed-in user's groups as a table sectioned by name, and opens a group's chat on a
 * tap. A load replaces or extends originGroupArray, stores the entries as conversation rows and
 * hands the list to the sorter, whose answer fills myGroupArray and indexArray, the two arrays the
 * table draws. While a search is on, the table draws roomSearchArray instead, filtered from
 * originGroupArray. A tap copies its entry into joiningEntry and then goes straight to the chat,
 * asks for a reason, or waits for the join to be reported. Room events change the same arrays. The
 * object must be owned by a shared_ptr before init(), because its callbacks hold weak references
 * to it.
 */
#include "QV_ZPGroup_QVViewController.h"

#include "AppDelegateHooks.h"
#include "BMChineseSort.h"
#include "BMChineseSortSetting.h"
#include "Button.h"
#include "Clock.h"
#include "Log.h"
#include "NavigationController.h"
#include "QV_RoomData.h"
#include "QV_SkinManage.h"
#include "QV_VersionManageTool.h"
#include "QV_ZPChat_QVViewController.h"
#include "QV_ZPConstant.h"
#include "QV_ZPCourseList_QVVC.h"
#include "QV_ZPFaceCreateRoom_QVVC.h"
#include "QV_ZPImageView.h"
#include "QV_ZPInput_QVVC.h"
#include "QV_ZPMessageObject.h"
#include "QV_ZPMsgActionScreens.h"
#include "QV_ZPProgressIndicator.h"
#include "QV_ZPRoomObject.h"
#include "QV_ZPRoomMemberList_QVVC.h"
#include "QV_ZPRoomPool.h"
#include "QV_ZPRoomRemind.h"
#include "QV_ZPSearchGroup_QVVC.h"
#include "QV_ZPSelectFriends_QVVC.h"
#include "QV_ZPUserObject.h"
#include "QV_ZP_QVCell.h"
#include "Screen.h"
#include "TextField.h"
#include "UIFactory.h"
#include "Window.h"
#include "ZPAccountNotifications.h"
#include "ZPGroupJoinRequest.h"
#include "ZPJsonRead.h"
#include "ZPNavigation.h"
#include "ZPRoomCommands.h"
#include "ZPServer+Room.h"
#include "ZPServer.h"
#include "ZPServerNotifications.h"
#include "ZPSessionNotifications.h"
#include "ZPTableView.h"
#include "ZPXMPP.h"
#include "memberData.h"

#include <algorithm>

using platform::Rect;

namespace {

constexpr double kGroupListAddSide = 24;
constexpr double kGroupListAddInset = 10;

std::string groupText(const nlohmann::json& entry, const char* key) { return zpGroupEntryText(entry, key); }

} // namespace

QV_ZPGroup_QVViewController::QV_ZPGroup_QVViewController() : QV_AddressbookSuper_QVController(kScreenDefaults) {}

// The room's delegate is cleared only while it is still this screen's own; if another object has
// taken the place since, that one stays connected.
QV_ZPGroup_QVViewController::~QV_ZPGroup_QVViewController() {
    if (chatRoom && joinDelegate_ && chatRoom->delegate.lock() == joinDelegate_) chatRoom->delegate.reset();
}

// Runs once; later calls return at the flag. The table style and the texts are set before view()
// is touched, since asking for the view is what loads it and leads to viewDidLoad().
void QV_ZPGroup_QVViewController::init() {
    if (initialised_) return;
    initialised_ = true;
    myTableViewStyle = 1; // grouped
    setTitle(localized("ZP_ManyPerChat"));
    setEmptyText("ZPEmpty_Groups", "ZPEmpty_GroupsHint");
    (void)view();
}

void QV_ZPGroup_QVViewController::viewDidLoad() {
    QV_AddressbookSuper_QVController::viewDidLoad();
    QV_createHeadAndFoot();
    std::weak_ptr<platform::ViewController> weakSelf = weak_from_this();
    // The delegate holds the screen weakly, so a join that completes after the screen is gone does
    // nothing and a pending join does not keep the screen alive.
    joinDelegate_ = std::make_shared<ZPGroupJoinDelegate>([weakSelf](QV_ZPRoomObject& room) {
        if (auto self = std::static_pointer_cast<QV_ZPGroup_QVViewController>(weakSelf.lock())) self->xmppRoomDidJoin(room);
    });
    tableView->setBackgroundColor(UIFactory::sharedUIFactory().globalBgColor);
    tableView->registerCellClass(kCellIdentifier, [] {
        return QV_ZP_QVCell::initWithStyle(platform::TableViewCellStyle::Default, kCellIdentifier);
    });
    customView();
    qv_addObserver(zpsession::kRoomChangedNotification,
                   [this](const ZPRoomChange& change) { onReceiveRoomRemind(change); });
    qv_addObserver(zpsession::kQuitRoomNotification,
                   [this](const std::shared_ptr<QV_ZPRoomObject>& room) { onQuitRoom(room); });
    qv_addObserver(zpaccount::kUpdateUserNotification, [this](const auto&) { QV_doRefresh(); });
    // The entries do not change here, only their pictures, so a redraw is enough: cellForRow asks
    // for each visible row's head image again. No server request is made.
    qv_addObserver(zpserver::kGroupHeadImageModifyNotifaction, [this](const auto&) {
        if (tableView) tableView->reloadData();
    });
    _page = 0;
    // Must be false before the next call, because QV_scrollToPageUp() returns at once while a load
    // is marked as running.
    _isLoading = false;
    QV_scrollToPageUp();
}

void QV_ZPGroup_QVViewController::customView() {
    const double width = platform::Screen::width();
    zproommembers::addSearchBar(*this, kSearchBarHeight);
    // Placed from the right and bottom edges of the header. On a screen 375 wide the x is 375 - 10
    // - 24 = 341, and with a header 64 high the y is 64 - 24 - 10 = 30.
    auto add = std::make_shared<platform::Button>(
        Rect(width - kGroupListAddInset - kGroupListAddSide, qv_heightHeader - kGroupListAddSide - 10, kGroupListAddSide,
             kGroupListAddSide));
    add->setImage(QV_SkinManage::imageNamed("im_003_more_button_normal"));
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    add->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
        if (auto self = std::static_pointer_cast<QV_ZPGroup_QVViewController>(weak.lock())) self->onNewRoom();
    });
    if (qv_tableHeader) qv_tableHeader->addSubview(add);
    // Placed relative to the add button, so moving that one moves this one too: with the add
    // button at x 341 this lands at 341 - 10 - 24 = 307, on the same y.
    menuButton = std::make_shared<platform::Button>(
        Rect(add->frame().x() - kGroupListAddInset - kGroupListAddSide, add->frame().y(), kGroupListAddSide,
             kGroupListAddSide));
    menuButton->setImage(QV_SkinManage::imageNamed(kMenuImage));
    menuButton->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
        if (auto self = std::static_pointer_cast<QV_ZPGroup_QVViewController>(weak.lock())) self->onMenu();
    });
    if (qv_tableHeader) qv_tableHeader->addSubview(menuButton);
}

// ---- loading ----------------------------------------------------------------------------------

void QV_ZPGroup_QVViewController::QV_scrollToPageUp() {
    // A refresh during a running load is dropped, not queued. The flag is cleared by
    // roomListArrived() or loadFailed().
    if (_isLoading) return;
    _page = 0;
    QV_getServerData();
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    // Ends the pull-down indicator after a fixed time whatever the request does. A successful
    // reply ends it sooner through roomListArrived(); loadFailed() does not touch it, so after a
    // failure this timer is what ends it.
    platform::RunLoop::main().postAfter(kPullDownIndicatorSeconds, [weak] {
        if (auto self = std::static_pointer_cast<QV_ZPGroup_QVViewController>(weak.lock())) self->QV_stopLoading();
    });
}

void QV_ZPGroup_QVViewController::QV_scrollToPageDown() {
    // Pages count from 0, so the first call asks for page 1. A page other than 0 is appended to
    // originGroupArray instead of replacing it.
    ++_page;
    QV_getServerData();
}

void QV_ZPGroup_QVViewController::QV_getServerData() {
    // The footer pull stays off while the request runs. roomListArrived() decides from the size of
    // the reply whether it comes back; after a failure it remains off until a later load succeeds.
    setQv_isShowFooterPull(false);
    _isLoading = true;
    ZPServer::sharedServer().rooms().QV_listHisRoomWithPage(
        _page, kPageSize, reply()
                              .onStart([this] {
                                  // The waiting indicator is started only for a list the user is
                                  // looking at; a load in the background stays silent.
                                  if (isShownList()) startWaiting();
                              })
                              .onOk([this](const nlohmann::json&, const nlohmann::json& list) { roomListArrived(list); })
                              .onFail([this] { return loadFailed(); })
                              .onError([this] { return loadFailed(); }));
    // Redraws before the reply is in, so the table agrees with the arrays at once when
    // QV_doRefresh() has just emptied them.
    if (tableView) tableView->reloadData();
}

// True when this screen is on top of its navigation stack and its view is in a window.
// isViewLoaded() is tested before view(), so that the question does not itself load the view.
bool QV_ZPGroup_QVViewController::isShownList() {
    auto* navigation = navigationController();
    return navigation && navigation->topViewController().get() == this && isViewLoaded() && view()->window();
}

// Shared by both failure handlers. The arrays are left alone, so groups loaded earlier remain. The
// result goes back to the request: 1 when the list is on screen, 0 when it is not.
int QV_ZPGroup_QVViewController::loadFailed() {
    _isLoading = false;
    stopWaiting();
    // The main screen's list is never shown: its failures are only logged.
    const bool shown = isShownList();
    if (!shown) ZPLOG_INFO("my groups: the room list could not be loaded");
    return shown ? 1 : 0;
}

void QV_ZPGroup_QVViewController::roomListArrived(const nlohmann::json& list) {
    // The loading state is ended before the reply is checked; otherwise a malformed reply would
    // leave _isLoading set and block later pull-down refreshes.
    _isLoading = false;
    stopWaiting();
    QV_stopLoading();
    if (!list.is_array()) {
        ZPLOG_WARN("my groups: the room list is no list; dropped");
        return;
    }
    // Another page is offered only when this one held more than kPullUpAbove entries. The raw size
    // counts, including elements the loops below skip for not being objects.
    setQv_isShowFooterPull(list.size() > kPullUpAbove);
    if (_page != 0) {
        for (const auto& entry : list)
            if (entry.is_object()) originGroupArray.push_back(entry);
    } else {
        originGroupArray.clear();
        for (const auto& entry : list)
            if (entry.is_object()) originGroupArray.push_back(entry);
    }
    // Every page is stored, not only the first.
    storeRooms(list);
    handlerRoomListData();
}

// Brings the stored conversation rows in line with one page of the reply. An entry skipped here
// for lack of a jid is still in originGroupArray and so still appears in the list.
void QV_ZPGroup_QVViewController::storeRooms(const nlohmann::json& list) {
    for (const auto& entry : list) {
        if (!entry.is_object() || groupText(entry, "jid").empty()) {
            ZPLOG_WARN("my groups: a room entry without a jid; not stored");
            continue;
        }
        auto row = zpGroupRowOfEntry(entry);
        row->category = ZPInteger(ZPScalar(ZPEntry(entry, "category")));
        // Read from the nested "member" object of the entry, unlike the category, which sits at
        // the top level.
        row->offlineNoPushMsg = ZPInteger(ZPScalar(ZPEntry(entry, "member", "offlineNoPushMsg")));
        row->createUserId = groupText(entry, "userId");
        // A room that already has a row is updated and not inserted a second time, so loading the
        // same page again adds no duplicates.
        if (row->haveTheUser())
            row->QV_updateUserNickname();
        else if (!row->insertRoom())
            ZPLOG_WARN("my groups: the row of {} could not be stored", row->userId);
    }
}

// Groups the complete originGroupArray, not just the newest page, so rooms of a later page are
// merged into the existing sections. The sections on screen stay as they are until the sorter
// answers.
void QV_ZPGroup_QVViewController::handlerRoomListData() {
    // This setting is a shared object that other users of the sorter can change, so it is set
    // again before each sort.
    BMChineseSortSetting::share().sortMode = 2;
    BMChineseSort::Elements elements;
    for (const auto& entry : originGroupArray) elements.emplace_back(entry);
    // Numbers the sorts so that only the latest one is shown. If a page load starts sort 4 and a
    // removed room starts sort 5 before 4 has answered, the answer of 4 finds 5 in
    // groupingGeneration_ and is dropped, so it can't bring the removed room back.
    const int64_t generation = ++groupingGeneration_;
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    BMChineseSort::sortAndGroup(
        std::move(elements), std::string("name"),
        [weak, generation](bool success, std::optional<BMChineseSort::Elements>,
                           std::optional<std::vector<std::string>> titles,
                           std::optional<std::vector<BMChineseSort::Elements>> sections) {
            auto self = std::static_pointer_cast<QV_ZPGroup_QVViewController>(weak.lock());
            if (!self || generation != self->groupingGeneration_) return;
            // Recorded before the success check, so a failed sort also counts as answered. In that
            // case the previous sections and titles are kept.
            self->shownGeneration_ = generation;
            if (!success) return;
            // Titles and sections belong together by position: indexArray[i] is the heading of
            // myGroupArray[i]. Both are replaced before the reload so that the table doesn't see
            // one without the other.
            self->indexArray = titles.value_or(std::vector<std::string>{});
            self->myGroupArray.clear();
            for (const auto& section : sections.value_or(std::vector<BMChineseSort::Elements>{})) {
                std::vector<Entry> rooms;
                for (const auto& element : section)
                    if (const auto* entry = std::get_if<nlohmann::json>(&element)) rooms.push_back(*entry);
                self->myGroupArray.push_back(std::move(rooms));
            }
            if (self->tableView) self->tableView->reloadData();
        });
}

// Empties the sections at once, and the reload inside QV_getServerData() shows that.
// originGroupArray is kept until the reply arrives.
void QV_ZPGroup_QVViewController::QV_doRefresh() {
    myGroupArray.clear();
    indexArray.clear();
    QV_getServerData();
}

// ---- search -----------------------------------------------------------------------------------

void QV_ZPGroup_QVViewController::textFieldDidChange(platform::TextField& field) {
    QV_AddressbookSuper_QVController::textFieldDidChange(field);
    const std::string text = field.text();
    roomSearchArray.clear();
    // Case-sensitive, as the list always searched.
    for (const auto& entry : originGroupArray) {
        // Entries whose name is missing or not a string never match, which also keeps
        // get<std::string>() from throwing. The text may stand anywhere in the name: "oo" finds
        // "Book club", while "book" does not. An empty text matches every named entry.
        auto name = entry.find("name");
        if (name != entry.end() && name->is_string() && name->get<std::string>().find(text) != std::string::npos)
            roomSearchArray.push_back(entry);
    }
    if (tableView) tableView->reloadData();
}

// ---- the table --------------------------------------------------------------------------------

const QV_ZPGroup_QVViewController::Entry* QV_ZPGroup_QVViewController::entryAt(const platform::IndexPath& indexPath) const {
    // During a search the section number is ignored, as there is just one list. Otherwise it
    // selects the group of rows.
    const std::vector<Entry>* rows = nullptr;
    if (isSearching())
        rows = &roomSearchArray;
    else if (indexPath.section >= 0 && static_cast<size_t>(indexPath.section) < myGroupArray.size())
        rows = &myGroupArray[static_cast<size_t>(indexPath.section)];
    // Null for a path outside the current lists, which callers must check. The pointer leads into
    // the arrays themselves, so it is valid only until they next change; copy the entry to keep it
    // longer.
    if (!rows || indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= rows->size()) return nullptr;
    return &(*rows)[static_cast<size_t>(indexPath.row)];
}

std::string QV_ZPGroup_QVViewController::rowTitle(const Entry& entry) {
    return groupText(entry, "name") + " (" + peopleCountText(groupText(entry, "userSize")) + ")";
}

// The section count comes from indexArray but the row counts come from myGroupArray, so the two
// must be kept the same length.
int QV_ZPGroup_QVViewController::numberOfSections(platform::TableView&) {
    return isSearching() ? 1 : static_cast<int>(indexArray.size());
}

int QV_ZPGroup_QVViewController::numberOfRows(platform::TableView&, int section) {
    if (isSearching()) return static_cast<int>(roomSearchArray.size());
    if (section < 0 || static_cast<size_t>(section) >= myGroupArray.size()) return 0;
    return static_cast<int>(myGroupArray[static_cast<size_t>(section)].size());
}

std::shared_ptr<platform::TableViewCell> QV_ZPGroup_QVViewController::cellForRow(platform::TableView& table,
                                                                               const platform::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<QV_ZP_QVCell>(table.dequeueReusableCell(kCellIdentifier));
    if (!cell) return nullptr;
    const Entry* entry = entryAt(indexPath);
    // Without an entry the dequeued cell goes back as it is, with none of the settings below
    // applied.
    if (!entry) return cell;
    const std::string title = rowTitle(*entry);
    cell->setTitle(title);
    // Has to follow setTitle(), since it replaces the plain title with one in which the searched
    // text is marked.
    if (isSearching() && cell->lbTitle)
        cell->lbTitle->setAttributedText(highlightedTitle(title, searchText(), cell->lbTitle->font()));
    // Cells are reused, so the parts this list has no use for are emptied; otherwise they could
    // show what an earlier use left behind.
    cell->setSubtitle(std::nullopt);
    cell->setBage(std::nullopt);
    if (cell->timeLabel) cell->timeLabel->setText("");
    cell->setIsSmall(true);
    cell->setLineDisplayOrHidden(indexPath);
    cell->QV_headImageViewImageWithUserId(groupText(*entry, "jid"), groupText(*entry, "id"));
    // The cell carries its own copy of the entry, and QV_on_QVHeadImage() casts it back to exactly
    // this type. Storing another type here would make a tap on the picture do nothing.
    cell->dataObj = *entry;
    if (cell->headImageView) cell->headImageView->idxPath = indexPath;
    cell->delegate = std::static_pointer_cast<QV_ZPGroup_QVViewController>(shared_from_this());
    cell->didTouch = &QV_ZPGroup_QVViewController::QV_on_QVHeadImage;
    QV_doAutoScroll(indexPath);
    return cell;
}

double QV_ZPGroup_QVViewController::heightForRow(platform::TableView&, const platform::IndexPath&) { return kRowHeight; }

double QV_ZPGroup_QVViewController::heightForHeader(platform::TableView&, int) { return kSectionHeaderHeight; }

std::shared_ptr<platform::View> QV_ZPGroup_QVViewController::viewForHeader(platform::TableView&, int section) {
    if (isSearching()) return sectionHeaderView(localized("ZPFriend_searchTitle"));
    if (section < 0 || static_cast<size_t>(section) >= indexArray.size()) return nullptr;
    return sectionHeaderView(indexArray[static_cast<size_t>(section)]);
}

std::vector<std::string> QV_ZPGroup_QVViewController::sectionIndexTitles(platform::TableView&) {
    // An empty list leaves the side index without letters while searching, when the table has a
    // single section.
    return isSearching() ? std::vector<std::string>{} : indexArray;
}

// ---- opening a group --------------------------------------------------------------------------

void QV_ZPGroup_QVViewController::didSelectRow(platform::TableView& table, const platform::IndexPath& indexPath) {
    QV_ZPTableViewController::didSelectRow(table, indexPath);
    table.deselectRow(indexPath, true);
    ZPXMPP& session = ZPXMPP::sharedInstance();
    // Without a live session nothing is opened or remembered; the user gets the offline alert. The
    // row has already been deselected by then.
    if (session.isLogined != 1) {
        session.showXmppOfflineAlert();
        return;
    }
    const Entry* entry = entryAt(indexPath);
    if (!entry) return;
    selectIndexPath = indexPath;
    // A copy, because a join can finish long after the tap, when a reload may have replaced the
    // arrays that entry points into.
    joiningEntry = *entry;
    joinRoom(joiningEntry);
}

void QV_ZPGroup_QVViewController::joinRoom(const Entry& entry) {
    const auto entering = zpGroupEnter(entry, joinDelegate_);
    // Stored before the switch because showChatView() passes chatRoom on to the chat.
    chatRoom = entering.room;
    switch (entering.kind) {
    case ZPGroupEntering::Member: showChatView(); break;
    case ZPGroupEntering::Ask:
        // Kept for later: the dialog answers through onInputHello() after this method has
        // returned, and sendJoinRequest() then reads these three fields.
        roomJid = groupText(entry, "jid");
        roomUserName = groupText(entry, "nickname");
        roomUserId = groupText(entry, "userId");
        reasonInput = zpGroupOpenReasonDialog(ZPSelector<QV_ZPInput_QVVC>(
            std::static_pointer_cast<QV_ZPGroup_QVViewController>(shared_from_this()),
            &QV_ZPGroup_QVViewController::onInputHello));
        break;
    // Nothing opens yet. xmppRoomDidJoin() carries on when the room reports the join, and drops
    // this timer.
    case ZPGroupEntering::Join: joinTimer_ = zpGroupJoinWait(*this, kJoinWaitSeconds); break;
    case ZPGroupEntering::Unusable: break;
    }
}

void QV_ZPGroup_QVViewController::onInputHello(QV_ZPInput_QVVC& input) { sendJoinRequest(input.inputText); }

void QV_ZPGroup_QVViewController::sendJoinRequest(const std::string& reason) {
    zpGroupAskToJoin(roomJid, roomUserId, roomUserName, reason);
}

void QV_ZPGroup_QVViewController::xmppRoomDidJoin(QV_ZPRoomObject& room) {
    joinTimer_.reset();
    // The room of the tap, whatever the list shows now.
    const Entry entry = joiningEntry;
    // A late join of a room tapped earlier is ignored, so it can't open the chat of the room
    // tapped last.
    if (room.roomJid != groupText(entry, "jid")) return;
    zpGroupJoined(entry, reply());
    // The screen stops listening once the join is through; a later join of the same room object
    // then doesn't open the chat a second time.
    room.delegate.reset();
    showChatView();
}

// Both ways in end here, the direct one for a member and the one after a join, so the waiting
// indicator and the join timer are cleared for either. joiningEntry and chatRoom must already be
// set.
void QV_ZPGroup_QVViewController::showChatView() {
    stopWaiting();
    joinTimer_.reset();
    zpGroupOpenChat(joiningEntry, chatRoom);
}

void QV_ZPGroup_QVViewController::QV_on_QVHeadImage(std::any& object) {
    const auto* entry = std::any_cast<Entry>(&object);
    // The pointer form of any_cast gives null for an empty or differently typed object instead of
    // throwing.
    if (!entry) return;
    auto record = std::make_shared<QV_RoomData>();
    Entry copy = *entry;
    // Taken out of the copy only, so the room record is built without the member list while the
    // cell's entry keeps it.
    copy.erase("members");
    record->QV_getDataFromDict(copy);
    auto info = std::make_shared<QV_ZPRoomMember_QVVC>();
    // The information page is given the entry's "id", not the "jid" by which this list matches
    // rooms.
    info->qv_roomId = groupText(*entry, "id");
    info->qv_room = record;
    info->init();
    ZPNavigation::push(info);
}

void QV_ZPGroup_QVViewController::onNewRoom() { QV_ZPSelectFriends_QVVC::openForNewGroup(); }

// ---- the menu ---------------------------------------------------------------------------------

void QV_ZPGroup_QVViewController::onMenu() {
    // The order of these titles has to agree with the kMenu constants that actionSheet() switches
    // on; a new item needs its place in both.
    auto sheet = QV_ZPActionSheet_QVVC::initWithImages(
        {}, {localized("ZP_CommonGroupSearch"), localized("ZPGroupMenu_FaceToFace"), localized("ZPGroupMenu_Courses")});
    sheet->delegate = std::static_pointer_cast<QV_ZPGroup_QVViewController>(shared_from_this());
    presentViewController(sheet, false);
}

void QV_ZPGroup_QVViewController::actionSheet(QV_ZPActionSheet_QVVC&, int index) {
    switch (index) {
    case kMenuSearch: onSearchRoom(); break;
    case kMenuFaceToFace: {
        auto face = std::make_shared<QV_ZPFaceCreateRoom_QVVC>();
        face->init();
        ZPNavigation::push(face);
        break;
    }
    case kMenuCourses: {
        auto courses = std::make_shared<QV_ZPCourseList_QVVC>();
        courses->init();
        ZPNavigation::push(courses);
        break;
    }
    default: break;
    }
}

void QV_ZPGroup_QVViewController::onSearchRoom() {
    auto input = std::make_shared<QV_ZPCommonInput_QVVC>();
    // The typed name comes back through commonInputVCBtnActionWithVC(), which opens the results.
    input->delegate = std::static_pointer_cast<QV_ZPGroup_QVViewController>(shared_from_this());
    input->titleStr = localized("ZP_CommonGroupSearch");
    input->subTitle = localized("ZP_ManyPerChat");
    input->tip = localized("ZP_InputRoomName");
    input->btnTitle = localized("ZP_Seach");
    ZPNavigation::push(input);
}

void QV_ZPGroup_QVViewController::commonInputVCBtnActionWithVC(QV_ZPCommonInput_QVVC& screen) {
    auto search = std::make_shared<QV_ZPSearchGroup_QVVC>();
    // A screen without its name field gives an empty search name instead of a null access.
    search->searchName = screen.name ? screen.name->text() : std::string();
    search->init();
    ZPNavigation::push(search);
}

// ---- room events ------------------------------------------------------------------------------

void QV_ZPGroup_QVViewController::removeRoom(const std::string& jid) {
    auto it = std::find_if(originGroupArray.begin(), originGroupArray.end(),
                           [&](const Entry& entry) { return groupText(entry, "jid") == jid; });
    // A room that is not listed ends here without a new sort, so a repeated event for the same
    // room does no work.
    if (it == originGroupArray.end()) return;
    originGroupArray.erase(it);
    // The sorter rebuilds the sections but not the search results, so the room is taken out of
    // those by hand.
    std::erase_if(roomSearchArray, [&](const Entry& entry) { return groupText(entry, "jid") == jid; });
    handlerRoomListData();
}

void QV_ZPGroup_QVViewController::onReceiveRoomRemind(const ZPRoomChange& change) {
    using M = QV_ZPMessageObject;
    if (!change.remind) return;
    const QV_ZPRoomRemind& remind = *change.remind;
    const std::string& jid = change.roomJid;
    switch (change.type) {
    case M::kTypeRoomName: {
        // A remind without content sets an empty name.
        const std::string name = remind.content.value_or("");
        // Changes the first entry with this jid in the given list and stops there. The arrays hold
        // separate copies of an entry, so each has to be renamed. No new sort is started: a group
        // renamed from "Alpha" to "Zeta" stays in its old section until the next grouping.
        auto rename = [&](std::vector<Entry>& rows) {
            for (auto& entry : rows)
                if (groupText(entry, "jid") == jid) {
                    entry["name"] = name;
                    return;
                }
        };
        rename(originGroupArray);
        rename(roomSearchArray);
        for (auto& section : myGroupArray) rename(section);
        if (tableView) tableView->reloadData();
        break;
    }
    case M::kTypeRoomDissolved:
    case M::kTypeRoomMemberLeft:
        // The remind may be about another user. The room leaves the list only when the user it
        // names is the signed-in one.
        if (remind.toUserId.value_or("") == ZPXMPP::myUserId()) removeRoom(jid);
        break;
    default: break;
    }
}

void QV_ZPGroup_QVViewController::onQuitRoom(const std::shared_ptr<QV_ZPRoomObject>& room) {
    if (room) removeRoom(room->roomJid);
}
