/*
 * Shows friends or group members in a searchable list with letter sections and hands the choice to
 * the opener through didSelect. Loading the view builds the controls, then getDataArrayByType
 * fills array from the local store, the given people or the room's members, and groupArray turns
 * it into the sections shown. Multiple picks live in three parallel lists, userIds, userNames and
 * pickedRows, apart from the rows, so they outlast searches and reloads; a single choice goes into
 * selectedMember instead. The opener sets type, room and the flags before init, since loading the
 * view reads them.
 */
#include "QV_ZPSelectFriends_QVVC.h"

#include "Button.h"
#include "Font.h"
#include "Label.h"
#include "QV_RoomData.h"
#include "QV_ZPConstant.h"
#include "QV_ZPRoomMemberList_QVCell.h"
#include "QV_ZPUserObject.h"
#include "QV_ZP_QVCell.h"
#include "Screen.h"
#include "TextField.h"
#include "TimeUtil.h"
#include "UIFactory.h"
#include "ZPContactsNotifications.h"
#include "ZPHouseStyle.h"
#include "ZPJsonRead.h"
#include "ZPMemberRole.h"
#include "ZPMyTools.h"
#include "ZPServer.h"
#include "ZPTableView.h"
#include "memberData.h"

#include <algorithm>
#include <cctype>

using platform::Rect;

namespace {

// Rows that are no friend: the system accounts, the new-friends entry and
// the payment notices.
bool selectFriendsIsListed(const QV_ZPUserObject& person) {
    if (person.userId.empty() || person.userId == "1100" || person.userId == "10001") return false;
    // Drops five-character ids that begin with 100: 10005 is hidden, while 100512 with six
    // characters and 20005 are listed.
    return person.userId.rfind("100", 0) != 0 || person.userId.size() != 5;
}

// Works byte by byte. The unsigned char parameter matters: std::tolower is undefined for negative
// values, which the bytes of non-ASCII text would give where char is signed.
std::string selectFriendsLower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The caller passes the search text already in lower case; only the name is converted here. An
// empty text would match any name, so textFieldDidChange returns before it gets here.
bool selectFriendsContains(const std::string& name, const std::string& lowerText) {
    return selectFriendsLower(name).find(lowerText) != std::string::npos;
}

constexpr double kSelectFriendsBoxSide = 25;
// Measured from the screen's right edge to the box's left edge, so a box 25 wide ends 15 before
// the edge; cellForRow moves it further left by half the index bar.
constexpr double kSelectFriendsBoxRight = 40;

} // namespace

QV_ZPSelectFriends_QVVC::QV_ZPSelectFriends_QVVC() : QV_AddressbookSuper_QVController(kScreenDefaults) {}

QV_ZPSelectFriends_QVVC::~QV_ZPSelectFriends_QVVC() {
    set.clear();
    array.clear();
}

// Separate from the constructor because weak_from_this gives nothing until a shared_ptr owns the
// object. A second call does nothing, so there is one observer; the view is asked for at the end
// to make viewDidLoad run now.
void QV_ZPSelectFriends_QVVC::init() {
    if (initialised_) return;
    initialised_ = true;
    isFrom = -1; // no pull controls
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    // A saved label closes the picker that chose its members.
    qv_addObserver(zpcontacts::kLabelVCRefreshNotification, [weak](const platform::Notification&) {
        if (auto self = weak.lock()) static_cast<QV_ZPSelectFriends_QVVC&>(*self).actionQuit();
    });
    (void)view();
}

