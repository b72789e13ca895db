// The main tab screen against the loopback API server: the friend list in
// pages (whether the server pages or sends everything), the black list, the
// labels, the rooms and their completion notice, the conflict alert; and the
// tab rules (the server's tab, the badge).
#include "ShellTestSupport.h"

#include "Database.h"
#include "Image.h"
#include "ImageView.h"
#include "QV_Addressbook_QVController.h"
#include "QV_LoginViewController.h"
#include "Label.h"
#include "QV_FindViewController.h"
#include "QV_MineViewController.h"
#include "QV_ZPSetting_QVVC.h"
#include "QV_ZPMessageObject.h"
#include "ZPBlogRemind.h"
#include "QV_ZPMsg_QVViewController.h"
#include "QV_VersionManageTool.h"
#include "QV_ZPLabelObject.h"
#include "QV_ZPProgress_QVVC.h"
#include "QV_ZPSecuritySetting_QVVC.h"
#include "QV_ZPTabMenuView.h"
#include "QV_forgetPwd_QVVC.h"
#include "QV_WKWebView_ZPViewController.h"
#include "QV_webpage_QVVC.h"
#include "ZPConversationNotifications.h"
#include "ZPNavigation.h"
#include "ZPTabButton.h"

#include <algorithm>
#include <string>

namespace {

// Launches the main screen against canned HTTP replies and checks what reaches the user's
// database, the tab bar and the navigation stack. The tests register their replies on http before
// launchToMainScreen(), because the launch itself starts the sync requests. Replies arrive in
// their own time, so those steps are waited on with runUntil, while delays inside the app are
// crossed with advance(). The requests recorded by http show what was asked for, and SQL counts
// show what was stored.
constexpr int kFirstFriendId = 200000;

class MainScreenSyncTest : public ShellHttpTest {
protected:
    // Runs after the base fixture is up and gives the sync requests that most tests do not care
    // about a successful empty list. A test that needs other content registers its own reply for
    // the same path, which then takes the place of this one.
    void SetUp() override {
        ShellHttpTest::SetUp();
        for (const char* path : {"/friends/blacklist", "/friendGroup/list", "/getCurrentTime", "/room/list/his"})
            http.reply("POST", path, TestReply::json(R"({"resultCode":1,"data":[]})"));
    }

