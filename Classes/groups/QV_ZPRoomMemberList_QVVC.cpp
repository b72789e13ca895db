/*
 * Shows a room's members, managers first and the others in sections sorted by nickname, and
 * handles search, profile, mute and rename. Members are read from the local store; if it doesn't
 * match the room's entries, they are fetched from the server and stored first. Either way
 * refresh() rereads the store, splits off the managers, has the rest sorted and then swaps titles
 * and sections in together. The zproommembers functions hold the loading, filtering and search
 * rules, and Table answers the table's questions from either the sections or the search hits. The
 * room must be set before the view loads.
 */
#include "QV_ZPRoomMemberList_QVVC.h"

#include "AppDelegateHooks.h"
#include "BMChineseSort.h"
#include "BMChineseSortSetting.h"
#include "Font.h"
#include "ImageView.h"
#include "Label.h"
#include "Log.h"
#include "QV_AddressbookSuper_QVController.h"
#include "QV_ContentModification_QVView.h"
#include "QV_RoomData.h"
#include "QV_SkinManage.h"
#include "QV_ZPConstant.h"
#include "QV_ZPMessageObject.h"
#include "QV_ZPRoomRemind.h"
#include "QV_ZPRoomMemberList_QVCell.h"
#include "QV_ZPUserInfo_QVVC.h"
#include "QV_ZPUserObject.h"
#include "Screen.h"
#include "TextField.h"
#include "UIFactory.h"
#include "UIView+CustomAlertView.h"
#include "ZPJsonRead.h"
#include "ZPMemberRole.h"
#include "ZPNavigation.h"
#include "ZPRoomCommands.h"
#include "ZPSessionNotifications.h"
#include "ZPServer+Room.h"
#include "ZPServer.h"
#include "ZPTableView.h"
#include "Clock.h"
#include "memberData.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <set>
#include <unicode/unistr.h>

using platform::Rect;

namespace {

constexpr const char* kMemberListHeaderFont = "PingFangSC-Semibold";
constexpr double kMemberListHeaderInset = 16;
constexpr double kRenameEditorHeight = 228;
constexpr double kRenameEditorInset = 20;

// Lower-cases by Unicode rules, not just ASCII, so accented letters fold too.
std::string memberListLower(const std::string& text) {
    std::string lower;
    icu::UnicodeString::fromUTF8(text).toLower().toUTF8String(lower);
    return lower;
}

} // namespace

// ---- loading and grouping ---------------------------------------------------------------------

