/*
 * Lists a room's members with tick boxes and asks the server to delete the ticked ones.
 * requestData() takes the stored members, fetching them first when needed, and refresh() splits
 * them into managers and the rest, then hands both to an asynchronous grouping whose result fills
 * the table. Ticks are kept as id text in userIds, not in the rows, so they outlast a reload.
 * confirmMethod() sends those ids, and membersRemoved() takes the confirmed ones out of the live
 * room, the room record and the lists, then tells the delegate. room must be set before loading
 * starts, since without it nothing is fetched or shown.
 */
#include "QV_DeleteRoomMembers_ViewController.h"

#include "AppDelegateHooks.h"
#include "Button.h"
#include "Font.h"
#include "Log.h"
#include "QV_RoomData.h"
#include "QV_ZPConstant.h"
#include "QV_ZPProgressIndicator.h"
#include "QV_ZPRoomMemberList_QVCell.h"
#include "QV_ZPRoomMemberList_QVVC.h"
#include "QV_ZPRoomObject.h"
#include "QV_ZPUserObject.h"
#include "Screen.h"
#include "TextField.h"
#include "UIFactory.h"
#include "ZPMemberRole.h"
#include "ZPServer+Room.h"
#include "ZPServer.h"
#include "ZPTableView.h"
#include "memberData.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <set>
#include <sstream>

using platform::Rect;

namespace {

constexpr double kDeleteMembersConfirmWidth = 43;
constexpr double kDeleteMembersConfirmHeight = 28;
constexpr double kDeleteMembersConfirmInset = 10;

// The ids of a "delSucceedUserId" text ("1,2,3"); empty pieces left out.
std::vector<std::string> deleteMembersIds(const std::string& text) {
    std::vector<std::string> ids;
    std::stringstream in(text);
    // Splits at commas only and trims nothing: "1,,3" gives "1" and "3", while an empty text gives
    // an empty list. The pieces are later compared with std::to_string of a user id, so a piece
    // with a space in it would match nobody.
    for (std::string id; std::getline(in, id, ',');)
        if (!id.empty()) ids.push_back(id);
    return ids;
}

} // namespace

QV_DeleteRoomMembers_ViewController::QV_DeleteRoomMembers_ViewController()
    : QV_AddressbookSuper_QVController(kScreenDefaults) {}

QV_DeleteRoomMembers_ViewController::~QV_DeleteRoomMembers_ViewController() = default;

void QV_DeleteRoomMembers_ViewController::init() {
    // A second call does nothing, so the title and the views are set up once.
    if (initialised_) return;
    initialised_ = true;
    isFrom = 2; // pull-down only: it regroups
    setTitle(localized("ZP_DeleteGroupMemebers"));
    (void)view();
}

void QV_DeleteRoomMembers_ViewController::viewDidLoad() {
    QV_AddressbookSuper_QVController::viewDidLoad();
    QV_createHeadAndFoot();
    setQv_isShowFooterPull(false);
    tableView->setBackgroundColor(UIFactory::sharedUIFactory().globalBgColor);
    customView();
    // Comes last because with stored members at hand it goes straight on to refresh(), without
    // waiting for a reply.
    requestData();
}