// Builds from the outside in: header and table first, then the confirm button and the search area,
// and the data last, so that the table and letter index are in place when the first sections
// arrive.
void QV_ZPSelectFriends_QVVC::viewDidLoad() {
    QV_AddressbookSuper_QVController::viewDidLoad();
    QV_createHeadAndFoot();
    const bool tall = standardHeaderHeight() == kHeaderHeightTall;
    const double width = platform::Screen::width();
    // Starts 70 from the right edge and is 60 wide, which leaves a margin of 10: on a width of 375
    // it reaches from 305 to 365 before it is fitted to its title.
    finishBtn = std::make_shared<platform::Button>(Rect(width - 70, tall ? 52 : 28, 60, 28));
    finishBtn->setTitle(localized("ZP_Confirm"));
    finishBtn->setTitleColor(platform::Color::whiteColor());
    finishBtn->setBackgroundColor(ZPHouseStyle::kHouseRed);
    finishBtn->titleLabel()->setFont(platform::Font::systemFont(14));
    // Called after the title and the font are set, since the room the title needs depends on both.
    UIFactory::widenToTitle(*finishBtn);
    finishBtn->setCornerRadius(14);
    finishBtn->setClipsToBounds(true);
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    finishBtn->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
        if (auto self = weak.lock()) static_cast<QV_ZPSelectFriends_QVVC&>(*self).onAdd();
    });
    // The single choices have no confirm.
    if (qv_tableHeader && !isSingleChoice()) qv_tableHeader->addSubview(finishBtn);
    if (tableView) {
        tableView->setBackgroundColor(UIFactory::sharedUIFactory().globalBgColor);
        // cellForRow dequeues with this same identifier and casts to this class; with another
        // class registered it would return no cell.
        tableView->registerCellClass(kCellIdentifier, [] {
            return QV_ZP_QVCell::initWithStyle(platform::TableViewCellStyle::Default, kCellIdentifier);
        });
    }
    customView();
    getDataArrayByType();
}

void QV_ZPSelectFriends_QVVC::customView() {
    const double width = platform::Screen::width();
    searchArea = std::make_shared<platform::View>(Rect(0, qv_heightHeader, width, kSearchHeight));
    searchArea->setBackgroundColor(platform::Color::whiteColor());
    view()->addSubview(searchArea);
    if (tableView) tableView->setTableHeaderView(searchArea);
    createSeekTextField(searchArea, false);
    const double top = qv_heightHeader + kSearchHeight;
    if (coverView) {
        // The cover begins below the search field, so the field stays free while the list is
        // covered. The height is held at 0 or more for a view that is shorter than header and
        // search area together.
        coverView->setFrame(Rect(0, top, width, std::max(0.0, view()->bounds().height() - top)));
        coverView->setAutoresizingMask(platform::kFlexibleWidth | platform::kFlexibleHeight);
        view()->bringSubviewToFront(coverView);
    }
    if (seekTextField) seekTextField->setPlaceholder(localized("ZP_EnterKeyword"));
    // Friends for a group: how to get some; members or a label's friends:
    // only that there are none.
    if (isMemberType())
        setEmptyText("ZPEmpty_GroupMembers");
    else
        setEmptyText("ZPEmpty_Friends", type == kTypeFriends ? "ZPEmpty_PickFriendsHint" : nullptr);
    if (cancelButton) {
        std::weak_ptr<platform::ViewController> weak = weak_from_this();
        cancelButton->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
            if (auto self = weak.lock()) static_cast<QV_ZPSelectFriends_QVVC&>(*self).QV_cancelBtnAction();
        });
    }
    letterIndexView =
        addLetterIndex(top, view()->bounds().height() - top,
                       std::static_pointer_cast<QV_ZPSelectFriends_QVVC>(shared_from_this()));
}

// ---- the lists --------------------------------------------------------------------------------