namespace zproommembers {

// Gives 0 when nobody is signed in or the id is no number; callers treat 0 as no user.
int64_t myUserId() {
    const auto& me = ZPServer::sharedServer().myself;
    return me ? memberData::userIdFromText(me->userId).value_or(0) : 0;
}

// A read without a result becomes an empty list, which needsFetch() takes as a reason to ask the
// server.
Members storedMembers(const QV_RoomData& room) {
    return memberData::fetchAllMembersSortByName(room.roomId.value_or(""), false).value_or(Members{});
}

// A room with showMember set keeps the list as it is. Otherwise members whose role number is above
// kAdmin are removed, except the signed-in user, who still finds himself in the list. The role is
// the stored record's, not the room entry's.
Members visibleMembers(const QV_RoomData& room, Members members) {
    if (room.showMember) return members;
    const int64_t me = myUserId();
    std::erase_if(members, [me](const std::shared_ptr<memberData>& m) {
        return !m || (m->role > zpmember::kAdmin && m->userId != me);
    });
    return members;
}

// Compares counts, not ids: 12 stored against 13 entries asks for a fetch, while equal counts with
// different people do not.
bool needsFetch(const QV_RoomData& room, const Members& stored) {
    return stored.empty() || stored.size() != room.members.size();
}

// Reads the room's entry, which may differ from the role in a stored record; 0 means the room has
// no entry for the user.
int roleInRoom(const QV_RoomData& room, int64_t userId) {
    const auto entry = room.getMember(std::to_string(userId));
    return entry ? entry->role : 0;
}

// Turns the server's reply into stored members and tells whether they were stored. Entries that
// can't be used are skipped one by one; a reply that is no list at all changes nothing. roomRow
// may be null, and then no join time is kept.
bool storeFetchedMembers(const QV_RoomData& room, const std::shared_ptr<QV_ZPUserObject>& roomRow,
                         const nlohmann::json& list) {
    const std::string roomId = room.roomId.value_or("");
    if (!list.is_array()) {
        ZPLOG_WARN("room members of {}: the reply is no list; dropped", roomId);
        return false;
    }
    Members fetched;
    std::set<int64_t> ids;
    double lastJoin = 0;
    for (const auto& item : list) {
        if (!item.is_object()) {
            ZPLOG_WARN("room members of {}: an entry that is no object; dropped", roomId);
            continue;
        }
        auto member = std::make_shared<memberData>();
        member->QV_getDataFromDict(item);
        member->roomId = roomId;
        // Taken before the id check, so the last object of the reply sets the room's join time
        // even when its entry is dropped.
        lastJoin = member->createTime;
        if (member->userId == 0) {
            ZPLOG_WARN("room members of {}: an entry without a usable user id; dropped", roomId);
            continue;
        }
        ids.insert(member->userId);
        fetched.push_back(std::move(member));
    }
    // Done before the check for an empty result, so a reply without members writes a join time of
    // 0.
    if (roomRow) {
        roomRow->joinTime = std::floor(lastJoin);
        roomRow->updateJoinTime();
    }
    // Leaving here keeps an empty reply from reaching the removal below, which would otherwise
    // clear out the stored members.
    if (fetched.empty()) return false;
    const bool stored = memberData::storeRoomMembers(roomId, fetched);
    // A complete reply: who is not in it has left the room.
    if (stored && list.size() < static_cast<size_t>(kFetchPageSize)) {
        for (const auto& old : storedMembers(room))
            if (old && !ids.count(old->userId)) old->remove();
    }
    return stored;
}

// Splits the list in order into managers and the rest. Both outputs are cleared first, so neither
// may be the same vector as members.
void splitManagers(const QV_RoomData& room, const Members& members, Members& managers, Members& rest) {
    managers.clear();
    rest.clear();
    const int64_t me = myUserId();
    // A viewer who may see everybody, because the room shows its members or he is a manager, gets
    // all of them, divided by the roles in the room's entries. For other viewers the role in the
    // record decides, and ordinary members apart from the viewer himself are left out.
    const bool queue = room.showMember || QV_ZPRoomMemberList_QVVC::isManger(roleInRoom(room, me));
    for (const auto& member : members) {
        if (!member) continue;
        if (queue) {
            (QV_ZPRoomMemberList_QVVC::isManger(roleInRoom(room, member->userId)) ? managers : rest).push_back(member);
        } else if (QV_ZPRoomMemberList_QVVC::isManger(member->role)) {
            managers.push_back(member);
        } else if (member->userId == me) {
            rest.push_back(member);
        }
    }
}

// Builds the folded names anew on each call. The screen keeps a MemberSearch instead, so that
// typing doesn't repeat that work.
Members searchMembers(const QV_RoomData& room, const Members& members, const std::string& text) {
    return MemberSearch(room, members).find(text);
}

std::string searchFolded(const std::string& text) { return memberListLower(text); }

// The names must already be folded with searchFolded(); only the search text is folded here. For
// "anna", "ben" and "hanna" the text "AN" gives positions 0 and 2. An empty text is found in every
// name.
std::vector<size_t> positionsHolding(const std::vector<std::string>& folded, const std::string& text) {
    const std::string wanted = searchFolded(text);
    std::vector<size_t> found;
    for (size_t i = 0; i < folded.size(); ++i)
        if (folded[i].find(wanted) != std::string::npos) found.push_back(i);
    return found;
}

MemberSearch::MemberSearch(const QV_RoomData& room, Members members) : ownerId_(room.userId), myId_(myUserId()) {
    // Null members go first: the loops below dereference each one, and folded_ must line up with
    // members_ position by position.
    std::erase(members, nullptr);
    members_ = std::move(members);
    // The friend remarks of all of them in one read, not one per member.
    std::vector<int64_t> ids;
    ids.reserve(members_.size());
    for (const auto& member : members_) ids.push_back(member->userId);
    const auto remarks = QV_ZPUserObject::remarkNamesOf(ids);
    folded_.reserve(members_.size());
    for (const auto& member : members_)
        folded_.push_back(searchFolded(QV_ZPRoomMemberList_QVCell::displayName(*member, room.userId, remarks)));
}

// The names were built for one owner and one signed-in user, and a change of either can change
// them. Changed members or remarks go unnoticed here, so the screen drops its search itself in
// those cases.
bool MemberSearch::fits(const QV_RoomData& room) const { return room.userId == ownerId_ && myUserId() == myId_; }

// The hits keep the order of the member list.
Members MemberSearch::find(const std::string& text) const {
    Members found;
    for (const size_t i : positionsHolding(folded_, text)) found.push_back(members_[i]);
    return found;
}

void addSearchBar(QV_AddressbookSuper_QVController& screen, double height) {
    const double width = platform::Screen::width();
    const double top = screen.qv_heightHeader;
    auto bar = std::make_shared<platform::View>(Rect(0, top, width, height));
    bar->setBackgroundColor(platform::Color::whiteColor());
    screen.view()->addSubview(bar);
    screen.tableView->setTableHeaderView(bar);
    screen.createSeekTextField(bar, false);
    // The cover fills the space below the bar and leaves the search field free. With a top of 64,
    // a bar of 50 and a view 667 high it is 553 high; a view too short for both gives 0.
    if (screen.coverView) {
        screen.coverView->setFrame(Rect(0, top + height, width, std::max(0.0, screen.view()->bounds().height() - top - height)));
        screen.view()->bringSubviewToFront(screen.coverView);
    }
}

// A search has one section even without hits, so its header still shows.
int Table::sectionCount() const { return searching ? 1 : static_cast<int>(titles.size()); }

int Table::rowCount(int section) const {
    if (searching) return static_cast<int>(found.size());
    // The section count comes from titles, so a title without a matching entry in sections gets no
    // rows instead of a read past the end.
    if (section < 0 || static_cast<size_t>(section) >= sections.size()) return 0;
    return static_cast<int>(sections[static_cast<size_t>(section)].size());
}

// Returns null for a section or row outside the current data, so callers must check the result.
std::shared_ptr<memberData> Table::rowAt(const platform::IndexPath& indexPath) const {
    const Members* rows = nullptr;
    if (searching)
        rows = &found;
    else if (indexPath.section >= 0 && static_cast<size_t>(indexPath.section) < sections.size())
        rows = &sections[static_cast<size_t>(indexPath.section)];
    if (!rows || indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= rows->size()) return nullptr;
    return (*rows)[static_cast<size_t>(indexPath.row)];
}

std::shared_ptr<platform::View> Table::header(int section) const {
    std::string title;
    if (searching)
        title = localized("ZPFriend_searchTitle");
    else if (section >= 0 && static_cast<size_t>(section) < titles.size())
        title = titles[static_cast<size_t>(section)];
    else
        return nullptr;
    const double width = platform::Screen::width();
    const double height = QV_ZPRoomMemberList_QVVC::kSectionHeaderHeight;
    auto view = std::make_shared<platform::View>(Rect(0, 0, width, height));
    auto label = std::make_shared<platform::Label>(Rect(kMemberListHeaderInset, 0, width - kMemberListHeaderInset, height));
    label->setFont(platform::Font::named(kMemberListHeaderFont, 16));
    label->setTextColor(QV_ZPRoomMemberList_QVVC::sectionTitleColor());
    label->setText(title);
    view->addSubview(label);
    return view;
}

std::vector<std::string> Table::indexTitles() const {
    if (searching) return {};
    std::vector<std::string> index = titles;
    // The managers' heading is no letter and stays out of the index strip; sectionForIndex() makes
    // up for the difference.
    if (hasManagers && !index.empty() && index.front() == localized("ZPGroup_Managers")) index.erase(index.begin());
    return index;
}

int Table::sectionForIndex(int index) const {
    // The difference in size is the number of leading sections the index lacks. With the managers'
    // heading, A and B as titles, the index holds A and B, so index 0 leads to section 1. This has
    // no use during a search, when the index is empty.
    return static_cast<int>(titles.size() - indexTitles().size()) + index;
}

} // namespace zproommembers

