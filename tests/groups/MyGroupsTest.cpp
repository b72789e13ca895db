// My groups: the pull-up control by the reply's size (11 off, 12 on),
// every page stored as group rows, sections and index for Chinese and
// Latin names, the case-sensitive search, the room events (902, and 903
// and 904 only when they name the user), a stored group the user is in
// opening at once, and a room that verifies joins, owned by someone else,
// sending only the request (type 916, "isInvite" true) and joining no room.

#include "GroupMembersTestSupport.h"

#include "NotificationCenter.h"
#include "QV_ZPGroup_QVViewController.h"
#include "QV_ZPInput_QVVC.h"
#include "QV_ZPRoomPool.h"
#include "QV_ZPRoomRemind.h"
#include "QV_ZP_QVCell.h"
#include "ZPLabel.h"
#include "TextField.h"
#include "ZPGroupNotifications.h"

#include <nlohmann/json.hpp>

namespace {

using Groups = QV_ZPGroup_QVViewController;

// The fixture scripts the room list's HTTP answer, opens the real screen on it and then drives
// that screen through its own handlers, reading the arrays it fills. The screen groups its rows
// asynchronously, so tests wait until the groupings shown have caught up with the groupings
// started before they look at sections.
class MyGroupsTest : public GroupMembersTest {
protected:
    // The number alone fixes the id and the jid: entry(2, ...) has id "r2" and a jid ending in
    // "12". Tests therefore call entry(n, "") again just to get the same jid back. The jid keeps
    // its 32 characters while n is between 0 and 89.
    static nlohmann::json entry(int n, const std::string& name, nlohmann::json more = nlohmann::json::object()) {
        nlohmann::json e = {{"id", "r" + std::to_string(n)},
                            {"jid", "a0b1c2d3e4f5a6b7c8d9e0f1a2b3c4" + std::to_string(10 + n)},
                            {"name", name},
                            {"userSize", 3},
                            {"userId", 20000},
                            {"nickname", "Olga"},
                            {"member", {{"offlineNoPushMsg", 1}}}};
        // The merge is shallow: a key in `more` replaces the default whole, so passing "member"
        // would drop offlineNoPushMsg unless it is given again.
        e.update(more);
        return e;
    }
    // `first` continues the numbering on a later page: rooms(2, 12) gives Room 12 and Room 13,
    // which share no jid with rooms(12).
    static nlohmann::json rooms(int count, int first = 0) {
        nlohmann::json list = nlohmann::json::array();
        for (int i = first; i < first + count; ++i) list.push_back(entry(i, "Room " + std::to_string(i)));
        return list;
    }
    // "room/list/his" answers `pages[pageIndex]` (an empty list past them).
    void serveRooms(std::vector<nlohmann::json> pages) {
        // The handler holds its own copy of the pages, because it answers requests after this call
        // has returned. Tests call serveRooms again to change what the next load receives.
        http.on("POST", "/room/list/his", [pages](const RecordedRequest& request, TestReply& reply) {
            // The index may come in the query or in the form, so both are joined. The leading "0"
            // keeps stoul from throwing when neither has it, which then means page 0; "0" + "1"
            // still reads as 1.
            const size_t page = std::stoul("0" + request.queryValue("pageIndex") + request.formValue("pageIndex"));
            const nlohmann::json data = page < pages.size() ? pages[page] : nlohmann::json::array();
            reply = TestReply::json(nlohmann::json{{"resultCode", 1}, {"data", data}}.dump());
        });
    }
    std::shared_ptr<Groups> open() {
        auto screen = std::make_shared<Groups>();
        screen->init();
        navigation->pushViewController(screen, false);
        // Both counters start out equal, so without the check for a started grouping the wait
        // could end before the list had arrived. EXPECT is used because ASSERT cannot return from
        // a function that has a result.
        EXPECT_TRUE(runUntil([&] { return screen->groupingsStarted() > 0 && screen->groupingsShown() == screen->groupingsStarted(); }));
        settle();
        return screen;
    }
    static std::vector<std::string> namesIn(const std::vector<Groups::Entry>& rows) {
        std::vector<std::string> names;
        for (const auto& row : rows) names.push_back(row.value("name", ""));
        return names;
    }
    // The first match wins, so names must be unique within a test. The path is valid only until
    // the next regrouping, and {-1, -1} means the name is in no section.
    static platform::IndexPath pathOf(const Groups& screen, const std::string& name) {
        for (size_t s = 0; s < screen.myGroupArray.size(); ++s)
            for (size_t r = 0; r < screen.myGroupArray[s].size(); ++r)
                if (screen.myGroupArray[s][r].value("name", "") == name) return {static_cast<int>(s), static_cast<int>(r)};
        return {-1, -1};
    }
    // The event goes through the notification center, the way the screen hears it, and is settled
    // before returning. 902 reads its new name from `content`; 903 and 904 depend on `toUserId`.
    void post(int type, const std::string& jid, const std::string& toUserId, const std::string& content = {}) {
        auto remind = std::make_shared<QV_ZPRoomRemind>();
        remind->type = type;
        remind->objectId = jid;
        remind->toUserId = toUserId;
        remind->content = content;
        platform::NotificationCenter::defaultCenter().post(zpgroups::kRoomNotification, remind);
        settle();
    }
};

TEST_F(MyGroupsTest, PullUpByTheReplysSize) {
    for (int count : {11, 12}) {
        serveRooms({rooms(count)});
        auto screen = open();
        // One comparison covers both sides of the limit: 11 rows must hide the control and 12 must
        // show it.
        EXPECT_EQ(screen->qv_isShowFooterPull(), count == 12) << count;
        EXPECT_EQ(screen->originGroupArray.size(), static_cast<size_t>(count));
        // The screen is popped so that the next count starts with a fresh one and not on top of
        // this one.
        navigation->popViewController(false);
        settle();
    }
}

TEST_F(MyGroupsTest, EveryPageIsStored) {
    // The first page has 12 rows, enough to keep the pull-up control on; the second adds two,
    // which gives the 14 awaited below.
    serveRooms({rooms(12), rooms(2, 12)});
    auto screen = open();
    screen->QV_scrollToPageDown();
    ASSERT_TRUE(runUntil([&] { return screen->originGroupArray.size() == 14; }));
    settle();
    // These are the first and last rows of each page, so a page that was skipped or stored only in
    // part shows up.
    for (int i : {0, 11, 12, 13}) {
        const auto e = entry(i, "");
        auto row = me()->getUserById(e["jid"].get<std::string>());
        ASSERT_TRUE(row) << i;
        // The stored row's userNickname holds the room's name, not the entry's "nickname", which
        // is the owner's "Olga".
        EXPECT_EQ(row->userNickname, "Room " + std::to_string(i));
        EXPECT_EQ(row->roomId.value_or(""), e["id"].get<std::string>());
        EXPECT_EQ(ZPInteger(row->offlineNoPushMsg), 1);
        // The list sends the owner's id as a number, while the row keeps it as text.
        EXPECT_EQ(row->createUserId.value_or(""), "20000");
    }
    // A stored row keeps what the list does not own and takes the new name.
    serveRooms({nlohmann::json::array({entry(0, "Renamed")})});
    // Loading from the top replaces the rows and does not append: 14 become the single one now
    // served.
    screen->QV_scrollToPageUp();
    ASSERT_TRUE(runUntil([&] { return screen->originGroupArray.size() == 1; }));
    EXPECT_EQ(me()->getUserById(entry(0, "")["jid"].get<std::string>())->userNickname, "Renamed");
}

TEST_F(MyGroupsTest, SectionsSearchAndRoomEvents) {
    serveRooms({nlohmann::json::array(
        {entry(0, "xabx"), entry(1, "xABx"), entry(2, "陈家"), entry(3, "Ann's"), entry(4, "3D"), entry(5, "")})});
    auto screen = open();
    // "Ann's" goes under A, 陈家 under C by its pinyin, and both x names under X. "3D" and the empty
    // name share "#", which comes last.
    EXPECT_EQ(screen->indexArray, (std::vector<std::string>{"A", "C", "X", "#"}));
    EXPECT_EQ(namesIn(screen->myGroupArray[1]), std::vector<std::string>{"陈家"});
    EXPECT_EQ(screen->tableView->sectionIndexTitles(), screen->indexArray);
    auto cell = std::dynamic_pointer_cast<QV_ZP_QVCell>(screen->tableView->cellForRowAtIndexPath({0, 0}));
    ASSERT_TRUE(cell);
    // The 3 is the entry's userSize; the cell puts it in brackets after the name, followed by the
    // localized word for people.
    EXPECT_EQ(cell->lbTitle->text(), "Ann's (3" + localized("ZPLiveVC_countPeople") + ")");
    // Case-sensitive search.
    screen->seekTextField->setText("ab");
    // The test calls the change handler itself after setText, so the search does not depend on the
    // field reporting a change made in code.
    screen->textFieldDidChange(*screen->seekTextField);
    // "xABx" holds the same letters in capitals and must stay out.
    EXPECT_EQ(namesIn(screen->roomSearchArray), std::vector<std::string>{"xabx"});
    EXPECT_TRUE(screen->tableView->sectionIndexTitles().empty());
    screen->seekTextField->setText("");
    // Clearing the search brings the grouped list back before the room events are checked against
    // it.
    screen->textFieldDidChange(*screen->seekTextField);

    const std::string jid = entry(2, "")["jid"];
    post(902, jid, "", "新名字");
    // The rename changes the row where it stands. 新名字 would sort under X, yet it is still alone in
    // section 1, so no regrouping has happened.
    EXPECT_EQ(namesIn(screen->myGroupArray[1]), std::vector<std::string>{"新名字"});
    // A member other than me left: nothing changes.
    post(904, jid, "20001");
    EXPECT_EQ(screen->originGroupArray.size(), 6u);
    post(904, jid, kMe);
    // Taking a room out starts a new grouping, and the index is right only once that grouping is
    // shown.
    ASSERT_TRUE(runUntil([&] { return screen->groupingsShown() == screen->groupingsStarted(); }));
    settle();
    EXPECT_EQ(screen->originGroupArray.size(), 5u);
    // C had only this room, so its letter goes with it; X stays because of the two x names.
    EXPECT_EQ(screen->indexArray, (std::vector<std::string>{"A", "X", "#"}));
    post(903, entry(3, "")["jid"], kMe);
    ASSERT_TRUE(runUntil([&] { return screen->groupingsShown() == screen->groupingsStarted(); }));
    settle();
    EXPECT_EQ(screen->indexArray, (std::vector<std::string>{"X", "#"}));
}

class MyGroupsOnlineTest : public MyGroupsTest {
protected:
    // The join request travels as a chat message to another signed-in client, so these tests need
    // the server running from the start.
    bool startServerInSetUp() const override { return true; }
};

TEST_F(MyGroupsOnlineTest, AStoredGroupOpensAtOnceAndAVerifyRoomOnlyAsks) {
    auto peer = signInWithFriendOnline();
    const auto open1 = entry(0, "Open");
    // The friend is made the owner so that the request reaches `peer`, whose messages the test can
    // read. The id is converted because the list carries it as a number.
    const auto verify = entry(1, "Verify", {{"isNeedVerify", 1}, {"userId", std::stoll(kFriend)}, {"nickname", "Ann"}});
    serveRooms({nlohmann::json::array({open1, verify})});
    auto screen = open();
    auto row = me()->getUserById(open1["jid"].get<std::string>());
    ASSERT_TRUE(row);
    row->groupStatus = 0;
    ASSERT_TRUE(row->QV_updateGroupInvalid());
    // The stored group I am in: the chat at once.
    screen->didSelectRow(*screen->tableView, pathOf(*screen, "Open"));
    settle();
    auto chat = std::dynamic_pointer_cast<Chat>(navigation->topViewController());
    ASSERT_TRUE(chat);
    EXPECT_EQ(chat->roomJid.value_or(""), open1["jid"].get<std::string>());
    navigation->popViewController(false);
    // The clock moves on by the tap guard's interval so that the next selection is not taken for a
    // repeat of the first.
    advance(Groups::kTapGuardSeconds);
    settle();

    // The room that verifies: the reason, then only the request.
    auto verifyRow = me()->getUserById(verify["jid"].get<std::string>());
    ASSERT_TRUE(verifyRow);
    verifyRow->groupStatus = 1;
    ASSERT_TRUE(verifyRow->QV_updateGroupInvalid());
    screen->didSelectRow(*screen->tableView, pathOf(*screen, "Verify"));
    settle();
    // The tap alone must not put the room in the pool; the same check is repeated after the
    // request is sent.
    EXPECT_FALSE(session().roomPool().getRoom(verify["jid"].get<std::string>()));
    EXPECT_EQ(screen->roomUserId, kFriend);
    // The screen holds the reason's input weakly, so it is locked and checked before use.
    auto input = screen->reasonInput.lock();
    ASSERT_TRUE(input);
    EXPECT_EQ(input->titleLabel->text(), localized("ZP_GroupOwnersHaveEnabled"));
    input->value->setText("let me in");
    // Earlier toasts are cleared so that the exact comparison below sees only what onEnter shows.
    toasts.clear();
    input->onEnter();
    std::optional<Msg> got;
    ASSERT_TRUE(peer->waitFor([&] {
        for (const auto& s : peer->messages) {
            Msg m;
            // Stanzas without a body and bodies that do not parse are passed over. Each poll scans
            // the messages again and keeps the last 916.
            if (!s.body().empty() && m.fromBodyText(s.body()) && m.typeValue() == 916) got = m;
        }
        return got.has_value();
    }));
    // The person is told the request went to the owner.
    EXPECT_EQ(toasts, std::vector<std::string>{localized("ZPGroupJoin_RequestSent")});
    // objectId is itself JSON text. The "{}" fallback lets a missing one fail in the value checks
    // below instead of throwing in the parser.
    const auto object = nlohmann::json::parse(got->objectId.value_or("{}"));
    EXPECT_EQ(object.value("roomJid", ""), verify["jid"].get<std::string>());
    EXPECT_EQ(object.value("reason", ""), "let me in");
    EXPECT_EQ(object.value("isInvite", false), true);
    EXPECT_EQ(object.value("userIds", ""), kMe);
    EXPECT_FALSE(session().roomPool().getRoom(verify["jid"].get<std::string>()));
    EXPECT_EQ(navigation->topViewController(), screen);
}

} // namespace

