// The public group search and its way in: my groups' menu button opens the
// sheet of three rows (the search's input screen, the face-to-face group,
// the courses); the input screen's button opens the search for the typed
// text. The search pages "room/list" by "roomName" (the load-more control
// on from 12 rows, page 0 replacing, a later page appending), shows
// "name(size people)", the description and the creation time, joins an
// open room directly ("room/member/update", then its chat) and only asks
// for a room that verifies joins (one 916, "isInvite" true, no room joined).

#include "GroupMembersTestSupport.h"
#include "GroupsTestSupport.h"

#include "Button.h"
#include "PixelProbe.h"
#include "QV_ZPActionSheet_QVVC.h"
#include "QV_ZPCommonInput_QVVC.h"
#include "QV_ZPCourseList_QVVC.h"
#include "QV_ZPFaceCreateRoom_QVVC.h"
#include "QV_ZPGroup_QVViewController.h"
#include "QV_ZPInput_QVVC.h"
#include "QV_ZPRoomPool.h"
#include "QV_ZPSearchGroup_QVVC.h"
#include "QV_ZP_QVCell.h"
#include "TextField.h"
#include "TextsShownCut.h"
#include "TimeUtil.h"
#include "ZPGroupJoinRequest.h"
#include "ZPLabel.h"

#include <nlohmann/json.hpp>

