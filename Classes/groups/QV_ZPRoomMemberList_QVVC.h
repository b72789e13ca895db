#pragma once

#include "QV_ZPActionSheet_QVVC.h"
#include "QV_ZPTableViewController.h"
#include "ZPHouseStyle.h"
#include "ZPMemberRole.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class TextField;
class View;
} // namespace platform
class QV_AddressbookSuper_QVController;
class QV_ContentModification_QVView;
class QV_RoomData;
class QV_ZPRoomMemberList_QVVC;
class QV_ZPUserObject;
class memberData;
struct ZPRoomChange;

// What a rename in the member list hands back: the member and the new text.
struct QV_ZPRoomMemberRename {
    std::string userId;
    std::string value;
};

// The opener of a member list that renames (type 4) hears the new name
// here and sends it to the server; the list has already stored it.
class QV_ZPRoomMemberList_QVVCDelegate {
public:
    virtual ~QV_ZPRoomMemberList_QVVCDelegate() = default;
    virtual void roomMemberListDelMember(QV_ZPRoomMemberList_QVVC& list, const std::shared_ptr<memberData>& member) = 0;
    virtual void roomMemberListDelMembers(QV_ZPRoomMemberList_QVVC& list, const std::vector<std::string>& userIds) = 0;
    virtual void roomMemberListAddNotesVC(QV_ZPRoomMemberList_QVVC& list, const QV_ZPRoomMemberRename& rename) = 0;
};

// The loading and grouping that the member list and the removal screen
// share: the room's stored members, the visibility filter, the one fetch
// of the whole membership and how its reply is stored, and the split of
// managers (roles 1 and 2) from the rest. Main thread only.
namespace zproommembers {

using Members = std::vector<std::shared_ptr<memberData>>;
// The page size of the one fetch; a reply shorter than this is complete.
inline constexpr int kFetchPageSize = 20000;

// The signed-in user's id as a number (0 without one).
int64_t myUserId();
// The room's stored members by role, then join time.
Members storedMembers(const QV_RoomData& room);
// With the room's members hidden (showMember off) only those of stored
// role 1 or 2 and the user's own row stay; the order is kept.
Members visibleMembers(const QV_RoomData& room, Members members);
// Whether the stored members need the fetch: their number differs from
// the room's member list, or there are none.
bool needsFetch(const QV_RoomData& room, const Members& stored);
// Stores a complete reply of "room/member/getMemberListByPage" (an array
// of member objects): new members get a row, stored ones their role and
// names refreshed; when the reply is complete (shorter than a page) the
// stored members it does not hold are dropped. Entries without a usable
// user id are skipped with a log line. The join time of the last entry
// goes on the room's conversation row. False when nothing could be stored.
bool storeFetchedMembers(const QV_RoomData& room, const std::shared_ptr<QV_ZPUserObject>& roomRow,
                         const nlohmann::json& list);
// The role of a member by its entry in room.members; 0 without one.
int roleInRoom(const QV_RoomData& room, int64_t userId);
// The managers-first split: with the members shown, or for a manager, the
// members whose room entry has role 1 or 2; otherwise the stored managers
// and, as the rest, only the user's own row.
void splitManagers(const QV_RoomData& room, const Members& members, Members& managers, Members& rest);
// The text that tells a member list and a removal screen which members
// match the search: the lower-cased display name holds the lower-cased
// text.
Members searchMembers(const QV_RoomData& room, const Members& members, const std::string& text);
// A text as the member searches compare it: lower-cased.
std::string searchFolded(const std::string& text);
// The positions of the folded names that hold `text`, folded.
std::vector<size_t> positionsHolding(const std::vector<std::string>& folded, const std::string& text);
// searchMembers over one list for a run of keystrokes: the display names
// are read (the friend remarks in one query) and folded once, when it is
// made; each keystroke then only scans them.
class MemberSearch {
public:
    MemberSearch(const QV_RoomData& room, Members members);
    // The members whose display name holds `text`, in the list's order.
    Members find(const std::string& text) const;
    // Whether the names still read as they did for this room: the same
    // owner and the same signed-in user.
    bool fits(const QV_RoomData& room) const;

private:
    Members members_;
    std::vector<std::string> folded_;
    int64_t ownerId_ = 0;
    int64_t myId_ = 0;
};
// A white search bar `height` high under the header as the table's header
// view, holding the contact lists' search field, with the dimming cover
// below it.
void addSearchBar(QV_AddressbookSuper_QVController& screen, double height);

// The table of a grouped member screen: the sections under their titles,
// or, while searching, the one section of the search results.
struct Table {
    bool searching;
    const std::vector<std::string>& titles;
    const std::vector<Members>& sections;
    const Members& found;
    bool hasManagers;

    int sectionCount() const;
    int rowCount(int section) const;
    std::shared_ptr<memberData> rowAt(const platform::IndexPath& indexPath) const;
    // A 30-point header with the title 16 points in.
    std::shared_ptr<platform::View> header(int section) const;
    // The section index: every title but the managers'.
    std::vector<std::string> indexTitles() const;
    int sectionForIndex(int index) const;
};

} // namespace zproommembers

