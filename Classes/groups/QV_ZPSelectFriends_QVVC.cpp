#include "QV_ZPSelectFriends_QVVC.h"

#include "QV_RoomData.h"
#include "QV_ZPConstant.h"
#include "QV_ZPUserObject.h"
#include "ScrollView.h"
#include "TextField.h"
#include "ZPServer.h"
#include "memberData.h"

#include <algorithm>
#include <set>

namespace {

// Rows that are no friend: the system accounts, the new-friends entry and
// the payment notices.
bool selectFriendsIsListed(const QV_ZPUserObject& person) {
    if (person.userId.empty() || person.userId == "1100" || person.userId == "10001") return false;
    return person.userId.rfind("100", 0) != 0 || person.userId.size() != 5;
}

std::string selectFriendsName(const QV_ZPUserObject& person) {
    return person.remarkName && !person.remarkName->empty() ? *person.remarkName : person.userNickname;
}

// A room member as a row: its user id, its own name, its card as the
// shown name.
std::shared_ptr<QV_ZPUserObject> selectFriendsMemberRow(const memberData& member) {
    auto row = std::make_shared<QV_ZPUserObject>();
    row->userId = std::to_string(member.userId);
    row->userNickname = member.userName.value_or(member.userNickName.value_or(row->userId));
    if (member.cardName && !member.cardName->empty()) row->remarkName = member.cardName;
    return row;
}

} // namespace

void QV_ZPSelectFriends_QVVC::init() {
    if (type == kTypeLabelMembers) return initLabelMembers();
    if (!addressBookArr.empty()) return initAddressBookMembers();
    const bool members = type == kTypeRoomMembers;
    buildPicker(localized(members ? "ZPCalls_InviteMembers" : (isNewRoom ? "ZP_LaunchGroupChat" : "ZP_Card")), true);
    std::vector<std::shared_ptr<QV_ZPUserObject>> friends;
    const auto& myself = ZPServer::sharedServer().myself;
    const std::string myId = myself ? myself->userId : std::string();
    if (isShowMySelf && myself && !existSet.count(myId)) friends.push_back(myself);
    // Friends already in the room, and the one-to-one partner of a group
    // grown from that chat, are not offered.
    std::set<std::string> present;
    if (!members && room)
        for (const auto& member : room->members)
            if (member) present.insert(std::to_string(member->userId));
    if (isForRoom && forRoomUser) present.insert(forRoomUser->userId);
    const auto offered = [&](const std::string& id) {
        return !existSet.count(id) && !present.count(id) && !(myself && id == myId);
    };
    if (members) {
        memberData::MemberList list = room ? room->members : memberData::MemberList{};
        if (list.empty() && room && room->roomId)
            list = memberData::fetchAllMembers(*room->roomId).value_or(memberData::MemberList{});
        for (const auto& member : list)
            if (member && member->userId != 0 && offered(std::to_string(member->userId)))
                friends.push_back(selectFriendsMemberRow(*member));
    } else {
        const auto stored = QV_ZPUserObject::sharedUserInstance()->QV_fetchAllFriendsFromLocal();
        for (const auto& person : stored.value_or(QV_ZPUserObject::UserList::value_type{}))
            if (person && selectFriendsIsListed(*person) && offered(person->userId)) friends.push_back(person);
    }
    const bool nobody = friends.empty();
    letterResultArr = {friends};
    if (qv_tableBody) {
        seekTextField = std::make_shared<platform::TextField>(
            platform::Rect(10, 6, qv_tableBody->bounds().width() - 20, kSearchHeight - 12));
        seekTextField->setPlaceholder(localized("ZPPicks_SearchFriends"));
        seekTextField->setBorderStyle(platform::TextBorderStyle::RoundedRect);
        std::weak_ptr<platform::ViewController> weak = weak_from_this();
        seekTextField->delegate().didChange = [weak](platform::TextField&) {
            if (auto self = weak.lock()) static_cast<QV_ZPSelectFriends_QVVC&>(*self).searchFriends();
        };
        qv_tableBody->addSubview(seekTextField);
    }
    searchFriends();
    // Nobody to pick: the new group's confirm says how many it needs.
    if (isNewRoom && nobody) {
        std::weak_ptr<platform::ViewController> weak = weak_from_this();
        platform::RunLoop::main().scheduleTimer(0.1, false, [weak] {
            if (auto self = weak.lock()) static_cast<QV_ZPSelectFriends_QVVC&>(*self).confirm();
        });
    }
}