namespace {

using Search = QV_ZPSearchGroup_QVVC;
using Groups = QV_ZPGroup_QVViewController;

// The cases answer "room/list" themselves through serveRooms() and then call open(), which returns
// once the first page is in. The server's answer therefore has to be set before the screen is
// opened.
class SearchGroupTest : public GroupMembersTest {
protected:
    // Every value follows from `n`, so a row can be recognised by its id: entry(4) is "s4", "Club
    // 4", with a jid ending in 14. The jid keeps its 32 characters for n from 0 to 89, since 10 +
    // n then has two digits.
    static nlohmann::json entry(int n, nlohmann::json more = nlohmann::json::object()) {
        nlohmann::json e = {{"id", "s" + std::to_string(n)},
                            {"jid", "b0b1c2d3e4f5a6b7c8d9e0f1a2b3c4" + std::to_string(10 + n)},
                            {"name", "Club " + std::to_string(n)},
                            {"desc", "About " + std::to_string(n)},
                            {"userSize", 3},
                            {"userId", 20000},
                            {"nickname", "Olga"},
                            {"createTime", 1700000000 + n}};
        // Merged last, so a field in `more` replaces the default of the same name and new ones,
        // such as "isNeedVerify", are added.
        e.update(more);
        return e;
    }
    // `first` shifts the numbering so that pages do not share ids: rooms(2, 20) gives s20 and s21.
    static nlohmann::json rooms(int count, int first = 0) {
        nlohmann::json list = nlohmann::json::array();
        for (int i = first; i < first + count; ++i) list.push_back(entry(i));
        return list;
    }
    // "room/list" answers `pages[pageIndex]` (an empty list past them).
    void serveRooms(std::vector<nlohmann::json> pages) {
        // The pages are captured by value because the handler answers requests long after this
        // function has returned.
        http.on("POST", "/room/list", [pages](const RecordedRequest& request, TestReply& reply) {
            // The leading "0" lets an absent or empty page index read as 0 where std::stoul would
            // throw on an empty string; "1" becomes "01" and still reads as 1.
            const size_t page = std::stoul("0" + request.queryValue("pageIndex"));
            const nlohmann::json data = page < pages.size() ? pages[page] : nlohmann::json::array();
            reply = TestReply::json(nlohmann::json{{"resultCode", 1}, {"data", data}}.dump());
        });
    }
    std::shared_ptr<Search> open(const std::string& text = "Club") {
        auto screen = std::make_shared<Search>();
        screen->searchName = text;
        screen->init();
        navigation->pushViewController(screen, false);
        // Both conditions are needed: before the request goes out the loading flag may still be
        // false, and once it is out the rows have not arrived yet.
        EXPECT_TRUE(runUntil([&] { return !http.requestsTo("/room/list").empty() && !screen->_isLoading; }));
        settle();
        return screen;
    }
    static std::vector<std::string> idsIn(const Search& screen) {
        std::vector<std::string> ids;
        for (const auto& row : screen.array) ids.push_back(row.value("id", ""));
        return ids;
    }
    // Rows 0 and 1 of a search: a room that verifies joins, owned by the
    // friend, and an open one.
    std::shared_ptr<Search> openVerifyAndOpenRooms() {
        // kFriend is text while the server's "userId" is a number, hence the conversion. The
        // second entry keeps the defaults and has no "isNeedVerify" at all, which makes it the
        // open room.
        serveRooms({nlohmann::json::array(
            {entry(0, {{"isNeedVerify", 1}, {"userId", std::stoll(kFriend)}, {"nickname", "Ann"}}), entry(1)})});
        http.reply("POST", "/room/member/update", TestReply::json(R"({"resultCode":1})"));
        return open();
    }
};

TEST_F(SearchGroupTest, LoadMoreFromTwelveRowsAndLaterPagesAppend) {
    // The two counts lie on either side of the limit: 11 rows leave the load-more control off, 12
    // turn it on.
    for (int count : {11, 12}) {
        // Requests of the earlier round have to go, as open() waits for the first "/room/list"
        // request and the checks below read index 0.
        http.clearRequests();
        serveRooms({rooms(count), rooms(2, 20)});
        // The space checks that the typed text reaches the server unchanged.
        auto screen = open("Cl ub");
        EXPECT_EQ(screen->qv_isShowFooterPull(), count == 12) << count;
        EXPECT_EQ(http.requestsTo("/room/list")[0].formValue("roomName"), "Cl ub");
        EXPECT_EQ(http.requestsTo("/room/list")[0].queryValue("pageIndex"), "0");
        if (count == 12) {
            screen->QV_scrollToPageDown();
            // 12 rows from page 0 and 2 from page 1 make 14. Had the later page replaced the
            // first, the count would stay at 2 and the wait would fail.
            ASSERT_TRUE(runUntil([&] { return screen->array.size() == 14; }));
            EXPECT_EQ(http.requestsTo("/room/list").back().queryValue("pageIndex"), "1");
            EXPECT_EQ(idsIn(*screen).back(), "s21");
            // The control follows the size of the page just loaded, not the total: 2 rows switch
            // it off although 14 are shown.
            EXPECT_FALSE(screen->qv_isShowFooterPull());
            // Page 0 again replaces them.
            screen->QV_scrollToPageUp();
            // Dropping from 14 to 12 shows that page 0 replaced the rows; appending would have
            // given 26.
            ASSERT_TRUE(runUntil([&] { return screen->array.size() == 12; }));
            EXPECT_EQ(idsIn(*screen).front(), "s0");
        }
        navigation->popViewController(false);
        settle();
    }
}

TEST_F(SearchGroupTest, ARowShowsNameSizeDescriptionAndTime) {
    // The second element is a plain string and not an object. It has to be dropped, leaving one
    // row, and must not upset the reading of the first.
    serveRooms({nlohmann::json::array({entry(4), "not a room"})});
    auto screen = open();
    ASSERT_EQ(screen->array.size(), 1u);
    auto cell = std::dynamic_pointer_cast<QV_ZP_QVCell>(screen->tableView->cellForRowAtIndexPath({0, 0}));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->lbTitle->text(), "Club 4(3" + localized("ZPLiveVC_countPeople") + ")");
    EXPECT_EQ(cell->subtitle().value_or(""), "About 4");
    // 1700000000 + 4 from entry(4). The expected text comes from the same formatter, so the time
    // zone of the machine does not matter.
    EXPECT_EQ(cell->bottomTitle, TimeUtil::formatDate(1700000004, "MM-dd HH:mm"));
    // The server sends the owner's id as a number; the cell holds it as text.
    EXPECT_EQ(cell->userId, "20000");
    EXPECT_EQ(cell->roomId.value_or(""), "s4");
    EXPECT_EQ(screen->heightForRow(*screen->tableView, {0, 0}), Search::kRowHeight);
}