void QV_DeleteRoomMembers_ViewController::customView() {
    const double width = platform::Screen::width();
    const bool tall = platform::Screen::statusBarHeight() > 20;
    // The button sits 10 from the right edge: on a screen 375 wide its left edge is at 375 - 10 -
    // 43 = 322. A status bar higher than 20 moves it down from 28 to 52.
    confirmButton = std::make_shared<platform::Button>(
        Rect(width - kDeleteMembersConfirmInset - kDeleteMembersConfirmWidth, tall ? 52 : 28,
             kDeleteMembersConfirmWidth, kDeleteMembersConfirmHeight));
    confirmButton->setTitle(localized("ZP_Confirm"));
    confirmButton->setTitleColor(platform::Color::whiteColor());
    confirmButton->setBackgroundColor(confirmColor());
    confirmButton->setCornerRadius(kDeleteMembersConfirmHeight / 2);
    confirmButton->titleLabel()->setFont(platform::Font::systemFont(14));
    // Called after the title and the font are set, because the width needed depends on both.
    UIFactory::widenToTitle(*confirmButton);
    // The screen owns the button and the button owns its handler, so a shared pointer in the
    // handler would keep the screen alive for good. weak_from_this() is empty until a shared_ptr
    // owns the screen, so this must not run from the constructor.
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    confirmButton->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
        if (auto self = std::static_pointer_cast<QV_DeleteRoomMembers_ViewController>(weak.lock())) self->confirmMethod();
    });
    qv_tableHeader->addSubview(confirmButton);

    zproommembers::addSearchBar(*this, kSearchBarHeight);
    if (seekTextField) seekTextField->setPlaceholder(localized("ZP_EnterKeyword"));
}

// ---- loading ----------------------------------------------------------------------------------

void QV_DeleteRoomMembers_ViewController::requestData() {
    if (!room) return;
    user = QV_ZPUserObject::sharedUserInstance()->getUserById(room->roomJid.value_or(""));
    array = zproommembers::storedMembers(*room);
    // The user's role as the member table holds it now.
    const int64_t me = zproommembers::myUserId();
    // Only a manager's role is kept; for an ordinary member roleMark becomes 0, and mayTick() then
    // refuses every row. If the user is not in the list, roleMark keeps its value.
    for (const auto& member : array)
        if (member && member->userId == me) roleMark = QV_ZPRoomMemberList_QVVC::isManger(member->role) ? member->role : 0;
    // When the stored members will do, they are shown without a request. Otherwise the grouping
    // waits for the reply, which is stored first so that refresh() can read it back from the room.
    if (!zproommembers::needsFetch(*room, array)) {
        refresh();
        return;
    }
    if (user) user->joinTime = 0;
    ZPServer::sharedServer().rooms().QV_roomMemberGetMemberListByPageWithRoomId(
        room->roomId.value_or(""), 0, reply().onOk([this](const nlohmann::json&, const nlohmann::json& list) {
            stopWaiting();
            QV_stopLoading();
            zproommembers::storeFetchedMembers(*room, user, list);
            refresh();
        }));
}

void QV_DeleteRoomMembers_ViewController::refresh() {
    if (!room) return;
    // Read again from the room each time, so that members added or removed since the last call are
    // taken into account.
    array = zproommembers::storedMembers(*room);
    managerMemberDataArr.clear();
    std::vector<std::shared_ptr<memberData>> rest;
    for (const auto& member : array) {
        if (!member) continue;
        // The role comes from roleInRoom() and not from member->role, the same source that
        // mayTick() and the rows use, so grouping and boxes agree.
        const bool manager = QV_ZPRoomMemberList_QVVC::isManger(zproommembers::roleInRoom(*room, member->userId));
        (manager ? managerMemberDataArr : rest).push_back(member);
    }
    // Each call takes a new number, and a result is applied only if its number is still the
    // latest. If calls 4 and 5 overlap, the result of 4 is dropped even when it arrives after that
    // of 5, so an older member list cannot replace a newer one.
    const int64_t generation = ++groupingGeneration_;
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    zproommembersGroup(managerMemberDataArr, rest,
                       [weak, generation](std::vector<std::string> titles,
                                          std::vector<zproommembers::Members> sections) {
                           auto self = std::static_pointer_cast<QV_DeleteRoomMembers_ViewController>(weak.lock());
                           if (!self || generation != self->groupingGeneration_) return;
                           self->shownGeneration_ = generation;
                           // Titles and sections are replaced together and before the reload, as
                           // the table reads both by the same grouping. Until then the previous
                           // grouping stays on screen.
                           self->indexArray = std::move(titles);
                           self->letterResultArr = std::move(sections);
                           if (self->tableView) self->tableView->reloadData();
                       });
}

