// People nearby: the screen the messages tab's plus menu and the discover
// page open, on the map tab first; its grid's requests ("nearby/user", or
// "nearby/newUser" for the special account) field by field, twelve a page,
// the end of the list and its reset, only the newest reply applied, and
// the distance line; and two people at known positions on the development
// server, listed nearest first with their distances.

#include "ContactsTestSupport.h"

#include "AppDelegateHooks.h"
#include "BuildSettings.h"
#include "Button.h"
#include "Database.h"
#include "InProcessDevServer.h"
#include "Label.h"
#include "LoadMoreControl.h"
#include "PixelProbe.h"
#include "QV_SearchData.h"
#include "QV_ZPActionSheet_QVVC.h"
#include "QV_ZPCollectionView.h"
#include "QV_ZPConstant.h"
#include "QV_ZPLocMap_QVVC.h"
#include "QV_ZPNear_QVCell.h"
#include "QV_ZPNear_QVVC.h"
#include "QV_ZPUserInfo_QVVC.h"
#include "RefreshControl.h"
#include "Screen.h"
#include "TypedNotification.h"
#include "UserDefaults.h"
#include "Clock.h"
#include "UIFactory.h"
#include "HttpClient.h"
#include "ZPContactsNotifications.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using Near = QV_ZPNear_QVVC;
constexpr const char* kNearbyPath = "/nearby/user";
constexpr const char* kNewUserPath = "/nearby/newUser";
// The expected distance lines in these tests hang on this point. A degree of latitude is about 111
// km, so a person 0.01 degree north reads "1.11km " and one 0.05 north "5.56km ". People are moved
// by latitude for those figures, because a degree of longitude is shorter here.
constexpr double kMyLatitude = 22.5;
constexpr double kMyLongitude = 113.9;

