// The role picker: its list (QV_ZPSelFriend_QVVC.h), grouped and searched
// with the member list's machinery (QV_ZPRoomMemberList_QVVC.h), and the
// choice by the rules of its type.

#include "QV_ZPSelFriend_QVVC.h"

#include "AppDelegateHooks.h"
#include "Label.h"
#include "QV_ContentModification_QVView.h"
#include "QV_RoomData.h"
#include "QV_ZPConstant.h"
#include "QV_ZPRoomMemberList_QVCell.h"
#include "QV_ZPUserObject.h"
#include "QV_ZP_QVCell.h"
#include "Screen.h"
#include "TextField.h"
#include "UIFactory.h"
#include "UIView+CustomAlertView.h"
#include "ZPContactsNotifications.h"
#include "ZPMemberRole.h"
#include "ZPServer.h"
#include "ZPTableView.h"
#include "memberData.h"


#include <algorithm>
#include <cmath>

using platform::Rect;

namespace {

// The role text's right inset in a row.
constexpr double kRoleRight = 16;

// Mention and new-owner pickers share one rule set. offeredMembers and selFriendFromMemory use
// this answer as byName too, so for types 1 and 7 it also means "sorted by name, without me".
bool selFriendHidesMonitors(int type) {
    return type == QV_ZPSelFriend_QVVC::kTypeMention || type == QV_ZPSelFriend_QVVC::kTypeNewOwner;
}

// With nobody signed in the id is empty. std::to_string never gives an empty text, so no member
// then counts as "mine" and no room as owned, which selects the lists without monitors.
std::string selFriendMyId() {
    const auto& me = ZPServer::sharedServer().myself;
    return me ? me->userId : std::string();
}

// The member table's lists, for a room whose members are not stored: the
// same choice and order made from room.members.
zproommembers::Members selFriendFromMemory(const QV_RoomData& room, bool byName, bool hideMonitors,
                                           const std::string& myId) {
    zproommembers::Members members;
    for (const auto& member : room.members) {
        if (!member) continue;
        // Ids are compared as decimal text: the numeric userId 42 matches the signed-in id "42".
        const bool mine = std::to_string(member->userId) == myId;
        if (byName && mine) continue;
        if (hideMonitors && !mine && (member->role == zpmember::kInvisible || member->role == zpmember::kMonitor)) continue;
        members.push_back(member);
    }
    if (byName)
        std::stable_sort(members.begin(), members.end(), [](const auto& a, const auto& b) {
            // A stable sort keeps members with equal shown names in the order of room.members.
            // Names are compared as plain strings here; the letter sections are made later by the
            // grouping.
            return QV_ZPSelFriend_QVVC::shownName(*a) < QV_ZPSelFriend_QVVC::shownName(*b);
        });
    else
        std::stable_sort(members.begin(), members.end(), [](const auto& a, const auto& b) {
            // The role number decides first and the join time only breaks ties: role 4 joined at
            // 900 comes before role 5 joined at 100.
            return a->role != b->role ? a->role < b->role : a->createTime < b->createTime;
        });
    return members;
}

} // namespace

QV_ZPSelFriend_QVVC::QV_ZPSelFriend_QVVC() : QV_AddressbookSuper_QVController(kScreenDefaults) {}

QV_ZPSelFriend_QVVC::~QV_ZPSelFriend_QVVC() = default;

// ---- what is offered --------------------------------------------------------------------------

std::string QV_ZPSelFriend_QVVC::shownName(const memberData& member) {
    // An empty card name counts as none, so a card "" with the nickname "Ann" shows "Ann". With
    // neither, the result is empty.
    if (member.cardName && !member.cardName->empty()) return *member.cardName;
    return member.userNickName.value_or(std::string());
}

