// The friend picker's sectioned list on the real window and store: letter
// sections and index for Chinese and Latin names with "#" last, the search
// (lower-cased on both sides, one section, no index) and its clearing,
// existSet's rows by type, the positions of `set` in a later section, the
// empty new-group list's toast on the manual clock, the addition to a
// given room (sent, or handed over for a room that verifies joins), the
// single choices of a member, the label question, and a pixel-checked
// snapshot.

#include "QV_ZPChat_QVViewControllerTestSupport.h"

#include "GroupsTestSupport.h"

#include "Button.h"
#include "Label.h"
#include "QV_RoomData.h"
#include "QV_ZPRoomObject.h"
#include "QV_ZPSelectFriends_QVVC.h"
#include "QV_ZP_QVCell.h"
#include "SilentEmptyLists.h"
#include "TextField.h"
#include "TimeUtil.h"
#include "NotificationCenter.h"
#include "ZPContactsNotifications.h"
#include "memberData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <tuple>

namespace {

using Picker = QV_ZPSelectFriends_QVVC;
using Ids = std::vector<std::string>;

// Fixture that seeds friends in the store, opens a picker over the chat screen and finds rows by
// user id. Tests store their friends before opening, since open() returns once the sections have
// been built.
class SelectFriendsListTest : public ChatScreenTest {
protected:
    // Returns void because a gtest ASSERT can only stand in a void function. A failed insert ends
    // this helper alone; the calling test goes on with the failure recorded.
    static void storeFriend(const std::string& id, const std::string& name, const std::string& remark = "") {
        auto row = std::make_shared<QV_ZPUserObject>();
        row->userId = id;
        row->userNickname = name;
        // Without a remark the field stays unset rather than becoming an empty string, so the
        // nickname decides the section: "Ann" goes under A, while "Amy" with the remark "Zed" goes
        // under Z.
        if (!remark.empty()) row->remarkName = remark;
        row->status = 2;
        ASSERT_TRUE(row->insert()) << id;
    }
    // Opens the picker as `prepare` sets it up and waits for its sections.
    std::shared_ptr<Picker> open(const std::function<void(Picker&)>& prepare = {}) {
        // The fields filled by prepare (type, room, existSet and the like) are in place before
        // init() and the push, so the loading sees them from the start.
        auto picker = std::make_shared<Picker>();
        if (prepare) prepare(*picker);
        picker->init();
        navigation->pushViewController(picker, false);
        // EXPECT and not ASSERT, because this function returns a value. On a timeout the test
        // carries on with a picker whose sections may not be there, so later checks can fail as a
        // consequence.
        EXPECT_TRUE(runUntil([&] { return pickerIsGrouped(*picker); }));
        settle();
        window->layoutIfNeeded();
        return picker;
    }
    // Keeps the order of the rows, so comparing the result also checks the sorting inside a
    // section.
    static Ids idsOf(const std::vector<std::shared_ptr<QV_ZPUserObject>>& rows) {
        Ids ids;
        for (const auto& row : rows) ids.push_back(row->userId);
        return ids;
    }
    // Asks the picker for the header view directly instead of searching the screen, and reads the
    // first label among its direct subviews. A missing header and a header without a label both
    // give an empty string.
    static std::string headerText(Picker& picker, int section) {
        auto header = picker.viewForHeader(*picker.tableView, section);
        if (!header) return {};
        for (const auto& v : header->subviews())
            if (auto label = std::dynamic_pointer_cast<platform::Label>(v)) return label->text();
        return {};
    }
    // An id that is not listed becomes the path {-1, -1}, which avoids reading an empty optional.
    // Callers check the returned box before they use it.
    std::shared_ptr<QCheckBox> boxOf(const Picker& picker, const std::string& id) const {
        return picker.boxAt(picker.indexPathOfUser(id).value_or(platform::IndexPath{-1, -1}));
    }
    // Gives a count and not a yes or no, so a test can tell a single toast from one shown twice.
    std::size_t tipsSaying(const std::string& text) const { return tipsSayingIn(*window, text); }
};

// Six friends make five sections. "bob" goes under B despite its small letter, 陈晨 (Chen) under C,
// 张三 (Zhang) under Z next to the remark "Zed", and "3D", which starts with no letter, under "#" at
// the end.
TEST_F(SelectFriendsListTest, SectionsAndIndexForChineseAndLatinNamesWithHashLast) {
    storeFriend("20001", "Ann");
    storeFriend("20002", "bob");
    storeFriend("20003", "陈晨");
    storeFriend("20004", "3D");
    storeFriend("20005", "Amy", "Zed"); // grouped by the remark name
    storeFriend("20006", "张三");
    auto picker = open();
    EXPECT_EQ(picker->title(), localized("Quvo_ZPSelFriend_QuvoVC_SelFriend"));
    EXPECT_EQ(picker->indexArray, (Ids{"A", "B", "C", "Z", "#"}));
    // Stops the test on a wrong count, because the lines below index the sections up to 4.
    ASSERT_EQ(picker->letterResultArr.size(), 5u);
    EXPECT_EQ(idsOf(picker->letterResultArr[0]), Ids{"20001"});
    EXPECT_EQ(idsOf(picker->letterResultArr[2]), Ids{"20003"});
    // Both names fall under Z, and "Zed" must come before 张三, whose reading starts with "Zh".
    EXPECT_EQ(idsOf(picker->letterResultArr[3]), (Ids{"20005", "20006"}));
    EXPECT_EQ(idsOf(picker->letterResultArr[4]), Ids{"20004"});
    EXPECT_EQ(picker->tableView->numberOfSections(), 5);
    EXPECT_EQ(picker->tableView->sectionIndexTitles(), picker->indexArray);
    EXPECT_EQ(headerText(*picker, 3), "Z");
    EXPECT_EQ(picker->heightForHeader(*picker->tableView, 0), 31);
    EXPECT_EQ(picker->heightForRow(*picker->tableView, {0, 0}), 60);
    // A row: the display name and the friend's creation time.
    auto cell = std::dynamic_pointer_cast<QV_ZP_QVCell>(picker->tableView->cellForRowAtIndexPath({3, 0}));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->lbTitle->text(), "Zed");
    const auto& zed = picker->letterResultArr[3][0];
    // storeFriend sets no creation time, so the row must have received one by the time it was
    // loaded. The check comes before the value is dereferenced.
    ASSERT_TRUE(zed->timeCreate);
    EXPECT_EQ(cell->timeLabel->text(), TimeUtil::formatDate(*zed->timeCreate, "MM-dd HH:mm"));
}