TEST_F(SearchGroupTest, MyGroupsMenuOpensTheSearchTheFaceToFaceGroupAndTheCourses) {
    http.reply("POST", "/room/list/his", TestReply::json(R"({"resultCode":1,"data":[]})"));
    serveRooms({rooms(1)});
    auto groups = std::make_shared<Groups>();
    groups->init();
    navigation->pushViewController(groups, false);
    settle();
    ASSERT_TRUE(groups->menuButton);
    // The menu button's bars left of the add button, on the header.
    driver->layout();
    driver->writeSnapshot("header");
    const PixelProbe probe(window->snapshot());
    const auto frame = groups->menuButton->frameInWindow();
    // A point just outside the button's left edge gives the header's own colour, so the bars are
    // measured against whatever the header looks like.
    const auto header = probe.at(platform::Point(frame.x() - 2, frame.y() + 2));
    const auto ink = probe.inkBounds(frame, header, 0.3);
    // The bars have to fill a fair part of the button, which an empty or barely drawn icon would
    // not.
    EXPECT_GT(ink.width(), frame.width() / 2);
    EXPECT_GT(ink.height(), frame.height() / 3);
    ASSERT_TRUE(driver->tap(groups->menuButton));
    settle();
    auto sheet = std::dynamic_pointer_cast<QV_ZPActionSheet_QVVC>(navigation->presentedViewController());
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->names(), (std::vector<std::string>{localized("ZP_CommonGroupSearch"),
                                                        localized("ZPGroupMenu_FaceToFace"),
                                                        localized("ZPGroupMenu_Courses")}));
    // The sheet is dismissed but still held here, so it can be passed to actionSheet() for each of
    // the three choices without opening the menu again.
    sheet->dismissViewController(false);
    settle();

    // The choice is reported directly by its row constant, so this part checks where each row
    // leads and not the tap on it.
    groups->actionSheet(*sheet, Groups::kMenuSearch);
    auto input = std::dynamic_pointer_cast<QV_ZPCommonInput_QVVC>(navigation->topViewController());
    ASSERT_TRUE(input);
    EXPECT_EQ(input->titleStr, localized("ZP_CommonGroupSearch"));
    EXPECT_EQ(input->subTitle, localized("ZP_ManyPerChat"));
    EXPECT_EQ(input->tip, localized("ZP_InputRoomName"));
    EXPECT_EQ(input->btnTitle, localized("ZP_Seach"));
    settle();
    input->name->setText("Chess");
    // Searching puts the search screen on top of the input screen, with the typed text as its
    // searchName.
    input->onSearch();
    settle();
    auto search = std::dynamic_pointer_cast<Search>(navigation->topViewController());
    ASSERT_TRUE(search);
    EXPECT_EQ(search->searchName, "Chess");
    ASSERT_TRUE(runUntil([&] { return !http.requestsTo("/room/list").empty(); }));
    EXPECT_EQ(http.requestsTo("/room/list")[0].formValue("roomName"), "Chess");
    // Goes back past both the search and the input screen, so the next choice again starts from my
    // groups.
    navigation->popToViewController(groups, false);
    settle();

    groups->actionSheet(*sheet, Groups::kMenuFaceToFace);
    EXPECT_TRUE(std::dynamic_pointer_cast<QV_ZPFaceCreateRoom_QVVC>(navigation->topViewController()));
    navigation->popToViewController(groups, false);
    settle();
    groups->actionSheet(*sheet, Groups::kMenuCourses);
    EXPECT_TRUE(std::dynamic_pointer_cast<QV_ZPCourseList_QVVC>(navigation->topViewController()));
}

TEST_F(SearchGroupTest, TheGroupSearchsHintShowsWholeInEveryLanguage) {
    for (const char* language : {"en", "zh"}) {
        SCOPED_TRACE(language);
        // Declared inside the loop and before the screen is created, so the language holds for
        // building, checking and the snapshot of one round.
        GroupsLanguageScope shown(language);
        http.reply("POST", "/room/list/his", TestReply::json(R"({"resultCode":1,"data":[]})"));
        auto groups = std::make_shared<Groups>();
        groups->init();
        navigation->pushViewController(groups, false);
        settle();
        ASSERT_TRUE(driver->tap(groups->menuButton));
        settle();
        auto sheet = std::dynamic_pointer_cast<QV_ZPActionSheet_QVVC>(navigation->presentedViewController());
        ASSERT_TRUE(sheet);
        sheet->dismissViewController(false);
        settle();
        groups->actionSheet(*sheet, Groups::kMenuSearch);
        settle();
        auto input = std::dynamic_pointer_cast<QV_ZPCommonInput_QVVC>(navigation->topViewController());
        ASSERT_TRUE(input);
        EXPECT_EQ(input->name->placeholder(), localized("ZP_InputRoomName"));
        // An empty result means no text on the screen is cut; otherwise the failure message shows
        // what was returned.
        EXPECT_EQ(textsShownCut(*driver), "");
        driver->writeSnapshot(std::string("group-search-") + language);
        navigation->popToRootViewController(false);
        settle();
    }
}

TEST_F(SearchGroupTest, TheJoinReasonDialogShowsItsTextsWhole) {
    for (const char* language : {"en", "zh"}) {
        SCOPED_TRACE(language);
        GroupsLanguageScope shown(language);
        // The dialog is opened on its own, without a search or a room behind it, because only its
        // texts are checked here.
        auto input = zpGroupOpenReasonDialog({});
        ASSERT_TRUE(input);
        settle();
        EXPECT_EQ(textsShownCut(*driver), "");
        driver->writeSnapshot(std::string("join-reason-") + language);
        // Closed through its own cancel action so that the next language does not open a second
        // dialog over this one.
        input->onCancel();
        settle();
    }
}