std::string QV_ZPSelFriend_QVVC::positionStrRole(int role) {
    // Any role without its own case gets the normal member's text. cellForRow leaves the
    // all-members entry out by itself and does not rely on this default.
    switch (role) {
    case zpmember::kOwner: return localized("ZPGroup_Owner");
    case zpmember::kAdmin: return localized("ZPGroup_Admin");
    case zpmember::kInvisible: return localized("ZPInvisibleMan");
    case zpmember::kMonitor: return localized("ZPMonitorPerson");
    default: return localized("ZPGroup_RoleNormal");
    }
}

// The result is a localization key, not display text; chooseMember localizes it. Types 1 and 7
// match neither branch, so they take every role.
const char* QV_ZPSelFriend_QVVC::refusalFor(int type, int role) {
    if (type == kTypeAdministrator) {
        if (role == zpmember::kOwner) return "ZPGroup_CantSetSelf";
        if (role == zpmember::kMonitor) return "ZP_MonitorCannotAdministrator";
        if (role == zpmember::kInvisible) return "ZP_InvisibleCannotAdministrator";
        return nullptr;
    }
    if (type == kTypeInvisible || type == kTypeMonitor) {
        // Invisible and monitor exclude each other: type 8 refuses role 5 and type 9 refuses role
        // 4. A member who already has the type's own role is not refused, so type 8 accepts role
        // 4.
        if (zpmember::isManager(role)) return "ZP_UnableSetGroupManagerAndAdministrator";
        if (type == kTypeInvisible && role == zpmember::kMonitor) return "ZP_YouCannotSetMonitor";
        if (type == kTypeMonitor && role == zpmember::kInvisible) return "ZP_YouCannotSetInvisible";
    }
    return nullptr;
}

std::shared_ptr<memberData> QV_ZPSelFriend_QVVC::everyoneEntry(const QV_RoomData& room) {
    auto everyone = std::make_shared<memberData>();
    everyone->userId = 0;
    // A set idStr is what marks the all-members entry in the rest of this class. It is therefore
    // filled even when the room has no JID, with an empty string rather than no value.
    everyone->idStr = room.roomJid.value_or(std::string());
    everyone->roomId = room.roomId;
    everyone->userNickName = localized("ZP_AtALL");
    // Both names carry the same text, so shownName gives it whichever one it reads.
    everyone->cardName = everyone->userNickName;
    everyone->role = kEveryoneRole;
    return everyone;
}

QV_ZPSelFriend_QVVC::Members QV_ZPSelFriend_QVVC::offeredMembers(const QV_RoomData& room, int type,
                                                                 const std::set<std::string>& existSet) {
    const std::string myId = selFriendMyId();
    const bool byName = selFriendHidesMonitors(type);
    const bool owner = std::to_string(room.userId) == myId;
    // Types 1 and 7 hide monitors from everybody, the other types only from viewers who do not own
    // the room. An administrator opening type 8 gets the shortened list, the owner the full one.
    const bool hideMonitors = byName || !owner;
    Members members;
    if (room.roomId && !room.roomId->empty()) {
        auto stored = hideMonitors ? memberData::fetchAllMembersAndHideMonitor(*room.roomId, byName)
                                   : memberData::fetchAllMembersSortByName(*room.roomId, false);
        if (stored) members = std::move(*stored);
    }
    // The in-memory list steps in when the room has no id, when the query returns nothing and when
    // it returns an empty list. It gets the same flags, so the choice of members does not depend
    // on the source.
    if (members.empty()) members = selFriendFromMemory(room, byName, hideMonitors, myId);
    // Exclusions come last and so apply to both sources. Null entries go here too, because the
    // code that reads the list dereferences its members without a check.
    std::erase_if(members, [&](const auto& m) { return !m || existSet.count(std::to_string(m->userId)); });
    return members;
}