// Sorts the rest by nickname and hands done the titles and sections as two lists of equal order,
// with the managers in front. The managers are copied into the callback, so the caller may change
// its own list meanwhile. On failure done is not called.
void zproommembersGroup(const zproommembers::Members& managers, const zproommembers::Members& rest,
                        std::function<void(std::vector<std::string>, std::vector<zproommembers::Members>)> done) {
    // The setting belongs to a shared object, so it also applies to other sorts that use it
    // afterwards.
    BMChineseSortSetting::share().sortMode = 2;
    // The sort works on the stored nickname, so a member shown under a remark still stands under
    // the letter of his nickname.
    BMChineseSort::Elements elements(rest.begin(), rest.end());
    BMChineseSort::sortAndGroup(
        std::move(elements), std::string("userNickName"),
        [managers, done = std::move(done)](bool success, std::optional<BMChineseSort::Elements>,
                                           std::optional<std::vector<std::string>> titles,
                                           std::optional<std::vector<BMChineseSort::Elements>> sections) {
            // A failed sort changes nothing.
            if (!success || !titles || !sections) return;
            std::vector<std::string> names;
            std::vector<zproommembers::Members> grouped;
            // Title and section are added as a pair, so the same position means the same section
            // in both lists. Without managers the letters start at 0.
            if (!managers.empty()) {
                names.push_back(localized("ZPGroup_Managers"));
                grouped.push_back(managers);
            }
            names.insert(names.end(), titles->begin(), titles->end());
            // One group is added for each sorted section, even if it ends up empty, since leaving
            // one out would shift the groups after it away from their titles.
            for (const auto& section : *sections) {
                zproommembers::Members members;
                for (const auto& element : section)
                    if (const auto* m = std::get_if<std::shared_ptr<memberData>>(&element)) members.push_back(*m);
                grouped.push_back(std::move(members));
            }
            done(std::move(names), std::move(grouped));
        });
}