void QV_DeleteRoomMembers_ViewController::QV_scrollToPageUp() {
    // Pulling down sends no request: it regroups the stored members and ends the loading state at
    // once.
    refresh();
    QV_stopLoading();
}

// ---- search -----------------------------------------------------------------------------------

void QV_DeleteRoomMembers_ViewController::textFieldDidChange(platform::TextField& field) {
    // The base handles the change first; the code below then fills the list that the reload will
    // read.
    QV_AddressbookSuper_QVController::textFieldDidChange(field);
    if (field.text().empty()) {
        refresh();
    } else if (room) {
        // Searches the whole member list from the last refresh(), not the previous matches, so
        // deleting a letter brings members back.
        memberSearchArray = zproommembers::searchMembers(*room, array, field.text());
    }
    // Shows the matches at once. After the field is emptied, the grouping started by refresh()
    // reloads the table again when it is done.
    if (tableView) tableView->reloadData();
}

void QV_DeleteRoomMembers_ViewController::scrollViewWillBeginDragging(platform::ScrollView& scrollView) {
    QV_AddressbookSuper_QVController::scrollViewWillBeginDragging(scrollView);
    endEditingInKeyWindow();
}

// ---- ticking ----------------------------------------------------------------------------------

bool QV_DeleteRoomMembers_ViewController::mayTick(const memberData& member) const {
    // Without a room the role counts as 0, an ordinary member. The owner may tick administrators
    // and ordinary members, an administrator only ordinary members, and a user whose roleMark is 0
    // nobody.
    const int role = room ? zproommembers::roleInRoom(*room, member.userId) : 0;
    if (roleMark == zpmember::kOwner) return role != zpmember::kOwner;
    if (roleMark == zpmember::kAdmin) return !QV_ZPRoomMemberList_QVVC::isManger(role);
    return false;
}

std::shared_ptr<memberData> QV_DeleteRoomMembers_ViewController::memberAt(const platform::IndexPath& indexPath) const {
    return table().rowAt(indexPath);
}

void QV_DeleteRoomMembers_ViewController::didSelectedCheckBox(QCheckBox& checkBox, bool checked) {
    const int tag = checkBox.tag();
    // Undoes the tag set in cellForRow(): 2005 is section 2 (2005 / 1000), row 5 (2005 % 1000).
    // This holds while row numbers stay below kTagRows. Search results form a single section, so
    // there only the row counts.
    const auto member = memberAt(isSearching() ? platform::IndexPath{0, tag % kTagRows}
                                               : platform::IndexPath{tag / kTagRows, tag % kTagRows});
    if (!member) return;
    const std::string id = std::to_string(member->userId);
    const auto at = std::find(userIds.begin(), userIds.end(), id);
    // Looking the id up first keeps userIds free of duplicates, and reporting the same state twice
    // changes nothing.
    if (checked && at == userIds.end()) userIds.push_back(id);
    if (!checked && at != userIds.end()) userIds.erase(at);
}