class SearchGroupOnlineTest : public SearchGroupTest {
protected:
    // The join request travels as a chat message to the owner, so these cases need the server
    // running before the test body starts.
    bool startServerInSetUp() const override { return true; }
};

TEST_F(SearchGroupOnlineTest, AnOpenRoomIsJoinedAndAVerifyRoomOnlyAsked) {
    // The friend is signed in before the search because he owns the room that verifies; his
    // `messages` are where the request is looked for.
    auto peer = signInWithFriendOnline();
    auto screen = openVerifyAndOpenRooms();
    // Both rows are copied, so the later comparisons do not depend on what the screen does with
    // its array.
    const auto verify = screen->array[0];
    const auto openRoom = screen->array[1];

    // The room that verifies: the reason, then one request and no room.
    screen->didSelectRow(*screen->tableView, {0, 0});
    settle();
    // The screen keeps only a weak reference to the dialog, so locking it also proves that the
    // dialog is open.
    auto input = screen->reasonInput.lock();
    ASSERT_TRUE(input);
    EXPECT_EQ(input->titleLabel->text(), localized("ZP_GroupOwnersHaveEnabled"));
    input->value->setText("let me in");
    // Emptied just before sending, so the comparison below sees the messages of this step alone.
    toasts.clear();
    input->onEnter();
    std::vector<Msg> requests;
    ASSERT_TRUE(peer->waitFor([&] {
        // The condition is evaluated repeatedly over the same message list; without clearing, one
        // request would be counted again on each pass and the size check for 1 would fail.
        requests.clear();
        for (const auto& s : peer->messages) {
            Msg m;
            // Other traffic may be in the list too, so a body that is empty, cannot be parsed or
            // has another type is passed over.
            if (!s.body().empty() && m.fromBodyText(s.body()) && m.typeValue() == 916) requests.push_back(m);
        }
        return !requests.empty();
    }));
    settle();
    ASSERT_EQ(requests.size(), 1u);
    // The person is told the request went to the owner.
    EXPECT_EQ(toasts, std::vector<std::string>{localized("ZPGroupJoin_RequestSent")});
    // The details are JSON carried as text inside objectId. The fallback "{}" lets an absent value
    // fail the checks below and not the parsing.
    const auto object = nlohmann::json::parse(requests[0].objectId.value_or("{}"));
    EXPECT_EQ(object.value("roomJid", ""), verify["jid"].get<std::string>());
    EXPECT_EQ(object.value("reason", ""), "let me in");
    EXPECT_EQ(object.value("isInvite", false), true);
    // The person to be let in is myself, although the request is marked as an invitation.
    EXPECT_EQ(object.value("userIds", ""), kMe);
    // Asking must leave no trace of membership: no room in the pool, no join sent to the server,
    // and the search still on top.
    EXPECT_FALSE(session().roomPool().getRoom(verify["jid"].get<std::string>()));
    EXPECT_TRUE(http.requestsTo("/room/member/update").empty());
    EXPECT_EQ(navigation->topViewController(), screen);
    // Moves the clock past the screen's tap guard, so that the second row is not taken for a
    // repeated tap on the first.
    advance(Search::kTapGuardSeconds);
    settle();

    // The open room: joined, registered, its chat opened.
    screen->didSelectRow(*screen->tableView, {0, 1});
    // The chat comes up only after the join has been answered, so it is waited for by type.
    ASSERT_TRUE(runUntil([&] { return std::dynamic_pointer_cast<Chat>(navigation->topViewController()) != nullptr; }));
    auto chat = std::dynamic_pointer_cast<Chat>(navigation->topViewController());
    EXPECT_EQ(chat->roomJid.value_or(""), openRoom["jid"].get<std::string>());
    EXPECT_EQ(chat->roomId.value_or(""), "s1");
    ASSERT_TRUE(runUntil([&] { return !http.requestsTo("/room/member/update").empty(); }));
    const auto update = http.requestsTo("/room/member/update")[0];
    EXPECT_EQ(update.formValue("roomId"), "s1");
    EXPECT_EQ(update.formValue("userId"), kMe);
    // The room is also found in my own list under its jid, the counterpart of the pool check on
    // the room that was only asked.
    EXPECT_TRUE(me()->getUserById(openRoom["jid"].get<std::string>()));
}

} // namespace