    // The friend list of `total` friends, in pages of the asked size, or
    // whole on every page when the server ignores the page size.
    void serveFriends(int total, bool paged) {
        // The handler runs long after serveFriends has returned, so it captures total and paged by
        // value; references would dangle.
        http.on("POST", "/friends/attention/list", [total, paged](const RecordedRequest& request, TestReply& reply) {
            // The leading "0" turns a missing parameter into 0, where std::stoi would throw on an
            // empty string. "12" becomes "012", which is still read as decimal 12.
            const int page = std::stoi("0" + request.queryValue("pageIndex"));
            const int size = std::stoi("0" + request.queryValue("pageSize"));
            const int from = paged ? page * size : 0;
            // The last page is cut at the total: with 250 friends and size 12, page 20 runs from
            // 240 to 250 and holds 10 rows. A page beyond the end has from above to, so the loop
            // adds nothing and the reply is an empty list.
            const int to = paged ? std::min(total, from + size) : total;
            // Created explicitly as an array so that zero friends are sent as [] and not as null.
            nlohmann::json list = nlohmann::json::array();
            for (int i = from; i < to; ++i)
                list.push_back({{"userId", kMe},
                                {"toUserId", kFirstFriendId + i},
                                {"toNickname", "Friend " + std::to_string(i)},
                                {"status", 2}});
            reply = TestReply::json(nlohmann::json{{"resultCode", 1}, {"data", list}}.dump());
        });
    }
    // Reads the first column of the first row straight from the signed-in user's database, without
    // going through the screen. No row gives -1, which cannot be confused with a real count of 0.
    static int64_t count(const std::string& sql) {
        auto rs = ZPXMPP::sharedInstance().openUserDb(kMe)->executeQuery(sql);
        return rs.next() ? rs.int64ForColumn(0) : -1;
    }
    // Counts only the friends made by serveFriends, whose ids start at kFirstFriendId. The cast
    // makes the comparison numeric; ids that are not numbers, such as room names, become 0 and
    // fall outside the range.
    static int64_t storedFriends() {
        return count("SELECT count(*) FROM friend WHERE CAST(userId AS INTEGER) >= " + std::to_string(kFirstFriendId));
    }
};

// Runs the friend sync for two totals, each with a paging and a non-paging server. The totals lie
// on either side of the point where the progress screen appears: 250 must stay hidden and 301 must
// show it.
TEST_F(MainScreenSyncTest, EveryFriendIsStoredWhetherTheServerPagesOrNot) {
    struct Case {
        int total;
        bool paged;
        bool progressShown;
    };
    for (const Case c : {Case{250, true, false}, Case{250, false, false}, Case{301, true, true},
                         Case{301, false, true}}) {
        SCOPED_TRACE(std::to_string(c.total) + (c.paged ? " paged" : " whole"));
        // The cases share one test body, so each must start as a fresh launch: shell objects,
        // friend rows and recorded requests of the case before would otherwise spoil the counts
        // below.
        resetShellObjects();
        platform::Screen::setProfile(platform::ScreenProfile::phone58());
        // The rows must go before the launch, not just for the count: a main screen that finds
        // stored friends does not ask for the list at all, and progressVC would have nothing to
        // follow.
        ASSERT_TRUE(ZPXMPP::sharedInstance().openUserDb(kMe)->executeUpdate("DELETE FROM friend"));
        http.clearRequests();
        serveFriends(c.total, c.paged);
        auto& main = launchToMainScreen();
        // progressVC is tested first because it may not exist yet while the launch is still going
        // on.
        ASSERT_TRUE(runUntil([&] { return main.progressVC && main.progressVC->isDone(); }));
        EXPECT_EQ(storedFriends(), c.total);
        EXPECT_EQ(main.progressVC->progressCount, c.total);
        // Gives a progress screen that came up time to close again; the stack size checked at the
        // end of the case must be back to the main screen alone.
        advance(1);
        EXPECT_EQ(main.progressVC->wasShown(), c.progressShown);
        // Pages hold 12 friends and a page that is not full ends the sync. 250 paged gives 20 full
        // pages and one of 10, so 21 requests; 301 gives 25 full pages and one of 1, so 26.
        // Unpaged, the first reply already holds everything and one request is enough.
        const size_t pages = http.requestsTo("/friends/attention/list").size();
        // A first page longer than the page size is the whole list.
        EXPECT_EQ(pages, c.paged ? static_cast<size_t>(c.total / 12 + 1) : 1u);
        // A shown progress screen has closed itself.
        EXPECT_EQ(AppDelegate::shared().navigation->subViews().size(), 1u);
    }
}

// With a friend already in the database the launch goes straight on to the black list, and the
// chat sign-in follows after its delay. The test holds both ends of that delay, so changing it in
// the app means changing the two advance() steps here.
TEST_F(MainScreenSyncTest, StoredFriendsSkipTheListAndTheChatSignsInTwoSecondsLater) {
    auto known = std::make_shared<QV_ZPUserObject>();
    known->userId = "200001";
    known->userNickname = "Known";
    known->status = 2;
    ASSERT_TRUE(known->insert());
    // Served although it should not be asked for: if the skip stopped working, the request would
    // be answered and recorded, and the check for an empty request list would catch it.
    serveFriends(5, true);
    // A chat server address that takes the connection attempt.
    server().config->XMPPHost = "127.0.0.1";
    // This is the port of the loopback HTTP server, which does not speak the chat protocol. The
    // test therefore asks only whether isLogined has left -1, not whether the sign-in succeeds.
    server().config->XMPPHostPort = http.port();
    server().config->XMPPDomain = "localhost";
    launchToMainScreen();
    // The black list request marks the start of the two seconds. From here 1.9 seconds must leave
    // the sign-in untouched, and 0.2 more, 2.1 in all, must have started it.
    ASSERT_TRUE(runUntil([&] { return http.requestsTo("/friends/blacklist").size() == 1; }, kPatienceSeconds, 0));
    EXPECT_TRUE(http.requestsTo("/friends/attention/list").empty());
    advance(1.9);
    EXPECT_EQ(session().isLogined, -1) << "not yet";
    advance(0.2);
    EXPECT_NE(session().isLogined, -1) << "the chat sign-in has started";
}

// Covers three label outcomes in one sync: label 1 is updated with a new member, label 2 is
// removed because the reply lacks it, and label 3 is added. The rooms follow by notification, one
// already stored and one new.
TEST_F(MainScreenSyncTest, LabelsGoneFromTheServerGoLocallyAndRoomsAreStoredWithTheirSwitches) {
    // Stores a label as an earlier sync would have left it, with 20001 as its only member, so that
    // a changed member list shows the row was really updated.
    auto stored = [](const std::string& id, const std::string& name) {
        auto label = std::make_shared<QV_ZPLabelObject>();
        label->userId = kMe;
        label->groupId = id;
        label->groupName = name;
        label->userIdList = "20001";
        EXPECT_TRUE(label->insert());
    };
    stored("1", "Work");
    stored("2", "Gone");
    http.reply("POST", "/friendGroup/list", TestReply::json(R"({"resultCode":1,"data":[
        {"groupId":1,"groupName":"Work","userId":10050,"userIdList":[20001,20002]},
        {"groupId":3,"groupName":"Empty","userId":10050,"userIdList":[]}]})"));
    // A room stored before with its old name and switches.
    auto old = std::make_shared<QV_ZPUserObject>();
    // Rooms live in the friend table under their jid, so this row matches "jid":"room1" in the
    // reply below and not its "id", which is "r1".
    old->userId = "room1";
    old->userNickname = "Old name";
    old->showRead = 0;
    ASSERT_TRUE(old->insertRoom());
    http.reply("POST", "/room/list/his", TestReply::json(R"({"resultCode":1,"data":[
        {"jid":"room1","name":"New name","id":"r1","showRead":1,"talkTime":0,"member":{"offlineNoPushMsg":1}},
        {"jid":"room2","name":"Second","id":"r2","desc":"about","userId":10060,"chatRecordTimeOut":"7"}]})"));
    serveFriends(0, true);

    launchToMainScreen();
    // The request is recorded before its reply has been handled, so the request count alone would
    // let the test read too early. The row of label 3, which only the reply can bring, shows that
    // the labels are being stored.
    ASSERT_TRUE(runUntil([&] { return http.requestsTo("/friendGroup/list").size() == 1 &&
                                      count("SELECT count(*) FROM label WHERE groupId='3'") == 1; }));
    auto labels = QV_ZPLabelObject::sharedInstance()->fetchAllLabelsFromLocal();
    // Comparing the whole map checks presence and absence together: a leftover label 2 would fail
    // it just as a missing label 3 would. The member ids of the reply's array are stored joined by
    // commas, and an empty array as an empty string.
    std::map<std::string, std::string> members;
    for (const auto& l : labels) members[l->groupId] = l->userIdList;
    EXPECT_EQ(members, (std::map<std::string, std::string>{{"1", "20001,20002"}, {"3", ""}}));

    // The recorder has to exist before the sync is asked for, or a quick completion notice could
    // be missed.
    NotificationRecorder complete(zpconversations::kSyncRoomsCompleteNotification);
    platform::post(zpconversations::kSyncRoomsNotification);
    ASSERT_TRUE(runUntil([&] { return complete.count == 1; }));
    auto db = ZPXMPP::sharedInstance().openUserDb(kMe);
    // The row was inserted with showRead 0 and the old name, so both values read here can only
    // come from the sync having overwritten it.
    auto rs = db->executeQuery("SELECT userNickname, showRead, roomFlag FROM friend WHERE userId='room1'");
    ASSERT_TRUE(rs.next());
    EXPECT_EQ(rs.stringForColumn(0), "New name");
    EXPECT_EQ(rs.int64ForColumn(1), 1) << "the switch changed on the server";
    EXPECT_EQ(count("SELECT count(*) FROM friend WHERE userId='room2' AND roomFlag=1"), 1);
    // The sync asks for 5,000 at once (the main screen's hidden group list
    // asks for its own pages of 1,000).
    const auto asked = http.requestsTo("/room/list/his");
    EXPECT_TRUE(std::any_of(asked.begin(), asked.end(),
                            [](const RecordedRequest& r) { return r.queryValue("pageSize") == "5000"; }));
}

