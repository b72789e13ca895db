#pragma once

#include "AlertViewDelegate.h"
#include "LetterIndexNavigationView.h"
#include "QCheckBox.h"
#include "QV_AddressbookSuper_QVController.h"
#include "RunLoop.h"
#include "ZPMemberRole.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace platform {
class Button;
class TextField;
}
class QV_RoomData;
class memberData;
class QV_ZPRoomObject;
class QV_ZPUserObject;
class ZPGroupCreation;

// The picker of friends or room members with check boxes: the people in
// pinyin letter sections ("#" last) with a letter index, a search field
// above them (one section of matches, no index), and a confirm button in
// the header. Modes by `type`:
//  - kTypeFriends (0, and 7 or more): the stored friends (me first with
//    isShowMySelf); ids in existSet are shown with a disabled, empty box.
//  - kTypeRoomMembers (3): the members of `room` but me; existSet's ids
//    are left out.
//  - kTypeAtMember (1) and kTypeSetAdmin (2), single choice without boxes:
//    the members of `room` but me with an all-members entry first (1), or
//    all of them with their role texts (2; the owner's row refuses with a
//    toast); a row tap sets selectedMember, hands the picker to didSelect
//    and closes it. existSet's ids are left out.
//  - kTypeLabelMembers (4): the friends, existSet's ids picked at the
//    first load; a saved label (zpcontacts::kLabelVCRefreshNotification)
//    closes the picker, with isShowAlert confirm asks whether to save the
//    picks as a label.
//  - kTypeGiven (5): the caller's `array`; boxes in disableSet disabled.
//  - kTypeDisabledBoxes (6): the friends, existSet's ids picked at the
//    first load, boxes in disableSet disabled.
//  - addressBookArr (the phone-contact form): those people instead of the
//    friends, all picked at the first load.
// Friends already in `room` and the one-to-one partner of isForRoom are not
// offered. A row of existSet's ids ignores taps.
//
// Confirm (onAdd) ignores taps within a second of the last one, builds
// userIdsArray and userNamesArray from the picks and then: with isNewRoom
// the picks make a new group (QV_ZPSelectFriends_QVVC+NewRoom.cpp; at least
// two friends, or one more besides forRoomUser with isForRoom): a `room`
// without a server id is created (the chat room, "room/add" named after me
// and the picks, its row stored, the chat opened), one with an id (the
// create-group form's) takes the picks as members and opens its chat. With
// a chatRoom given the picks are added to `room` ("room/member/update"),
// except to a room that verifies joins and that I do not own: then they
// are handed to didSelect without asking. A member result hands the picker
// to didSelect and closes it. Every other mode hands the picker to
// didSelect and closes it.
//
// Create, set the entry fields, init(), push. Main thread only.
class QV_ZPSelectFriends_QVVC : public QV_AddressbookSuper_QVController,
                                public QCheckBoxDelegate,
                                public LetterIndexNavigationViewDelegate,
                                public platform::AlertViewDelegate {
public:
    using UserRef = std::shared_ptr<QV_ZPUserObject>;
    static constexpr int kTypeFriends = 0;
    static constexpr int kTypeAtMember = 1;
    static constexpr int kTypeSetAdmin = 2;
    // The all-members entry's role.
    static constexpr int kRoleAllMembers = zpmember::kEveryone;
    static constexpr int kTypeRoomMembers = 3;
    static constexpr int kTypeLabelMembers = 4;
    static constexpr int kTypeGiven = 5;
    static constexpr int kTypeDisabledBoxes = 6;
    static constexpr int64_t kSectionStride = 1000;
    static constexpr double kSearchHeight = 44;
    static constexpr double kConfirmPause = 1;
    static constexpr double kEmptyListConfirmDelay = 0.1;
    static constexpr int kLabelAlertTag = 2457;
    static constexpr const char* kCellIdentifier = "selectFriendsCell";

    QV_ZPSelectFriends_QVVC();
    ~QV_ZPSelectFriends_QVVC() override;
    void init();

    // ---- entry fields
    std::shared_ptr<QV_RoomData> room;
    bool isNewRoom = false;
    // With isNewRoom: the group grows out of the one-to-one chat with
    // forRoomUser, who joins it without being picked.
    bool isForRoom = false;
    std::shared_ptr<QV_ZPUserObject> forRoomUser;
    bool isShowMySelf = false;
    std::shared_ptr<QV_ZPRoomObject> chatRoom;
    std::weak_ptr<void> delegate;
    std::function<void(QV_ZPSelectFriends_QVVC& picker)> didSelect;
    int type = kTypeFriends;
    std::set<std::string> existSet;
    std::set<std::string> disableSet;
    // People offered instead of the stored friends (see above).
    std::vector<UserRef> addressBookArr;
    // One phone contact of the addressBookArr form, offered picked.
    void addPhoneContact(const std::string& userId, const std::string& name);
    // After confirming, ask whether to save the picks as a label; the
    // answer "save" calls alertAction and leaves the picker open.
    bool isShowAlert = false;
    std::function<void(QV_ZPSelectFriends_QVVC& picker)> alertAction;

    // ---- read back by didSelect
    // The picks in the order they were made, each id once, with their
    // names and records in step; kept across searches and reloads. Unlike
    // `set` they stay exact past row 999.
    std::vector<std::string> userIds;
    std::vector<std::string> userNames;
    std::vector<UserRef> pickedRows;
    // Types 1 and 2: the member chosen (or the all-members entry).
    std::shared_ptr<memberData> selectedMember;
    // The checked rows as section x 1000 + row of the list as shown when
    // checked: of searchArray (section 0) while the search field holds
    // text, else of letterResultArr. Each number once.
    std::vector<int64_t> set;
    // The list the sections are made of, and the sections.
    std::vector<UserRef> array;
    std::vector<std::string> indexArray;
    std::vector<std::vector<UserRef>> letterResultArr;
    // The entry a number of `set` names: searchArray at index % 1000 while
    // the search field holds text, else letterResultArr at section
    // index / 1000, row index % 1000; null outside them.
    UserRef chosenEntry(int64_t index) const;
    bool isPicked(const std::string& userId) const;
    // The row showing the user now (search results or sections).
    std::optional<platform::IndexPath> indexPathOfUser(const std::string& userId) const;
    // The box of the row shown at `indexPath`, or null when off screen.
    std::shared_ptr<QCheckBox> boxAt(const platform::IndexPath& indexPath) const;
    std::vector<std::shared_ptr<QCheckBox>> checkBoxArr;
    std::shared_ptr<platform::Button> finishBtn;
    std::shared_ptr<platform::View> searchArea;
    std::shared_ptr<::LetterIndexNavigationView> letterIndexView;
    // Groupings started and the last one shown.
    int64_t groupingsShown() const { return shownGeneration_; }

    // ---- the lists
    void getDataArrayByType();
    void refresh();
    void getArrayData();
    void getGroupATRoomMembersArray();
    void getRoomMembersArray();
    void getSelUserTypeSelMembersArray();
    // The role text of a type-2 row.
    static std::string positionStrRole(int role);
    void textFieldDidChange(platform::TextField& field) override;
    // Empties the search field, hides the keyboard and reloads the list.
    void QV_cancelBtnAction();
    void QV_scrollToPageUp() override;

    // ---- picking
    void didSelectedCheckBox(QCheckBox& checkBox, bool checked) override;
    // The confirm button.
    void onAdd();

    // ---- isNewRoom and adding to a room
    // What confirm sent: the picks, each id once (the partner of isForRoom
    // last, without a phone-contact list).
    std::vector<std::string> userIdsArray;
    std::vector<std::string> userNamesArray;
    // The creation under way, when the room had no server id.
    std::shared_ptr<ZPGroupCreation> creation;
    // The new room's chat (roomJid, chatRoom, room, its row), pushed.
    void onNewRoom();
    // The plus menu's and my groups' "new group": unless the server keeps
    // groups from ordinary users, pushes a new-group picker whose room
    // holds the signed-in user as its owner.
    static void openForNewGroup();

    // ---- the label question (tag kLabelAlertTag)
    void alertViewClickedButtonAtIndex(platform::AlertView& alert, int buttonIndex) override;

    void LetterIndexNavigationView(::LetterIndexNavigationView& bar, int64_t index) override;

    // ---- the table
    int numberOfSections(platform::TableView&) override;
    int numberOfRows(platform::TableView&, int section) override;
    std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView&, const platform::IndexPath&) override;
    double heightForRow(platform::TableView&, const platform::IndexPath&) override;
    double heightForHeader(platform::TableView&, int section) override;
    std::shared_ptr<platform::View> viewForHeader(platform::TableView&, int section) override;
    std::vector<std::string> sectionIndexTitles(platform::TableView&) override;
    void didSelectRow(platform::TableView& table, const platform::IndexPath& indexPath) override;
    void scrollViewWillBeginDragging(platform::ScrollView& scrollView) override;