// ---- the screen -------------------------------------------------------------------------------

const std::vector<QV_ZPRoomMemberList_QVVC::MuteChoice>& QV_ZPRoomMemberList_QVVC::muteChoices() {
    // The order is that of the rows in the action sheet, whose index selects the entry. A negative
    // number lifts the mute; the others are durations in seconds, such as 259200 for 3 days and
    // 1296000 for 15.
    static const std::vector<MuteChoice> choices = {
        {"ZPAlert_NotGag", -1},           {"ZPAlert_GagOver", kMuteForGood}, {"ZPAlert_GagTenMinute", 600},
        {"ZPAlert_GagOneHour", 3600},     {"ZPAlert_GagOne", 86400},        {"ZPAlert_GagThere", 259200},
        {"ZPAlert_GagOneWeek", 604800},   {"ZPAlert_GagFifteen", 1296000},
    };
    return choices;
}

QV_ZPRoomMemberList_QVVC::QV_ZPRoomMemberList_QVVC() : QV_ZPTableViewController(kScreenDefaults) {}

QV_ZPRoomMemberList_QVVC::~QV_ZPRoomMemberList_QVVC() {
    // The field is shared and may outlive the screen, so its handlers are removed here.
    if (seekTextField) seekTextField->delegate() = {};
}

// Kept apart from the constructor because loading the view uses weak_from_this(), which is empty
// until a shared_ptr owns the screen. A second call does nothing.
void QV_ZPRoomMemberList_QVVC::init() {
    if (initialised_) return;
    initialised_ = true;
    setEmptyText("ZPEmpty_GroupMembers", "ZPEmpty_GroupMembersHint");
    (void)view();
}

void QV_ZPRoomMemberList_QVVC::viewDidLoad() {
    QV_ZPTableViewController::viewDidLoad();
    QV_createHeadAndFoot();
    searchArray.clear();
    tableView->setBackgroundColor(UIFactory::sharedUIFactory().globalBgColor);
    // Registered before the members load, since cellForRow() dequeues under this identifier and
    // has no cell to return without it.
    tableView->registerCellClass(QV_ZPRoomMemberList_QVCell::kReuseIdentifier, [] {
        return QV_ZPRoomMemberList_QVCell::initWithStyle(platform::TableViewCellStyle::Default,
                                                         QV_ZPRoomMemberList_QVCell::kReuseIdentifier);
    });
    customSearchTextField();
    defaultSortMethod();
    // The observer holds the screen weakly, so a notification doesn't keep it alive and is ignored
    // once it is gone.
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    qv_addObserver(zpsession::kRoomChangedNotification, [weak](const ZPRoomChange& change) {
        if (auto self = std::static_pointer_cast<QV_ZPRoomMemberList_QVVC>(weak.lock())) self->roomChanged(change);
    });
}