void QV_ZPSelectFriends_QVVC::getDataArrayByType() {
    setQv_isShowHeaderPull(false);
    setQv_isShowFooterPull(false);
    // The three member types leave from inside the switch, each with its own loader; the remaining
    // types go on to refresh.
    switch (type) {
    case kTypeAtMember: setTitle(localized("ZP_GroupAtMember")); return getGroupATRoomMembersArray();
    case kTypeSetAdmin:
        setTitle(localized("Quvo_ZPRoomMember_QuvoVC_SetAdministrator"));
        return getRoomMembersArray();
    // (A call's invitation text, "ZPSip_invite", is only the head of a
    // sentence: the picker is titled with a whole one.)
    case kTypeRoomMembers: setTitle(localized("ZPCalls_InviteMembers")); return getSelUserTypeSelMembersArray();
    default: break;
    }
    // With kTypeGiven the opener has filled array itself, so it must not be emptied; for the other
    // types getArrayData reads it afresh.
    if (type != kTypeGiven) {
        setTitle(localized("Quvo_ZPSelFriend_QuvoVC_SelFriend"));
        array.clear();
    }
    refresh();
}

// Reads the list again and, on the first load of the types below, ticks the people in existSet.
// Later calls leave the picks alone, so what the user has unticked stays unticked.
void QV_ZPSelectFriends_QVVC::refresh() {
    QV_stopLoading();
    ++_page;
    getArrayData();
    // Read and cleared after getArrayData, which checks firstLoad_ itself to pick all phone
    // contacts.
    const bool first = firstLoad_;
    firstLoad_ = false;
    if (first && (type == kTypeLabelMembers || type == kTypeDisabledBoxes || isPhoneContactMode())) {
        // People without a row in array are picked too. They get a null in pickedRows, which keeps
        // the three lists equally long; applyPick relies on that when it erases by index.
        for (const auto& id : existSet) {
            if (isPicked(id)) continue;
            userIds.push_back(id);
            userNames.push_back(QV_ZPUserObject::QV_getUserNameWithUserId(id).value_or(""));
            const auto at = std::find_if(array.begin(), array.end(), [&](const UserRef& p) { return p && p->userId == id; });
            pickedRows.push_back(at != array.end() ? *at : nullptr);
        }
        // The grouping was started before these picks were added, so rows it has already shown
        // need drawing again for their ticks.
        reloadShown();
    }
}

void QV_ZPSelectFriends_QVVC::getArrayData() {
    const auto& myself = ZPServer::sharedServer().myself;
    // Given people are not loaded here, but they pass through the same filter below.
    if (type != kTypeGiven) {
        array.clear();
        if (isPhoneContactMode()) {
            for (const auto& person : addressBookArr)
                if (person && !person->userId.empty()) array.push_back(person);
        } else {
            const auto stored = QV_ZPUserObject::sharedUserInstance()->QV_fetchAllUserFromLocal();
            for (const auto& person : stored.value_or(QV_ZPUserObject::UserList::value_type{}))
                if (person && selectFriendsIsListed(*person) && (!myself || person->userId != myself->userId))
                    array.push_back(person);
        }
        if (isShowMySelf && myself) {
            auto me = std::make_shared<QV_ZPUserObject>();
            me->userId = myself->userId;
            me->userNickname = myself->userNickname;
            array.insert(array.begin(), me);
        }
    }
    // Friends already in the room, and the one-to-one partner, are not offered.
    std::set<std::string> present;
    if (room)
        for (const auto& member : room->members)
            if (member) present.insert(std::to_string(member->userId));
    // Member ids are numbers and row ids are text, so the row's id goes through an integer first
    // and both are compared in the same form. Null rows are dropped here as well.
    std::erase_if(array, [&](const UserRef& person) {
        if (!person) return true;
        if (present.count(std::to_string(ZPIntegerOfText(person->userId)))) return true;
        return isForRoom && forRoomUser && person->userId == forRoomUser->userId;
    });
    // Picks are made after the filter, from the rows that are left, and on the first load alone: a
    // later refresh would otherwise tick people again whom the user has unticked.
    if (firstLoad_ && isPhoneContactMode()) {
        userIds.clear();
        userNames.clear();
        pickedRows.clear();
        for (const auto& person : array) addPick(person);
    }
    groupArray();
}