protected:
    void viewDidLoad() override;

private:
    void customView();
    bool isMemberType() const { return type >= kTypeAtMember && type <= kTypeRoomMembers; }
    bool isSingleChoice() const { return type == kTypeAtMember || type == kTypeSetAdmin; }
    // Lists the members of `room` (see the types above).
    void loadMembers(bool sortByName, bool withAllEntry);
    void didSelectMember(const UserRef& row);
    bool isPhoneContactMode() const { return !addressBookArr.empty(); }
    // Groups `array` into the sections; the empty new-group list confirms
    // by itself.
    void groupArray();
    void reloadShown();
    UserRef rowAt(const platform::IndexPath& indexPath) const;
    // One check or uncheck of the entry shown at `position`.
    void applyPick(const UserRef& person, int64_t position, bool checked);
    void addPick(const UserRef& person);
    // Confirm's step for the delegate: the label question, or didSelect
    // and close.
    void handOver();
    void askToSaveLabel();
    // The new-group forms (QV_ZPSelectFriends_QVVC+NewRoom.cpp).
    void createNewRoom();
    void addRoomMembers();

    // The member behind each member row, and the name it is searched by.
    std::map<const QV_ZPUserObject*, std::shared_ptr<memberData>> memberOfRow_;
    std::map<const QV_ZPUserObject*, std::string> searchNameOfRow_;
    bool initialised_ = false;
    bool firstLoad_ = true;
    int64_t shownGeneration_ = 0;
    bool confirmPaused_ = false;
    platform::TimerToken confirmPause_;
    platform::TimerToken emptyListConfirm_;
};