void QV_DeleteRoomMembers_ViewController::confirmMethod() {
    if (!room) return;
    if (userIds.empty()) {
        AppDelegateHooks::shared().showAlert(localized("ZPGroup_PickMembersToRemove"));
        return;
    }
    // A copy, because userIds may change while the request is under way; the reply must be matched
    // with what was sent.
    const std::vector<std::string> asked = userIds;
    ZPServer::sharedServer().rooms().qv_deleteMembersWithRoomId(
        room->roomId.value_or(""), asked, reply()
                                              .onStart([this] {
                                                  wait = QV_ZPProgressIndicator::sharedInstance();
                                                  if (wait) wait->start();
                                              })
                                              .onOk([this, asked](const nlohmann::json& dict) {
                                                  stopWaiting();
                                                  // The reply is const, so the missing ids are filled
                                                  // into a copy.
                                                  nlohmann::json answer = dict;
                                                  // An answer that names nobody removed all it was asked.
                                                  if (!answer.is_object()) answer = nlohmann::json::object();
                                                  auto data = answer.find("data");
                                                  // Only a missing "delSucceedUserId" counts as "all
                                                  // removed". One that is present but empty is passed
                                                  // on as it is and removes nobody.
                                                  if (data == answer.end() || !data->is_object() ||
                                                      !data->contains("delSucceedUserId")) {
                                                      std::string all;
                                                      // Joins the ids with commas and none in front: 12
                                                      // and 7 become "12,7", the form deleteMembersIds()
                                                      // takes apart.
                                                      for (const auto& id : asked) all += (all.empty() ? "" : ",") + id;
                                                      // The nested braces make a JSON object with one key,
                                                      // not an array. Whatever "data" held before is
                                                      // replaced.
                                                      answer["data"] = {{"delSucceedUserId", all}};
                                                  }
                                                  membersRemoved(answer);
                                              }));
}

void QV_DeleteRoomMembers_ViewController::membersRemoved(const nlohmann::json& dict) {
    // Cleared before anything is checked, so members the server did not remove lose their ticks
    // too, whatever the answer looks like.
    userIds.clear();
    if (!dict.is_object()) return;
    if (auto msg = dict.find("resultMsg"); msg != dict.end() && msg->is_string() && !msg->get<std::string>().empty())
        AppDelegateHooks::shared().showAlert(msg->get<std::string>());
    std::string text;
    if (auto data = dict.find("data"); data != dict.end() && data->is_object()) {
        if (auto ids = data->find("delSucceedUserId"); ids != data->end()) {
            // A single id may come as a number: 42 is read as "42". With other types the text
            // stays empty and no member is taken out.
            if (ids->is_string())
                text = ids->get<std::string>();
            else if (ids->is_number_integer())
                text = std::to_string(ids->get<int64_t>());
            else
                ZPLOG_WARN("room members removed from {}: \"delSucceedUserId\" is no text; none taken",
                           room ? room->roomId.value_or("") : "");
        }
    }
    const auto removedIds = deleteMembersIds(text);
    const std::set<std::string> gone(removedIds.begin(), removedIds.end());
    std::vector<std::string> removed;
    if (room) {
        // The test also does the removal work, once for each member. The room id is filled in
        // before remove(), so the record names its room by then. The live room is told only if
        // there is one.
        std::erase_if(room->members, [&](const std::shared_ptr<memberData>& member) {
            if (!member || !gone.count(std::to_string(member->userId))) return false;
            if (chatRoom) chatRoom->removeUser(*member);
            if (!member->roomId) member->roomId = room->roomId;
            member->remove();
            // Holds only ids found in the room record; an id the server names but the record lacks
            // is not passed to the delegate.
            removed.push_back(std::to_string(member->userId));
            return true;
        });
    }
    // Called after the record has been updated, and also with an empty list when nobody was taken
    // out.
    if (auto listener = delegate.lock()) listener->deleteRoomMembers(*this, removed);
    if (isSearching()) {
        // During a search the matches stay on screen, so the removed members are taken out of them
        // and out of array, from which the next search is made. The grouped sections wait for the
        // next refresh().
        std::erase_if(memberSearchArray, [&](const std::shared_ptr<memberData>& member) {
            return member && gone.count(std::to_string(member->userId));
        });
        std::erase_if(array, [&](const std::shared_ptr<memberData>& member) {
            return member && gone.count(std::to_string(member->userId));
        });
        if (tableView) tableView->reloadData();
    } else {
        refresh();
    }
}

// ---- the table --------------------------------------------------------------------------------

int QV_DeleteRoomMembers_ViewController::numberOfSections(platform::TableView&) { return table().sectionCount(); }

int QV_DeleteRoomMembers_ViewController::numberOfRows(platform::TableView&, int section) {
    return table().rowCount(section);
}