// The query "ann" must find "Ann" by the nickname and "HANNAH" by the remark, where the letters
// stand in the middle in capitals. Bob matches neither way and drops out.
TEST_F(SelectFriendsListTest, SearchLowerCasesBothSidesAndClearingRestoresTheSections) {
    storeFriend("20001", "Ann");
    storeFriend("20002", "Xu", "HANNAH");
    storeFriend("20003", "Bob");
    auto picker = open();
    EXPECT_EQ(picker->indexArray, (Ids{"A", "B", "H"}));
    picker->seekTextField->setText("ann");
    // The change handler is called directly, so the search does not depend on setText reporting
    // the edit.
    picker->textFieldDidChange(*picker->seekTextField);
    const Ids found = idsOf(picker->searchArray);
    // Compared as sets, which leaves the order of the search results open.
    EXPECT_EQ(std::set<std::string>(found.begin(), found.end()), (std::set<std::string>{"20001", "20002"}));
    EXPECT_EQ(picker->tableView->numberOfSections(), 1);
    EXPECT_EQ(headerText(*picker, 0), localized("ZPFriend_searchTitle"));
    EXPECT_TRUE(picker->tableView->sectionIndexTitles().empty());
    // A search result's position is its row of section 0.
    ASSERT_TRUE(tapPickerRow(*picker, "20002"));
    // The row is looked up after the tap because the result order is not fixed above. In section 0
    // the position is 0 * 1000 + row, which is the row itself.
    const int64_t row = picker->indexPathOfUser("20002")->row;
    EXPECT_EQ(picker->set, std::vector<int64_t>{row});

    picker->QV_cancelBtnAction();
    // The sections do not have to be back when the cancel returns, so the test waits for the
    // grouping before it counts them.
    ASSERT_TRUE(runUntil([&] { return pickerIsGrouped(*picker); }));
    EXPECT_EQ(picker->searchText(), "");
    EXPECT_EQ(picker->tableView->numberOfSections(), 3);
    EXPECT_EQ(picker->tableView->sectionIndexTitles(), (Ids{"A", "B", "H"}));
    EXPECT_EQ(picker->userIds, Ids{"20002"}) << "the pick outlives the search";
}