void QV_ZPSelectFriends_QVVC::getGroupATRoomMembersArray() { loadMembers(true, true); }

void QV_ZPSelectFriends_QVVC::getRoomMembersArray() { loadMembers(false, false); }

void QV_ZPSelectFriends_QVVC::getSelUserTypeSelMembersArray() { loadMembers(true, false); }

// Makes one row for each member offered and keeps two maps beside array: memberOfRow_ leads from a
// row back to its member, searchNameOfRow_ holds the name the search compares.
void QV_ZPSelectFriends_QVVC::loadMembers(bool sortByName, bool withAllEntry) {
    array.clear();
    // The maps use the rows' addresses as keys, so they are emptied together with array; a new row
    // may get the address of a freed one and would then find the wrong member.
    memberOfRow_.clear();
    searchNameOfRow_.clear();
    const auto& myself = ZPServer::sharedServer().myself;
    const std::string myId = myself ? myself->userId : std::string();
    memberData::MemberList members;
    if (room && room->roomId && !room->roomId->empty())
        members = memberData::fetchAllMembersSortByName(*room->roomId, sortByName).value_or(memberData::MemberList{});
    // The local store comes first; the members the room holds in memory stand in when the store
    // has none.
    if (members.empty() && room) members = room->members;
    if (withAllEntry && room) {
        // The entry for all members has user id 0 and carries the room's jid in idStr. That idStr
        // is how the loop below and cellForRow tell it from a person. It goes in after the sorted
        // read, ahead of the members.
        auto all = std::make_shared<memberData>();
        all->userId = 0;
        all->idStr = room->roomJid;
        all->roomId = room->roomId;
        all->userNickName = localized("ZP_AtALL");
        all->cardName = all->userNickName;
        all->role = kRoleAllMembers;
        members.insert(members.begin(), all);
    }
    // The names I see: as the room's owner my own remarks count.
    const auto mine = room ? room->getMember(myId) : nullptr;
    const int64_t viewer = mine && mine->role == zpmember::kOwner ? ZPIntegerOfText(myId) : 0;
    for (const auto& member : members) {
        // Id 0 passes only together with an idStr, which lets the all-members entry through and
        // drops members without a usable id.
        if (!member || (member->userId == 0 && !member->idStr)) continue;
        const std::string id = std::to_string(member->userId);
        // Only the administrator choice offers me.
        if ((id == myId && type != kTypeSetAdmin) || existSet.count(id)) continue;
        auto row = std::make_shared<QV_ZPUserObject>();
        row->userId = id;
        row->userNickname = member->userNickName.value_or(id);
        const std::string shown = member->idStr ? row->userNickname
                                                : QV_ZPRoomMemberList_QVCell::displayName(*member, viewer);
        // Invitation rows show the name I see; the single choices the nickname.
        if (type == kTypeRoomMembers && !shown.empty() && shown != row->userNickname) row->remarkName = shown;
        // Both maps are filled before the push, because the move leaves row empty.
        memberOfRow_[row.get()] = member;
        searchNameOfRow_[row.get()] = shown;
        array.push_back(std::move(row));
    }
    groupArray();
}

std::string QV_ZPSelectFriends_QVVC::positionStrRole(int role) {
    if (role == zpmember::kOwner) return localized("ZPGroup_Owner");
    if (role == zpmember::kAdmin) return localized("ZPGroup_Admin");
    return localized("ZPGroup_RoleNormal");
}

