// The friend picker's new-group checks on the real window and store: how
// many picks a group needs (a table, with the empty friend list's
// automatic confirm and the second confirm within a second), and the
// picks in order kept across a search and exact past row 999, where the
// positions of `set` collide.

#include "QV_ZPChat_QVViewControllerTestSupport.h"

#include "GroupsTestSupport.h"

#include "Button.h"
#include "QV_RoomData.h"
#include "QV_ZPSelectFriends_QVVC.h"
#include "TextField.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Fixture for pickers that create a group. Its tests confirm by calling onAdd() and then read the
// toasts or the room that the picker was given.
class SelectFriendsNewRoomTest : public ChatScreenTest {
protected:
    // Opens the picker on a fresh room in new-group mode and returns once the rows are grouped,
    // which an empty list must reach too. All fields are set before init().
    std::shared_ptr<QV_ZPSelectFriends_QVVC> openPicker(bool isForRoom) {
        auto picker = std::make_shared<QV_ZPSelectFriends_QVVC>();
        picker->room = std::make_shared<QV_RoomData>();
        picker->isNewRoom = true;
        picker->isForRoom = isForRoom;
        // Only a group started from a one-to-one chat has a partner. Dan's id 20009 is also stored
        // as a friend in some cases, to show that he is not offered.
        if (isForRoom) {
            picker->forRoomUser = std::make_shared<QV_ZPUserObject>();
            picker->forRoomUser->userId = "20009";
            picker->forRoomUser->userNickname = "Dan";
        }
        picker->init();
        navigation->pushViewController(picker, false);
        EXPECT_TRUE(runUntil([&] { return pickerIsGrouped(*picker); }));
        return picker;
    }
    std::size_t tipsSaying(const std::string& text) const { return tipsSayingIn(*window, text); }
};