// Whoever waits for the completion notice must be released whatever happens to the request, so a
// refusal, a cut connection and an unreadable error page each have to end in exactly that notice.
TEST_F(MainScreenSyncTest, TheRoomSyncEndsWithItsNoticeAlsoWhenItFails) {
    serveFriends(0, true);
    launchToMainScreen();
    const std::vector<std::pair<const char*, TestReply>> replies{
        {"refused", TestReply::json(R"({"resultCode":0,"resultMsg":"no"})")},
        {"dropped", TestReply::dropConnection()},
        {"not JSON", TestReply::text("<html>", 500)},
    };
    for (const auto& [name, reply] : replies) {
        http.reply("POST", "/room/list/his", reply);
        // A new recorder for each reply starts its count at zero; a shared one would already be
        // satisfied by the notice of the case before.
        NotificationRecorder complete(zpconversations::kSyncRoomsCompleteNotification);
        platform::post(zpconversations::kSyncRoomsNotification);
        EXPECT_TRUE(runUntil([&] { return complete.count == 1; })) << name;
    }
    EXPECT_TRUE(platform::PresentationList::shared().items().empty()) << "failures show nothing";
}

// Follows the conflict from notification to sign-in screen. Both the alert and the change of root
// screen come with a delay, and the state is checked before and after each, so that neither
// happens at once.
TEST_F(MainScreenSyncTest, SigningInElsewhereAsksAndThenReturnsToTheSignInScreen) {
    serveFriends(0, true);
    launchToMainScreen();
    platform::post(ZPXMPP::kLoginOtherNotification);
    EXPECT_TRUE(driver->alerts().empty()) << "the alert comes half a second later";
    advance(0.6);
    ASSERT_EQ(driver->alerts().size(), 1u);
    EXPECT_EQ(driver->alerts()[0]->message(), localized("ZPXMPP_Other"));
    EXPECT_EQ(driver->alerts()[0]->buttonTitles().size(), 1u);
    // The alert has a single button, so index 0 is the only answer. Answering does not switch
    // screens yet; the root changes during the following 0.6 seconds.
    ASSERT_TRUE(driver->answerAlert(size_t{0}));
    EXPECT_FALSE(AppDelegate::shared().rootIsLoginScreen());
    advance(0.6);
    EXPECT_TRUE(AppDelegate::shared().rootIsLoginScreen());
    auto login = std::dynamic_pointer_cast<QV_LoginViewController>(AppDelegate::shared().navigation->subViews().front());
    ASSERT_TRUE(login);
    // Arriving here also means being signed out: the sign-in screen is marked as entered by a
    // push, and the stored token is gone, so it cannot be used for another launch.
    EXPECT_TRUE(login->isPushEntering);
    EXPECT_FALSE(platform::SecureStore::app().get("myToken"));
}