void QV_ZPRoomMemberList_QVVC::viewWillAppear(bool animated) {
    QV_ZPTableViewController::viewWillAppear(animated);
    // A remark may have changed on a page opened from here.
    memberSearch.reset();
}

// Reacts to changes of this room only. A change that touches no members is ignored, unless it
// reports that somebody else has left.
void QV_ZPRoomMemberList_QVVC::roomChanged(const ZPRoomChange& change) {
    if (!room || !change.remind || room->roomJid != change.roomJid) return;
    bool changed = change.members;
    const int64_t target = ZPIntegerOfText(change.remind->toUserId.value_or(std::string()));
    // A target of 0 names nobody, and the signed-in user's own departure is not handled here.
    if (change.type == QV_ZPMessageObject::kTypeRoomMemberLeft && target != 0 && target != zproommembers::myUserId()) {
        // Gone from the room's entries and its table, also for a room the
        // store's commands leave alone (one off the conversation list).
        changed = true;
        ZPRoomCommands::removeMember(*room, target);
    }
    if (!changed) return;
    refresh();
    // While searching the table shows searchArray, which refresh() doesn't renew, so the search
    // runs again over the new list.
    if (seekTextField && isSearching()) textFieldDidChange(*seekTextField);
}

void QV_ZPRoomMemberList_QVVC::customSearchTextField() {
    const auto& factory = UIFactory::sharedUIFactory();
    const double width = platform::Screen::width();
    auto bar = std::make_shared<platform::View>(Rect(0, 0, width, kSearchBarHeight));
    bar->setBackgroundColor(platform::Color::whiteColor());
    seekTextField = std::make_shared<platform::TextField>(Rect(10, 8, width - 20, 30));
    // Half of the field's height of 30, which makes its ends round.
    seekTextField->setCornerRadius(15);
    seekTextField->setBorderWidth(0.5);
    seekTextField->setBorderColor(factory.inputBorderColor);
    seekTextField->setBackgroundColor(platform::Color::fromRgb(0xFAFBFC)); // 250, 251, 252
    seekTextField->setFont(UIFactory::sharedUIFactory().inputDefaultTextFont());
    seekTextField->setTextColor(platform::Color::fromRgb(0x333333));
    seekTextField->setPlaceholder(localized("ZP_EnterKeyword"));
    seekTextField->setPlaceholderColor(factory.inputDefaultTextColor);
    auto icon = std::make_shared<platform::ImageView>(Rect(0, 0, 30, 30));
    icon->setImage(QV_SkinManage::imageNamed("icon_search"));
    icon->setContentMode(platform::ImageContentMode::Center);
    seekTextField->setLeftView(icon);
    seekTextField->setLeftViewMode(platform::TextFieldViewMode::Always);
    seekTextField->setClearButtonMode(platform::TextFieldViewMode::WhileEditing);
    // The screen owns the field, and a strong pointer in the field's handler would keep both alive
    // for good.
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    seekTextField->delegate().didChange = [weak](platform::TextField& field) {
        if (auto self = std::static_pointer_cast<QV_ZPRoomMemberList_QVVC>(weak.lock())) self->textFieldDidChange(field);
    };
    bar->addSubview(seekTextField);
    tableView->setTableHeaderView(bar);
}

// ---- loading ----------------------------------------------------------------------------------

void QV_ZPRoomMemberList_QVVC::defaultSortMethod() {
    if (!room) return;
    // The room's own row, found by its JID. It may be null; the code that stores the reply then
    // skips the join time.
    user = QV_ZPUserObject::sharedUserInstance()->getUserById(room->roomJid.value_or(""));
    array = zproommembers::visibleMembers(*room, zproommembers::storedMembers(*room));
    memberSearch.reset();
    // When a fetch is needed, the grouping waits for the reply, whose handler calls refresh();
    // until then there are no sections to show.
    if (zproommembers::needsFetch(*room, array))
        QV_getServerData();
    else
        refresh();
}