// Friend 20001 is the one already known to the caller, and 20002 is the ordinary row beside it.
// The same steps run for every case, and only the expected state of 20001 differs.
TEST_F(SelectFriendsListTest, ExistSetRowsByType) {
    // The three flags describe 20001 only. When listed is false there is no row to look at, and
    // startsPicked and boxEnabled are not read.
    struct Case {
        const char* name;
        std::function<void(Picker&)> prepare;
        bool listed;
        bool startsPicked;
        bool boxEnabled;
    };
    // The inner lambda captures the type by value, since it is stored in the table and runs long
    // after this call has returned.
    const auto friendsOf = [](int type) {
        return [type](Picker& p) {
            p.type = type;
            p.existSet = {"20001"};
        };
    };
    const std::vector<Case> cases = {
        {"type 0: present, never picked", friendsOf(Picker::kTypeFriends), true, false, false},
        {"type 4: picked at start", friendsOf(Picker::kTypeLabelMembers), true, true, true},
        {"type 6: picked at start", friendsOf(Picker::kTypeDisabledBoxes), true, true, true},
        {"phone contacts: picked at start",
         [](Picker& p) {
             // This case does not fill existSet itself. It goes through addPhoneContact, and 20001
             // must then start picked just as with types 4 and 6.
             p.addPhoneContact("20001", "Ann");
             // Offered without being in existSet: its row toggles.
             auto bob = std::make_shared<QV_ZPUserObject>();
             bob->userId = "20002";
             bob->userNickname = "Bob";
             p.addressBookArr.push_back(bob);
         },
         true, true, true},
        {"type 5: the caller's list",
         [](Picker& p) {
             // The rows for this type are handed over in array before init(). They reuse the ids
             // of the stored friends but carry names of their own, such as "N20001".
             p.type = Picker::kTypeGiven;
             for (const char* id : {"20001", "20002"}) {
                 auto row = std::make_shared<QV_ZPUserObject>();
                 row->userId = id;
                 row->userNickname = std::string("N") + id;
                 p.array.push_back(row);
             }
             p.existSet = {"20001"};
         },
         true, false, true},
        {"type 3: left out",
         [](Picker& p) {
             p.type = Picker::kTypeRoomMembers;
             p.room = std::make_shared<QV_RoomData>();
             // Members hold their ids as numbers while existSet holds text, so leaving out 20001
             // needs a match between 20001 and "20001".
             for (int64_t id : {20001, 20002}) {
                 auto member = std::make_shared<memberData>();
                 member->userId = id;
                 member->userNickName = "M" + std::to_string(id);
                 member->role = 3;
                 p.room->members.push_back(member);
             }
             p.existSet = {"20001"};
         },
         false, false, true},
    };
    storeFriend("20001", "Ann");
    storeFriend("20002", "Bob");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto picker = open(c.prepare);
        const Ids shown = pickerRowIds(*picker);
        // Proves that the list was loaded. Without it, a missing 20001 could mean an empty list
        // and not a row left out on purpose.
        EXPECT_NE(std::find(shown.begin(), shown.end(), "20002"), shown.end());
        const bool listed = std::find(shown.begin(), shown.end(), "20001") != shown.end();
        EXPECT_EQ(listed, c.listed);
        if (listed) {
            EXPECT_EQ(picker->isPicked("20001"), c.startsPicked);
            auto box = boxOf(*picker, "20001");
            // The box is dereferenced next, so a null one ends the whole test, including the cases
            // still to come.
            ASSERT_TRUE(box);
            EXPECT_EQ(box->checked(), c.startsPicked);
            EXPECT_EQ(box->isEnabled(), c.boxEnabled);
            // The row ignores taps.
            ASSERT_TRUE(tapPickerRow(*picker, "20001"));
            EXPECT_EQ(picker->isPicked("20001"), c.startsPicked);
            // The box itself unticks a pick.
            if (c.startsPicked) {
                // Reached for types 4 and 6 and the phone contacts. The tap on the row left the
                // pick alone a moment ago, yet the box must still be able to remove it, so the two
                // ways in are kept apart.
                box->checkboxBtnChecked();
                EXPECT_FALSE(picker->isPicked("20001"));
            }
        }
        // Any other row toggles.
        const bool other = picker->isPicked("20002");
        ASSERT_TRUE(tapPickerRow(*picker, "20002"));
        // Compared with the state before the tap and not with a fixed value, so the case does not
        // have to say how 20002 starts.
        EXPECT_NE(picker->isPicked("20002"), other);
        // Closes the picker before the next case, so that pickers do not pile up on the navigation
        // stack.
        picker->actionQuit();
        settle();
    }
}