// Separates two conditions: a tab entry of any kind creates the web page controller, but only one
// with a name gets a button. The entry with an empty name therefore has wkWebViewVC and still 4
// tabs.
TEST_F(MainScreenSyncTest, TheServersTabIsShownOnlyWithANameAndStaysWhenChosenAgain) {
    serveFriends(0, true);
    struct Case {
        const char* name;
        nlohmann::json tab;
        size_t tabs;
    };
    const std::vector<Case> cases{
        {"no entry", nullptr, 4},
        {"an empty name", {{"tabBarName", ""}, {"tabBarLinkUrl", "http://127.0.0.1:9/"}}, 4},
        {"a named tab", {{"tabBarName", "Shop"}, {"tabBarLinkUrl", "http://127.0.0.1:9/"}, {"tabBarImg1", ""}}, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        resetShellObjects();
        platform::Screen::setProfile(platform::ScreenProfile::phone58());
        // Must be set before the launch, since the tab bar is built from the configuration while
        // the main screen comes up.
        server().config->tabBarConfigList = c.tab;
        auto& main = launchToMainScreen();
        ASSERT_EQ(main.tb->arrayBtns.size(), c.tabs);
        EXPECT_EQ(main.wkWebViewVC != nullptr, c.tab.is_object());
        EXPECT_EQ(main.selectVC, main.msgVc);
        // The me tab is always the last one, at index 3 without the server's tab and at 4 with it,
        // so code that selects it must count from the number of tabs.
        main.doSelected(c.tabs - 1);
        EXPECT_EQ(main.selectVC, main.mineVC);
        EXPECT_EQ(main.tb->qv_selected, static_cast<int64_t>(c.tabs - 1));
        if (c.tabs == 5) {
            // The server's tab sits in the middle, at index 2, and moves the find and me tabs one
            // place up.
            EXPECT_EQ(main.tb->arrayBtns[2]->qv_iconName, "wk");
            EXPECT_EQ(main.tb->arrayBtns[2]->qv_selectedIconName, "wk") << "an empty selected icon takes the plain one";
            main.doSelected(2);
            EXPECT_EQ(main.selectVC, main.wkWebViewVC);
            main.selectVC = main.msgVc; // what a second choice would replace
            main.doSelected(2);
            EXPECT_EQ(main.selectVC, main.msgVc) << "the server's page chosen again changes nothing";
        }
    }
}

// Checks a tab choice through the controller, the view tree and the drawn icons, then the badge
// text for totals at and beyond its limits.
TEST_F(MainScreenSyncTest, TabTapsSelectAndBadgesCapAt99) {
    serveFriends(0, true);
    auto& main = launchToMainScreen();
    ASSERT_TRUE(driver->tap(main.tb->arrayBtns[1]));
    advance(0.1);
    EXPECT_EQ(main.selectVC, main.addressbookVC);
    // Only the chosen tab's view hangs in the window; the one left behind is taken out of its
    // parent.
    EXPECT_TRUE(main.addressbookVC->view()->superview());
    EXPECT_FALSE(main.msgVc->view()->superview());
    // The chosen tab's drawn icon is red where its figure's shoulders are.
    auto icon = main.tb->arrayBtns[1]->icon->image();
    ASSERT_TRUE(icon);
    // The position is given in points and multiplied by the image scale, because pixel() takes
    // image pixels: at scale 3 the point (12, 13.5) is pixel (36, 40). The colour limits are loose
    // to allow for smoothed edges.
    const platform::Color shoulder = icon->pixel(static_cast<int>(12 * icon->scale()), static_cast<int>(13.5 * icon->scale()));
    EXPECT_GT(shoulder.red, 0.8);
    EXPECT_LT(shoulder.green, 0.4);
    EXPECT_GT(shoulder.alpha, 0.5);
    auto grey = main.tb->arrayBtns[0]->icon->image();
    ASSERT_TRUE(grey);
    // The messages tab, not chosen: its bubble's middle dot is the tab grey.
    const platform::Color dot = grey->pixel(static_cast<int>(12 * grey->scale()), static_cast<int>(10.5 * grey->scale()));
    // Colour parts run from 0 to 1, so the grey's red of 186 is expected near 0.73 and its blue of
    // 213 near 0.84.
    EXPECT_NEAR(dot.red, 186.0 / 255, 0.05);
    EXPECT_NEAR(dot.blue, 213.0 / 255, 0.05);
    // The total is set on the messages screen and read back from its tab button. 150 is capped to
    // "99+", 7 is shown as it is, and zero or a negative total clears the badge.
    for (const auto& [count, shown] : std::vector<std::pair<int64_t, std::string>>{{150, "99+"}, {0, ""}, {-3, ""}, {7, "7"}}) {
        main.msgVc->setQv_msgTotal(count);
        EXPECT_EQ(main.tb->arrayBtns[0]->qv_bage(), shown) << count;
    }
}

// The find tab is a child of the main screen: each time it is chosen it
// counts the unread friend-circle reminders for its entry and its badge.
TEST_F(MainScreenSyncTest, TheFindTabCountsTheUnreadRemindersEachTimeItIsChosen) {
    serveFriends(0, true);
    auto& main = launchToMainScreen();
    // Without a server tab the find tab is at index 2, which the fixed indexes below rely on.
    ASSERT_EQ(main.findTabIndex(), 2);
    EXPECT_EQ(main.tb->arrayBtns[2]->qv_bage(), "");
    // Two reminders on the same post from different people, written to the database while another
    // tab is chosen. The screen is not told of them, so the badge can only become "2" by counting
    // when the tab is tapped.
    for (int i = 0; i < 2; ++i) {
        ZPBlogRemind remind;
        remind.objectId = "p1";
        remind.fromUserId = std::to_string(20000 + i);
        remind.messageId = "m" + std::to_string(i);
        remind.type = QV_ZPMessageObject::kTypeBlogComment;
        remind.timeSend = 1700000000 + i;
        ASSERT_TRUE(remind.insertObj());
    }
    ASSERT_TRUE(driver->tap(main.tb->arrayBtns[2]));
    advance(0.1);
    ASSERT_EQ(main.selectVC, main.findVC);
    EXPECT_EQ(main.tb->arrayBtns[2]->qv_bage(), "2");
    driver->window().layoutIfNeeded();
    ASSERT_TRUE(main.findVC->qv_numMarkLabel);
    EXPECT_EQ(main.findVC->qv_numMarkLabel->text(), "2");
    EXPECT_FALSE(main.findVC->qv_numMarkLabel->isHidden());
}

// Walks from the me tab to two settings screens by real taps, returning to the me tab in between
// so that the second tap starts from the same place as the first.
TEST_F(MainScreenSyncTest, TheMeTabOpensTheSecuritySettingsAndThePasswordChange) {
    serveFriends(0, true);
    // Sends back the user id that was asked for, so the reply fits whichever profile the app
    // requests. The leading "0" keeps a missing id from throwing.
    http.on("POST", "/user/get", [](const RecordedRequest& request, TestReply& reply) {
        reply = TestReply::json(nlohmann::json{{"resultCode", 1},
                                               {"data",
                                                {{"userId", std::stoll("0" + request.formValue("userId"))},
                                                 {"nickname", "Ann"},
                                                 {"account", "ann01"}}}}
                                    .dump());
    });
    auto& main = launchToMainScreen();
    main.doSelected(main.tb->arrayBtns.size() - 1);
    // The header follows the fetched profile.
    ASSERT_TRUE(runUntil([&] {
        // Layout is run on every round of the wait, and the label is checked for existence before
        // its text is read.
        driver->layout();
        return main.mineVC->userId && main.mineVC->userId->text().ends_with(":ann01");
    }));
    advance(0.1);
    driver->layout();
    auto& navigation = *AppDelegate::shared().navigation;
    // The row tags depend on whether the red packet entry is on, so the value is taken from the
    // live screen; a fixed one could tap a different row.
    const bool on = main.mineVC->qv_redPacketOn;
    ASSERT_TRUE(driver->tap(main.mineVC->buttonWithTag(QV_MineViewController::tagForRow(2, 0, on))));
    advance(1);
    EXPECT_TRUE(std::dynamic_pointer_cast<QV_ZPSecuritySetting_QVVC>(navigation.subViews().back()));
    // Popped without animation, then given time and a layout pass, so the me tab's buttons are in
    // place for the next tap.
    navigation.popViewController(false);
    advance(1);
    driver->layout();
    // The password change is one of the other settings.
    ASSERT_TRUE(driver->tap(main.mineVC->buttonWithTag(QV_MineViewController::tagForRow(2, 2, on))));
    advance(1);
    auto other = std::dynamic_pointer_cast<QV_ZPSetting_QVVC>(navigation.subViews().back());
    ASSERT_TRUE(other);
    driver->layout();
    ASSERT_TRUE(driver->tap(other->changePasswordRow));
    advance(1);
    auto change = std::dynamic_pointer_cast<QV_forgetPwd_QVVC>(navigation.subViews().back());
    ASSERT_TRUE(change);
    // The password screen has to be opened in its modify mode; the flag is what tells the change
    // apart from other uses of the same class.
    EXPECT_TRUE(change->qv_isModify);
}

} // namespace