// The result has one name per member in the same order. getDataArrayByType relies on this, since
// it uses one index for array, names and foldedNames.
std::vector<std::string> QV_ZPSelFriend_QVVC::namesOf(const QV_RoomData& room, const Members& members) {
    std::vector<int64_t> ids;
    ids.reserve(members.size());
    for (const auto& m : members)
        if (!m->idStr) ids.push_back(m->userId);
    const auto remarks = QV_ZPUserObject::remarkNamesOf(ids);
    std::vector<std::string> shown;
    shown.reserve(members.size());
    for (const auto& m : members)
        shown.push_back(m->idStr ? shownName(*m) : QV_ZPRoomMemberList_QVCell::displayName(*m, room.userId, remarks));
    return shown;
}

// Folding keeps the order and the count, so a position found in the folded names is also valid in
// array.
std::vector<std::string> QV_ZPSelFriend_QVVC::foldedOf(const std::vector<std::string>& names) {
    std::vector<std::string> folded;
    folded.reserve(names.size());
    for (const auto& name : names) folded.push_back(zproommembers::searchFolded(name));
    return folded;
}

std::vector<size_t> QV_ZPSelFriend_QVVC::matching(const std::vector<std::string>& folded, const std::string& text) {
    return zproommembers::positionsHolding(folded, text);
}

void QV_ZPSelFriend_QVVC::insertToTopWithTitleArr(std::vector<std::string>& titles, std::vector<Members>& sections,
                                                  const std::shared_ptr<memberData>& everyone) {
    // With no sections there is nothing to stand on top of, so the lists stay empty. A null entry,
    // as for every type but the mention one, changes nothing either.
    if (!everyone || titles.empty() || sections.empty()) return;
    // For titles A, B the result is #, A, B with the entry alone in the first section. If "#" is
    // already there, the titles stay as they are and the entry becomes row 0 of section 0.
    if (std::find(titles.begin(), titles.end(), "#") != titles.end()) {
        sections.front().insert(sections.front().begin(), everyone);
        return;
    }
    // Titles and sections are matched by index, so both must grow at the front together.
    titles.insert(titles.begin(), "#");
    sections.insert(sections.begin(), Members{everyone});
}

// ---- the screen -------------------------------------------------------------------------------

void QV_ZPSelFriend_QVVC::init() {
    // A second call must not add the label observer again.
    if (initialised_) return;
    initialised_ = true;
    isFrom = -1; // no pull controls
    // The observer holds only a weak reference, so it neither keeps a closed picker alive nor
    // calls into a destroyed one.
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    qv_addObserver(zpcontacts::kLabelVCRefreshNotification, [weak](const platform::Notification&) {
        if (auto self = weak.lock()) static_cast<QV_ZPSelFriend_QVVC&>(*self).actionQuit();
    });
    (void)view();
}

void QV_ZPSelFriend_QVVC::viewDidLoad() {
    QV_AddressbookSuper_QVController::viewDidLoad();
    QV_createHeadAndFoot();
    if (tableView) {
        tableView->setBackgroundColor(UIFactory::sharedUIFactory().globalBgColor);
        // The identifier and the cell class must agree with cellForRow, which dequeues by this
        // identifier and casts to QV_ZP_QVCell.
        tableView->registerCellClass(kCellIdentifier, [] {
            return QV_ZP_QVCell::initWithStyle(platform::TableViewCellStyle::Default, kCellIdentifier);
        });
        zproommembers::addSearchBar(*this, kSearchBarHeight);
    }
    if (seekTextField)
        seekTextField->setPlaceholder(localized(type == kTypeNewOwner ? "ZPContacts_SearchContacts" : "ZPGroupPicker_SearchMembers"));
    if (cancelButton) {
        std::weak_ptr<platform::ViewController> weak = weak_from_this();
        cancelButton->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
            if (auto self = weak.lock()) static_cast<QV_ZPSelFriend_QVVC&>(*self).QV_cancelBtnAction();
        });
    }
    // The first load reads room, type and existSet, so the opener has to set them before the view
    // loads.
    getDataArrayByType();
}