TEST_F(SelectFriendsListTest, TheRoomMemberPickerIsTitledWithAWholeSentence) {
    // The call invitation's text is the head of a sentence ("Invitation to
    // a "), never a title.
    auto picker = open([](Picker& p) {
        p.type = Picker::kTypeRoomMembers;
        // A room without members is enough here, since only the title is read. An empty list still
        // has to reach the grouped state that open() waits for.
        p.room = std::make_shared<QV_RoomData>();
    });
    EXPECT_EQ(picker->title(), localized("ZPCalls_InviteMembers"));
    EXPECT_NE(picker->title(), localized("ZPSip_invite"));
}

TEST_F(SelectFriendsListTest, DisabledBoxesFollowDisableSet) {
    storeFriend("20001", "Ann");
    storeFriend("20002", "Bob");
    auto picker = open([](Picker& p) {
        p.type = Picker::kTypeDisabledBoxes;
        // existSet stays empty, so the difference between the two boxes can only come from
        // disableSet.
        p.disableSet = {"20002"};
    });
    ASSERT_TRUE(boxOf(*picker, "20001") && boxOf(*picker, "20002"));
    EXPECT_TRUE(boxOf(*picker, "20001")->isEnabled());
    EXPECT_FALSE(boxOf(*picker, "20002")->isEnabled());
}

// A position is section * 1000 + row. Cyd is row 1 of section 2, giving 2 * 1000 + 1 = 2001, and
// Ann is row 0 of section 0, giving 0.
TEST_F(SelectFriendsListTest, PositionsAreSectionTimesAThousandPlusRow) {
    storeFriend("20001", "Ann");
    storeFriend("20002", "Bob");
    storeFriend("20003", "Cy");
    storeFriend("20004", "Cyd");
    auto picker = open();
    ASSERT_EQ(picker->indexArray, (Ids{"A", "B", "C"}));
    ASSERT_EQ(idsOf(picker->letterResultArr[2]), (Ids{"20003", "20004"}));
    ASSERT_TRUE(tapPickerRow(*picker, "20004"));
    ASSERT_TRUE(tapPickerRow(*picker, "20001"));
    // Cyd was tapped first, so 2001 stands before 0: the positions keep the order of the taps and
    // are not sorted.
    EXPECT_EQ(picker->set, (std::vector<int64_t>{2001, 0}));
    // The way back from a number to a row: 2001 must lead to row 1 of section 2 again.
    EXPECT_EQ(picker->chosenEntry(2001)->userId, "20004");
    // Unticked: its position and its pick go.
    ASSERT_TRUE(tapPickerRow(*picker, "20004"));
    EXPECT_EQ(picker->set, std::vector<int64_t>{0});
    EXPECT_EQ(picker->userIds, Ids{"20001"});
    // set, userIds and pickedRows describe the same picks and must shrink together. A row left
    // behind in one of them would make the picks disagree.
    ASSERT_EQ(picker->pickedRows.size(), 1u);
    EXPECT_EQ(picker->pickedRows[0]->userNickname, "Ann");
}

TEST_F(SelectFriendsListTest, AnEmptyNewGroupListToastsATenthOfASecondAfterLoading) {
    for (bool isForRoom : {false, true}) {
        SCOPED_TRACE(isForRoom ? "from a one-to-one chat" : "new group");
        // Built by hand and not through open(), whose waiting could move the clock past the moment
        // under test before the first count.
        auto picker = std::make_shared<Picker>();
        picker->room = std::make_shared<QV_RoomData>();
        picker->isNewRoom = true;
        picker->isForRoom = isForRoom;
        picker->init();
        navigation->pushViewController(picker, false);
        const std::string toast = localized(isForRoom ? "ZPGroups_PickOneFriend" : "ZPGroups_PickTwoFriends");
        // The toast must be absent at 0.09 seconds and present at 0.09 + 0.02 = 0.11, which pins
        // the delay to a tenth of a second from both sides.
        advance(0.09);
        EXPECT_EQ(tipsSaying(toast), 0u);
        advance(0.02);
        EXPECT_EQ(tipsSaying(toast), 1u);
        picker->actionQuit();
        settle(3);
    }
}