// A group needs two others besides the user. The chat partner counts as one of them, so a single
// pick is enough when the picker was opened from a chat.
TEST_F(SelectFriendsNewRoomTest, AGroupNeedsTwoPicksOrOneBesidesTheChatPartner) {
    struct Case {
        const char* name;
        std::vector<std::string> friends;
        bool isForRoom;
        std::vector<std::string> picks;
        const char* toast; // nullptr: none, a creation starts
    };
    const std::vector<Case> cases = {
        {"no friends at all", {}, false, {}, "ZPGroups_PickTwoFriends"},
        {"no friends besides the partner", {"20009"}, true, {}, "ZPGroups_PickOneFriend"},
        {"one pick", {"20001", "20002"}, false, {"20001"}, "ZPGroups_PickTwoFriends"},
        {"nothing picked beside the partner", {"20001", "20009"}, true, {}, "ZPGroups_PickOneFriend"},
        {"two picks", {"20001", "20002"}, false, {"20001", "20002"}, nullptr},
        {"one pick beside the partner", {"20001", "20009"}, true, {"20001"}, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The store outlives a round, so the friends of the case before must go or they would be
        // offered again.
        ASSERT_TRUE(ZPXMPP::sharedInstance().openUserDb(kMe)->executeUpdate("DELETE FROM friend"));
        for (const auto& id : c.friends) storeGroupFriend(id, "F" + id);
        auto picker = openPicker(c.isForRoom);
        // The partner is not offered.
        for (const auto& id : pickerRowIds(*picker)) EXPECT_NE(id, "20009");
        for (const auto& id : c.picks) ASSERT_TRUE(tapPickerRow(*picker, id)) << id;
        // Only the first case is not confirmed by hand: its toast must come by itself from the
        // empty list. The second is confirmed although nothing is on offer once the partner is
        // left out, and must still show just one toast.
        if (!c.friends.empty() || c.isForRoom) picker->onAdd();
        settle(0.2);
        if (c.toast) {
            EXPECT_EQ(tipsSaying(localized(c.toast)), 1u);
            EXPECT_FALSE(picker->creation);
        } else {
            std::vector<std::string> sent = c.picks;
            // The partner is appended after the picks, so one pick of 20001 gives 20001, 20009.
            if (c.isForRoom) sent.push_back("20009");
            EXPECT_EQ(picker->userIdsArray, sent);
            // The name starts with the user and lists the picks, giving "Me, F20001, F20002" for
            // two. The partner is not part of the expected name, even though his id is among the
            // members.
            EXPECT_EQ(picker->room->name.value_or(""), "Me, F" + c.picks.front() +
                                                           (c.picks.size() > 1 ? ", F" + c.picks[1] : ""));
        }
        picker->actionQuit();
        // Three seconds let the toast disappear, since later cases count the same text and expect
        // exactly one.
        settle(3);
    }
}

// The same picks must give a comma and a space in English but the mark U+3001 without a space in
// Chinese.
TEST_F(SelectFriendsNewRoomTest, TheDefaultNameJoinsTheNamesAsTheInterfaceLanguageWritesALists) {
    struct Case {
        const char* language;
        const char* name;
    };
    storeGroupFriend("20001", "Bob");
    storeGroupFriend("20002", "Cy");
    for (const Case c : {Case{"en", "Me, Bob, Cy"}, Case{"zh", "Me\u3001Bob\u3001Cy"}}) {
        SCOPED_TRACE(c.language);
        // Created before the picker and alive until the round ends, so opening, naming and closing
        // all happen under the chosen language.
        GroupsLanguageScope language(c.language);
        auto picker = openPicker(false);
        for (const char* id : {"20001", "20002"}) ASSERT_TRUE(tapPickerRow(*picker, id)) << id;
        picker->onAdd();
        settle(0.2);
        EXPECT_EQ(picker->room->name.value_or(""), c.name);
        picker->actionQuit();
        settle(3);
    }
}

TEST_F(SelectFriendsNewRoomTest, ASecondConfirmWithinASecondIsDropped) {
    storeGroupFriend("20001", "Bob");
    storeGroupFriend("20002", "Cy");
    auto picker = openPicker(false);
    ASSERT_TRUE(tapPickerRow(*picker, "20001"));
    const std::string toast = localized("ZPGroups_PickTwoFriends");
    picker->onAdd();
    EXPECT_FALSE(picker->finishBtn->isEnabled());
    // Calls the method directly, past the disabled button, so the drop must happen in onAdd()
    // itself.
    picker->onAdd();
    settle(0.5);
    EXPECT_EQ(tipsSaying(toast), 1u);
    settle(3);
    EXPECT_TRUE(picker->finishBtn->isEnabled());
    picker->onAdd();
    settle(0.2);
    // The earlier toast has gone during the three seconds, so a count of one here is the new
    // toast.
    EXPECT_EQ(tipsSaying(toast), 1u) << "a confirm after the pause is heard";
}

TEST_F(SelectFriendsNewRoomTest, PicksStayInOrderAcrossASearchAndPastRow999) {
    // All names start with F, so the 1002 friends share one section and its rows run from 0 to
    // 1001.
    for (int i = 0; i < 1002; ++i) storeGroupFriend(std::to_string(30000 + i), "F" + std::to_string(30000 + i));
    auto picker = openPicker(false);
    ASSERT_EQ(picker->letterResultArr.size(), 1u);
    const auto rows = picker->letterResultArr.at(0);
    ASSERT_EQ(rows.size(), 1002u);
    const auto last = rows[1001];
    // This is the section's second row, chosen because its position is 1 while the other pick's is
    // 1001.
    const auto first = rows[1];
    ASSERT_TRUE(tapPickerRow(*picker, last->userId));
    ASSERT_TRUE(tapPickerRow(*picker, first->userId));
    // Row 1,001 is numbered as section 1, row 1.
    EXPECT_EQ(picker->set, (std::vector<int64_t>{1001, 1}));

    // A search: the picks stay, the shown rows that are picked are checked.
    picker->seekTextField->setText(first->userNickname);
    picker->textFieldDidChange(*picker->seekTextField);
    settle();
    // All names have the same length and differ in their digits, so a full name matches one friend
    // only.
    ASSERT_EQ(picker->searchArray.size(), 1u);
    ASSERT_TRUE(picker->boxAt({0, 0}));
    EXPECT_TRUE(picker->boxAt({0, 0})->checked());
    picker->seekTextField->setText("");
    picker->textFieldDidChange(*picker->seekTextField);
    ASSERT_TRUE(runUntil([&] { return pickerIsGrouped(*picker); }));
    EXPECT_EQ(picker->userIds, (std::vector<std::string>{last->userId, first->userId}));
    ASSERT_EQ(picker->pickedRows.size(), 2u);
    // Compares the pointers and not just the ids: after the search and the regrouping the picks
    // must still be the very rows that were tapped.
    EXPECT_EQ(picker->pickedRows[0], last);
    EXPECT_EQ(picker->pickedRows[1], first);
    EXPECT_EQ(picker->userNames, (std::vector<std::string>{last->userNickname, first->userNickname}));
}

} // namespace