// Sorts array into letter sections through groupRows and shows them when its callback comes. Until
// then the table keeps the previous sections.
void QV_ZPSelectFriends_QVVC::groupArray() {
    if (isNewRoom && array.empty()) {
        // Nobody to pick: the new group's confirm says how many it needs.
        std::weak_ptr<platform::ViewController> weak = weak_from_this();
        emptyListConfirm_ = platform::RunLoop::main().scheduleTimer(kEmptyListConfirmDelay, false, [weak] {
            if (auto self = weak.lock()) static_cast<QV_ZPSelectFriends_QVVC&>(*self).onAdd();
        });
    }
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    // The callback holds the picker weakly, so a result that arrives after the picker is gone is
    // dropped.
    groupRows(array, [weak](std::vector<std::string> titles, Sections sections) {
        auto self = std::static_pointer_cast<QV_ZPSelectFriends_QVVC>(weak.lock());
        if (!self) return;
        // Recorded before the check below, so a result that is then refused still updates it.
        self->shownGeneration_ = self->groupingsStarted();
        // A failed grouping keeps the sections shown.
        if (titles.empty() && !self->array.empty()) return;
        // Titles and sections are replaced together, as section 2 takes its header from one and
        // its rows from the other. When array is empty, empty titles pass the check above and
        // clear the table.
        self->indexArray = std::move(titles);
        self->letterResultArr = std::move(sections);
        self->reloadShown();
    });
}

void QV_ZPSelectFriends_QVVC::reloadShown() {
    // Search results form a single section, so there are no letters to jump to and the index is
    // emptied meanwhile.
    if (letterIndexView) letterIndexView->setKeys(isSearching() ? std::vector<std::string>{} : indexArray);
    if (tableView) tableView->reloadData();
}

void QV_ZPSelectFriends_QVVC::QV_scrollToPageUp() {
    // The member lists are read again as a whole.
    if (isMemberType()) return getDataArrayByType();
    refresh();
}

void QV_ZPSelectFriends_QVVC::textFieldDidChange(platform::TextField& field) {
    QV_AddressbookSuper_QVController::textFieldDidChange(field);
    // Put into lower case once here, as selectFriendsContains expects it.
    const std::string text = selectFriendsLower(field.text());
    // An emptied field ends the search with a full reload, not just a return to the sections shown
    // before.
    if (text.empty()) {
        searchArray.clear();
        reloadShown();
        return getDataArrayByType();
    }
    searchArray.clear();
    for (const auto& person : array) {
        if (!person) continue;
        const auto named = searchNameOfRow_.find(person.get());
        // Members are matched by the name noted when their row was made, friends by nickname or
        // remark: a friend Robert with the remark Bob is found by typing "bo".
        const bool found = isMemberType() ? selectFriendsContains(named != searchNameOfRow_.end() ? named->second
                                                                                             : displayName(*person),
                                                                  text)
                                          : selectFriendsContains(person->userNickname, text) ||
                                                (person->remarkName && selectFriendsContains(*person->remarkName, text));
        if (found) searchArray.push_back(person);
    }
    reloadShown();
}

void QV_ZPSelectFriends_QVVC::QV_cancelBtnAction() {
    if (seekTextField) seekTextField->setText("");
    dismissCoverWithIsResignKeyboard(true);
    searchArray.clear();
    getDataArrayByType();
}

// ---- picking ----------------------------------------------------------------------------------

QV_ZPSelectFriends_QVVC::UserRef QV_ZPSelectFriends_QVVC::chosenEntry(int64_t index) const {
    if (index < 0) return nullptr;
    // Undoes the packing of section times stride plus row: with the stride of 1,000, 2003 is row 3
    // of section 2. Row 1002 of section 1 gives 2002 and would be read as section 2, row 2.
    const auto row = static_cast<std::size_t>(index % kSectionStride);
    const auto section = static_cast<std::size_t>(index / kSectionStride);
    // While searching there is one section, so the section part is ignored; a row past the end
    // gives null.
    if (isSearching()) return row < searchArray.size() ? searchArray[row] : nullptr;
    if (section >= letterResultArr.size() || row >= letterResultArr[section].size()) return nullptr;
    return letterResultArr[section][row];
}

bool QV_ZPSelectFriends_QVVC::isPicked(const std::string& userId) const {
    return std::find(userIds.begin(), userIds.end(), userId) != userIds.end();
}

