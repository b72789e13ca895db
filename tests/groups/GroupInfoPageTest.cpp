// The group information page: its rows by role, the member grid, the room
// reply and the room events it follows, and how it looks.

#include "GroupInfoTestSupport.h"
#include "GroupsTestSupport.h"

#include "Button.h"
#include "Label.h"
#include "PixelProbe.h"
#include "QV_ZPRoomRemind.h"
#include "Switch.h"

#include <map>
#include <random>

namespace {

// Each test builds a room, opens the page on it and reads the page's own rows, tiles, labels and
// room object, so the checks need no taps. Server replies are canned through `http`, and room
// events are posted as reminds in-process. Tests that open several pages in a loop close each one
// and settle before opening the next, because the pages share one navigation stack and one store.
class GroupInfoPageTest : public GroupInfoTest {};

TEST_F(GroupInfoPageTest, TheRowsFollowTheUsersRole) {
    // The three flags say whether a row must be there for that role. `exit` is a language key that
    // goes through text() before it is compared with the button's title.
    struct Case {
        int role;
        bool management, mute, avatar;
        const char* exit;
    };
    // Role 1 alone gets the management row and the delete title. Roles 1 and 2 share the mute-all
    // and avatar rows, and roles 3 and 4 must look the same here.
    const std::vector<Case> cases = {
        {1, true, true, true, "ZP_DeleteRoom"},
        {2, false, true, true, "ZPGroupInfo_LeaveGroup"},
        {3, false, false, false, "ZPGroupInfo_LeaveGroup"},
        {4, false, false, false, "ZPGroupInfo_LeaveGroup"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.role);
        auto page = openPage(teamWithMe(c.role));
        EXPECT_EQ(page->rows.count("ZP_GroupManagement"), c.management ? 1u : 0u);
        EXPECT_EQ(page->rows.count("Quvo_ZPRoomMember_QuvoVC_NotTalk"), c.mute ? 1u : 0u);
        // The switch pointer must be set exactly when its row exists, so code that uses
        // `muteAllSwitch` has to allow for null with roles 3 and 4.
        EXPECT_EQ(static_cast<bool>(page->muteAllSwitch), c.mute);
        EXPECT_EQ(page->rows.count("ZP_SetGroupAvatar"), c.avatar ? 1u : 0u);
        // The nickname row has a different key for the owner. Role 1 is looked up under
        // ZP_ModifyFullNickname, every other role under the NickName key.
        EXPECT_EQ(page->rows.count(c.role == 1 ? "ZP_ModifyFullNickname" : "Quvo_ZPRoomMember_QuvoVC_NickName"), 1u);
        for (const char* always : {"ZP_RoomName", "Quvo_ZPRoomMember_QuvoVC_RoomAdv", "ZPQR_QRImage",
                                   "Quvo_ZPRoomMember_QuvoVC_ShareFile", "ZP_ChatAtTheTop", "ZP_MessageFree",
                                   "Quvo_ZPRoomMember_QuvoVC_NotMessage", "Quvo_ZPRoomMember_QuvoVC_CloseStrongReminder",
                                   "ZP_LookupChatRecords", "ZP_EmptyChatRecords", "Quvo_ZPUserInfo_QuvoVC_Report"})
            EXPECT_EQ(page->rows.count(always), 1u) << always;
        EXPECT_EQ(page->rows.count("ZPGroupInfo_SignIn"), 0u);
        EXPECT_EQ(page->exitBtn->title(), text(c.exit));
        EXPECT_EQ(page->noticeLabel->text(), text("ZP_NotAch"));
        // With no announcement the placeholder ends up in the room record as well as in the label,
        // so a filled `note` does not prove that someone wrote an announcement.
        EXPECT_EQ(page->qv_room->note.value_or(""), text("ZP_NotAch"));
        page->actionQuit();
        settle();
    }
    // Checked after the loop, so it covers the opening of all four pages at once.
    EXPECT_TRUE(http.requestsTo("/room/get").empty()) << "a room with stored members is not fetched";
}

TEST_F(GroupInfoPageTest, AMembersExitButtonReadsLeaveGroupInEveryLanguageNotTheLeftNotice) {
    struct Case {
        const char* language;
        const char* title;
    };
    // The titles are spelled out here instead of being fetched with text(): a wrong entry in the
    // language table would change both sides of a text() comparison and pass unseen.
    for (const Case c : {Case{"en", "Leave group"}, Case{"zh", "退出群聊"}}) {
        SCOPED_TRACE(c.language);
        // Declared before the page so that the page is built in this language, and destroyed after
        // the page's pointer at the end of the round.
        GroupsLanguageScope language(c.language);
        auto page = openPage(teamWithMe(3));
        EXPECT_EQ(page->exitBtn->title(), c.title);
        EXPECT_NE(page->exitBtn->title(), text("Quvo_ZPRoomMember_QuvoVC_OutPutRoom"));
        page->actionQuit();
        settle();
    }
}

TEST_F(GroupInfoPageTest, TheSignInCardComesAndGoesWithTheRoomsSwitch) {
    auto room = teamWithMe(3);
    room->isShowSignIn = 1;
    auto page = openPage(room);
    EXPECT_EQ(page->rows.count("ZPGroupInfo_SignIn"), 1u);
    // The switch is turned off on the page's own room object. redrawView() must then drop the row
    // it had already drawn, not merely skip adding a new one.
    page->qv_room->isShowSignIn = 0;
    page->redrawView();
    EXPECT_EQ(page->rows.count("ZPGroupInfo_SignIn"), 0u);
}

TEST_F(GroupInfoPageTest, TheExchangeSortPutsLowerRolesFirstWithoutKeepingEqualOnesInOrder) {
    struct Case {
        std::vector<int> roles;
        std::vector<int> order; // indexes into the input
    };
    // In {3, 3, 1} the first pass swaps index 0 with index 2, giving the order 2, 1, 0, and the
    // two 3s are now reversed; a stable sort would give 2, 0, 1. In {3, 2, 1, 2} the first pass
    // leaves 2, 0, 1, 3, the second 2, 1, 0, 3 and the third 2, 1, 3, 0. The empty list must come
    // back empty.
    const std::vector<Case> cases = {
        {{3, 3, 1}, {2, 1, 0}},
        {{1, 2, 3}, {0, 1, 2}},
        {{3, 2, 1, 2}, {2, 1, 3, 0}},
        {{}, {}},
    };
    for (const auto& c : cases) {
        std::vector<std::shared_ptr<memberData>> members;
        for (size_t i = 0; i < c.roles.size(); ++i) {
            auto m = std::make_shared<memberData>();
            // The id records the input position plus one, so the order can be read back after
            // sorting by subtracting one.
            m->userId = static_cast<int64_t>(i) + 1;
            m->role = c.roles[i];
            members.push_back(m);
        }
        Page::sortByRole(members);
        std::vector<int> got;
        for (const auto& m : members) got.push_back(static_cast<int>(m->userId) - 1);
        EXPECT_EQ(got, c.order);
    }
}

TEST_F(GroupInfoPageTest, LongListsComeOutInTheExchangeSortsOrder) {
    // The passes compared one by one, as the exchange sort is written.
    const auto exchangeSorted = [](std::vector<int> roles) {
        // `order` starts as 0, 1, 2 and so on, and takes part in every swap, so it ends up naming
        // the input position of each sorted role.
        std::vector<size_t> order(roles.size());
        for (size_t i = 0; i < order.size(); ++i) order[i] = i;
        for (size_t i = 0; i < roles.size(); ++i)
            for (size_t j = i + 1; j < roles.size(); ++j)
                if (roles[j] < roles[i]) {
                    // Swapping at once matters: the rest of the pass compares against the new,
                    // lower role at `i`. Picking the pass's minimum first and swapping once would
                    // move equal roles differently. The strict comparison never swaps two equal
                    // roles directly.
                    std::swap(roles[i], roles[j]);
                    std::swap(order[i], order[j]);
                }
        return order;
    };
    // The fixed seed gives the same role lists on each run, so a failure can be repeated.
    std::mt19937 random(59);
    for (const size_t length : {2u, 3u, 17u, 64u, 65u, 300u, 1000u}) {
        // Few distinct roles make many ties, and ties are where this order differs from a stable
        // sort's.
        for (const int distinct : {2, 6}) {
            std::vector<int> roles;
            std::vector<std::shared_ptr<memberData>> members;
            for (size_t i = 0; i < length; ++i) {
                // The remainder is doubled and lowered by one: two distinct roles give -1 and 1,
                // six give -1, 1, 3, 5, 7 and 9. The sort may therefore not assume that roles lie
                // in 1 to 4.
                roles.push_back(static_cast<int>(random() % static_cast<unsigned>(distinct)) * 2 - 1);
                auto m = std::make_shared<memberData>();
                m->userId = static_cast<int64_t>(i);
                m->role = roles.back();
                members.push_back(m);
            }
            Page::sortByRole(members);
            std::vector<size_t> got;
            for (const auto& m : members) got.push_back(static_cast<size_t>(m->userId));
            // `roles` still has its input order here, because the loop sorted only `members` and
            // the reference function takes its list by value.
            EXPECT_EQ(got, exchangeSorted(roles)) << length << " members, " << distinct << " roles";
        }
    }
}

TEST_F(GroupInfoPageTest, NineMembersShowEightTilesAndShowMemberOffLeavesOnlyMeTheCreatorAndManagers) {
    std::vector<Member> members;
    for (int i = 0; i < 9; ++i) members.push_back({10070 + i, "M" + std::to_string(i), 3});
    // With me there are ten members, two more than the eight member tiles. Index 4 (10074) becomes
    // the administrator and index 6 (10076) the owner, so both have to be moved to the front by
    // the sort.
    members.push_back({10050, "Me", 3});
    members[4].role = 2;
    members[6].role = 1;
    auto room = storeTeam(members, 10076);
    auto page = openPage(room);
    ASSERT_EQ(page->tiles.size(), 10u) << "8 members, add and remove";
    EXPECT_EQ(page->tiles[0]->tag(), 0);
    EXPECT_EQ(page->qv_room->members[0]->userId, 10076) << "the owner first";
    EXPECT_EQ(page->qv_room->members[1]->userId, 10074) << "then the administrator";
    EXPECT_EQ(page->seeAllBtn->title(), seeAllMembersTitle(10));
    // `membersNum` takes precedence over the members held: the title says 42 although the room
    // still has ten.
    page->membersNum = 42;
    page->redrawView();
    EXPECT_EQ(page->seeAllBtn->title(), seeAllMembersTitle(42));

    page->qv_room->showMember = false;
    page->redrawView();
    // Owner and administrator only among the first 8 (me sorted beyond them); add and remove stay.
    std::vector<int> tags;
    for (const auto& tile : page->tiles) tags.push_back(tile->tag());
    // Tags are not renumbered when tiles are left out. The owner and the administrator keep
    // positions 0 and 1, while add and remove keep 8 and 9, the places after eight members.
    EXPECT_EQ(tags, (std::vector<int>{0, 1, 8, 9}));
}

TEST_F(GroupInfoPageTest, TileNamesAsTheUserSeesThem) {
    // Friend remarks for Bob and Cy; the owner's own remark for Cy.
    const std::vector<std::pair<std::string, std::string>> remarks = {{"10061", "Bobby"}, {"10062", "Cyrus"}};
    // These rows are stored once and serve both cases below, so the different names can come only
    // from my role and the owner's remark.
    for (const auto& [id, remark] : remarks) {
        auto row = std::make_shared<QV_ZPUserObject>();
        row->userId = id;
        row->userNickname = "friend";
        row->status = 2;
        row->remarkName = remark;
        ASSERT_TRUE(row->insert());
    }
    struct Case {
        int myRole;
        std::map<int64_t, std::string> names;
    };
    // Cy has both remarks: the owner sees his own, "Cyclops", and an ordinary member sees the
    // friend remark, "Cyrus". Bob has just a friend remark, which shows for either role, and Ann
    // has none, so her room nickname is used.
    const std::vector<Case> cases = {
        {1, {{10050, "Me"}, {10060, "Ann"}, {10061, "Bobby"}, {10062, "Cyclops"}}},
        {3, {{10050, "Me"}, {10060, "Ann"}, {10061, "Bobby"}, {10062, "Cyrus"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.myRole);
        auto room = teamWithMe(c.myRole);
        room->getMember("10062")->lordRemarkName = "Cyclops";
        auto page = openPage(room);
        std::map<int64_t, std::string> names;
        for (const auto& [id, label] : page->nameLabels) names[id] = label->text();
        EXPECT_EQ(names, c.names);
        navigation->popViewController(false);
        settle();
    }
}

TEST_F(GroupInfoPageTest, AReplyWithoutMembersMakesOneRequestAndKeepsTheStoredOnes) {
    // Registered before the page opens, since opening it is what sends the request. The reply
    // carries a size of 3 but no "members" key.
    http.reply("POST", "/room/get", ok({{"id", kRoomId}, {"jid", kGroupJid}, {"name", "Team"}, {"userSize", 3}}));
    auto room = std::make_shared<QV_RoomData>();
    room->roomId = std::string(kRoomId);
    room->roomJid = std::string(kGroupJid);
    // The returned room is dropped on purpose: the table holds two members while the `room` handed
    // to the page holds none.
    storeTeam({{10060, "Ann", 1}, {10050, "Me", 3}});
    auto page = openPage(room);
    ASSERT_TRUE(runUntil([&] { return page->userSize == 3; }));
    settle(1);
    // The redraw and the second wait give the page a chance to ask again. A page that took a
    // missing member list as a reason to fetch would loop here.
    page->redrawView();
    settle(1);
    EXPECT_EQ(http.requestsTo("/room/get").size(), 1u) << "no second request after a reply without members";
    EXPECT_EQ(storedIds(), (std::vector<int64_t>{10050, 10060}));
    EXPECT_EQ(page->qv_room->curCount(), 2) << "the page shows the stored members";
    // The server's size and the members held are separate numbers, 3 and 2 here, and neither may
    // overwrite the other.
    EXPECT_EQ(page->userSize, 3);
}

TEST_F(GroupInfoPageTest, AReplyWithMembersReplacesTheTable) {
    http.reply("POST", "/room/get",
               ok({{"id", kRoomId}, {"jid", kGroupJid}, {"name", "Team"}, {"userSize", 2}, {"userId", 10060},
                   {"notices", Json::array({{{"text", "Hello all"}}})},
                   {"members", Json::array({{{"userId", 10060}, {"nickname", "Ann"}, {"role", 1}},
                                            {{"userId", 10050}, {"nickname", "Me"}, {"role", 2}}})}}));
    auto page = openPage(storeTeam({{10060, "Ann", 1}, {10050, "Me", 3}, {10061, "Bob", 3}}));
    // Opening a room that has members sends no request, so the fetch is started by this call.
    page->redrawView222();
    ASSERT_TRUE(runUntil([&] { return page->userSize == 2; }));
    EXPECT_EQ(storedIds(), (std::vector<int64_t>{10050, 10060})) << "Bob left on the server";
    EXPECT_EQ(page->myRole(), 2);
    EXPECT_TRUE(page->muteAllSwitch) << "redrawn for the new role";
    EXPECT_EQ(page->noticeLabel->text(), "Hello all");
}

TEST_F(GroupInfoPageTest, RoomEventsChangeThePageInPlace) {
    auto page = openPage(teamWithMe(3));
    // Builds a remind and delivers it with notify(). `to` is the member concerned, empty for
    // events about the room itself, and the meaning of `content` depends on the type. Nearly all
    // the checks below follow without a wait, so the page has to handle an event within notify().
    auto post = [](int type, const std::string& to, const std::string& content, const char* jid = kGroupJid) {
        auto remind = std::make_shared<QV_ZPRoomRemind>();
        remind->type = type;
        remind->objectId = std::string(jid);
        remind->toUserId = to;
        remind->content = content;
        remind->notify();
    };
    // The same type and content are sent first for another jid, so the rename that follows proves
    // that the jid is what decides.
    post(902, "", "Renamed", "other-room");
    EXPECT_EQ(page->qv_room->name.value_or(""), "Team") << "another room's event";
    post(902, "", "Renamed");
    EXPECT_EQ(page->qv_room->name.value_or(""), "Renamed");
    EXPECT_EQ(page->qv_headerTitle->text(), "Renamed");
    // A 901 for another member changes his tile, whereas one naming me, 10050, must reach my
    // nickname row.
    post(901, "10061", "Bobby");
    EXPECT_EQ(page->nameLabels.at(10061)->text(), "Bobby");
    post(901, "10050", "Me2");
    EXPECT_EQ(page->nickNameLabel->text(), "Me2");
    // A 905 carries its announcement as a JSON object in text form, and only its "text" value may
    // be shown.
    post(905, "", Json{{"text", "News"}}.dump());
    EXPECT_EQ(page->noticeLabel->text(), "News");
    post(916, "", "1");
    EXPECT_TRUE(page->qv_room->isNeedVerify);
    // Another member's 904 removes him from the stored table and from the page's room, and the
    // page stays open.
    post(904, "10061", "");
    EXPECT_EQ(storedIds(), (std::vector<int64_t>{10050, 10060, 10062}));
    EXPECT_FALSE(page->qv_room->getMember("10061"));
    EXPECT_EQ(page->noticeLabel->text(), "News") << "the redraw after the 904 keeps the announcement";
    EXPECT_EQ(top<Page>(), page);
    post(904, "10050", "");
    settle();
    EXPECT_NE(top<Page>(), page) << "a 904 naming me closes the page";
}

TEST_F(GroupInfoPageTest, TheAnnouncementComesFromTheOpenersListElseFromTheRoomRecord) {
    struct Case {
        const char* what;
        const char* recordNote;
        Json notices;
        std::string shown;
    };
    // The first entry of the opener's list wins even when the record has a note. An empty list
    // falls back to the note, and with a null `recordNote` the record is left as built, which
    // gives the placeholder.
    const std::vector<Case> cases = {
        {"the opener's list", "Old", Json::array({{{"text", "Newest"}}, {{"text", "Old"}}}), "Newest"},
        {"the record alone, as the group list hands it", "Fire drill", Json::array(), "Fire drill"},
        {"neither", nullptr, Json::array(), text("ZP_NotAch")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto room = teamWithMe(3);
        if (c.recordNote) room->note = std::string(c.recordNote);
        // The page is put together by hand because `noticeArr` has to be set before init().
        auto page = std::make_shared<Page>();
        page->qv_roomId = kRoomId;
        page->qv_room = room;
        page->noticeArr = c.notices;
        page->init();
        navigation->pushViewController(page, false);
        settle();
        EXPECT_EQ(page->noticeLabel->text(), c.shown);
        page->redrawView();
        EXPECT_EQ(page->noticeLabel->text(), c.shown) << "after a redraw";
        page->actionQuit();
        settle();
    }
}

TEST_F(GroupInfoPageTest, SnapshotsOfTheOwnersAndAMembersPage) {
    for (int role : {1, 3}) {
        SCOPED_TRACE(role);
        auto page = openPage(teamWithMe(role));
        // Layout is brought up to date first, as the frames measured below must match the pixels
        // in the snapshot.
        window->layoutIfNeeded();
        const std::string path = driver->writeSnapshot(role == 1 ? "group-info-owner" : "group-info-member");
        ASSERT_FALSE(path.empty());
        std::printf("snapshot: %s\n", path.c_str());
        const PixelProbe probe(window->snapshot());
        // The first card is white on the page background, its title dark ink.
        const auto nameRow = driver->visibleFrame(*page->rows.at("ZP_RoomName"));
        // The sample lies near the top right corner of the row, away from the title at its left.
        EXPECT_TRUE(PixelProbe::near(probe.at({nameRow.maxX() - 40, nameRow.y() + 5}), platform::Color::whiteColor()));
        const auto ink = probe.inkBounds(nameRow, platform::Color::whiteColor(), 0.3);
        EXPECT_LT(ink.x(), nameRow.x() + 40) << "the title starts at the left";
        // The grid's first tile is drawn (avatar or name tile), not left white.
        const auto tile = driver->visibleFrame(*page->tiles.front());
        EXPECT_GT(probe.count(tile, [](platform::Color c) { return c.red < 0.95 || c.blue < 0.95; }), 20);
        // The add tile draws its plus: grey ink in its middle on white.
        const auto add = driver->visibleFrame(*page->tiles[page->tiles.size() - 2]);
        EXPECT_LT(probe.at({add.midX(), add.midY()}).red, 0.8);
        // Eight points up and to the left of the centre lies between the arms of the plus, so this
        // tells a plus from a filled grey tile.
        EXPECT_TRUE(PixelProbe::near(probe.at({add.midX() - 8, add.midY() - 8}), platform::Color::whiteColor()));
        // The exit button's title is red.
        const auto exit = driver->visibleFrame(*page->exitBtn);
        // A height of zero means that no part of the button is visible, and the colour check is
        // then skipped.
        if (exit.height() > 0) {
            EXPECT_GT(probe.count(exit, [](platform::Color c) { return c.red > 0.7 && c.green < 0.55; }), 10);
        }
        page->actionQuit();
        settle();
    }
}

} // namespace
