// The friend picker as the label form's member picker (kTypeLabelMembers).

#include "QV_ZPSelectFriends_QVVC.h"

#include "BMChineseSort.h"
#include "QV_ZPConstant.h"
#include "QV_ZPUserObject.h"
#include "ScrollView.h"
#include "TextField.h"
#include "ZPContactsNotifications.h"
#include "ZPFriendRelation.h"
#include "ZPJsonRead.h"
#include "ZPServer.h"

#include <algorithm>
#include <cctype>

namespace {

std::string labelPickLower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

bool labelPickMatches(const QV_ZPUserObject& person, const std::string& text) {
    if (text.empty()) return true;
    const std::string wanted = labelPickLower(text);
    if (labelPickLower(person.userNickname).find(wanted) != std::string::npos) return true;
    return person.remarkName && labelPickLower(*person.remarkName).find(wanted) != std::string::npos;
}

// Friends proper: zpfriend::kFriend, no room, no company row, not me, no fixed
// account.
bool labelPickIsFriend(const QV_ZPUserObject& person, const std::string& myId) {
    if (person.userId.empty() || person.userId == myId || person.userId.size() <= 5) return false;
    return ZPInteger(person.status) == zpfriend::kFriend && ZPInteger(person.roomFlag) == 0 && ZPInteger(person.companyId) == 0;
}

} // namespace

void QV_ZPSelectFriends_QVVC::initLabelMembers() {
    buildPicker(localized("Quvo_ZPSelFriend_QuvoVC_SelFriend"), true);
    const auto& myself = ZPServer::sharedServer().myself;
    const std::string myId = myself ? myself->userId : std::string();
    std::vector<std::pair<std::string, std::shared_ptr<QV_ZPUserObject>>> keyed;
    const auto stored = QV_ZPUserObject::sharedUserInstance()->QV_fetchAllFriendsFromLocal();
    for (const auto& person : stored.value_or(QV_ZPUserObject::UserList::value_type{}))
        if (person && labelPickIsFriend(*person, myId))
            keyed.emplace_back(BMChineseSort::getFirstLetter(person->userNickname), person);
    // By initials, "#" after the letters.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
        const bool aHash = a.first.empty() || a.first[0] == '#';
        const bool bHash = b.first.empty() || b.first[0] == '#';
        if (aHash != bHash) return bHash;
        return a.first < b.first;
    });
    letterResultArr.clear();
    std::string section;
    for (const auto& [key, person] : keyed) {
        const std::string initial = key.empty() ? "#" : key.substr(0, 1);
        if (letterResultArr.empty() || initial != section) letterResultArr.emplace_back();
        section = initial;
        letterResultArr.back().push_back(person);
    }
    userIds.clear();
    userNames.clear();
    for (const auto& id : existSet) {
        userIds.push_back(id);
        userNames.push_back(QV_ZPUserObject::QV_getUserNameWithUserId(id).value_or(""));
    }
    if (qv_tableBody) {
        seekTextField = std::make_shared<platform::TextField>(
            platform::Rect(10, 6, qv_tableBody->bounds().width() - 20, kSearchHeight - 12));
        seekTextField->setPlaceholder(localized("ZP_EnterKeyword"));
        seekTextField->setBorderStyle(platform::TextBorderStyle::RoundedRect);
        std::weak_ptr<platform::ViewController> weak = weak_from_this();
        seekTextField->delegate().didChange = [weak](platform::TextField&) {
            if (auto self = weak.lock()) static_cast<QV_ZPSelectFriends_QVVC&>(*self).searchFriends();
        };
        qv_tableBody->addSubview(seekTextField);
    }
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    qv_addObserver(zpcontacts::kLabelVCRefreshNotification, [weak](const platform::Notification&) {
        if (auto self = weak.lock()) static_cast<QV_ZPSelectFriends_QVVC&>(*self).actionQuit();
    });
    searchFriends();
}

void QV_ZPSelectFriends_QVVC::searchLabelMembers() {
    const std::string text = seekTextField ? seekTextField->text() : std::string();
    labelRows.clear();
    std::vector<std::string> titles;
    for (const auto& section : letterResultArr)
        for (const auto& person : section) {
            if (!labelPickMatches(*person, text)) continue;
            labelRows.push_back(person);
            titles.push_back(person->remarkName && !person->remarkName->empty() ? *person->remarkName
                                                                                 : person->userNickname);
        }
    setRows(titles, kSearchHeight);
    markingRows_ = true;
    for (std::size_t i = 0; i < labelRows.size(); ++i)
        if (std::find(userIds.begin(), userIds.end(), labelRows[i]->userId) != userIds.end()) tapRow(i);
    markingRows_ = false;
}

void QV_ZPSelectFriends_QVVC::tapLabelMember(std::size_t index) {
    if (markingRows_ || index >= labelRows.size()) return;
    const auto& person = labelRows[index];
    const bool ticked = std::find(chosen.begin(), chosen.end(), index) != chosen.end();
    auto at = std::find(userIds.begin(), userIds.end(), person->userId);
    if (ticked && at == userIds.end()) {
        userIds.push_back(person->userId);
        userNames.push_back(person->userNickname);
    } else if (!ticked && at != userIds.end()) {
        userNames.erase(userNames.begin() + (at - userIds.begin()));
        userIds.erase(at);
    }
}

void QV_ZPSelectFriends_QVVC::confirmLabelMembers() {
    auto keep = shared_from_this();
    if (didSelect) didSelect(*this);
    actionQuit();
}
