// The find tab: its cards from the built-in entries and the server's
// discover list, what each entry opens, the unread reminder count on the
// friend-circle entry and the main screen's tab badge, link entries, and
// a meeting set up with picked friends. Headless, loopback HTTP with
// scripted replies, a real per-user database, the manual clock.

#include "FeedScreenTestSupport.h"

#include "BuildSettings.h"
#include "Button.h"
#include "ConferenceComponent.h"
#include "CaptureDevices.h"
#include "Label.h"
#include "PixelProbe.h"
#include "TextLayout.h"
#include "QV_FindViewController.h"
#include "QV_GKDYHome_QVViewController.h"
#include "QV_Signature_QVViewController.h"
#include "QV_SkinManage.h"
#include "ImageView.h"
#include "QV_ZPActionSheet_QVVC.h"
#include "QV_ZPLive_QVViewController.h"
#include "QV_ZPMain_QVViewController.h"
#include "QV_ZPMeetingObject.h"
#include "QV_ZPMessageObject.h"
#include "QV_ZPMsgActionScreens.h"
#include "QV_ZPNear_QVVC.h"
#include "QV_ZPPublicNumber_QVVC.h"
#include "QV_ZPSelectFriends_QVVC.h"
#include "QV_ZPTabMenuView.h"
#include "QV_webpage_QVVC.h"
#include "TypedNotification.h"
#include "UIFactory.h"
#include "ZPAVCallViewController.h"
#include "ZPChatNotifications.h"
#include "ZPMediaNotifications.h"
#include "ZPSessionNotifications.h"
#include "ZPTabButton.h"
#include "ZPXMPP.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <any>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using Json = nlohmann::json;
using Find = QV_FindViewController;
using Cards = std::vector<std::vector<int>>;

// Fixture for the find tab. Tests set the shared state first (the scripted discover reply, the
// config switch, stored reminders, the session flag) and then call openFind, because the tab sends
// its discover request as it opens. Results are read from the tab's card data, its entry controls,
// the tab menu's badges and the navigation stack. Much of that state lives in process-wide
// singletons, so SetUp and TearDown both reset it to keep one test from leaking into the next.
class DiscoverTabTest : public FeedScreenTest {
protected:
    static constexpr const char* kDiscoverPath = "/console/appDiscoverList";

    void SetUp() override {
        FeedScreenTest::SetUp();
        platform::CaptureDevices::resetForTesting();
        AppDelegate::shared().meetingObject = std::make_shared<QV_ZPMeetingObject>();
        // The handler reads discoverReply each time a request comes in, so a test changes the
        // server's answer by assigning the member before its next openFind, with no need to
        // register the path again.
        http.on("POST", kDiscoverPath, [this](const RecordedRequest&, TestReply& reply) { reply = discoverReply; });
    }
    // Undoes what the tests put into the singletons. A running meeting is hung up while the
    // meeting object that leads to its screen still exists. The base class is torn down last.
    void TearDown() override {
        if (auto& meeting = AppDelegate::shared().meetingObject; meeting && meeting->meetingScreen())
            meeting->meetingScreen()->hangUp();
        AppDelegate::shared().meetingObject.reset();
        AppDelegate::shared().mainVc.reset();
        // The session flag belongs to a singleton. A test that set it to 1 would otherwise leave
        // later tests logged in, and the offline half of the meeting test would then fail.
        ZPXMPP::sharedInstance().isLogined = -1;
        BuildSettings::resetForTesting();
        platform::CaptureDevices::resetForTesting();
        platform::ConferenceComponent::resetForTesting();
        FeedScreenTest::TearDown();
    }