void QV_ZPRoomMemberList_QVVC::QV_getServerData() {
    if (!room) return;
    if (user) user->joinTime = 0;
    _isLoading = true;
    ZPServer::sharedServer().rooms().QV_roomMemberGetMemberListByPageWithRoomId(
        room->roomId.value_or(""), 0,
        reply().onOk([this](const nlohmann::json&, const nlohmann::json& list) {
            _isLoading = false;
            stopWaiting();
            QV_stopLoading();
            // A reply shorter than a page is the last one, so pulling at the bottom is switched
            // off.
            if (list.size() < static_cast<size_t>(zproommembers::kFetchPageSize)) setQv_isShowFooterPull(false);
            // The result is not looked at: refresh() shows what the store holds, whether or not
            // the new members got in.
            zproommembers::storeFetchedMembers(*room, user, list);
            refresh();
        }));
}

// Pulling at either end sends the same request from the start; there is no request for a later
// page.
void QV_ZPRoomMemberList_QVVC::QV_scrollToPageUp() { QV_getServerData(); }

void QV_ZPRoomMemberList_QVVC::QV_scrollToPageDown() { QV_getServerData(); }

// Rebuilds the list from the store, so changes must be stored before this is called. The managers
// are replaced at once, but titles and sections keep their old content until the sort is done.
void QV_ZPRoomMemberList_QVVC::refresh() {
    if (!room) return;
    array = zproommembers::visibleMembers(*room, zproommembers::storedMembers(*room));
    memberSearch.reset();
    zproommembers::Members rest;
    zproommembers::splitManagers(*room, array, managerMemberDataArr, rest);
    // Numbers each grouping so that a late result can't replace a newer one: if refreshes 4 and 5
    // overlap, the result of 4 is dropped whenever it arrives.
    const int64_t generation = ++groupingGeneration_;
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    zproommembersGroup(managerMemberDataArr, rest,
                       [weak, generation](std::vector<std::string> titles, std::vector<zproommembers::Members> sections) {
                           auto self = std::static_pointer_cast<QV_ZPRoomMemberList_QVVC>(weak.lock());
                           if (!self || generation != self->groupingGeneration_) return;
                           self->shownGeneration_ = generation;
                           // Titles and sections change together, directly before the reload, so
                           // that the table never counts with one old and one new list.
                           self->indexArray = std::move(titles);
                           self->letterResultArr = std::move(sections);
                           if (self->tableView) self->tableView->reloadData();
                       });
}

// ---- search -----------------------------------------------------------------------------------

bool QV_ZPRoomMemberList_QVVC::isSearching() const { return seekTextField && !seekTextField->text().empty(); }

void QV_ZPRoomMemberList_QVVC::textFieldDidChange(platform::TextField& field) {
    if (field.text().empty() || !room) {
        memberSearch.reset();
    } else {
        // The names are folded at the first keystroke and reused for the next ones. The search
        // covers the visible members in array, so it finds nobody the list hides.
        if (!memberSearch || !memberSearch->fits(*room)) memberSearch.emplace(*room, array);
        searchArray = memberSearch->find(field.text());
    }
    // Needed for an empty text too, since the table then goes back from the hits to the sections.
    if (tableView) tableView->reloadData();
}

// ---- the table --------------------------------------------------------------------------------

std::shared_ptr<memberData> QV_ZPRoomMemberList_QVVC::memberAt(const platform::IndexPath& indexPath) const {
    return table().rowAt(indexPath);
}

std::shared_ptr<memberData> QV_ZPRoomMemberList_QVVC::getCurrentLoginMerber() const {
    // Null without a room, or when the signed-in user has no entry in it.
    return room ? room->getMember(std::to_string(zproommembers::myUserId())) : nullptr;
}

int QV_ZPRoomMemberList_QVVC::numberOfSections(platform::TableView&) { return table().sectionCount(); }

int QV_ZPRoomMemberList_QVVC::numberOfRows(platform::TableView&, int section) { return table().rowCount(section); }

