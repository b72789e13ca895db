#pragma once

#include "QV_AddressbookSuper_QVController.h"
#include "QV_ZPRoomMemberList_QVVC.h"
#include "ZPMemberRole.h"
#include "ZPSelector.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

class QV_ContentModification_QVView;
class QV_RoomData;
class memberData;

// The role picker: one member of a group room, chosen by a row tap and
// handed to the opener, which makes the change (the picker sends nothing).
// Types:
//  - kTypeMention (1), the chat's "@": the members but me, invisible
//    members (role 4) and monitors (5), by card name; for the owner and
//    the administrators the all-members entry (userId 0, idStr the room
//    JID, "ZP_AtALL", role 10) is the first row.
//  - kTypeNewOwner (7), group management's transfer: as type 1 without the
//    all-members entry; a tap asks in a dialog naming the member, and only
//    its confirm hands him over.
//  - kTypeAdministrator (2), kTypeInvisible (8), kTypeMonitor (9): every
//    member with his role text, me included, by role and join time; for a
//    viewer who is not the owner the invisible members and monitors but me
//    are left out. A tap on a member the type cannot take shows a toast and
//    leaves the picker open (refusals()).
// Members whose id is in existSet are left out. The members come from the
// room's member table; a room without stored members uses room->members.
// The list stands in pinyin letter sections as the member list groups
// them; the search field above it filters by the name the viewer sees.
//
// Create with std::make_shared, set room, type, delegate and didSelect,
// init(), push. didSelect runs with the delegate and the chosen member
// (or the all-members entry); the picker closes after it returns. A saved
// label (zpcontacts::kLabelVCRefreshNotification) closes it too. Main
// thread only.
class QV_ZPSelFriend_QVVC : public QV_AddressbookSuper_QVController {
public:
    using Members = zproommembers::Members;
    static constexpr int kTypeMention = 1;
    static constexpr int kTypeAdministrator = 2;
    static constexpr int kTypeNewOwner = 7;
    static constexpr int kTypeInvisible = 8;
    static constexpr int kTypeMonitor = 9;
    static constexpr int kEveryoneRole = zpmember::kEveryone;
    static constexpr double kRowHeight = 60;
    static constexpr double kSectionHeaderHeight = 30;
    static constexpr double kSearchBarHeight = 50;
    static constexpr const char* kCellIdentifier = "selFriendCell";
    // The new owner's dialog: 20 points from the sides, this high.
    static constexpr double kTransferDialogInset = 20;
    static constexpr double kTransferDialogHeight = 228;

    QV_ZPSelFriend_QVVC();
    ~QV_ZPSelFriend_QVVC() override;

    // ---- set by the opener
    std::shared_ptr<QV_RoomData> room;
    int type = kTypeMention;
    std::weak_ptr<ZPSelectorTarget> delegate;
    std::function<void(ZPSelectorTarget&, const std::shared_ptr<memberData>&)> didSelect;
    std::set<std::string> existSet;

    void init();

    // ---- the list
    // The members offered, in order (the all-members entry first when it
    // is offered); the search reads them.
    Members array;
    // The name the viewer sees for each entry of `array`, read once per
    // load (the friend remarks in one query).
    std::vector<std::string> names;
    // The same names folded for the search (zproommembers::searchFolded),
    // so a keystroke only scans them.
    std::vector<std::string> foldedNames;
    std::vector<std::string> indexArray;
    std::vector<Members> letterResultArr;
    // The search's matches while the field holds text.
    Members searchResults;
    std::shared_ptr<memberData> allMemberData;
    // Type 7: the member of the open dialog.
    std::shared_ptr<memberData> transferMember;
    std::shared_ptr<QV_ContentModification_QVView> transferDialog;

    void getDataArrayByType();
    // The sections of the latest load are shown (the grouping runs on the
    // worker pool; an older grouping that ends later is dropped).
    bool isGrouped() const { return groupingShown_ == groupingStarted_; }
    // The member shown at `indexPath` (search results or sections).
    std::shared_ptr<memberData> memberAt(const platform::IndexPath& indexPath) const;
    std::optional<platform::IndexPath> indexPathOfMember(int64_t userId) const;
    // The name `member` is listed under here.
    std::string nameOf(const memberData& member) const;
    // A member's name card, else his nickname.
    static std::string shownName(const memberData& member);
    // The role text of types 2, 8 and 9.
    static std::string positionStrRole(int role);
    // The refusal's text key for a tap on a member of that role, or null
    // when the type takes him.
    static const char* refusalFor(int type, int role);
    // The all-members entry of a room.
    static std::shared_ptr<memberData> everyoneEntry(const QV_RoomData& room);
    // The titles and sections with the all-members entry placed first: at
    // the top of the first section when a "#" section exists, else in a "#"
    // section of its own in front (when there are sections at all).
    static void insertToTopWithTitleArr(std::vector<std::string>& titles, std::vector<Members>& sections,
                                        const std::shared_ptr<memberData>& everyone);

    // The offered members of the type for the signed-in user, from the
    // member table (or room.members), existSet's ids left out.
    static Members offeredMembers(const QV_RoomData& room, int type, const std::set<std::string>& existSet);
    // The names the viewer sees (the owner's remark for the owner, the
    // friend remark, the nickname), all friend remarks read in one query.
    static std::vector<std::string> namesOf(const QV_RoomData& room, const Members& members);
    // The names folded for the search, once per load.
    static std::vector<std::string> foldedOf(const std::vector<std::string>& names);
    // The positions of the folded names (foldedOf) that contain `text`,
    // folded.
    static std::vector<size_t> matching(const std::vector<std::string>& folded, const std::string& text);

    // ---- picking
    void textFieldDidChange(platform::TextField& field) override;
    void QV_cancelBtnAction();
    void didSelectRow(platform::TableView& table, const platform::IndexPath& indexPath) override;
    // The choice of one member by the rules of the type.
    void chooseMember(const std::shared_ptr<memberData>& member);
    // The type-7 dialog's buttons (0 cancel, 1 confirm) and its close.
    void transferDialogAnswered(long index);
    void closeTransferDialog();

    // ---- the table
    int numberOfSections(platform::TableView&) override;
    int numberOfRows(platform::TableView&, int section) override;
    std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView&, const platform::IndexPath&) override;
    double heightForRow(platform::TableView&, const platform::IndexPath&) override { return kRowHeight; }
    double heightForHeader(platform::TableView&, int) override { return kSectionHeaderHeight; }
    std::shared_ptr<platform::View> viewForHeader(platform::TableView&, int section) override;
    std::vector<std::string> sectionIndexTitles(platform::TableView&) override;

protected:
    void viewDidLoad() override;

private:
    zproommembers::Table table() const;
    void handOver(const std::shared_ptr<memberData>& member);
    void reloadShown();
    std::unordered_map<const memberData*, size_t> positionOf_;
    bool initialised_ = false;
    bool handedOver_ = false;
    int64_t groupingStarted_ = 0;
    int64_t groupingShown_ = 0;
};