    // Wraps a list in a success reply, resultCode 1. The argument need not be an array: one case
    // passes an object to get a successful reply with unusable data.
    static TestReply listReply(const Json& list) {
        return TestReply::json(Json{{"resultCode", 1}, {"data", list}}.dump());
    }
    // Builds one discover entry. With only a number the name is derived from it, so entry(9) is
    // called "E9" with the image name "icon-9", which is no web address. The link key is left out
    // altogether when no link is given, rather than sent as an empty string.
    static Json entry(int number, const std::string& name = {}, const std::string& link = {}) {
        Json e = {{Find::kNumField, number}, {Find::kNameField, name.empty() ? "E" + std::to_string(number) : name},
                  {Find::kImgField, "icon-" + std::to_string(number)}};
        if (!link.empty()) e[Find::kLinkField] = link;
        return e;
    }

    // The tab as the main screen makes it, shown, with its discover reply in.
    std::shared_ptr<Find> openFind() {
        // A test may open several tabs, and the server's record of requests keeps growing.
        // Counting first makes the wait below look for this tab's own request: with 2 already
        // recorded it waits for the third.
        const size_t before = http.requestsTo(kDiscoverPath).size();
        auto find = std::make_shared<Find>();
        find->init();
        navigation->pushViewController(find, false);
        EXPECT_TRUE(waitForRequests(kDiscoverPath, before + 1));
        platform::RunLoop::main().runUntil(
            [&] {
                // The clock is manual, so work that waits on time moves on only if the polling
                // itself advances it.
                clock->advance(0.01);
                // Requests are matched to the tab that owns them. An empty result means its reply
                // was handled, whether as a success or a failure, so the caller can look at the
                // final cards.
                return !ZPServer::sharedServer().hasRequestsOf(find->weak_from_this());
            },
            kPatienceSeconds);
        settle();
        return find;
    }
    // Reduces the tab's cards to their entry numbers, keeping the order of cards and of entries
    // within them. An entry without a number becomes 0, which shows up as a mismatch in the
    // comparison.
    static Cards cardsOf(const Find& find) {
        Cards cards;
        for (const auto& card : find.qv_dataArray) {
            cards.emplace_back();
            for (const auto& e : card) cards.back().push_back(e.value(Find::kNumField, 0));
        }
        return cards;
    }
    // The cards expected when the server's list gives nothing to show. Entry 5 sits alone on its
    // card, so hiding it removes the whole card: five cards become four, with no empty one left
    // between.
    static Cards builtIn(bool nearby) {
        if (nearby) return {{1}, {2, 3, 4}, {5}, {6}, {7}};
        return {{1}, {2, 3, 4}, {6}, {7}};
    }

    // A main screen holding only its tab menu of four tabs (the discover
    // tab at 2).
    std::shared_ptr<QV_ZPTabMenuView> installTabMenu() {
        auto main = std::make_shared<QV_ZPMain_QVViewController>();
        main->tb = std::make_shared<QV_ZPTabMenuView>();
        // The items and both image lists have four elements each and are set before initWithFrame.
        // The badge test then reads the buttons at 2 and 3.
        main->tb->qv_items = {"a", "b", "c", "d"};
        main->tb->qv_imagesNormal = {"", "", "", ""};
        main->tb->qv_imagesSelect = {"", "", "", ""};
        main->tb->initWithFrame(platform::Rect(0, 0, 375, 59));
        AppDelegate::shared().mainVc = main;
        return main->tb;
    }
    // Adds unread reminders to the store and posts no notification; callers do that themselves.
    // Numbering goes on from earlier calls, so sender and message ids stay distinct:
    // storeUnread(10) then storeUnread(140) writes m0 to m9 and then m10 to m149.
    void storeUnread(int count) {
        for (int i = stored_; i < stored_ + count; ++i) {
            ZPBlogRemind remind;
            remind.objectId = "p1";
            remind.fromUserId = std::to_string(20000 + i);
            remind.fromUserName = "N";
            remind.messageId = "m" + std::to_string(i);
            remind.type = QV_ZPMessageObject::kTypeBlogComment;
            remind.msgType = 1;
            remind.timeSend = 1700000000 + i;
            remind.content = "nice";
            ASSERT_TRUE(remind.insertObj());
        }
        stored_ += count;
    }

    // The default is a successful reply with no entries, which leaves the built-in cards in place.
    // Tests that don't care about the server's list need not set it.
    TestReply discoverReply = listReply(Json::array());
    int stored_ = 0;
};