namespace {

TEST_F(MyGroupsOnlineTest, AJoinOpensTheRoomOfTheTapAfterARegroup) {
    (void)signInWithFriendOnline();
    const auto left = entry(0, "Left once", {{"userId", std::stoll(kMe)}});
    serveRooms({nlohmann::json::array({left, entry(1, "Beta")})});
    http.reply("POST", "/room/member/update", TestReply::json(R"({"resultCode":1})"));
    auto screen = open();
    const std::string jid = left["jid"];
    auto row = me()->getUserById(jid);
    ASSERT_TRUE(row);
    row->groupStatus = 1; // no longer a member
    ASSERT_TRUE(row->QV_updateGroupInvalid());
    // At the tap the sections are B and L, so "Left once" is at {1, 0}. After the reload A comes
    // first and {1, 0} is Beta; a join that looked its row up again by path would open the wrong
    // room.
    screen->didSelectRow(*screen->tableView, pathOf(*screen, "Left once"));
    // The list regroups before the room answers: a new room sorts first.
    serveRooms({nlohmann::json::array({entry(2, "Aaa"), left, entry(1, "Beta")})});
    screen->QV_scrollToPageUp();
    ASSERT_TRUE(runUntil([&] { return std::dynamic_pointer_cast<Chat>(navigation->topViewController()) != nullptr; }));
    auto chat = std::dynamic_pointer_cast<Chat>(navigation->topViewController());
    EXPECT_EQ(chat->roomJid.value_or(""), jid);
    ASSERT_TRUE(runUntil([&] { return !http.requestsTo("/room/member/update").empty(); }));
    // The member update names the room by its list id, "r0", not by its jid.
    EXPECT_EQ(http.requestsTo("/room/member/update")[0].formValue("roomId"), left["id"].get<std::string>());
}

} // namespace