// Both paths are answered on the recording server's thread while the test drives the screen on its
// own. What the two share is therefore either under pagesMutex or atomic. A test sets its pages,
// opens the screen with openNearby(), acts, and waits with answered() before it looks at the rows.
class NearbyScreenTest : public ContactsTest {
protected:
    void SetUp() override {
        ContactsTest::SetUp();
        AppDelegateHooks::shared().toast = [this](const std::string& text) { toasts.push_back(text); };
        server().latitude = kMyLatitude;
        server().longitude = kMyLongitude;
        for (const char* path : {kNearbyPath, kNewUserPath}) {
            http.on("POST", path, [this](const RecordedRequest& request, TestReply& reply) {
                // The exchange lets exactly one request take the hold, the first to arrive after a
                // test sets holdNext; later ones are answered at once. The wait is capped at 2000
                // turns of 5 ms, about ten seconds, so a test that never lets go still ends.
                if (holdNext.exchange(false)) {
                    // Held on the server's thread until the test lets it go.
                    for (int i = 0; i < 2000 && !released; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
                }
                // The leading "0" keeps stoul from throwing when pageIndex is missing: "" becomes
                // "0", and "1" becomes "01", which is still 1 because stoul reads base ten by
                // default.
                const size_t page = std::stoul("0" + request.queryValue("pageIndex"));
                nlohmann::json data = nlohmann::json::array();
                {
                    std::lock_guard<std::mutex> lock(pagesMutex);
                    // A page past the end stays an empty array with resultCode 1, so the screen
                    // sees a successful reply with nobody in it. The paging test uses this as the
                    // end of the list.
                    if (page < pages.size()) data = pages[page];
                }
                reply = TestReply::json(nlohmann::json{{"resultCode", 1}, {"data", data}}.dump());
            });
        }
    }
    void TearDown() override {
        // Comes first so that a handler still waiting in its loop leaves it before the base
        // fixture is torn down.
        released = true;
        // Some tests set specialAccountPhone, which would switch a later test's grid to the other
        // path.
        BuildSettings::resetForTesting();
        ContactsTest::TearDown();
    }

    static nlohmann::json person(int64_t id, const std::string& name, std::optional<std::pair<double, double>> at) {
        nlohmann::json p = {{"userId", id}, {"nickname", name}, {"isAddFriend", 1}, {"createTime", 1700000000}};
        // Without a position the "loc" key is left out altogether, rather than sent as null or as
        // zeros.
        if (at) p["loc"] = {{"lat", at->first}, {"lng", at->second}};
        return p;
    }
    // Ids count up from `first` and the names follow them: people(2, 20001) gives P20001 and
    // P20002. They all stand at the same point, 0.01 degree north.
    static nlohmann::json people(int count, int64_t first) {
        nlohmann::json list = nlohmann::json::array();
        for (int i = 0; i < count; ++i)
            list.push_back(person(first + i, "P" + std::to_string(first + i), std::pair{kMyLatitude + 0.01, kMyLongitude}));
        return list;
    }
    // The list's index is the pageIndex it answers. The whole set is replaced under the lock,
    // since a handler may be reading it on the server's thread.
    void servePages(std::vector<nlohmann::json> list) {
        std::lock_guard<std::mutex> lock(pagesMutex);
        pages = std::move(list);
    }

    // The screen as its openers make it, pushed; in search mode with `filter`.
    std::shared_ptr<Near> openNearby(const QV_SearchData* filter = nullptr) {
        auto screen = std::make_shared<Near>();
        // The mode is set before init(), as the screen is built differently for a search: no tab
        // bar, and the grid in front instead of the map.
        screen->setQv_isSearch(filter != nullptr);
        screen->init();
        navigation->pushViewController(screen, false);
        // Search mode returns straight away, with its request possibly still under way and the
        // record of requests not cleared. The caller waits with answered() and looks at the last
        // request.
        if (filter) {
            screen->doSearch(*filter);
            return screen;
        }
        // The map tab shown first asks for the people around the map; the
        // grid's requests are those after its answer.
        EXPECT_TRUE(runUntil([&] {
            // The first condition matters because hasRequestsOf() is also false before the map has
            // asked at all; without it the wait could end too early. It is dropped when the
            // requests go to another server and are not recorded here.
            return (!mapTabRecorded || !http.requestsTo(kNearbyPath).empty()) && screen->qv_mapVC &&
                   !server().hasRequestsOf(screen->qv_mapVC->weak_from_this());
        }));
        settle();
        // From here the record holds just what the test causes, so counts start at zero and an
        // empty record means the grid has not asked.
        http.clearRequests();
        return screen;
    }
    // Waits until the screen's requests have all answered.
    bool answered(const std::shared_ptr<Near>& screen) {
        // Requests are looked up by the screen that owns them, so the map controller's own are not
        // counted. The result is also true when nothing was sent, so the action that sends the
        // request has to come first.
        return runUntil([&] { return !server().hasRequestsOf(screen->weak_from_this()); });
    }
    // Waits for arrival, not for an answer, which makes it usable while a reply is being held
    // back.
    bool requestsReach(const char* path, size_t count) {
        return runUntil([&] { return http.requestsTo(path).size() >= count; });
    }
    static std::vector<std::string> namesOf(const Near& screen) {
        std::vector<std::string> names;
        for (const auto& row : screen.qv_nearArray) names.push_back(row.value("nickname", ""));
        return names;
    }
    std::shared_ptr<QV_ZPNear_QVCell> cellAt(const Near& screen, int row) {
        return std::dynamic_pointer_cast<QV_ZPNear_QVCell>(screen.collectionView->cellForItem({0, row}));
    }
    // A tap on the sheet's row, told to the screen once the sheet is gone.
    void chooseRow(QV_ZPActionSheet_QVVC& sheet, int index) {
        // The sheet has to finish sliding in and be laid out before the tap, or the row would not
        // yet be where it is looked for.
        advance(QV_ZPActionSheet_QVVC::kSlideDuration);
        driver->layout();
        std::shared_ptr<platform::Button> row;
        for (const auto& v : sheet.qv_baseView ? sheet.qv_baseView->subviews() : std::vector<platform::ViewRef>{})
            if (auto b = std::dynamic_pointer_cast<platform::Button>(v); b && b->tag() == index) row = b;
        // A failed ASSERT leaves this helper only; the calling test carries on and reports what
        // follows from the missing choice as well.
        ASSERT_TRUE(row);
        ASSERT_TRUE(driver->tap(row));
        // The sheet reports its choice kReportDelay after the tap, and the extra 0.05 carries the
        // clock past that moment. Without it the screen would not have heard of the choice yet.
        advance(QV_ZPActionSheet_QVVC::kReportDelay + 0.05);
        settle(0.1);
    }
    // A tap on the tab bar's tab.
    void tapTab(Near& screen, int tab) {
        EXPECT_TRUE(driver->tap(screen.topSiftView->btnArray.at(static_cast<size_t>(tab))));
    }

    std::vector<std::string> toasts;
    std::mutex pagesMutex;
    std::vector<nlohmann::json> pages;
    // Whether the map tab's requests reach the recording server.
    bool mapTabRecorded = true;
    // Set by the test and used up by the server's thread; set it after openNearby(), or the map's
    // request would take it.
    std::atomic<bool> holdNext{false};
    // Once true it stays true for the rest of the test, so a later hold would end immediately.
    std::atomic<bool> released{false};
};

TEST_F(NearbyScreenTest, ItOpensOnTheMapAndTheGridAsksOnlyWhenChosen) {
    servePages({people(2, 20001)});
    auto screen = openNearby();
    settle();
    EXPECT_EQ(screen->title(), localized("Quvo_ZPNear_QuvoVC_NearHere"));
    EXPECT_EQ(screen->selMenu(), Near::kMapTab);
    ASSERT_TRUE(screen->qv_mapVC);
    EXPECT_FALSE(screen->qv_mapVC->view()->isHidden());
    EXPECT_EQ(screen->qv_mapVC->view()->frame(), screen->bodyFrame());
    EXPECT_EQ(screen->collectionView->numberOfItems(0), 0);
    EXPECT_TRUE(screen->qv_nearArray.empty());
    // openNearby() dropped the map's own request from the record, so anything found here would
    // have come from the grid before it was chosen.
    EXPECT_TRUE(http.requestsTo(kNearbyPath).empty());
    // The body under the header and the 40-point tab bar.
    EXPECT_EQ(screen->bodyFrame().y(), Near::standardHeaderHeight() + Near::kTabBarHeight);
    EXPECT_EQ(screen->topSiftView->btnArray.at(0)->title(), localized("Quvo_ZPNear_QuvoVC_NearPer"));
    EXPECT_EQ(screen->topSiftView->btnArray.at(1)->title(), localized("Quvo_ZPNear_QuvoVC_Map"));

    tapTab(*screen, Near::kGridTab);
    ASSERT_TRUE(answered(screen));
    settle();
    EXPECT_TRUE(screen->qv_mapVC->view()->isHidden());
    EXPECT_TRUE(screen->topSiftView->btnArray.at(0)->isSelected());
    EXPECT_FALSE(screen->topSiftView->btnArray.at(1)->isSelected());
    EXPECT_EQ(namesOf(*screen), (std::vector<std::string>{"P20001", "P20002"}));
    auto cell = cellAt(*screen, 0);
    ASSERT_TRUE(cell);
    const double w = platform::Screen::width();
    // Two columns share the width left after 30 points of spacing, and the height is the same
    // figure plus 65. A 390-point screen gives cards of 180 by 245.
    EXPECT_DOUBLE_EQ(cell->frame().width(), (w - 30) / 2);
    EXPECT_DOUBLE_EQ(cell->frame().height(), (w - 30) / 2 + 65);
    EXPECT_EQ(cell->skillName->text(), "P20001");
    // 0.01 degree north of me.
    EXPECT_EQ(cell->expertName->text(), "1.11km ");
    EXPECT_FALSE(cell->phoneNum) << "phone lines only for the special account";

    // Two taps inside the guard open one profile, with how the person was found.
    const size_t before = navigation->viewControllers().size();
    // Row 1 is tapped first and row 0 right after it with no time passing. The profile must be
    // P20002's and the stack one deeper, so the second tap neither opened another profile nor
    // changed qv_selectNum.
    screen->didSelectItem(*screen->collectionView, {0, 1});
    screen->didSelectItem(*screen->collectionView, {0, 0});
    auto profile = std::dynamic_pointer_cast<QV_ZPUserInfo_QVVC>(navigation->topViewController());
    ASSERT_TRUE(profile);
    EXPECT_EQ(navigation->viewControllers().size(), before + 1);
    EXPECT_EQ(profile->qv_userId, "20002");
    EXPECT_EQ(profile->isAddFriend, 1);
    EXPECT_EQ(profile->qv_fromAddType, 6);
    EXPECT_EQ(screen->qv_selectNum, 1);
}

TEST_F(NearbyScreenTest, EachRequestCarriesTheFieldsOfItsFilter) {
    servePages({people(1, 20001)});
    struct Case {
        const char* name;
        // What the user does on a fresh screen.
        std::function<std::shared_ptr<Near>()> act;
        const char* path;
        // A value means the field must be sent with exactly that text; nullopt means it must not
        // be in the form at all.
        std::map<std::string, std::optional<std::string>> fields;
        // Whether the request carries my latitude and longitude. The first request of a search
        // does not, while a pull-down on the same search does.
        bool position;
    };
    const auto onGrid = [this] {
        auto screen = openNearby();
        tapTab(*screen, Near::kGridTab);
        return screen;
    };
    const auto choose = [this, onGrid](int index) {
        // The returned function runs later, after choose() has ended, so it holds its own copies
        // of onGrid and index.
        return [this, onGrid, index] {
            auto screen = onGrid();
            // The unfiltered request has to be answered first, so that the filtered one is surely
            // the last in the record, which is the one checked below.
            EXPECT_TRUE(answered(screen));
            screen->onScreening();
            EXPECT_TRUE(screen->sexSheet);
            if (screen->sexSheet) chooseRow(*screen->sexSheet, index);
            return screen;
        };
    };
    // The search cases capture this by reference, so it has to outlive the loop that runs them.
    QV_SearchData annMen;
    annMen.name = "Ann";
    annMen.sex = 1;
    const Case cases[] = {
        {"the grid", onGrid, kNearbyPath, {{"sex", std::nullopt}, {"nickname", std::nullopt}}, true},
        {"women", choose(0), kNearbyPath, {{"sex", "0"}}, true},
        {"men", choose(1), kNearbyPath, {{"sex", "1"}}, true},
        {"anyone", choose(2), kNearbyPath, {{"sex", std::nullopt}}, true},
        {"search mode", [this, &annMen] { return openNearby(&annMen); }, kNearbyPath,
         {{"nickname", "Ann"}, {"sex", "1"}}, false},
        {"search mode, then a pull-down", [this, &annMen] {
             auto screen = openNearby(&annMen);
             EXPECT_TRUE(answered(screen));
             screen->refreshHeader->beginRefreshing();
             return screen;
         },
         kNearbyPath, {{"nickname", "Ann"}, {"sex", "1"}}, true},
        {"special account", [onGrid] {
             // This case has to stay last. The setting holds until TearDown, so cases after it
             // would also ask nearby/newUser, and the check after the loop reads the requests of
             // the last case run.
             BuildSettings::shared().set("specialAccountPhone", "13800000000");
             me()->profile().telephone = "13800000000";
             return onGrid();
         },
         kNewUserPath, {{"minAge", "0"}, {"maxAge", "200"}, {"sex", std::nullopt}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        http.clearRequests();
        auto screen = c.act();
        ASSERT_TRUE(answered(screen));
        const auto sent = http.requestsTo(c.path);
        ASSERT_FALSE(sent.empty());
        // The paging fields are read from the query and the filter from the form.
        const RecordedRequest& last = sent.back();
        EXPECT_EQ(last.queryValue("pageSize"), "12");
        EXPECT_EQ(last.queryValue("pageIndex"), "0");
        for (const auto& [name, value] : c.fields) {
            // A structured binding cannot be captured by a lambda before C++20, so the name is
            // copied for the one below.
            const std::string field = name;
            SCOPED_TRACE(field);
            const bool present =
                std::any_of(last.form.begin(), last.form.end(), [&](const auto& f) { return f.first == field; });
            // Presence is looked up in the form itself: a field sent with an empty value counts as
            // sent and fails a nullopt case.
            EXPECT_EQ(present, value.has_value());
            if (value) {
                EXPECT_EQ(last.formValue(field), *value);
            }
        }
        EXPECT_EQ(!last.formValue("latitude").empty(), c.position);
        EXPECT_EQ(!last.formValue("longitude").empty(), c.position);
        if (c.position) {
            // Compared as numbers, so the count of decimals the app writes does not matter.
            EXPECT_DOUBLE_EQ(std::stod(last.formValue("latitude")), kMyLatitude);
            EXPECT_DOUBLE_EQ(std::stod(last.formValue("longitude")), kMyLongitude);
        }
        // These checks are tied to the case by its name; renaming it in the table would silently
        // skip them.
        if (std::string(c.name) == "search mode") {
            EXPECT_EQ(screen->title(), localized("Quvo_ZPNear_QuvoVC_AddFriends"));
            EXPECT_EQ(screen->selMenu(), Near::kGridTab);
            ASSERT_TRUE(screen->qv_mapVC);
            EXPECT_TRUE(screen->qv_mapVC->view()->isHidden());
            // With no tab bar in search mode the body begins right under the header, 40 points
            // higher than in the ordinary screen.
            EXPECT_EQ(screen->bodyFrame().y(), Near::standardHeaderHeight());
        }
        // Each case starts with a fresh screen on the root, so no filter or page number is carried
        // over.
        navigation->popToRootViewController(false);
    }
    EXPECT_TRUE(http.requestsTo(kNearbyPath).empty()) << "the special account asks only nearby/newUser";
}

TEST_F(NearbyScreenTest, PagesOfTwelveAndAfterTheEndTheFirstPageAgain) {
    // Index 2 and beyond have no entry, so the third request gets an empty page.
    servePages({people(12, 30000), people(5, 30100)});
    auto screen = openNearby();
    tapTab(*screen, Near::kGridTab);
    ASSERT_TRUE(answered(screen));
    ASSERT_EQ(screen->qv_nearArray.size(), 12u);
    screen->QV_scrollToPageDown();
    ASSERT_TRUE(answered(screen));
    EXPECT_EQ(http.requestsTo(kNearbyPath).back().queryValue("pageIndex"), "1");
    EXPECT_EQ(screen->qv_nearArray.size(), 17u);
    // A narrower filter, then the empty page: the end, told once.
    screen->qv_search->sex = 1;
    // The five rows of the second page did not count as the end: a third request still goes out,
    // and only its empty reply ends the list while the 17 rows stay.
    screen->QV_scrollToPageDown();
    ASSERT_TRUE(answered(screen));
    EXPECT_EQ(http.requestsTo(kNearbyPath).back().queryValue("pageIndex"), "2");
    EXPECT_EQ(screen->qv_nearArray.size(), 17u);
    EXPECT_EQ(toasts, std::vector<std::string>{localized("ZP_NotMoreData")});
    EXPECT_TRUE(screen->isNoMoreData());
    // Reaching the end already prepares the restart: the page is back to 0 and the sex filter is
    // dropped, so the next pull-up needs no special request.
    EXPECT_EQ(screen->qv_page, 0);
    EXPECT_EQ(screen->qv_search->sex, QV_SearchData::kAnySex);
    // The next pull-up: the first page again, anyone near me, back at the top.
    screen->refreshFooter->beginRefreshing();
    ASSERT_TRUE(answered(screen));
    const RecordedRequest again = http.requestsTo(kNearbyPath).back();
    EXPECT_EQ(again.queryValue("pageIndex"), "0");
    EXPECT_EQ(again.formValue("sex"), "");
    EXPECT_FALSE(again.formValue("latitude").empty());
    // Twelve and not 29: the restarted first page replaces the rows instead of being added to
    // them.
    EXPECT_EQ(screen->qv_nearArray.size(), 12u);
    EXPECT_FALSE(screen->isNoMoreData());
    settle();
    // Scrolled to the first item's top.
    ASSERT_TRUE(cellAt(*screen, 0));
    EXPECT_EQ(screen->collectionView->contentOffset().y, cellAt(*screen, 0)->frame().y());
    // A pull-down's controls end a second later on the clock.
    screen->refreshHeader->beginRefreshing();
    ASSERT_TRUE(answered(screen));
    // The reply alone does not end the controls; they wait for the test's clock, which moves only
    // when advanced.
    advance(1.0);
    EXPECT_FALSE(screen->refreshHeader->isRefreshing());
    EXPECT_FALSE(screen->refreshFooter->isRefreshing());
}

TEST_F(NearbyScreenTest, AReplyOvertakenByAFilterChangeIsDropped) {
    servePages({nlohmann::json::array({person(40001, "Bob", std::pair{kMyLatitude, kMyLongitude + 0.01})})});
    auto screen = openNearby();
    // Set once the map has been answered, so the grid's first request is the one held back.
    holdNext = true;
    tapTab(*screen, Near::kGridTab);
    ASSERT_TRUE(requestsReach(kNearbyPath, 1));
    // Women only, answered while the first request still waits.
    servePages({nlohmann::json::array({person(40002, "Wendy", std::pair{kMyLatitude, kMyLongitude + 0.02})})});
    screen->onScreening();
    ASSERT_TRUE(screen->sexSheet);
    chooseRow(*screen->sexSheet, 0);
    // Waits for the rows, because answered() would stay false as long as the held request still
    // belongs to this screen.
    ASSERT_TRUE(runUntil([&] { return namesOf(*screen) == std::vector<std::string>{"Wendy"}; }));
    released = true;
    // Now covers the late reply too, so the check of the names below comes after it was handled.
    ASSERT_TRUE(answered(screen));
    EXPECT_EQ(http.requestsTo(kNearbyPath).size(), 2u);
    EXPECT_EQ(namesOf(*screen), std::vector<std::string>{"Wendy"});
}

TEST_F(NearbyScreenTest, TheDialledNotificationRedrawsThePersonWhereverTheRowIsNow) {
    // The setting and my telephone must match before the grid is chosen, since the match decides
    // both the path asked and whether cards have phone lines.
    BuildSettings::shared().set("specialAccountPhone", "13800000000");
    me()->profile().telephone = "13800000000";
    servePages({nlohmann::json::array({person(50001, "Ann", std::nullopt), person(50002, "Ben", std::nullopt)})});
    auto screen = openNearby();
    tapTab(*screen, Near::kGridTab);
    ASSERT_TRUE(answered(screen));
    // person() gives no telephone, so it is written into the screen's own rows, and the reload
    // makes the cards pick it up.
    screen->qv_nearArray[1]["telephone"] = "8613900000002";
    screen->collectionView->reloadData();
    settle();
    ASSERT_TRUE(cellAt(*screen, 1) && cellAt(*screen, 1)->phoneNum);
    // The leading 86 is dropped for display: 8613900000002 shows as 13900000002.
    EXPECT_EQ(cellAt(*screen, 1)->phoneNum->text(), "13900000002");
    EXPECT_TRUE(cellAt(*screen, 1)->callTime->isHidden());
    // Opens Ben's profile from row 1 and goes back, so the screen has a last chosen person for the
    // notification to refer to.
    screen->didSelectItem(*screen->collectionView, {0, 1});
    navigation->popViewController(false);
    // The rows moved (Ben is first now) before the profile said it dialled him.
    std::swap(screen->qv_nearArray[0], screen->qv_nearArray[1]);
    // The key is the number as the card shows it, without the leading 86.
    me()->profile().phoneDic["13900000002"] = 1700000000;
    platform::post(zpcontacts::kNearRefreshCallPhoneNotification);
    settle();
    auto ben = cellAt(*screen, 0);
    // Ben is looked for in row 0 after the swap. A redraw of the remembered row 1 would have
    // reached Ann's card and left his dial line hidden.
    ASSERT_TRUE(ben);
    EXPECT_EQ(ben->skillName->text(), "Ben");
    EXPECT_FALSE(ben->callTime->isHidden());
    // rfind with position 0 tests for a prefix; the text after the colon is not checked.
    EXPECT_EQ(ben->callTime->text().rfind(localized("ZP_HaveToDial") + ":", 0), 0u) << ben->callTime->text();
    me()->profile().phoneDic.clear();
}

TEST_F(NearbyScreenTest, TheDistanceLineNeedsBothPositions) {
    struct Case {
        const char* name;
        // Null means the record gets no "loc" key at all.
        nlohmann::json loc;
        bool mine, special;
        std::string line;
    };
    const std::string off = localized("ZP_FriendLocationNotEnabled");
    const nlohmann::json north = {{"lat", kMyLatitude + 0.05}, {"lng", kMyLongitude}};
    // My position is unknown in the south-west case, so the expected empty line, and not the "not
    // enabled" text, is what shows that negative coordinates count as a position. The special
    // account gets the empty line where others get that text.
    const Case cases[] = {
        {"both known", north, true, false, "5.56km "},
        {"as text", {{"lat", "22.55"}, {"lng", "113.9"}}, true, false, "5.56km "},
        {"no loc", nullptr, true, false, off},
        {"exactly 0, 0", {{"lat", 0}, {"lng", 0}}, true, false, off},
        {"south-west is a position", {{"lat", -33.9}, {"lng", -70.6}}, false, false, ""},
        {"mine unknown", north, false, false, ""},
        {"special, no loc", nullptr, true, true, ""},
        {"special, both known", north, true, true, "5.56km "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Zero for both stands for my position not being known, just as 0, 0 does in a person's
        // record.
        server().latitude = c.mine ? kMyLatitude : 0;
        server().longitude = c.mine ? kMyLongitude : 0;
        // My telephone is the same in each case, so this setting alone decides who is special; the
        // empty string matches nobody here.
        BuildSettings::shared().set("specialAccountPhone", c.special ? "13800000000" : "");
        me()->profile().telephone = "13800000000";
        nlohmann::json record = {{"userId", 1}};
        if (!c.loc.is_null()) record["loc"] = c.loc;
        // getDistance() needs no cell: it works from the record, my position on server() and the
        // account settings, so these must be set before the call.
        EXPECT_EQ(QV_ZPNear_QVCell::getDistance(record), c.line);
    }
}

// Nobody near: the grid says so, with how to be found.
TEST_F(NearbyScreenTest, AnEmptyGridSaysNobodyIsNear) {
    servePages({nlohmann::json::array()});
    auto screen = openNearby();
    tapTab(*screen, Near::kGridTab);
    ASSERT_TRUE(answered(screen));
    settle();
    driver->layout();
    EXPECT_EQ(screen->collectionView->numberOfItems(0), 0);
    const auto said = driver->findByText(localized("ZPEmpty_Nearby"));
    ASSERT_TRUE(said) << "the empty grid shows no text";
    // Finding the text is not enough, as it could be clipped away; some of its width has to be
    // visible.
    EXPECT_GT(driver->visibleFrame(*said).width(), 0);
    EXPECT_FALSE(driver->writeSnapshot("nearby-empty").empty());
}

// The sign-up line of a card ("In the last 29 min") shows whole in every
// language.
TEST_F(NearbyScreenTest, TheSignUpLineOfACardShowsWholeInEveryLanguage) {
    auto& defaults = platform::UserDefaults::standard();
    for (const char* language : {"en", "zh", "big5", "malay", "th"}) {
        SCOPED_TRACE(language);
        defaults.set("kLocalLanguage", language);
        // The strings have to be loaded again after the language changes and before the screen is
        // made, or its cards would be written in the previous language.
        QV_ZPConstant::sharedConstant().resetlocalized();
        auto joined = person(50001, "Ann", std::pair{kMyLatitude + 0.01, kMyLongitude});
        // Counted back from the wall clock, 29 * 60 = 1740 seconds, so the card has a recent
        // sign-up to show whenever the test runs.
        joined["createTime"] = static_cast<int64_t>(platform::wallNow()) - 29 * 60;
        servePages({nlohmann::json::array({joined})});
        auto screen = openNearby();
        tapTab(*screen, Near::kGridTab);
        ASSERT_TRUE(answered(screen));
        settle();
        driver->layout();
        auto cell = cellAt(*screen, 0);
        ASSERT_TRUE(cell);
        const auto& line = *cell->salary;
        // An empty line would fit any width and let the next check pass without measuring
        // anything.
        ASSERT_FALSE(line.text().empty());
        EXPECT_LE(line.sizeThatFits(platform::Size(0, line.frame().height())).width, line.frame().width())
            << "\"" << line.text() << "\" is cut";
        // The label must also end inside its card, since a label wide enough for its text could
        // still run over the edge.
        EXPECT_LE(line.frame().maxX(), cell->contentView()->bounds().width());
        if (std::string(language) == "en" || std::string(language) == "zh") {
            EXPECT_FALSE(driver->writeSnapshot(std::string("nearby-card-") + language).empty());
        }
        navigation->popViewController(false);
        settle();
    }
    // The language is a shared default, so it is put back and the strings reloaded for the tests
    // that follow.
    defaults.set("kLocalLanguage", "en");
    QV_ZPConstant::sharedConstant().resetlocalized();
}

// ---- on the development server -----------------------------------------------------------------

class NearbyDevServerTest : public NearbyScreenTest {
protected:
    // Stored with my user on the development server and given to the app as its access token; the
    // two must be equal for the requests to count as mine.
    static constexpr const char* kToken = "nearby-token";
    void TearDown() override {
        // The client is reset while its server still exists, then the server goes, and the base
        // fixture comes last.
        platform::HttpClient::shared().resetForTesting();
        devServer.reset();
        NearbyScreenTest::TearDown();
    }
    std::unique_ptr<devserver::DevServer> devServer;
};

TEST_F(NearbyDevServerTest, TwoPeopleAtKnownPositionsComeNearestFirstWithTheirDistances) {
    const std::string folder = platform::AppPaths::home() + "/devserver";
    devServer = zpchat::testing::startInProcessDevServer(folder);
    {
        // The rows are written straight into the server's own database file. The server is started
        // first because no tables are created here, and this connection closes with the block.
        auto opened = platform::Database::open(folder + "/devserver.sqlite");
        ASSERT_TRUE(opened) << opened.error;
        auto& db = *opened.database;
        zpchat::testing::addSignedInDevServerUser(db, std::stoll(kMe), "8613700000001", "Me", kToken);
        zpchat::testing::addSignedInDevServerUser(db, 10061, "8613700000061", "Bob", "bob-token");
        zpchat::testing::addSignedInDevServerUser(db, 10062, "8613700000062", "Cara", "cara-token");
        zpchat::testing::addSignedInDevServerUser(db, 10063, "8613700000063", "Dan", "dan-token");
        // Bob 0.05 and Cara 0.01 degrees north of me; Dan never said where he is.
        for (const auto& [id, lat] : {std::pair{10061, kMyLatitude + 0.05}, std::pair{10062, kMyLatitude + 0.01}})
            ASSERT_TRUE(db.executeUpdate(
                "INSERT INTO user_positions (userId, latitude, longitude, time) VALUES (?, ?, ?, 0)",
                {int64_t(id), lat, kMyLongitude}));
    }
    // From here the app talks to the development server and not the recording one, so this has to
    // precede openNearby().
    server().config->apiUrl = devServer->baseUrl();
    server().access_token = kToken;
    // The map's request no longer shows in the recording server's list; waiting for it there would
    // run into the time limit.
    mapTabRecorded = false;

    auto screen = openNearby();
    tapTab(*screen, Near::kGridTab);
    ASSERT_TRUE(answered(screen));
    settle();
    // Bob was stored before Cara, so this order comes from the distance and not from the order of
    // insertion. Dan has no position row and is left out.
    ASSERT_EQ(namesOf(*screen), (std::vector<std::string>{"Cara", "Bob"})) << screen->qv_nearArray.dump();
    auto cara = cellAt(*screen, 0), bob = cellAt(*screen, 1);
    ASSERT_TRUE(cara && bob);
    EXPECT_EQ(cara->skillName->text(), "Cara");
    EXPECT_EQ(cara->expertName->text(), "1.11km ");
    EXPECT_EQ(bob->expertName->text(), "5.56km ");
    // The line's label is as wide as its text, and the cards are white on the page.
    EXPECT_NEAR(cara->expertName->frame().width(),
                cara->expertName->sizeThatFits(platform::Size(0, 15)).width + 2, 0.01);
    EXPECT_FALSE(driver->writeSnapshot("nearby-grid").empty());
    // All the probes below read this one picture, so the frames they are placed by must not move
    // after it is taken.
    const PixelProbe probe(window->snapshot());
    const platform::Rect item = cara->frameInWindow();
    EXPECT_TRUE(PixelProbe::near(probe.at({item.maxX() - 4, item.maxY() - 4}), platform::Color::whiteColor()))
        << PixelProbe::describe(probe.at({item.maxX() - 4, item.maxY() - 4}));
    // Five points right of the first card lies in the gap between the two columns, where the
    // page's own colour shows.
    EXPECT_TRUE(PixelProbe::near(probe.at({item.maxX() + 5, item.y() + 20}), UIFactory::sharedUIFactory().globalBgColor))
        << PixelProbe::describe(probe.at({item.maxX() + 5, item.y() + 20}));
    // The header's filter button: the funnel's blue top edge.
    const platform::Rect filter = screen->filterButton->frameInWindow();
    EXPECT_TRUE(PixelProbe::near(probe.at({filter.x() + 14, filter.y() + 5}), platform::Color::fromRgb(0x2F7BF5), 0.15))
        << PixelProbe::describe(probe.at({filter.x() + 14, filter.y() + 5}));
}

} // namespace
