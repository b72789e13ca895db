#pragma once

// Helpers of the group tests.

#include "QV_RoomData.h"
#include "QV_ZPConstant.h"
#include "QV_ZPSelectFriends_QVVC.h"
#include "QV_ZPTipBlackView.h"
#include "QV_ZPUserObject.h"
#include "UserDefaults.h"
#include "Window.h"
#include "ZPNavigation.h"
#include "ZPTableView.h"
#include "memberData.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// A friend row of mine (status 2) in the signed-in user's store.
inline void storeGroupFriend(const std::string& id, const std::string& name) {
    auto row = std::make_shared<QV_ZPUserObject>();
    row->userId = id;
    row->userNickname = name;
    row->status = 2;
    ASSERT_TRUE(row->insert()) << id;
}

// The group information page's see-all title for that many members.
inline std::string seeAllMembersTitle(int64_t count) {
    std::string title = localized("ZPGroupInfo_SeeAllMembers");
    title.replace(title.find("%ld"), 3, std::to_string(count));
    return title;
}

// ---- the friend picker's sectioned list

// The picker as the messages tab's plus menu opens it, pushed: me (id and
// nickname) as the owner of a room still to be made.
inline std::shared_ptr<QV_ZPSelectFriends_QVVC> pushNewGroupPicker(ZPNavigation& navigation, int64_t myId,
                                                                  const std::string& myName) {
    auto room = std::make_shared<QV_RoomData>();
    auto me = std::make_shared<memberData>();
    me->userId = myId;
    me->userNickName = myName;
    me->role = 1;
    room->members.push_back(me);
    auto picker = std::make_shared<QV_ZPSelectFriends_QVVC>();
    picker->room = room;
    picker->isNewRoom = true;
    picker->init();
    navigation.pushViewController(picker, false);
    return picker;
}

// The picker shows its latest grouping.
inline bool pickerIsGrouped(const QV_ZPSelectFriends_QVVC& picker) {
    return picker.groupingsStarted() > 0 && picker.groupingsShown() == picker.groupingsStarted();
}

// What a tap on the row showing the user does, in whichever section it is
// (or among the search results); false when no row shows the user.
inline bool tapPickerRow(QV_ZPSelectFriends_QVVC& picker, const std::string& id) {
    const auto path = picker.indexPathOfUser(id);
    if (!path || !picker.tableView) return false;
    picker.didSelectRow(*picker.tableView, *path);
    return true;
}

// The ids shown, section after section (the search results while
// searching).
inline std::vector<std::string> pickerRowIds(const QV_ZPSelectFriends_QVVC& picker) {
    std::vector<std::string> ids;
    if (picker.isSearching()) {
        for (const auto& row : picker.searchArray) ids.push_back(row->userId);
        return ids;
    }
    for (const auto& section : picker.letterResultArr)
        for (const auto& row : section) ids.push_back(row->userId);
    return ids;
}

// The toasts on the window that say `text`.
inline std::size_t tipsSayingIn(const platform::Window& window, const std::string& text) {
    std::size_t n = 0;
    for (const auto& v : window.subviews())
        if (auto tip = std::dynamic_pointer_cast<QV_ZPTipBlackView>(v); tip && tip->title() == text) ++n;
    return n;
}

// The interface language for the rest of the test (the next test's home
// starts without the setting; the texts are read again).
class GroupsLanguageScope {
public:
    explicit GroupsLanguageScope(const std::string& code) { use(code); }
    ~GroupsLanguageScope() { use("en"); }
    GroupsLanguageScope(const GroupsLanguageScope&) = delete;
    GroupsLanguageScope& operator=(const GroupsLanguageScope&) = delete;
    static void use(const std::string& code) {
        platform::UserDefaults::standard().set("kLocalLanguage", code);
        QV_ZPConstant::sharedConstant().resetlocalized();
    }
};