std::shared_ptr<platform::TableViewCell> QV_ZPRoomMemberList_QVVC::cellForRow(platform::TableView& table,
                                                                            const platform::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<QV_ZPRoomMemberList_QVCell>(
        table.dequeueReusableCell(QV_ZPRoomMemberList_QVCell::kReuseIdentifier));
    if (!cell) return nullptr;
    auto member = memberAt(indexPath);
    // The row may no longer exist in the current data; the cell is then returned without a member
    // drawn into it.
    if (!member || !room) return cell;
    // These three go before setData(), which reads them while drawing. The role comes from the
    // room's entry, not from the record.
    cell->curManager = std::to_string(room->userId);
    cell->room = room;
    cell->role = zproommembers::roleInRoom(*room, member->userId);
    cell->setData(member);
    return cell;
}

double QV_ZPRoomMemberList_QVVC::heightForRow(platform::TableView&, const platform::IndexPath&) { return kRowHeight; }

double QV_ZPRoomMemberList_QVVC::heightForHeader(platform::TableView&, int) { return kSectionHeaderHeight; }

std::shared_ptr<platform::View> QV_ZPRoomMemberList_QVVC::viewForHeader(platform::TableView&, int section) {
    return table().header(section);
}

std::vector<std::string> QV_ZPRoomMemberList_QVVC::sectionIndexTitles(platform::TableView&) {
    return table().indexTitles();
}

int QV_ZPRoomMemberList_QVVC::sectionForSectionIndexTitle(platform::TableView&, const std::string&, int index) {
    return table().sectionForIndex(index);
}

void QV_ZPRoomMemberList_QVVC::didSelectRow(platform::TableView& table, const platform::IndexPath& indexPath) {
    QV_ZPTableViewController::didSelectRow(table, indexPath);
    table.deselectRow(indexPath, true);
    auto target = memberAt(indexPath);
    if (!target || !room) return;
    const auto me = getCurrentLoginMerber();
    // A tap counts if the viewer is a manager, the room allows it for all, or the row is the
    // viewer himself or a manager. Otherwise it does nothing, whatever the screen's type.
    const bool allowed = (me && isManger(me->role)) || room->allowSendCard ||
                         target->userId == zproommembers::myUserId() || isManger(target->role);
    if (!allowed) return;
    if (type == kTypeBrowse) {
        auto profile = std::make_shared<QV_ZPUserInfo_QVVC>();
        profile->qv_userId = std::to_string(target->userId);
        profile->qv_fromAddType = 3;
        // The tapped member's own flag, as the room lists him.
        const auto entry = room->getMember(std::to_string(target->userId));
        // Without an entry in the room the flag of the stored record is used.
        profile->isAddFriend = static_cast<int>(entry ? entry->isAddFirend : target->isAddFirend);
        profile->init();
        ZPNavigation::push(profile);
    } else if (type == kTypeMute) {
        // Managers, invisible members and monitors can't be muted, and each case has its own
        // message. The role tested is the one in the record.
        if (isManger(target->role))
            AppDelegateHooks::shared().showAlert(localized("ZP_Can'tBanManager"));
        else if (target->role == zpmember::kInvisible)
            AppDelegateHooks::shared().showAlert(localized("ZP_YouCan'tKeepYourMouthShut"));
        else if (target->role == zpmember::kMonitor)
            AppDelegateHooks::shared().showAlert(localized("ZPGroup_CannotMuteMonitor"));
        else
            onDisableSay(target);
    } else if (type == kTypeRename) {
        openRenameEditor(target);
    }
}

// ---- muting -----------------------------------------------------------------------------------

void QV_ZPRoomMemberList_QVVC::onDisableSay(const std::shared_ptr<memberData>& member) {
    // The sheet reports just an index, so the member it was opened for is remembered here for
    // actionSheet().
    currentMember = member;
    std::vector<std::string> names;
    for (const auto& choice : muteChoices()) names.push_back(localized(choice.key));
    auto sheet = QV_ZPActionSheet_QVVC::initWithImages({}, std::move(names));
    sheet->delegate = std::static_pointer_cast<QV_ZPRoomMemberList_QVVC>(shared_from_this());
    presentViewController(sheet, false);
}