// Gives the place in the list as currently shown, so somebody picked earlier but filtered out by
// the search has none.
std::optional<platform::IndexPath> QV_ZPSelectFriends_QVVC::indexPathOfUser(const std::string& userId) const {
    const auto match = [&](const UserRef& p) { return p && p->userId == userId; };
    if (isSearching()) {
        const auto at = std::find_if(searchArray.begin(), searchArray.end(), match);
        if (at == searchArray.end()) return std::nullopt;
        return platform::IndexPath{0, static_cast<int>(at - searchArray.begin())};
    }
    for (std::size_t s = 0; s < letterResultArr.size(); ++s) {
        const auto& rows = letterResultArr[s];
        const auto at = std::find_if(rows.begin(), rows.end(), match);
        if (at != rows.end()) return platform::IndexPath{static_cast<int>(s), static_cast<int>(at - rows.begin())};
    }
    return std::nullopt;
}

std::shared_ptr<QCheckBox> QV_ZPSelectFriends_QVVC::boxAt(const platform::IndexPath& indexPath) const {
    const int64_t position = indexPath.section * kSectionStride + indexPath.row;
    const auto person = rowAt(indexPath);
    for (const auto& box : checkBoxArr) {
        // The tag alone does not settle it: a box keeps its old tag until its cell is filled
        // again, and two rows can share one. The row stored in the box must therefore be the very
        // same object.
        if (box->tag() != position || !box->superview()) continue;
        // The pointer form of any_cast gives null for an empty or different content instead of
        // throwing.
        const auto* shown = std::any_cast<UserRef>(&box->userInfo);
        if (shown && *shown == person) return box;
    }
    return nullptr;
}

// Appends to the three parallel lists together and ignores somebody already picked. The name kept
// is the nickname, not the remark.
void QV_ZPSelectFriends_QVVC::addPick(const UserRef& person) {
    if (!person || isPicked(person->userId)) return;
    userIds.push_back(person->userId);
    userNames.push_back(person->userNickname);
    pickedRows.push_back(person);
}

// Brings one person to the wanted state instead of toggling, so a repeated call with the same
// value changes nothing.
void QV_ZPSelectFriends_QVVC::applyPick(const UserRef& person, int64_t position, bool checked) {
    if (!person) return;
    const auto at = std::find(userIds.begin(), userIds.end(), person->userId);
    if (checked) {
        if (at != userIds.end()) return;
        addPick(person);
        if (std::find(set.begin(), set.end(), position) == set.end()) set.push_back(position);
        return;
    }
    if (at == userIds.end()) return;
    // The index is taken before the erase, which makes the iterator invalid. Unticking 7 in 5, 7,
    // 9 gives index 1, and the same place is removed from the names and rows.
    const auto i = at - userIds.begin();
    userIds.erase(at);
    userNames.erase(userNames.begin() + i);
    pickedRows.erase(pickedRows.begin() + i);
    std::erase(set, position);
}

void QV_ZPSelectFriends_QVVC::didSelectedCheckBox(QCheckBox& checkBox, bool checked) {
    // The box's row: its tag is ambiguous from row 1,000 of a section on.
    const auto* person = std::any_cast<UserRef>(&checkBox.userInfo);
    // The position is decoded only when the box carries no row.
    applyPick(person ? *person : chosenEntry(checkBox.tag()), checkBox.tag(), checked);
    // A friend box of a room's picker cannot be unticked directly.
    if (room && !isMemberType() && type != kTypeGiven && type != kTypeDisabledBoxes)
        checkBox.setUserInteractionEnabled(!checked);
}

// ---- the table --------------------------------------------------------------------------------

void QV_ZPSelectFriends_QVVC::LetterIndexNavigationView(::LetterIndexNavigationView&, int64_t index) {
    scrollToLetter(indexArray, index);
}