// Loads the list from scratch: the offered members, their names, the search data and then the
// letter sections, which arrive through a callback. It also runs when the search field becomes
// empty or is cancelled, so it must stay repeatable.
void QV_ZPSelFriend_QVVC::getDataArrayByType() {
    setQv_isShowHeaderPull(false);
    setQv_isShowFooterPull(false);
    switch (type) {
    case kTypeAdministrator: setTitle(localized("Quvo_ZPRoomMember_QuvoVC_SetAdministrator")); break;
    case kTypeNewOwner: setTitle(localized("ZP_SelectNewGroupManager")); break;
    case kTypeInvisible: setTitle(localized("ZPDesignatedStealthMan")); break;
    case kTypeMonitor: setTitle(localized("ZPDesignatedMonitor")); break;
    default: setTitle(localized("ZP_GroupAtMember")); break;
    }
    // These containers describe one load and refer to each other by index or pointer, so they are
    // emptied together.
    array.clear();
    names.clear();
    foldedNames.clear();
    positionOf_.clear();
    allMemberData.reset();
    if (!room) return reloadShown();
    array = offeredMembers(*room, type, existSet);
    if (type == kTypeMention) {
        auto probe = std::make_shared<memberData>();
        // The probe only carries the room id for the card lookup. If the table has no entry for
        // me, the room's in-memory member gives my role.
        probe->roomId = room->roomId;
        auto mine = room->roomId ? probe->getCardNameById(selFriendMyId()) : nullptr;
        if (!mine) mine = room->getMember(selFriendMyId());
        if (mine && zpmember::isManager(mine->role)) {
            allMemberData = everyoneEntry(*room);
            // The entry goes in before names and positions are built, so it takes index 0 in all
            // of them and the search can find it like a member.
            array.insert(array.begin(), allMemberData);
        }
    }
    names = namesOf(*room, array);
    foldedNames = foldedOf(names);
    // The keys are raw pointers, valid because array owns the members until the next load clears
    // both.
    for (size_t i = 0; i < array.size(); ++i) positionOf_[array[i].get()] = i;
    // The sections hold the members; the all-members entry goes on top.
    Members grouped;
    // Grouping the entry by its localized name would place it under some letter, so it is held
    // back and added to the finished sections.
    for (const auto& m : array)
        if (!m->idStr) grouped.push_back(m);
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    // Each load takes the next number. If load 2 starts while load 1 is still grouping, the
    // counter stands at 2 and the result numbered 1 is dropped below, so old sections cannot
    // replace newer ones.
    const int64_t grouping = ++groupingStarted_;
    zproommembersGroup({}, grouped, [weak, grouping](std::vector<std::string> titles, std::vector<Members> sections) {
        auto self = std::static_pointer_cast<QV_ZPSelFriend_QVVC>(weak.lock());
        if (!self || grouping != self->groupingStarted_) return;
        self->groupingShown_ = grouping;
        // The entry has to be placed before the moves below, which empty the two local lists.
        insertToTopWithTitleArr(titles, sections, self->allMemberData);
        self->indexArray = std::move(titles);
        self->letterResultArr = std::move(sections);
        self->reloadShown();
    });
}

std::string QV_ZPSelFriend_QVVC::nameOf(const memberData& member) const {
    const auto at = positionOf_.find(&member);
    // Until a new grouping arrives the table may still show members of the previous load. Their
    // pointers are not in the map, so they fall back to the card name or nickname.
    return at != positionOf_.end() && at->second < names.size() ? names[at->second] : shownName(member);
}

// Every table callback and memberAt go through this, so row counts, headers and taps follow the
// same choice between search results and sections.
zproommembers::Table QV_ZPSelFriend_QVVC::table() const {
    return zproommembers::Table{isSearching(), indexArray, letterResultArr, searchResults, false};
}

void QV_ZPSelFriend_QVVC::reloadShown() {
    if (tableView) tableView->reloadData();
}

std::shared_ptr<memberData> QV_ZPSelFriend_QVVC::memberAt(const platform::IndexPath& indexPath) const {
    return table().rowAt(indexPath);
}