void QV_ZPRoomMemberList_QVVC::actionSheet(QV_ZPActionSheet_QVVC&, int index) {
    const auto& choices = muteChoices();
    // The index is checked because it selects the duration directly.
    if (!currentMember || !room || index < 0 || static_cast<size_t>(index) >= choices.size()) return;
    const int64_t now = static_cast<int64_t>(std::floor(platform::wallNow()));
    const int64_t seconds = choices[static_cast<size_t>(index)].seconds;
    // Turns the duration into the moment the mute ends: 600 seconds chosen at 1700000000 give
    // 1700000600. Lifting the mute gives 0, which is long past. The request carries the member, so
    // the time is written to him before it is sent.
    currentMember->talkTime = seconds < 0 ? 0.0 : static_cast<double>(now + seconds);
    // The reply needs its own pointer, since currentMember may be another member by the time it
    // arrives.
    auto member = currentMember;
    ZPServer::sharedServer().rooms().QV_setDisableSayWithRoomId(
        room->roomId.value_or(""), *member, reply().onOk([this, member] {
            stopWaiting();
            AppDelegateHooks::shared().showAlert(localized("ZPAlert_SetOK"));
            // The rows draw the mute mark from the room's entry, so it takes the new time once the
            // server has agreed, and before the reload.
            if (auto entry = room->getMember(std::to_string(member->userId))) entry->talkTime = member->talkTime;
            if (tableView) tableView->reloadData();
        }));
}

// ---- renaming ---------------------------------------------------------------------------------

void QV_ZPRoomMemberList_QVVC::openRenameEditor(const std::shared_ptr<memberData>& member) {
    if (!member || !room) return;
    const Rect screen = platform::Screen::bounds();
    // Centred with 20 points on each side: on a screen of 375 by 667 the editor is 335 wide and
    // starts at 219.5. It opens with the name the signed-in user sees, which may be a remark and
    // not the nickname.
    auto editor = QV_ContentModification_QVView::initWithFrameTitleContentIsEditIsLimit(
        Rect(kRenameEditorInset, (screen.height() - kRenameEditorHeight) / 2, screen.width() - 2 * kRenameEditorInset,
             kRenameEditorHeight),
        localized("Quvo_ZPRoomMember_QuvoVC_UpdateNickName"),
        QV_ZPRoomMemberList_QVCell::displayName(*member, room->userId), true, true);
    renameView = editor;
    // The editor holds both blocks, so a strong pointer to itself in them would keep it from being
    // freed.
    std::weak_ptr<QV_ContentModification_QVView> weakEditor = editor;
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    editor->closeBlock = [weak, weakEditor] {
        if (auto shown = weakEditor.lock()) UIView_CustomAlertView::hideView(shown);
        if (auto self = std::static_pointer_cast<QV_ZPRoomMemberList_QVVC>(weak.lock())) self->renameView.reset();
    };
    editor->selectActionBlock = [weak, weakEditor, member](long index, const std::optional<std::string>& text) {
        if (auto shown = weakEditor.lock()) UIView_CustomAlertView::hideView(shown);
        auto self = std::static_pointer_cast<QV_ZPRoomMemberList_QVVC>(weak.lock());
        if (!self) return;
        self->renameView.reset();
        // Index 1 with a text applies the name; any other choice just closes the editor.
        if (index == 1 && text) self->applyRename(member, *text);
    };
    UIView_CustomAlertView::showInWindowWithModeInViewBgAlphaNeedEffectView(editor, UIView_CustomAlertView::kModeFromTop,
                                                                           nullptr, 0.5, false);
}

void QV_ZPRoomMemberList_QVVC::applyRename(const std::shared_ptr<memberData>& member, const std::string& text) {
    // Without a listener to pass the name on, nothing is changed locally either.
    auto listener = delegate.lock();
    if (!listener || !member || !room) return;
    if (auto entry = room->getMember(std::to_string(member->userId))) {
        // The owner's own row takes a new group nickname; anyone else's only
        // the owner's name for him.
        if (entry->userId == room->userId)
            entry->userNickName = text;
        else
            entry->lordRemarkName = text;
        // The entry gets its room id before update() writes it, if it had none.
        if (!entry->roomId) entry->roomId = room->roomId;
        entry->update();
    }
    // refresh() rereads the store, so it has to come after update() for the new name to show. The
    // listener is told last, and also when the room has no entry for the member.
    refresh();
    listener->roomMemberListAddNotesVC(*this, QV_ZPRoomMemberRename{std::to_string(member->userId), text});
}