QV_ZPSelectFriends_QVVC::UserRef QV_ZPSelectFriends_QVVC::rowAt(const platform::IndexPath& indexPath) const {
    return sectionedRowAt(letterResultArr, indexPath.section, indexPath.row);
}

int QV_ZPSelectFriends_QVVC::numberOfSections(platform::TableView&) {
    // Outside a search the count comes from the titles, which groupArray replaces together with
    // the sections.
    return isSearching() ? 1 : static_cast<int>(indexArray.size());
}

int QV_ZPSelectFriends_QVVC::numberOfRows(platform::TableView&, int section) {
    return sectionedRowCount(letterResultArr, section);
}

double QV_ZPSelectFriends_QVVC::heightForRow(platform::TableView&, const platform::IndexPath&) { return kRowHeight; }

double QV_ZPSelectFriends_QVVC::heightForHeader(platform::TableView&, int) { return kSectionHeaderHeight; }

std::shared_ptr<platform::View> QV_ZPSelectFriends_QVVC::viewForHeader(platform::TableView&, int section) {
    if (isSearching()) return sectionHeaderView(localized("ZPFriend_searchTitle"));
    if (section < 0 || static_cast<std::size_t>(section) >= indexArray.size()) return nullptr;
    return sectionHeaderView(indexArray[static_cast<std::size_t>(section)]);
}

std::vector<std::string> QV_ZPSelectFriends_QVVC::sectionIndexTitles(platform::TableView&) {
    return isSearching() ? std::vector<std::string>{} : indexArray;
}

// Fills a new or reused cell for one row: find or make its box, set name and picture, then work
// out the box's state. A reused cell still shows its previous row, so whatever differs between
// rows is set again.
std::shared_ptr<platform::TableViewCell> QV_ZPSelectFriends_QVVC::cellForRow(platform::TableView& table,
                                                                           const platform::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<QV_ZP_QVCell>(table.dequeueReusableCell(kCellIdentifier));
    if (!cell) return nullptr;
    std::shared_ptr<QCheckBox> box;
    // A reused cell already has a box in its content view; finding it here prevents a second one
    // on top.
    for (const auto& candidate : checkBoxArr)
        if (candidate->superview() == cell->contentView()) box = candidate;
    if (!box) {
        box = QCheckBox::initWithDelegate({});
        box->setFrame(Rect(platform::Screen::width() - kSelectFriendsBoxRight - kIndexBarWidth / 2, (kRowHeight - kSelectFriendsBoxSide) / 2,
                           kSelectFriendsBoxSide, kSelectFriendsBoxSide));
        cell->contentView()->addSubview(box);
        checkBoxArr.push_back(box);
    }
    auto person = rowAt(indexPath);
    if (!person) return cell;
    // Emptied because the cell may last have shown the all-members entry, which sets a placeholder
    // below.
    cell->headImage.clear();
    fillContactCell(*cell, person, indexPath);
    // The friend's creation time as the bottom line.
    const bool timed = !isMemberType() && type != kTypeGiven && type != kTypeDisabledBoxes;
    if (cell->timeLabel) {
        // An empty text is set for the untimed rows too, or a reused cell would show another
        // friend's time.
        cell->timeLabel->setText(timed && person->timeCreate ? TimeUtil::formatDate(*person->timeCreate, "MM-dd HH:mm")
                                                             : std::string());
        cell->timeLabel->setFrame(Rect(platform::Screen::width() - 175, 9, 115, 20));
    }
    // The count comes first because operator[] would insert a null member for an unknown row, and
    // reading its role would then crash.
    cell->setPositionTitle(type == kTypeSetAdmin && memberOfRow_.count(person.get())
                               ? positionStrRole(memberOfRow_[person.get()]->role)
                               : std::string());
    box->setHidden(isSingleChoice());
    if (const auto found = memberOfRow_.find(person.get()); found != memberOfRow_.end() && found->second->idStr) {
        // The all-members entry: the group's picture.
        cell->headImage = "fangxinggroupImagePlaceholder";
        const bool roomPicture = type == kTypeAtMember && room && room->roomId && !room->roomId->empty();
        cell->QV_headImageViewImageWithUserId(*found->second->idStr,
                                              roomPicture ? room->roomId : std::optional<std::string>{});
    }
    const std::string& id = person->userId;
    const bool picked = isPicked(id);
    // The three flags are separate: a ticked friend of a room's picker stays enabled but is not
    // tappable, so the box ignores touches while a tap on the row can still untick it.
    bool enabled = true;
    bool checked = picked;
    bool tappable = true;
    if (type == kTypeGiven || type == kTypeDisabledBoxes) {
        enabled = !disableSet.count(id);
    } else if (!isMemberType() && existSet.count(id) && !isPhoneContactMode() && type != kTypeLabelMembers) {
        // Already there: never picked.
        enabled = false;
        checked = false;
    } else if (!isMemberType() && room && !isPhoneContactMode() && type != kTypeLabelMembers) {
        tappable = !picked;
    }
    // The delegate is taken off while the state is set, so that ticking a box for display is not
    // taken for the user's choice and fed into applyPick.
    box->setDelegate({});
    box->setTag(static_cast<int>(indexPath.section * kSectionStride + indexPath.row));
    box->userInfo = person;
    box->setEnabled(enabled);
    box->setChecked(checked);
    box->setUserInteractionEnabled(tappable);
    box->setDelegate(std::static_pointer_cast<QV_ZPSelectFriends_QVVC>(shared_from_this()));
    return cell;
}