// The picks are sent unless the room verifies joins and belongs to someone else. Only the third
// case meets both conditions, so there the picker sends nothing and leaves the ids to the caller.
TEST_F(SelectFriendsListTest, AddingToAGivenRoomSendsThePicksUnlessItVerifiesAndIsNotMine) {
    storeFriend("20001", "Ann");
    storeFriend("20002", "Bob");
    http.reply("POST", "/room/member/update", TestReply::json(R"({"resultCode":1,"data":{}})"));
    struct Case {
        const char* name;
        bool isNeedVerify;
        int64_t owner;
        std::size_t sent;
    };
    const Case cases[] = {
        {"my room", false, 10050, 1},
        {"a room verifying joins, mine", true, 10050, 1},
        {"a room verifying joins, not mine", true, 20009, 0},
    };
    // The recorded requests add up over the cases, so each case looks at the growth. The totals 1,
    // 2 and 2 give 1, 1 and 0 new requests.
    std::size_t sentBefore = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int handed = 0;
        std::size_t membersWhenHanded = 0;
        auto room = std::make_shared<QV_RoomData>();
        room->roomId = "room-7";
        room->roomJid = "a0b1c2d3e4f5a6b7c8d9e0f1a2b3c4d5";
        room->isNeedVerify = c.isNeedVerify;
        room->userId = c.owner;
        auto picker = open([&](Picker& p) {
            p.room = room;
            p.chatRoom = std::make_shared<QV_ZPRoomObject>();
            p.didSelect = [&](Picker& from) {
                ++handed;
                // Counted inside the callback, because a count taken afterwards could not tell
                // whether the members were added before or after the hand-over.
                membersWhenHanded = from.room->members.size();
            };
        });
        // Bob is tapped before Ann, against the order of the list, so the ids checked below show
        // the tapping order.
        ASSERT_TRUE(tapPickerRow(*picker, "20002"));
        ASSERT_TRUE(tapPickerRow(*picker, "20001"));
        picker->onAdd();
        ASSERT_TRUE(runUntil([&] { return handed == 1; }));
        settle();
        const auto sent = http.requestsTo("/room/member/update");
        ASSERT_EQ(sent.size() - sentBefore, c.sent);
        sentBefore = sent.size();
        if (c.sent) {
            const auto& request = sent.back();
            // The parameter is accepted from the form body or, when that is empty, from the query
            // string.
            const std::string text = request.formValue("text").empty() ? request.queryValue("text") : request.formValue("text");
            // With exceptions turned off, unreadable text parses to a discarded value. The
            // comparison then fails normally and no exception ends the test.
            EXPECT_EQ(nlohmann::json::parse(text, nullptr, false), nlohmann::json::array({"20002", "20001"}));
            EXPECT_EQ(membersWhenHanded, 2u) << "the members are added before the hand-over";
            EXPECT_TRUE(picker->userIds.empty());
        } else {
            // Nothing was sent, so the caller needs the ids, and they must be in userIdsArray in
            // the order of the taps.
            EXPECT_EQ(picker->userIdsArray, (Ids{"20002", "20001"}));
        }
        EXPECT_NE(navigation->topViewController(), picker);
    }
}

TEST_F(SelectFriendsListTest, AnAddMemberPickerWithoutFriendsSaysSo) {
    auto room = std::make_shared<QV_RoomData>();
    room->roomId = "room-7";
    room->roomJid = "a0b1c2d3e4f5a6b7c8d9e0f1a2b3c4d5";
    room->userId = 10050;
    auto picker = open([&](Picker& p) {
        p.room = room;
        p.chatRoom = std::make_shared<QV_ZPRoomObject>();
    });
    // Makes sure that the list is really empty, as the text checked below is the one for a list
    // without rows.
    EXPECT_TRUE(picker->array.empty());
    EXPECT_EQ(silentEmptyLists(*driver, *window), std::vector<std::string>{});
    EXPECT_EQ(picker->tableView->emptyText().text(), localized("ZPEmpty_Friends"));
    EXPECT_EQ(picker->tableView->emptyText().hint(), localized("ZPEmpty_PickFriendsHint"));
    driver->writeSnapshot("add-members-no-friends");
}