// The path fits what is on screen: during a search a member outside the matches gives no path,
// even if he stands in a section. Id 0 finds the all-members entry.
std::optional<platform::IndexPath> QV_ZPSelFriend_QVVC::indexPathOfMember(int64_t userId) const {
    const auto find = [&](const Members& rows) -> std::optional<int> {
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i]->userId == userId) return static_cast<int>(i);
        return std::nullopt;
    };
    if (isSearching()) {
        if (const auto row = find(searchResults)) return platform::IndexPath{0, *row};
        return std::nullopt;
    }
    for (size_t s = 0; s < letterResultArr.size(); ++s)
        if (const auto row = find(letterResultArr[s])) return platform::IndexPath{static_cast<int>(s), *row};
    return std::nullopt;
}

// ---- the search -------------------------------------------------------------------------------

void QV_ZPSelFriend_QVVC::textFieldDidChange(platform::TextField& field) {
    QV_AddressbookSuper_QVController::textFieldDidChange(field);
    searchResults.clear();
    if (field.text().empty()) return getDataArrayByType();
    // The positions index array directly, which holds because foldedNames was built from it in the
    // same load.
    for (const size_t i : matching(foldedNames, field.text())) searchResults.push_back(array[i]);
    reloadShown();
}

void QV_ZPSelFriend_QVVC::QV_cancelBtnAction() {
    if (seekTextField) seekTextField->setText("");
    dismissCoverWithIsResignKeyboard(true);
    searchResults.clear();
    getDataArrayByType();
}

// ---- the choice -------------------------------------------------------------------------------

void QV_ZPSelFriend_QVVC::didSelectRow(platform::TableView& table, const platform::IndexPath& indexPath) {
    table.deselectRow(indexPath, true);
    if (const auto member = memberAt(indexPath)) chooseMember(member);
}

// A refused member ends here with a toast. Type 7 goes on to the dialog and the other types hand
// over at once.
void QV_ZPSelFriend_QVVC::chooseMember(const std::shared_ptr<memberData>& member) {
    if (!member) return;
    if (const char* refusal = refusalFor(type, member->role)) {
        AppDelegateHooks::shared().showAlert(localized(refusal));
        return;
    }
    if (type != kTypeNewOwner) return handOver(member);
    // The dialog reports only a button index, so the member is kept here until
    // transferDialogAnswered takes him.
    transferMember = member;
    std::string question = localized("ZPGroupManage_TransferQuestion");
    // Only the first "%@" is replaced; a translation without it is shown as it is.
    if (const auto at = question.find("%@"); at != std::string::npos)
        question.replace(at, 2, member->userNickName.value_or(std::string()));
    const double width = platform::Screen::width() - 2 * kTransferDialogInset;
    // Centres the dialog: on a 390 x 844 screen it is 390 - 40 = 350 wide and starts at (844 -
    // 228) / 2 = 308.
    const double top = (platform::Screen::height() - kTransferDialogHeight) / 2;
    transferDialog = QV_ContentModification_QVView::initWithFrameTitleContentIsEditIsLimit(
        Rect(kTransferDialogInset, top, width, kTransferDialogHeight), localized("ZPGroupManage_TransferTitle"),
        question, false, false);
    // The picker owns the dialog and the dialog owns these blocks, so a strong capture would keep
    // both alive in a cycle.
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    transferDialog->closeBlock = [weak] {
        if (auto self = weak.lock()) static_cast<QV_ZPSelFriend_QVVC&>(*self).closeTransferDialog();
    };
    transferDialog->selectActionBlock = [weak](long index, const std::optional<std::string>&) {
        if (auto self = weak.lock()) static_cast<QV_ZPSelFriend_QVVC&>(*self).transferDialogAnswered(index);
    };
    UIView_CustomAlertView::showInWindowWithModeInViewBgAlphaNeedEffectView(
        transferDialog, UIView_CustomAlertView::kModeFromTop, nullptr, 0.5, false);
}