// A group's members in full screen: the managers first under their own
// title, everyone else in sections by the initial of the nickname, with a
// search field. `type` decides what a row does: 1 opens the member's
// profile, 2 offers mute durations and sends the choice, 4 (the owner)
// renames the member as the owner sees him, or the owner's own group
// nickname. A complete stored member table is shown at once; otherwise the
// whole membership is fetched once and stored.
//
// The opener sets room, type, delegate (type 4) and the title, then init(),
// then pushes it. Main thread only.
class QV_ZPRoomMemberList_QVVC : public QV_ZPTableViewController, public QV_ZPActionSheet_QVVCDelegate {
public:
    static constexpr uint64_t kTypeBrowse = 1;
    static constexpr uint64_t kTypeMute = 2;
    static constexpr uint64_t kTypeRename = 4;
    static constexpr double kSearchBarHeight = 50;
    static constexpr double kSectionHeaderHeight = 30;
    static constexpr double kRowHeight = 60;
    // "For good": the mute the server keeps until it is lifted.
    static constexpr int64_t kMuteForGood = 1471228928;
    // The mute sheet's rows, in order, and the seconds each adds to now
    // (-1: lift the mute, -2: for good).
    struct MuteChoice {
        const char* key;
        int64_t seconds;
    };
    static const std::vector<MuteChoice>& muteChoices();
    static platform::Color sectionTitleColor() { return ZPHouseStyle::kCaptionGrey; } // 140, 154, 184

    QV_ZPRoomMemberList_QVVC();
    ~QV_ZPRoomMemberList_QVVC() override;
    void init();

    std::shared_ptr<QV_RoomData> room;
    uint64_t type = kTypeBrowse;
    std::weak_ptr<QV_ZPRoomMemberList_QVVCDelegate> delegate;

    std::shared_ptr<QV_ZPUserObject> user;
    zproommembers::Members array;
    zproommembers::Members managerMemberDataArr;
    std::vector<std::string> indexArray;
    std::vector<zproommembers::Members> letterResultArr;
    zproommembers::Members searchArray;
    // The folded names of `array` while a search runs; made at its first
    // keystroke, made again when the room's owner changes, dropped when the
    // field is emptied, the list reloads or the screen shows again.
    std::optional<zproommembers::MemberSearch> memberSearch;
    std::shared_ptr<platform::TextField> seekTextField;
    std::shared_ptr<memberData> currentMember;
    // The rename editor while it is shown.
    std::shared_ptr<QV_ContentModification_QVView> renameView;
    // Groupings started and the last one shown.
    int64_t groupingsStarted() const { return groupingGeneration_; }
    int64_t groupingsShown() const { return shownGeneration_; }

    void defaultSortMethod();
    void QV_getServerData() override;
    void QV_scrollToPageUp() override;
    void QV_scrollToPageDown() override;
    void refresh();
    // A command of the room applied elsewhere: members who left, joined or
    // changed are shown as they are stored now.
    void roomChanged(const ZPRoomChange& change);
    void textFieldDidChange(platform::TextField& field);
    bool isSearching() const;
    // The row's member: of searchArray while searching, else of its section.
    std::shared_ptr<memberData> memberAt(const platform::IndexPath& indexPath) const;
    std::shared_ptr<memberData> getCurrentLoginMerber() const;
    static bool isManger(int role) { return zpmember::isManager(role); }
    zproommembers::Table table() const {
        return {isSearching(), indexArray, letterResultArr, searchArray, !managerMemberDataArr.empty()};
    }
    void onDisableSay(const std::shared_ptr<memberData>& member);
    void actionSheet(QV_ZPActionSheet_QVVC& sheet, int index) override;
    void openRenameEditor(const std::shared_ptr<memberData>& member);
    void applyRename(const std::shared_ptr<memberData>& member, const std::string& text);

    // ---- the table
    int numberOfSections(platform::TableView&) override;
    int numberOfRows(platform::TableView&, int section) override;
    std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView&, const platform::IndexPath&) override;
    double heightForRow(platform::TableView&, const platform::IndexPath&) override;
    double heightForHeader(platform::TableView&, int section) override;
    std::shared_ptr<platform::View> viewForHeader(platform::TableView&, int section) override;
    std::vector<std::string> sectionIndexTitles(platform::TableView&) override;
    int sectionForSectionIndexTitle(platform::TableView&, const std::string& title, int index) override;
    void didSelectRow(platform::TableView& table, const platform::IndexPath& indexPath) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    void customSearchTextField();

    int64_t groupingGeneration_ = 0;
    int64_t shownGeneration_ = 0;
    bool initialised_ = false;
};

// Groups the rest of a member list under the pinyin initials of the
// nicknames on the worker pool and puts a non-empty managers list in front
// under its own title; `done` gets titles and sections on the main loop.
void zproommembersGroup(const zproommembers::Members& managers, const zproommembers::Members& rest,
                        std::function<void(std::vector<std::string>, std::vector<zproommembers::Members>)> done);