// In both modes a tap on a row is the whole choice: it hands over one member and closes the
// picker, with no confirm button and no visible boxes.
TEST_F(SelectFriendsListTest, TheMemberChoicesHandOverOneMember) {
    auto room = std::make_shared<QV_RoomData>();
    room->roomJid = "a0b1c2d3e4f5a6b7c8d9e0f1a2b3c4d5";
    // The first entry spells out the tuple type, which lets the compiler deduce the list's type.
    // The two bare entries after it are converted to the same tuple.
    for (const auto& [id, name, role] : {std::tuple<int64_t, const char*, int>{10050, "Me", 1},
                                         {20001, "Ann", 3},
                                         {20002, "Bob", 2}}) {
        auto member = std::make_shared<memberData>();
        member->userId = id;
        member->userNickName = name;
        member->role = role;
        room->members.push_back(member);
    }
    struct Case {
        int type;
        const char* title;
        std::set<std::string> listed;
        const char* refused; // a row that answers with a toast
        const char* chosen;
    };
    // The mention list leaves out 10050 and adds the entry "0" for all members. The administrator
    // list keeps 10050 but answers a tap on it with a toast.
    const Case cases[] = {
        {Picker::kTypeAtMember, "ZP_GroupAtMember", {"0", "20001", "20002"}, nullptr, "0"},
        {Picker::kTypeSetAdmin, "Quvo_ZPRoomMember_QuvoVC_SetAdministrator", {"10050", "20001", "20002"}, "10050", "20002"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        int handed = 0;
        auto picker = open([&](Picker& p) {
            p.type = c.type;
            p.room = room;
            p.didSelect = [&](Picker&) { ++handed; };
        });
        EXPECT_EQ(picker->title(), localized(c.title));
        const Ids shown = pickerRowIds(*picker);
        EXPECT_EQ(std::set<std::string>(shown.begin(), shown.end()), c.listed);
        // Holds both for a button that was never created and for one that exists but is not in the
        // view tree.
        EXPECT_FALSE(picker->finishBtn && picker->finishBtn->superview()) << "no confirm";
        ASSERT_TRUE(boxOf(*picker, "20001"));
        EXPECT_TRUE(boxOf(*picker, "20001")->isHidden());
        if (c.type == Picker::kTypeSetAdmin) {
            // Bob has role 2 in the member list above, and his row must show the administrator's
            // title.
            auto bob = std::dynamic_pointer_cast<QV_ZP_QVCell>(
                picker->tableView->cellForRowAtIndexPath(*picker->indexPathOfUser("20002")));
            ASSERT_TRUE(bob);
            EXPECT_EQ(bob->positionTitle(), localized("ZPGroup_Admin"));
        }
        if (c.refused) {
            ASSERT_TRUE(tapPickerRow(*picker, c.refused));
            EXPECT_EQ(tipsSaying(localized("ZPGroup_CantSetSelf")), 1u);
            EXPECT_EQ(navigation->topViewController(), picker);
        }
        ASSERT_TRUE(tapPickerRow(*picker, c.chosen));
        // Still exactly one after both taps, which also shows that the refused row handed nothing
        // over.
        EXPECT_EQ(handed, 1);
        ASSERT_TRUE(picker->selectedMember);
        EXPECT_EQ(std::to_string(picker->selectedMember->userId), c.chosen);
        if (c.type == Picker::kTypeAtMember) {
            EXPECT_EQ(picker->selectedMember->role, Picker::kRoleAllMembers);
            // The entry for all members belongs to no single user: its user id is 0, and it
            // carries the room's jid as its idStr.
            EXPECT_EQ(picker->selectedMember->idStr.value_or(""), *room->roomJid);
        }
        EXPECT_NE(navigation->topViewController(), picker);
        settle(3);
    }
}

// Each answer must call exactly one of the two callbacks. Saving calls alertAction and keeps the
// picker open for now, while ignoring calls didSelect and closes it.
TEST_F(SelectFriendsListTest, TheLabelQuestionSavesOrIgnores) {
    storeFriend("20001", "Ann");
    for (const std::string answer : {"ZP_DepositAsLabel", "ZP_Ignore"}) {
        SCOPED_TRACE(answer);
        int handed = 0;
        int saved = 0;
        // The picker only needs an object as its delegate. This local pointer keeps it alive for
        // the whole round.
        auto opener = std::make_shared<int>(0);
        auto picker = open([&](Picker& p) {
            p.type = Picker::kTypeLabelMembers;
            p.isShowAlert = true;
            p.delegate = opener;
            p.didSelect = [&](Picker&) { ++handed; };
            p.alertAction = [&](Picker&) { ++saved; };
        });
        ASSERT_TRUE(tapPickerRow(*picker, "20001"));
        picker->onAdd();
        // Read without letting time pass, so the question must be up as soon as onAdd() returns.
        auto alert = driver->topAlert();
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->title(), localized("ZP_SaveLabelNextTime"));
        EXPECT_EQ(alert->buttonTitles(), (Ids{localized("ZP_DepositAsLabel"), localized("ZP_Ignore")}));
        ASSERT_TRUE(driver->answerAlert(localized(answer)));
        settle();
        if (answer == "ZP_DepositAsLabel") {
            EXPECT_EQ(saved, 1);
            EXPECT_EQ(handed, 0);
            // Open until the label is saved.
            EXPECT_EQ(navigation->topViewController(), picker);
            // Posting this notification plays the part of the finished save, and the picker must
            // close in response.
            platform::NotificationCenter::defaultCenter().post(zpcontacts::kLabelVCRefreshNotification);
            settle();
        } else {
            EXPECT_EQ(saved, 0);
            EXPECT_EQ(handed, 1);
        }
        EXPECT_NE(navigation->topViewController(), picker);
        settle(3);
    }
}

