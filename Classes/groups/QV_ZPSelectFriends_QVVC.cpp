#include "QV_ZPSelectFriends_QVVC.h"

#include "QV_ZPConstant.h"
#include "QV_ZPUserObject.h"
#include "ScrollView.h"
#include "TextField.h"
#include "ZPServer.h"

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

} // namespace

void QV_ZPSelectFriends_QVVC::init() {
    buildPicker(localized(isNewRoom ? "ZP_LaunchGroupChat" : "ZP_Card"), true);
    std::vector<std::shared_ptr<QV_ZPUserObject>> friends;
    const auto& myself = ZPServer::sharedServer().myself;
    if (isShowMySelf && myself) friends.push_back(myself);
    const auto stored = QV_ZPUserObject::sharedUserInstance()->QV_fetchAllFriendsFromLocal();
    for (const auto& person : stored.value_or(QV_ZPUserObject::UserList::value_type{}))
        if (person && selectFriendsIsListed(*person) && !(myself && person->userId == myself->userId))
            friends.push_back(person);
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
}

void QV_ZPSelectFriends_QVVC::searchFriends() {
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
}

void QV_ZPSelectFriends_QVVC::didTapRow(std::size_t) {
    set.clear();
    for (auto row : chosen) set.push_back(static_cast<int64_t>(row));
}

void QV_ZPSelectFriends_QVVC::didConfirm() {
    if (set.empty()) return;
    auto keep = shared_from_this();
    if (didSelect) didSelect(*this);
    actionQuit();
}