std::shared_ptr<platform::TableViewCell> QV_DeleteRoomMembers_ViewController::cellForRow(
    platform::TableView&, const platform::IndexPath& indexPath) {
    // A new row every time: the boxes are the rows' own.
    auto cell = QV_ZPRoomMemberList_QVCell::initWithStyle(
        platform::TableViewCellStyle::Default, "cell_" + std::to_string(indexPath.section) + "_" + std::to_string(indexPath.row));
    auto member = memberAt(indexPath);
    // Without a member or a room the row stays blank.
    if (!member || !room) return cell;
    cell->curManager = std::to_string(room->userId);
    cell->room = room;
    cell->role = zproommembers::roleInRoom(*room, member->userId);
    cell->setData(member);
    // Rows the user may not tick end here and keep their role label; the others get a box in
    // addition.
    if (!mayTick(*member)) return cell;
    cell->roleLabel->setHidden(true);
    auto box = QCheckBox::initWithDelegate(std::static_pointer_cast<QV_DeleteRoomMembers_ViewController>(shared_from_this()));
    box->setFrame(Rect(platform::Screen::width() - kBoxInset, kBoxTop, kBoxSide, kBoxSide));
    // Section 2, row 5 gives 2005. didSelectedCheckBox() and didSelectRow() rely on this
    // numbering, so the three must change together.
    box->setTag(indexPath.section * kTagRows + indexPath.row);
    const std::string id = std::to_string(member->userId);
    // The row is new, so its tick has to be restored from userIds, or it would be lost on
    // scrolling or reloading.
    box->setChecked(std::find(userIds.begin(), userIds.end(), id) != userIds.end());
    cell->contentView()->addSubview(box);
    // Drops boxes that no longer sit in a view, so that the list does not grow with every row
    // made.
    std::erase_if(checkBoxArr, [](const std::shared_ptr<QCheckBox>& old) { return !old->superview(); });
    checkBoxArr.push_back(box);
    return cell;
}

double QV_DeleteRoomMembers_ViewController::heightForRow(platform::TableView&, const platform::IndexPath&) {
    return QV_ZPRoomMemberList_QVVC::kRowHeight;
}

double QV_DeleteRoomMembers_ViewController::heightForHeader(platform::TableView&, int) {
    return QV_ZPRoomMemberList_QVVC::kSectionHeaderHeight;
}

std::shared_ptr<platform::View> QV_DeleteRoomMembers_ViewController::viewForHeader(platform::TableView&, int section) {
    return table().header(section);
}

std::vector<std::string> QV_DeleteRoomMembers_ViewController::sectionIndexTitles(platform::TableView&) {
    return table().indexTitles();
}

int QV_DeleteRoomMembers_ViewController::sectionForSectionIndexTitle(platform::TableView&, const std::string&,
                                                                     int index) {
    // A position in the index strip need not be a section number, so table() translates it; the
    // title is not used.
    return table().sectionForIndex(index);
}

void QV_DeleteRoomMembers_ViewController::didSelectRow(platform::TableView& table, const platform::IndexPath& indexPath) {
    // A tap ticks a row and opens nothing: no pause after it, so that
    // several rows tapped in a row are all ticked.
    table.deselectRow(indexPath, true);
    auto member = memberAt(indexPath);
    if (!member || !room) return;
    // For managers the tap ends with a notice and no box changes, whatever the user's own role.
    if (QV_ZPRoomMemberList_QVVC::isManger(zproommembers::roleInRoom(*room, member->userId))) {
        AppDelegateHooks::shared().showAlert(localized("ZP_Can'tDeleteManager"));
        return;
    }
    // The same numbering as in cellForRow(); search results lie in section 0, so the row alone is
    // the tag.
    const int tag = isSearching() ? indexPath.row : indexPath.section * kTagRows + indexPath.row;
    for (const auto& box : checkBoxArr)
        if (box->tag() == tag && box->superview()) {
            box->setChecked(!box->checked());
            return;
        }
}