// The taps come 0.3 seconds apart in the order Ann, Cy, Bob. None may be swallowed as a repeat of
// the one before, and the picks must keep that order rather than the list's.
TEST_F(SelectFriendsListTest, RowsTappedInQuickSuccessionAreAllTicked) {
    storeFriend("20001", "Ann");
    storeFriend("20002", "Bob");
    storeFriend("20003", "Cy");
    auto picker = open();
    for (const char* id : {"20001", "20003", "20002"}) {
        // The path and the cell are looked up again for every tap, so a cell replaced after an
        // earlier tick is not tapped by mistake.
        const auto path = picker->indexPathOfUser(id);
        ASSERT_TRUE(path);
        auto cell = picker->tableView->cellForRowAtIndexPath(*path);
        ASSERT_TRUE(cell);
        ASSERT_TRUE(driver->tap(*cell)) << id;
        advance(0.3);
    }
    EXPECT_EQ(picker->userIds, (std::vector<std::string>{"20001", "20003", "20002"}));
}

TEST_F(SelectFriendsListTest, SnapshotOfTheSectionedPicker) {
    storeFriend("20001", "Ann");
    storeFriend("20002", "Bob");
    storeFriend("20003", "陈晨");
    storeFriend("20004", "3D");
    auto picker = open();
    ASSERT_TRUE(tapPickerRow(*picker, "20002"));
    window->layoutIfNeeded();
    const std::string path = driver->writeSnapshot("select-friends-sections");
    ASSERT_FALSE(path.empty());
    std::printf("snapshot: %s\n", path.c_str());
    // The written picture is for looking at. The checks below read the pixels of a snapshot taken
    // directly from the window.
    const PixelProbe probe(window->snapshot());
    const auto ticked = boxOf(*picker, "20002");
    const auto empty = boxOf(*picker, "20001");
    ASSERT_TRUE(ticked && empty);
    // Counts the pixels that are clearly not white. Comparing the two boxes this way avoids fixing
    // an exact number, which would change with the drawing.
    const auto inked = [&](const platform::Rect& r) {
        return probe.count(r, [](platform::Color c) { return !PixelProbe::near(c, platform::Color::whiteColor(), 0.1); });
    };
    EXPECT_GT(inked(driver->frameInWindow(*ticked)), inked(driver->frameInWindow(*empty))) << "the ticked box is filled";
    // The confirm button's red, and the section titles' blue-grey in the
    // first header.
    const auto red = [](platform::Color c) { return PixelProbe::near(c, platform::Color::fromRgb(0xEF3C34), 0.15); };
    EXPECT_GT(probe.count(driver->frameInWindow(*picker->finishBtn), red), 10);
    auto firstCell = picker->tableView->cellForRowAtIndexPath({0, 0});
    ASSERT_TRUE(firstCell);
    const platform::Rect row = driver->frameInWindow(*firstCell);
    // The header lies directly above the first row and is 31 high, as heightForHeader says. With a
    // row starting at y = 100, the area would run from 69 to 100.
    const platform::Rect header(row.x(), row.y() - 31, 60, 31);
    const auto title = [](platform::Color c) { return PixelProbe::near(c, platform::Color::fromRgb(0x8C9AB8), 0.12); };
    EXPECT_GT(probe.count(header, title), 5) << "the section title";
}

} // namespace