void QV_ZPSelectFriends_QVVC::didSelectRow(platform::TableView& table, const platform::IndexPath& indexPath) {
    // Only a single choice ends the picker: the list's one-second pause
    // after a tap would lose the ticks of several rows tapped in a row.
    if (isSingleChoice()) QV_ZPTableViewController::didSelectRow(table, indexPath);
    table.deselectRow(indexPath, true);
    const auto person = rowAt(indexPath);
    // A single choice ends here, before the tests for multiple picks.
    if (person && isSingleChoice()) return didSelectMember(person);
    // People in existSet do not react to a row tap, even where the first load has ticked them.
    if (!person || existSet.count(person->userId)) return;
    if ((type == kTypeGiven || type == kTypeDisabledBoxes) && disableSet.count(person->userId)) return;
    // Flipping the box is enough, as the pick follows through its delegate, didSelectedCheckBox.
    // With no matching box found, the pick is changed directly below.
    if (auto box = boxAt(indexPath)) {
        box->setChecked(!box->checked());
        return;
    }
    applyPick(person, indexPath.section * kSectionStride + indexPath.row, !isPicked(person->userId));
}

void QV_ZPSelectFriends_QVVC::didSelectMember(const UserRef& row) {
    const auto found = memberOfRow_.find(row.get());
    // A row from before the last load may still be on screen, but its map entry is gone; a tap on
    // it does nothing.
    if (found == memberOfRow_.end()) return;
    // The owner cannot be made administrator: a tip appears and the picker stays open for another
    // choice.
    if (type == kTypeSetAdmin && found->second->role == zpmember::kOwner) {
        ZPMyTools::showTipView(localized("ZPGroup_CantSetSelf"));
        return;
    }
    // Set before didSelect, which is where the opener can read it; the local reference then holds
    // the picker until actionQuit has run.
    selectedMember = found->second;
    auto keep = shared_from_this();
    if (didSelect) didSelect(*this);
    actionQuit();
}

void QV_ZPSelectFriends_QVVC::scrollViewWillBeginDragging(platform::ScrollView& scrollView) {
    QV_AddressbookSuper_QVController::scrollViewWillBeginDragging(scrollView);
    // Scrolling the list ends the text entry, so the keyboard does not stay over the rows.
    endEditingInKeyWindow();
}