// Numbers 1 to 7 go to fixed cards, and other numbers go to the link card. Card order is fixed,
// while order inside a card follows the list: 7, 11, 3, 1, 5, 2, 6, 12 gives {1}, {3, 2}, {5},
// {6}, {7} plus links 11 and 12, so six sections. Even a single link entry, as with 9, is enough
// to drop the built-in cards.
TEST_F(DiscoverTabTest, theServersListReplacesTheBuiltInCardsOnlyWhenItHoldsEntries) {
    struct Case {
        const char* what;
        TestReply reply;
        Cards cards;
        std::vector<std::string> names;  // of the cards' entries, in order
        size_t links;
    } cases[] = {
        {"one entry numbered 9", listReply(Json::array({entry(9)})), {}, {}, 1},
        {"two numbered 6: the later", listReply(Json::array({entry(6, "first"), entry(6, "later")})), {{6}},
         {"later"}, 0},
        {"2, 4, 3 in the list's order", listReply(Json::array({entry(2), entry(4), entry(3)})), {{2, 4, 3}},
         {"E2", "E4", "E3"}, 0},
        {"every kind",
         listReply(Json::array({entry(7), entry(11), entry(3), entry(1), entry(5), entry(2), entry(6), entry(12)})),
         {{1}, {3, 2}, {5}, {6}, {7}}, {"E1", "E3", "E2", "E5", "E6", "E7"}, 2},
        {"an empty list", listReply(Json::array()), builtIn(true), {}, 0},
        {"a failed reply", TestReply::json(R"({"resultCode":0,"resultMsg":"no"})"), builtIn(true), {}, 0},
        {"a list that is no array", listReply(Json::object()), builtIn(true), {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        discoverReply = c.reply;
        auto find = openFind();
        EXPECT_EQ(cardsOf(*find), c.cards);
        EXPECT_EQ(find->qv_cMenuArray.size(), c.links);
        // As laid out: one section per card and the link card.
        EXPECT_EQ(find->qv_tableView->numberOfSections(), static_cast<int>(c.cards.size() + (c.links ? 1 : 0)));
        EXPECT_EQ(find->menuButtons.size(), c.links);
        // A missing label is skipped instead of dereferenced. The collected list then comes out
        // short and the comparison with the expected names fails cleanly.
        std::vector<std::string> shown;
        for (const auto& card : c.cards)
            for (int number : card)
                if (auto label = find->entryLabel(number)) shown.push_back(label->text());
        // Cases that fall back to the built-in cards give no names, since their texts are
        // localized; the test of the built-in entries checks those.
        if (!c.names.empty()) {
            EXPECT_EQ(shown, c.names);
        }
        // No message for a failure.
        EXPECT_TRUE(shell.alerts.empty());
    }
}

// The switch may come as nothing, a number or a string. Null, 0 and "0" list nearby people; 1 and
// "2" hide them, so a non-zero value means hidden.
TEST_F(DiscoverTabTest, theLocationSwitchListsOrHidesNearbyPeople) {
    struct Case {
        Json value;
        bool nearby;
    } cases[] = {{Json(), true}, {0, true}, {"0", true}, {1, false}, {"2", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.dump());
        server().config->isOpenPositionService = c.value;
        auto find = openFind();
        EXPECT_EQ(cardsOf(*find), builtIn(c.nearby));
        EXPECT_EQ(static_cast<bool>(find->entryButton(Find::kNearTag)), c.nearby);
    }
    // The switch does not filter the server's entries.
    discoverReply = listReply(Json::array({entry(5)}));
    // The switch still holds "2" from the last case, the value that just hid the built-in entry 5.
    // The server's own entry 5 appears all the same.
    EXPECT_EQ(cardsOf(*openFind()), Cards({{5}}));
}

TEST_F(DiscoverTabTest, eachBuiltInEntryOpensItsScreen) {
    using Check = std::function<bool(const platform::ViewControllerRef&)>;
    // Makes a check for one screen type. The argument is a null pointer used only to deduce T and
    // is not dereferenced. The check is false for a screen of another type and for no screen at
    // all.
    const auto is = [](auto* typed) {
        using T = std::remove_pointer_t<decltype(typed)>;
        return Check([](const platform::ViewControllerRef& top) { return std::dynamic_pointer_cast<T>(top) != nullptr; });
    };
    struct Case {
        int tag;
        const char* textKey;
        Check opened;
        std::string title;
    } cases[] = {
        {Find::kLifeCircleTag, "Quvo_LifeCircle_Quvo", is(static_cast<QV_WeiboViewControlle*>(nullptr)), ""},
        {Find::kShortVideoTag, "ZP_ShorVideo", is(static_cast<QV_GKDYHome_QVViewController*>(nullptr)),
         localized(QV_FindViewController::kShortVideoTitleKey)},
        {Find::kLiveVideoTag, "ZP_LiveVideo", is(static_cast<QV_ZPLive_QVViewController*>(nullptr)), ""},
        {Find::kNearTag, "Quvo_ZPNear_QuvoVC_NearPer", is(static_cast<QV_ZPNear_QVVC*>(nullptr)),
         localized("Quvo_ZPNear_QuvoVC_NearHere")},
        {Find::kPublicNumberTag, "ZP_PublicNumber", is(static_cast<QV_ZPPublicNumber_QVVC*>(nullptr)), ""},
        {Find::kSignRedPacketTag, "Quvo_SignRedPacket_Quvo", is(static_cast<QV_Signature_QVViewController*>(nullptr)),
         localized("Quvo_SignRedPacket_Quvo")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.textKey);
        // Each case opens a fresh tab on top of the screen the previous case pushed, so the tap
        // reaches an entry that is showing.
        auto find = openFind();
        ASSERT_TRUE(find->entryLabel(c.tag));
        EXPECT_EQ(find->entryLabel(c.tag)->text(), localized(c.textKey));
        // Guards the comparison above: if a key had no translation and came back unchanged, label
        // and expectation could agree on the raw key.
        EXPECT_NE(localized(c.textKey), c.textKey);
        ASSERT_TRUE(driver->tap(find->entryButton(c.tag)));
        settle();
        const auto top = navigation->topViewController();
        EXPECT_TRUE(c.opened(top));
        if (!c.title.empty()) {
            EXPECT_EQ(top->title(), c.title);
        }
        // What the screen asks for ends before the next case taps.
        platform::RunLoop::main().runUntil(
            [&] {
                clock->advance(0.05);
                return !ZPServer::sharedServer().hasRequestsOf(top->weak_from_this());
            },
            kPatienceSeconds);
        settle(1.0);
    }
}

TEST_F(DiscoverTabTest, postingAVideoIsHeardByTheShortVideoHome) {
    constexpr const char* kVideos = "/b/circle/msg/pureVideo";
    auto home = std::make_shared<QV_GKDYHome_QVViewController>();
    home->qv_titleStr = "推荐";
    // The home is not pushed or shown here; init alone brings the first request. The count of 2
    // expected below is a total, the first load plus the reload after the post.
    home->init();
    ASSERT_TRUE(waitForRequests(kVideos, 1));
    // Each video post reloads the home's first page.
    platform::post(zpmedia::kPostVideoSuccess);
    EXPECT_TRUE(waitForRequests(kVideos, 2));
}

// The cases add up: 10 reminders, then 140 more, make 150. The entry's label shows the full
// number, while the tab badge turns 150 into "99+". With nothing unread the label is hidden and
// the badge is an empty string.
TEST_F(DiscoverTabTest, theUnreadCountShowsOnTheEntryAndTheTabBadge) {
    auto tabs = installTabMenu();
    auto find = openFind();
    ASSERT_TRUE(find->qv_numMarkLabel);
    EXPECT_TRUE(find->qv_numMarkLabel->isHidden());
    EXPECT_EQ(tabs->arrayBtns[2]->qv_bage(), "");
    struct Case {
        int more;
        std::string label;
        std::string badge;
    } cases[] = {{10, "10", "10"}, {140, "150", "99+"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        storeUnread(c.more);
        // The count follows the notification, not the store's writes.
        platform::post(zpsession::kBlogRemindNotification, std::shared_ptr<QV_ZPMessageObject>());
        window->layoutIfNeeded();
        EXPECT_FALSE(find->qv_numMarkLabel->isHidden());
        EXPECT_EQ(find->qv_numMarkLabel->text(), c.label);
        EXPECT_EQ(tabs->arrayBtns[2]->qv_bage(), c.badge);
        // The neighbouring tab must stay without a badge, which shows that the count went to the
        // discover tab alone.
        EXPECT_EQ(tabs->arrayBtns[3]->qv_bage(), "");
    }
    // On appearing again, after the rows were read.
    ASSERT_TRUE(ZPBlogRemind::sharedInstance().doFetchUnread().size() == 150u);
    ASSERT_TRUE(ZPBlogRemind::sharedInstance().updateUnread());
    // No notification is posted this time. Appearing has to read the count again by itself, and it
    // must clear the tab badge as well as the label.
    find->viewWillAppear(false);
    window->layoutIfNeeded();
    EXPECT_TRUE(find->qv_numMarkLabel->isHidden());
    EXPECT_EQ(tabs->arrayBtns[2]->qv_bage(), "");
}

TEST_F(DiscoverTabTest, linkEntriesOpenOnlyWebAddressesAndTheDefaultPageWithoutOne) {
    BuildSettings::shared().set(Find::kDefaultUrlSetting, "http://127.0.0.1:1/discover");
    discoverReply = listReply(Json::array({entry(9, "no address"), entry(10, "page", "https://127.0.0.1:1/page"),
                                           entry(11, "script", "javascript:alert('http://x')")}));
    struct Case {
        size_t index;
        std::string url;  // empty: nothing opens
    } cases[] = {{0, "http://127.0.0.1:1/discover"}, {1, "https://127.0.0.1:1/page"}, {2, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        auto find = openFind();
        ASSERT_EQ(find->menuButtons.size(), 3u);
        // The tag is the position among the link entries, not the entry's number: entry 9 is first
        // and has tag 0.
        EXPECT_EQ(find->menuButtons[c.index]->tag(), static_cast<int>(c.index));
        ASSERT_TRUE(driver->tap(find->menuButtons[c.index]));
        settle();
        auto page = std::dynamic_pointer_cast<QV_webpage_QVVC>(navigation->topViewController());
        if (c.url.empty()) {
            EXPECT_FALSE(page);
            // A refused link pushes nothing, so the tab itself is still on top.
            EXPECT_EQ(navigation->topViewController(), find);
        } else {
            ASSERT_TRUE(page);
            EXPECT_EQ(page->url, c.url);
            EXPECT_TRUE(page->isSend);
        }
    }
}

// An entry's icon comes from its "discoverImg" when that is a web address,
// the entry's built-in icon standing in until it has come; any other name
// gives the built-in icon of the number.
TEST_F(DiscoverTabTest, iconsFromAnAddressReplaceTheBuiltInOneWhenTheyCome) {
    ScopedDesktopImageLoader loader;
    TestReply png;
    png.body = platform::Image::solidColor(platform::Color::fromRgb(0x00FF00), {20, 20}, 2)->pngData();
    png.contentType = "image/png";
    http.reply("GET", "/green.png", png);
    Json address = entry(6);
    // The image address points at the test's own server, where the green picture was registered
    // above.
    address[Find::kImgField] = http.baseUrl() + "/green.png";
    discoverReply = listReply(Json::array({entry(1), address}));
    auto find = openFind();
    // Finds an entry's icon by its place, an image view 20 wide at x 20 among the button's direct
    // subviews. It returns null when the button or the icon is missing, so the wait below can keep
    // polling. A change to the icon's layout has to be followed here.
    const auto iconOf = [&](int tag) -> platform::ImageRef {
        const auto button = find->entryButton(tag);
        if (!button) return nullptr;
        for (const auto& view : button->subviews())
            if (auto image = std::dynamic_pointer_cast<platform::ImageView>(view);
                image && image->frame().origin.x == 20 && image->frame().size.width == 20)
                return image->image();
        return nullptr;
    };
    // Entry 1 carries the image name "icon-1", which is no web address, so it keeps its built-in
    // icon.
    EXPECT_EQ(iconOf(1), QV_SkinManage::imageNamed("QV_ShengHuoQuan"));
    ASSERT_TRUE(platform::RunLoop::main().runUntil(
        [&] {
            clock->advance(0.01);
            const auto icon = iconOf(6);
            return icon && icon != QV_SkinManage::imageNamed("QV_GongZhongHao");
        },
        kPatienceSeconds));
    const auto icon = iconOf(6);
    // The wait ends on any icon other than the built-in one. The pixel's colour proves that it is
    // the downloaded picture.
    EXPECT_TRUE(PixelProbe::near(icon->pixel(10, 10), platform::Color::fromRgb(0x00FF00)));
}

TEST_F(DiscoverTabTest, theMeetingEntryAsksForTheSessionThenTheKindThenFriends) {
    auto find = openFind();
    // Offline: the session's alert, no sheet.
    ASSERT_TRUE(driver->tap(find->entryButton(Find::kVideoMeetingTag)));
    settle();
    ASSERT_EQ(shell.alerts.size(), 1u);
    EXPECT_EQ(shell.alerts[0]->tag, ZPXMPP::kReconnectAlertTag);
    EXPECT_FALSE(navigation->presentedViewController());

    // From here the session counts as logged in, so the same tap gets past the session check and
    // brings up the sheet.
    ZPXMPP::sharedInstance().isLogined = 1;
    ASSERT_TRUE(driver->tap(find->entryButton(Find::kVideoMeetingTag)));
    ASSERT_TRUE(std::dynamic_pointer_cast<QV_ZPActionSheet_QVVC>(navigation->presentedViewController()));
    settle();
    // The sheet's row is the lowest view of that text (the entry has it
    // too); the row's button takes the tap.
    auto rows = driver->findAllByText(localized("Quvo_ZPSetting_QuvoVC_VideoMeeting"));
    ASSERT_GE(rows.size(), 2u);
    // Sorting by the top edge, smallest first, puts the lowest view on the screen at the back of
    // the list.
    std::sort(rows.begin(), rows.end(),
              [](const auto& a, const auto& b) { return a->frameInWindow().minY() < b->frameInWindow().minY(); });
    driver->tapAt(rows.back()->frameInWindow().center());
    settle(1.0);
    EXPECT_FALSE(find->qv_isAudioMeeting);
    auto picker = std::dynamic_pointer_cast<QV_ZPSelectFriends_QVVC>(navigation->topViewController());
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->type, QV_ZPSelectFriends_QVVC::kTypeLabelMembers);
    EXPECT_FALSE(picker->isShowMySelf);
    EXPECT_FALSE(picker->isNewRoom);
    EXPECT_TRUE(picker->existSet.empty());
}

TEST_F(DiscoverTabTest, aVideoMeetingInvitesThePickedFriendsThenOpensOneMeetingScreen) {
    auto find = openFind();
    find->qv_isAudioMeeting = false;
    QV_ZPSelectFriends_QVVC picker;
    // Rows shown, and `set` numbers naming them, that were not the picks.
    picker.letterResultArr.push_back({person("11000", "Row0"), person("11001", "Row1")});
    // Were the invitations taken from these row numbers, Row0 and Row1 would be invited. The three
    // ids in userIds are different, so the two sources can't be confused.
    picker.set = {0, 1};
    picker.userIds = {"21001", "21002", "21003"};
    picker.userNames = {"Bob", "Cy", "Di"};
    // The recorder is in place before the call so that it catches the invitations posted during
    // it.
    NotificationRecorder shown(zpchat::kShowMsgNotification);
    find->meetingAddMember(picker);
    std::vector<std::string> invited;
    for (const auto& object : shown.objects) {
        const auto& msg = object;
        invited.push_back(msg->toUserId.value_or(""));
        EXPECT_EQ(msg->typeValue(), QV_ZPMeetingObject::kVideoMeetingInvite);
        // Every invitation carries the inviter's own id as its objectId, the same value the
        // meeting screen later has as its room number. Both must agree for the friends to reach
        // the same room.
        EXPECT_EQ(msg->objectId, std::string(kMe));
    }
    EXPECT_EQ(invited, picker.userIds);
    const auto& meeting = AppDelegate::shared().meetingObject;
    // Stops 0.05 seconds short of the delay to show that the screen isn't opened early. The 0.1
    // seconds settled afterwards carry the clock past it.
    clock->advance(Find::kMeetingScreenDelay - 0.05);
    platform::RunLoop::main().runOnce(0);
    EXPECT_FALSE(meeting->meetingScreen());
    settle(0.1);
    ASSERT_TRUE(meeting->meetingScreen());
    // Keeps hold of the first screen so that the last check can compare identity, not just that
    // some screen exists.
    const auto screen = meeting->meetingScreen();
    EXPECT_EQ(screen->roomNum, kMe);
    EXPECT_FALSE(screen->isAudio);
    EXPECT_TRUE(screen->isGroup);
    EXPECT_EQ(screen->toUserName, "Me");
    // A second round while the meeting runs opens no second screen.
    find->meetingAddMember(picker);
    settle(1.0);
    EXPECT_EQ(meeting->meetingScreen(), screen);
}

TEST_F(DiscoverTabTest, theTabAsSeen) {
    installTabMenu();
    // The reminders are stored before the tab opens and no notification is posted, so the count in
    // the picture comes from the tab's own reading as it appears.
    storeUnread(3);
    auto find = openFind();
    ASSERT_FALSE(driver->writeSnapshot("discover_tab").empty());
    const PixelProbe probe(window->snapshot());
    const auto& factory = UIFactory::sharedUIFactory();
    const auto card = find->entryButton(Find::kLifeCircleTag)->frameInWindow();
    // The card is white on the page's grey, its count a red disc.
    EXPECT_TRUE(PixelProbe::near(probe.at({card.midX(), card.minY() + 5}), platform::Color::whiteColor()));
    // Six points above the card's top edge lies outside it, on the page background; the probe
    // before it was five points inside.
    EXPECT_TRUE(PixelProbe::near(probe.at({card.midX(), card.minY() - 6}), factory.globalBgColor, 0.03));
    const auto mark = find->qv_numMarkLabel->frameInWindow();
    // The count stands clear of the entry's text.
    const auto text = find->entryLabel(Find::kLifeCircleTag);
    // The text is measured because a label's frame can be wider than its words. The mark has to
    // start at or after the label's left edge plus the measured width.
    EXPECT_GE(mark.minX(), text->frameInWindow().minX() +
                               platform::TextLayout::measure(text->text(), text->font(), 0, 1).width);
    // Sampling 3 points in from the left edge, at mid height, keeps clear of the digit in the
    // middle of the disc. The tolerance is wider than for the flat areas above.
    EXPECT_TRUE(PixelProbe::near(probe.at({mark.minX() + 3, mark.midY()}), platform::Color::fromRgb(0xED6350), 0.12))
        << PixelProbe::describe(probe.at({mark.minX() + 3, mark.midY()}));
    // Each entry shows its icon: its coloured tile left of the sign.
    for (int tag : {1, 2, 3, 4, 5, 6, 7}) {
        SCOPED_TRACE(tag);
        const auto entryFrame = find->entryButton(tag)->frameInWindow();
        // Icons span x 20 to 40 within an entry, so 22 falls just inside the left edge. White
        // there would mean that the icon is missing and the bare card shows through.
        EXPECT_FALSE(PixelProbe::near(probe.at({entryFrame.minX() + 22, entryFrame.midY()}),
                                      platform::Color::whiteColor(), 0.1));
    }
}

} // namespace
