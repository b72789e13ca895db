#pragma once

#include "RunLoop.h"
#include "ZPPickerScreen.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace platform {
class TextField;
}
class QV_RoomData;
class QV_ZPRoomObject;
class QV_ZPUserObject;
class ZPGroupCreation;

// The friend picker: the stored friends (and me first, with isShowMySelf)
// in one section, a search field above them, several to choose; with type
// kTypeRoomMembers the members of `room` instead (its loaded members, else
// the stored ones; me only with isShowMySelf). Ids in existSet are not
// offered. The confirm button hands the picker to didSelect with the
// choice in `set` and closes it. With type kTypeLabelMembers (the label
// form's member picker) the friends come in the order of their names'
// initials, existSet's ids are offered ticked, the choice is read from
// userIds and userNames, Confirm hands it over also when nothing is ticked,
// and a saved label (zpcontacts::kLabelVCRefreshNotification) closes the picker. With
// addressBookArr (the phone contacts screen's picker for its phone-contact
// group) those records are offered instead, all ticked at start; Confirm
// invites the ticked ones into `room` ("room/member/update") and, once the
// server agrees, hands the picker to didSelect and closes it.
//
// With isNewRoom the picks make a new group (QV_ZPSelectFriends_QVVC+NewRoom.cpp):
// at least two friends (one more besides forRoomUser with isForRoom); a
// `room` without a server id is created (the chat room, "room/add" named
// after me and the picks, its row stored, the chat opened), one with an id
// (the create-group form's) takes the picks as members; "room/member/update"
// then hands the picker to didSelect and closes it. Friends already in
// `room` and the one-to-one partner are not offered. Create, set the entry
// fields, init(), push.
class QV_ZPSelectFriends_QVVC : public ZPPickerScreen {
public:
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
    // kTypeFriends or kTypeRoomMembers.
    int type = kTypeFriends;
    std::set<std::string> existSet;
    // People offered instead of the stored friends (see above).
    std::vector<std::shared_ptr<QV_ZPUserObject>> addressBookArr;
    // One phone contact of the addressBookArr form, offered ticked.
    void addPhoneContact(const std::string& userId, const std::string& name);
    static constexpr int kTypeFriends = 0;
    static constexpr int kTypeRoomMembers = 3;
    static constexpr int kTypeLabelMembers = 4;

    // ---- read back by didSelect
    // The picks in the order they were made, each id once, with their
    // names and records in step; kept across searches. Unlike `set` they
    // stay exact past row 999.
    std::vector<std::string> userIds;
    std::vector<std::string> userNames;
    std::vector<std::shared_ptr<QV_ZPUserObject>> pickedRows;
    // The chosen entries as section x 1000 + row: of searchArray (section
    // 0) while the search field holds text, else of letterResultArr.
    std::vector<int64_t> set;
    std::shared_ptr<platform::TextField> seekTextField;
    std::vector<std::shared_ptr<QV_ZPUserObject>> searchArray;
    std::vector<std::vector<std::shared_ptr<QV_ZPUserObject>>> letterResultArr;
    // The entry a number of `set` names: searchArray at index % 1000 while
    // the search field holds text, else letterResultArr at section
    // index / 1000, row index % 1000; null outside them.
    std::shared_ptr<QV_ZPUserObject> chosenEntry(int64_t index) const;
    static constexpr int64_t kSectionStride = 1000;

    // Lists the friends whose name holds the search field's text (all of
    // them for an empty field); the choice starts again.
    void searchFriends();

    static constexpr double kSearchHeight = 44;

    // ---- kTypeLabelMembers (userIds and userNames: existSet's first, then
    // the others in ticking order)
    // The friends listed now (all, or those the search matches), in row
    // order.
    std::vector<std::shared_ptr<QV_ZPUserObject>> labelRows;

    // ---- isNewRoom
    // What confirm sent: the picks, each id once (the partner of isForRoom
    // last, without a phone-contact list).
    std::vector<std::string> userIdsArray;
    std::vector<std::string> userNamesArray;
    // The creation under way, when the room had no server id.
    std::shared_ptr<ZPGroupCreation> creation;
    // The new room's chat (roomJid, chatRoom, room, its row), pushed.
    void onNewRoom();
    static constexpr double kConfirmPause = 1;
    // The plus menu's and my groups' "new group": unless the server keeps
    // groups from ordinary users, pushes a new-group picker whose room
    // holds the signed-in user as its owner.
    static void openForNewGroup();

protected:
    void didTapRow(std::size_t index) override;
    void didConfirm() override;

private:
    // The kTypeLabelMembers forms (QV_ZPSelectFriends_QVVC+Label.cpp).
    void initLabelMembers();
    void searchLabelMembers();
    void tapLabelMember(std::size_t index);
    void confirmLabelMembers();
    // The addressBookArr form (QV_ZPSelectFriends_QVVC+AddressBook.cpp).
    void initAddressBookMembers();
    void inviteAddressBookMembers();
    // The owner of the latest invitation's reply: a new invitation lets the
    // last one's go, so only the latest is heard, and leaving the picker
    // does not cancel it.
    std::shared_ptr<const void> inviteOwner_;
    bool markingRows_ = false;
    // The rows shown now, in row order.
    const std::vector<std::shared_ptr<QV_ZPUserObject>>& shownRows() const;
    // A tap changed row `index`: its pick follows its mark.
    void followPick(std::size_t index);
    // Marks the shown rows that are picked.
    void markPickedRows();
    // The new-group forms (QV_ZPSelectFriends_QVVC+NewRoom.cpp).
    void confirmNewRoom();
    void createNewRoom();
    void addNewRoomMembers();
    bool confirmPaused_ = false;
    platform::TimerToken confirmPause_;
};
