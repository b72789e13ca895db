// The member picker over given people (addressBookArr): the phone contacts
// screen's invitation into its phone-contact group. All are ticked at
// start; Confirm asks the server to add the ticked ones to the room, and
// only its agreement hands the picker to didSelect and closes it.
#include "QV_ZPSelectFriends_QVVC.h"

#include "QV_RoomData.h"
#include "QV_ZPConstant.h"
#include "QV_ZPUserObject.h"
#include "ZPReply.h"
#include "ZPServer+Room.h"

#include <nlohmann/json.hpp>

namespace {

std::string selectFriendsOfferedName(const QV_ZPUserObject& person) {
    return person.remarkName && !person.remarkName->empty() ? *person.remarkName : person.userNickname;
}

} // namespace

void QV_ZPSelectFriends_QVVC::initAddressBookMembers() {
    buildPicker(localized("ZPCalls_InviteMembers"), true);
    std::vector<std::shared_ptr<QV_ZPUserObject>> offered;
    for (const auto& person : addressBookArr)
        if (person && !person->userId.empty()) offered.push_back(person);
    letterResultArr = {offered};
    std::vector<std::string> titles;
    for (const auto& person : offered) titles.push_back(selectFriendsOfferedName(*person));
    setRows(titles);
    for (std::size_t i = 0; i < offered.size(); ++i) tapRow(i);
}

void QV_ZPSelectFriends_QVVC::inviteAddressBookMembers() {
    if (!room || !room->roomId || room->roomId->empty()) return;
    nlohmann::json ids = nlohmann::json::array();
    for (int64_t index : set)
        if (auto person = chosenEntry(index)) ids.push_back(person->userId);
    if (ids.empty()) return;
    inviteOwner_ = std::make_shared<int>(0);
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    auto answer = zpreply(inviteOwner_)
                      .onOk([weak] {
                          auto screen = std::static_pointer_cast<QV_ZPSelectFriends_QVVC>(weak.lock());
                          if (!screen) return;
                          if (screen->didSelect) screen->didSelect(*screen);
                          screen->actionQuit();
                      })
                      .onFail([] { return 1; })
                      .onError([] { return 1; });
    ZPServer::sharedServer().rooms().QV_addRoomMemberWithRoomIdUserArrayToView(*room->roomId, ids, answer);
}

void QV_ZPSelectFriends_QVVC::addPhoneContact(const std::string& userId, const std::string& name) {
    auto user = std::make_shared<QV_ZPUserObject>();
    user->userId = userId;
    user->userNickname = name;
    existSet.insert(userId);
    addressBookArr.push_back(std::move(user));
}