// Dropping the pointer makes a repeated call do nothing.
void QV_ZPSelFriend_QVVC::closeTransferDialog() {
    if (transferDialog) UIView_CustomAlertView::hideView(transferDialog);
    transferDialog.reset();
}

void QV_ZPSelFriend_QVVC::transferDialogAnswered(long index) {
    closeTransferDialog();
    // Taking the member out clears the field, so a second answer from the same dialog finds null
    // and hands over nobody.
    const auto chosen = std::exchange(transferMember, nullptr);
    if (index == 1 && chosen) handOver(chosen);
}

void QV_ZPSelFriend_QVVC::handOver(const std::shared_ptr<memberData>& member) {
    // One member per picker: a second tap while it closes hands nothing.
    if (std::exchange(handedOver_, true)) return;
    // Closing may release the last outside owner; this reference keeps the picker alive until the
    // function returns.
    auto keep = shared_from_this();
    // If the opener is gone or set no callback, the choice is dropped and the picker still closes.
    if (auto target = delegate.lock(); target && didSelect) didSelect(*target, member);
    actionQuit();
}

// ---- the table --------------------------------------------------------------------------------

int QV_ZPSelFriend_QVVC::numberOfSections(platform::TableView&) { return table().sectionCount(); }

int QV_ZPSelFriend_QVVC::numberOfRows(platform::TableView&, int section) { return table().rowCount(section); }

std::shared_ptr<platform::View> QV_ZPSelFriend_QVVC::viewForHeader(platform::TableView&, int section) {
    return table().header(section);
}

std::vector<std::string> QV_ZPSelFriend_QVVC::sectionIndexTitles(platform::TableView&) {
    return table().indexTitles();
}

std::shared_ptr<platform::TableViewCell> QV_ZPSelFriend_QVVC::cellForRow(platform::TableView& tableView,
                                                                        const platform::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<QV_ZP_QVCell>(tableView.dequeueReusableCell(kCellIdentifier));
    const auto member = memberAt(indexPath);
    // A cell without a member, for example for a path the current table no longer has, is returned
    // unfilled.
    if (!cell || !member) return cell;
    auto row = std::make_shared<QV_ZPUserObject>();
    row->userId = member->idStr ? *member->idStr : std::to_string(member->userId);
    row->userNickname = nameOf(*member);
    // Cells are reused, so a placeholder left by the all-members entry has to be cleared before an
    // ordinary member is filled in.
    cell->headImage.clear();
    fillContactCell(*cell, row, indexPath);
    const bool roles = type == kTypeAdministrator || type == kTypeInvisible || type == kTypeMonitor;
    // The title is set on every pass, even to an empty text, so a reused cell does not keep
    // another member's role.
    cell->setPositionTitle(roles && !member->idStr ? positionStrRole(member->role) : std::string());
    if (cell->positionLabel && !cell->positionLabel->isHidden()) {
        // The role text takes the width it needs, up to half the row.
        const double rowWidth = platform::Screen::width();
        const double needed = cell->positionLabel->sizeThatFits(platform::Size(0, kRowHeight)).width;
        // On a 390 wide screen a text needing 52.3 gets 53 and starts at 390 - 16 - 53 = 321. A
        // very long one stops at 195.
        const double width = std::min(std::ceil(needed), rowWidth / 2);
        cell->positionLabel->setFrame(Rect(rowWidth - kRoleRight - width, 0, width, kRowHeight));
    }
    if (member->idStr) {
        cell->headImage = "fangxinggroupImagePlaceholder";
        const bool roomPicture = type == kTypeMention && room && room->roomId && !room->roomId->empty();
        // For the all-members entry the picture is asked for by the room JID. The room id goes
        // along only when it is present and not empty.
        cell->QV_headImageViewImageWithUserId(*member->idStr, roomPicture ? room->roomId : std::optional<std::string>{});
    }
    return cell;
}