const std::vector<std::shared_ptr<QV_ZPUserObject>>& QV_ZPSelectFriends_QVVC::shownRows() const {
    static const std::vector<std::shared_ptr<QV_ZPUserObject>> none;
    if (seekTextField && !seekTextField->text().empty()) return searchArray;
    return letterResultArr.empty() ? none : letterResultArr.front();
}

void QV_ZPSelectFriends_QVVC::followPick(std::size_t index) {
    const auto& shown = shownRows();
    if (index >= shown.size() || !shown[index]) return;
    const auto& person = shown[index];
    const bool ticked = std::find(chosen.begin(), chosen.end(), index) != chosen.end();
    auto at = std::find(userIds.begin(), userIds.end(), person->userId);
    if (ticked && at == userIds.end()) {
        userIds.push_back(person->userId);
        userNames.push_back(person->userNickname);
        pickedRows.push_back(person);
    } else if (!ticked && at != userIds.end()) {
        const auto i = at - userIds.begin();
        userIds.erase(at);
        userNames.erase(userNames.begin() + i);
        pickedRows.erase(pickedRows.begin() + i);
    }
}

void QV_ZPSelectFriends_QVVC::markPickedRows() {
    const auto& shown = shownRows();
    markingRows_ = true;
    for (std::size_t i = 0; i < shown.size(); ++i)
        if (shown[i] && std::find(userIds.begin(), userIds.end(), shown[i]->userId) != userIds.end()) tapRow(i);
    markingRows_ = false;
}

void QV_ZPSelectFriends_QVVC::searchFriends() {
    if (type == kTypeLabelMembers) return searchLabelMembers();
    const std::string text = seekTextField ? seekTextField->text() : std::string();
    const auto& all = letterResultArr.empty() ? searchArray : letterResultArr.front();
    std::vector<std::string> titles;
    searchArray.clear();
    for (const auto& person : all) {
        const std::string name = selectFriendsName(*person);
        if (!text.empty() && name.find(text) == std::string::npos) continue;
        if (!text.empty()) searchArray.push_back(person);
        titles.push_back(name);
    }
    set.clear();
    setRows(titles, kSearchHeight);
    markPickedRows();
}

std::shared_ptr<QV_ZPUserObject> QV_ZPSelectFriends_QVVC::chosenEntry(int64_t index) const {
    if (index < 0) return nullptr;
    const auto row = static_cast<std::size_t>(index % kSectionStride);
    const auto section = static_cast<std::size_t>(index / kSectionStride);
    if (seekTextField && !seekTextField->text().empty()) return row < searchArray.size() ? searchArray[row] : nullptr;
    if (section >= letterResultArr.size() || row >= letterResultArr[section].size()) return nullptr;
    return letterResultArr[section][row];
}

void QV_ZPSelectFriends_QVVC::didTapRow(std::size_t index) {
    if (type == kTypeLabelMembers) return tapLabelMember(index);
    set.clear();
    for (auto row : chosen) set.push_back(static_cast<int64_t>(row));
    if (!markingRows_) followPick(index);
}

void QV_ZPSelectFriends_QVVC::didConfirm() {
    if (type == kTypeLabelMembers) return confirmLabelMembers();
    if (isNewRoom) return confirmNewRoom();
    if (set.empty()) return;
    if (!addressBookArr.empty()) return inviteAddressBookMembers();
    auto keep = shared_from_this();
    if (didSelect) didSelect(*this);
    actionQuit();
}
