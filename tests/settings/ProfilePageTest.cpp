// The profile page over a recording loopback server with the signed-in
// user's real store: the action button's title by relation, the rows and
// cards a reply gives, the relation steps and their receipts (black list
// on and off, the chat opened) without touching the conversation's
// summary, the offline and time-out paths, the call row's number, the
// avatar viewer's zoom, the alternative profile, and the picture.

#include "organisation/CompanyScreensTestSupport.h"

#include "Button.h"
#include "ImageView.h"
#include "Label.h"
#include "NotificationCenter.h"
#include "PixelProbe.h"
#include "QV_UserInfoViewController.h"
#include "QV_UserSettingViewController.h"
#include "QV_ZPImageScroll_QVVC.h"
#include "QV_ZPImageView.h"
#include "QV_ZPUserInfo_QVVC.h"
#include "ScrollView.h"
#include "UIFactory.h"
#include "Window.h"
#include "ZPFriendRelation.h"
#include "ZPStoreNotifications.h"
#include "ZPXMPP.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <optional>
#include <string>
#include <tuple>

namespace {

// Fixture on the company screens' base: bob() builds a reply, open() serves it and pushes a loaded
// page, receipt() plays the server's acknowledgement, and summary(), storedStatus() and blocked()
// read back what the steps left in the store and in memory.
class ProfilePageTest : public CompanyScreensTest {
protected:
    using Page = QV_ZPUserInfo_QVVC;
    static constexpr const char* kBob = "10070";

    void SetUp() override {
        CompanyScreensTest::SetUp();
        // ZPXMPP is a process-wide singleton, and tests here set isLogined and fill the black
        // list. Resetting on both sides of a test keeps one test's login or blocks from deciding
        // the next one's result.
        ZPXMPP::resetForTesting();
    }
    void TearDown() override {
        ZPXMPP::resetForTesting();
        CompanyScreensTest::TearDown();
    }

    // Bob's "user/get" data with that relation.
    static nlohmann::json bob(int status, nlohmann::json more = nlohmann::json::object()) {
        // The base reply holds just what the card checks need: 946684800 is midnight UTC on
        // 2000-01-01, the date the birthday row is compared with, and there is no phone, remark or
        // last login unless a test adds it.
        nlohmann::json d = {{"userId", 10070},
                            {"nickname", "Bob"},
                            {"sex", 1},
                            {"account", "bob77"},
                            {"birthday", 946684800},
                            {"friends", {{"status", status}, {"blacklist", status == -1}, {"isBeenBlack", 0}}}};
        // Extra keys replace top-level ones whole, without merging. A caller that passes its own
        // "friends" object therefore discards the status, blacklist and isBeenBlack entries built
        // above, including the status argument.
        for (const auto& [key, value] : more.items()) d[key] = value;
        return d;
    }
    // Returns a page whose profile has been applied, so callers can check labels and frames at
    // once. The page is held by shared pointer, which lets a test go on inspecting it after it has
    // left the navigation stack.
    std::shared_ptr<Page> open(const nlohmann::json& reply, const std::string& id = kBob) {
        serve("/user/get", companyOk(reply));
        // Requests accumulate over a test, and several tests open more than one page. Waiting for
        // one more than the present count stops an earlier page's request from satisfying the
        // wait.
        const size_t before = sentTo("/user/get");
        auto page = std::make_shared<Page>();
        page->qv_userId = id;
        page->qv_fromAddType = 6;
        page->init();
        navigation->pushViewController(page, false);
        // The request reaching the server says nothing about the reply having been handled, hence
        // the second wait on hasProfile() and the settling of the layout after it.
        EXPECT_TRUE(waitForRequests("/user/get", before + 1));
        EXPECT_TRUE(runUntil([&] { return page->qv_user && page->qv_user->hasProfile(); }));
        settleUi();
        return page;
    }
    static void receipt(int type, const std::string& to = kBob) {
        auto m = std::make_shared<QV_ZPMessageObject>();
        m->type = type;
        m->fromUserId = std::string(kMe);
        m->toUserId = to;
        platform::post(zpstore::kReceiptNotification, m);
    }
    // The conversation's summary in Bob's row.
    static std::tuple<std::string, double, int64_t> summary() {
        // Read from the store anew each time, not from the page's user object, so a comparison
        // shows what was really saved.
        auto row = QV_ZPUserObject::sharedUserInstance()->getUserById(kBob);
        // The marker text makes a missing row visible in a failure message and different from a
        // row with an empty summary.
        if (!row) return {"(no row)", 0, 0};
        return {row->content.value_or(""), row->timeSend.value_or(0), row->msgsNew.value_or(0)};
    }
    // 99 stands for a missing row or an unset status. It equals none of the relation values the
    // tests compare with, so absence cannot pass as a relation.
    static int64_t storedStatus() {
        auto row = QV_ZPUserObject::sharedUserInstance()->getUserById(kBob);
        return row ? row->status.value_or(99) : 99;
    }
    // The in-memory list, kept apart from the stored status; a block or unblock has to change
    // both, so the tests check them side by side.
    static bool blocked() {
        const auto& black = ZPXMPP::sharedInstance().blackList;
        return std::find(black.begin(), black.end(), kBob) != black.end();
    }
    // The placeholder turns a missing button into a failed comparison instead of a null
    // dereference.
    std::string title(const Page& page) const { return page._btn ? page._btn->title() : "(no button)"; }
};

TEST_F(ProfilePageTest, TheActionTitleFollowsTheRelationAndTheBlock) {
    struct Case {
        int status;
        bool beenBlack;
        const char* key; // empty: unchanged
    };
    // The table fixes the precedence. My own block (-1) wins whether or not the other side blocked
    // me; otherwise being blocked replaces the title for 0, 1 and 2. For -2 and the unknown 7 the
    // key is empty in both senses of "no change": the button keeps the title it had.
    for (const Case& c : {Case{0, false, "ZP_AddFriend"}, Case{1, false, "ZP_AddFriend"},
                          Case{0, true, "TO_BLACKLIST"}, Case{1, true, "TO_BLACKLIST"},
                          Case{2, false, "Quvo_ZPUserInfo_QuvoVC_SendMseeage"}, Case{2, true, "TO_BLACKLIST"},
                          Case{-1, false, "Quvo_ZPUserInfo_QuvoVC_CancelBlackList"},
                          Case{-1, true, "Quvo_ZPUserInfo_QuvoVC_CancelBlackList"}, Case{-2, false, ""},
                          Case{-2, true, ""}, Case{7, false, ""}}) {
        SCOPED_TRACE(testing::Message() << c.status << " " << c.beenBlack);
        EXPECT_EQ(Page::actionTitleKey(c.status, c.beenBlack), c.key);
    }
    // On the page: a friend's reply gives the send-message title; a friend
    // who blocked me (the reply's status then reads -2) keeps it.
    auto page = open(bob(2));
    EXPECT_EQ(page->friendStatus, zpfriend::kFriend);
    EXPECT_EQ(title(*page), localized("Quvo_ZPUserInfo_QuvoVC_SendMseeage"));
    // The first page is closed before the next opens, so the second title is read from a fresh
    // page with its own reply.
    page->actionQuit();
    settleUi();
    auto stranger = open(bob(0));
    EXPECT_EQ(title(*stranger), localized("ZP_AddFriend"));
}

TEST_F(ProfilePageTest, AReplyFillsTheCardsAndHidesWhatItLacks) {
    auto page = open(bob(2, {{"lastLoginTime", 100}}));
    EXPECT_EQ(page->nameLabel->text(), "Bob");
    EXPECT_TRUE(page->nickNameLabel->isHidden()) << "no remark: no nickname line";
    EXPECT_EQ(page->accountLabel->text(), localized("ZP_Communication") + " : bob77");
    // Without a remark the header is 106 high; the remarked page below, with the same account
    // line, is 126. The 20 between them is the nickname line.
    EXPECT_EQ(page->qv_headView->frame().height(), 106);
    EXPECT_EQ(page->birthdayLabel->text(), "2000-01-01");
    EXPECT_TRUE(page->lastOnlineRow->isHidden()) << "last online only until the reply";
    EXPECT_TRUE(page->phoneRow->isHidden()) << "no phone in the reply";
    // Two visible rows of 55, life circle and birthday, make 110. Blocking hides the life circle,
    // which leaves 55 and moves the birthday row up to y 0, as the second half checks.
    EXPECT_EQ(page->qv_cView->frame().height(), 110);
    // The cards form a chain: each starts 12 below the bottom of the one before it, down to the
    // button. A height change in an upper card must therefore shift everything under it.
    EXPECT_EQ(page->qv_markAndTagView->frame().y(), page->qv_headView->frame().maxY() + 12);
    EXPECT_EQ(page->qv_cView->frame().y(), page->qv_markAndTagView->frame().maxY() + 12);
    EXPECT_EQ(page->_btn->frame().y(), page->qv_cView->frame().maxY() + 12);
    ASSERT_TRUE(page->moreButton);

    // A remark shows the nickname line; the header grows with the account.
    page->actionQuit();
    settleUi();
    // The -1 given here is overwritten by the replaced "friends" object, so the page really
    // receives status 2 with blacklist true. That it ends up as blocked by me shows the flag
    // outranks the friend status.
    auto remarked = open(bob(-1, {{"friends", {{"status", 2}, {"blacklist", true}, {"remarkName", "Bobby"}}}}));
    EXPECT_EQ(remarked->friendStatus, zpfriend::kBlockedByMe);
    EXPECT_EQ(remarked->nameLabel->text(), "Bobby");
    EXPECT_FALSE(remarked->nickNameLabel->isHidden());
    EXPECT_EQ(remarked->qv_headView->frame().height(), 126);
    EXPECT_TRUE(remarked->lifeCircleRow->isHidden()) << "a blocked person has no life circle";
    EXPECT_EQ(remarked->birthdayRow->frame().y(), 0);
    EXPECT_EQ(remarked->qv_cView->frame().height(), 55);
}

TEST_F(ProfilePageTest, TheOwnPageAndTheServiceAccountsHaveNoMoreButton) {
    auto own = open({{"userId", std::stoll(kMe)}, {"nickname", "Me"}}, kMe);
    EXPECT_FALSE(own->qv_markAndTagView);
    EXPECT_FALSE(own->moreButton);
    // Either form is accepted, no button at all or a hidden one, since neither offers an action on
    // oneself.
    EXPECT_TRUE(!own->_btn || own->_btn->isHidden());
    // With no remark and tag card in the chain, the info card follows the header directly and
    // keeps the same gap of 12.
    EXPECT_EQ(own->qv_cView->frame().y(), own->qv_headView->frame().maxY() + 12);
    own->actionQuit();
    settleUi();
    for (const char* id : {"10000", "10004476"}) {
        SCOPED_TRACE(id);
        // The reply carries no "friends" entry, so the send-message title expected below cannot
        // come from a friend status in it.
        auto page = open({{"userId", std::stoll(id)}, {"nickname", "Service"}, {"userType", 2}}, id);
        EXPECT_FALSE(page->moreButton);
        EXPECT_EQ(title(*page), localized("Quvo_ZPUserInfo_QuvoVC_SendMseeage")) << "a system account: message";
        page->actionQuit();
        settleUi();
    }
}

TEST_F(ProfilePageTest, RemarkBlackListRoundTripAndChatKeepTheConversationSummary) {
    auto row = friendRow(kBob, "Bob");
    row->content = "see you";
    row->timeSend = 1700000000;
    row->msgsNew = 3;
    // The three columns are written by separate calls, and each is asserted, because a failed
    // write would leave a baseline that proves nothing later.
    ASSERT_TRUE(row->updateLastContent());
    ASSERT_TRUE(row->updateTimeSend());
    ASSERT_TRUE(row->QV_updateNewMsgNum());
    const auto before = summary();
    // Guards the baseline: if the row were missing, the later comparisons would match one "(no
    // row)" with another and pass.
    ASSERT_EQ(std::get<0>(before), "see you");
    // The relation steps need a live session; with isLogined at 0 the action button raises an
    // alert instead, as the offline test shows.
    ZPXMPP::sharedInstance().isLogined = 1;

    auto page = open(bob(2));
    EXPECT_EQ(summary(), before) << "the profile reply writes the name alone";

    // The remark save.
    serve("/friends/remark", companyOk(nlohmann::json::object()));
    // A copy, so that the new name has to travel through the save. Changing the page's own user
    // object would alter its data before the request was made.
    auto edited = std::make_shared<QV_ZPUserObject>(*page->qv_user);
    edited->remarkName = "Bobby";
    page->QV_refreshLabel(edited);
    ASSERT_TRUE(runUntil([&] { return toasted("ZPAlert_SetOK"); }));
    EXPECT_EQ(page->nameLabel->text(), "Bobby");
    EXPECT_EQ(summary(), before);

    // The settings page's 507 comes back: blocked.
    receipt(QV_ZPMessageObject::kTypeFriendBlack, "10099"); // someone else's: nothing
    // The receipt names another person, so the page has to compare toUserId with its own user
    // before acting on it.
    EXPECT_EQ(page->friendStatus, zpfriend::kFriend);
    receipt(QV_ZPMessageObject::kTypeFriendBlack);
    // One receipt must move the page's status, the in-memory list and the stored row together,
    // then the life circle row, the button and the toast. The summary must stay out of it.
    EXPECT_EQ(page->friendStatus, zpfriend::kBlockedByMe);
    EXPECT_TRUE(blocked());
    EXPECT_EQ(storedStatus(), zpfriend::kBlockedByMe);
    EXPECT_TRUE(page->lifeCircleRow->isHidden());
    EXPECT_EQ(title(*page), localized("Quvo_ZPUserInfo_QuvoVC_CancelBlackList"));
    EXPECT_TRUE(toasted("ZPAlert_AddBlackList"));
    EXPECT_EQ(summary(), before);

    // Off the black list: the request, then 509, then its receipt.
    serve("/friends/blacklist/delete", companyOk(nlohmann::json::object()));
    ASSERT_TRUE(driver->tap(page->_btn));
    ASSERT_TRUE(waitForRequests("/friends/blacklist/delete", 1));
    EXPECT_EQ(fieldOf(http.requestsTo("/friends/blacklist/delete")[0], "toUserId"), kBob);
    settleUi();
    // The server has accepted the request and the UI has settled by now, which gives a premature
    // change the time to show itself.
    EXPECT_EQ(page->friendStatus, zpfriend::kBlockedByMe) << "nothing changes before the receipt";
    receipt(QV_ZPMessageObject::kTypeFriendUnblack);
    EXPECT_EQ(page->friendStatus, zpfriend::kFriend);
    EXPECT_FALSE(blocked());
    EXPECT_EQ(storedStatus(), zpfriend::kFriend);
    EXPECT_FALSE(page->lifeCircleRow->isHidden());
    EXPECT_EQ(title(*page), localized("Quvo_ZPUserInfo_QuvoVC_SendMseeage"));
    EXPECT_TRUE(toasted("ZPAlert_MoveBlackList"));
    // The now-friends notice is the conversation's newest line; the unread
    // count stays.
    const auto afterNotice = summary();
    // The notice's wording is not compared, only that there is a line. From here on this newer
    // summary is the baseline, since the old text and time no longer apply.
    EXPECT_FALSE(std::get<0>(afterNotice).empty());
    EXPECT_EQ(std::get<2>(afterNotice), std::get<2>(before));

    // Send message: the page closes and the chat opens; the row keeps its
    // summary.
    ASSERT_TRUE(driver->tap(page->_btn));
    settleUi();
    EXPECT_TRUE(topAs<QV_ZPChat_QVViewController>());
    EXPECT_FALSE(onStack(page));
    EXPECT_EQ(summary(), afterNotice);
}

TEST_F(ProfilePageTest, AddingAStrangerGreetsOrMakesFriendsByTheReply) {
    ZPXMPP::sharedInstance().isLogined = 1;
    struct Case {
        int type;
        bool friends;
    };
    // The reply's type decides the road: 1 leaves the two unrelated and sends a greeting that
    // waits for an answer, while 2 and 4 make them friends at once.
    for (const Case& c : {Case{1, false}, Case{2, true}, Case{4, true}}) {
        SCOPED_TRACE(c.type);
        // Types 2 and 4 end in the same toast, so one left from the previous round would let the
        // next pass without showing its own.
        shell.toasts.clear();
        auto page = open(bob(0));
        serve("/friends/attention/add", companyOk({{"type", c.type}}));
        const size_t before = sentTo("/friends/attention/add");
        ASSERT_TRUE(driver->tap(page->_btn));
        ASSERT_TRUE(waitForRequests("/friends/attention/add", before + 1));
        const auto sent = http.requestsTo("/friends/attention/add").back();
        // The 6 is the qv_fromAddType that open() set, carried unchanged into the request.
        EXPECT_EQ(fieldOf(sent, "fromAddType"), "6");
        // Waiting for either outcome lets a wrong branch fail in the precise checks below rather
        // than as a bare time-out.
        ASSERT_TRUE(runUntil([&] { return page->friendStatus == zpfriend::kFriend || !page->_xmppMsgId.empty(); }));
        settleUi();
        // Checked before any receipt is posted: unlike the black list steps, the add changes the
        // status on the HTTP reply, and the receipt is then followed by the toast.
        EXPECT_EQ(page->friendStatus, c.friends ? zpfriend::kFriend : zpfriend::kNoRelation);
        EXPECT_EQ(page->_xmppMsgId.empty(), c.friends) << "a greeting went out";
        receipt(c.friends ? QV_ZPMessageObject::kTypeFriendAddedDirectly : QV_ZPMessageObject::kTypeFriendRequest);
        EXPECT_TRUE(toasted(c.friends ? "ZP_AddSuccess" : "ZPAlert_SayHiOK"));
        page->actionQuit();
        settleUi();
    }
}

TEST_F(ProfilePageTest, OfflineSendsNothingAndATimeOutTellsSo) {
    auto page = open(bob(0));
    // Set after the page has loaded, so the refusal is that of the action and not of the profile
    // request.
    ZPXMPP::sharedInstance().isLogined = 0;
    const size_t alertsBefore = shell.alerts.size();
    ASSERT_TRUE(driver->tap(page->_btn));
    settleUi();
    EXPECT_EQ(sentTo("/friends/attention/add"), 0u);
    EXPECT_EQ(shell.alerts.size(), alertsBefore + 1) << "the reconnect alert";
    auto late = std::make_shared<QV_ZPMessageObject>();
    late->type = QV_ZPMessageObject::kTypeFriendRequest;
    late->toUserId = std::string(kBob);
    // Nothing was sent in this test, so the tip comes from this notice alone, and the relation
    // must stay as it was.
    platform::post(zpstore::kSendTimeOutNotification, late);
    window->layoutIfNeeded();
    EXPECT_TRUE(driver->findByText(localized("ZPAlert_SendFilad")));
    EXPECT_EQ(page->friendStatus, zpfriend::kNoRelation);
}

TEST_F(ProfilePageTest, TheCallRowDialsOnlyANumber) {
    struct Case {
        const char* telephone;
        const char* dialled;
    };
    // One leading 86 is dropped, once: "86+8613" gives "+8613", not "13", and "86" alone gives
    // nothing. A plus is accepted only in first place. Any other character rejects the whole
    // string instead of being removed, so "138 0000" is not dialled as 1380000.
    for (const Case& c : {Case{"8613800000000", "13800000000"}, Case{"13800000000", "13800000000"},
                          Case{"+4420123", "+4420123"}, Case{"86+8613", "+8613"}, Case{"", ""}, Case{"86", ""},
                          Case{"138;reboot", ""}, Case{"138 0000", ""}, Case{"++1", ""}, Case{"1+2", ""}}) {
        SCOPED_TRACE(c.telephone);
        EXPECT_EQ(Page::dialNumber(c.telephone), c.dialled);
    }
}

TEST_F(ProfilePageTest, RelativeTimeCountsThirtyDayMonthsAndYearsOf360Days) {
    struct Case {
        double ago;
        std::string number;
        const char* key;
    };
    const double now = 1800000000;
    // The cases sit on both sides of each unit's edge, and fractions are cut off. A month is 30 ×
    // 86400 = 2592000 seconds and a year twelve of those, 31104000; one second less still reads 11
    // months, as 31103999 / 2592000 is 11.99.
    for (const Case& c : {Case{0, "0", "SECONDS_AGO"}, Case{59, "59", "SECONDS_AGO"}, Case{60, "1", "MINUTES_AGO"},
                          Case{3599, "59", "MINUTES_AGO"}, Case{3600, "1", "ZP_HoursAgo"},
                          Case{86399, "23", "ZP_HoursAgo"}, Case{86400, "1", "ZP_DaysAgo"},
                          Case{2591999, "29", "ZP_DaysAgo"}, Case{2592000, "1", "ZP_MonthAgo"},
                          Case{31103999, "11", "ZP_MonthAgo"}, Case{31104000, "1", "ZP_YearsAgo"}}) {
        SCOPED_TRACE(c.ago);
        // The present time is passed in, so the results do not depend on the clock. Number and
        // unit are joined without a space.
        EXPECT_EQ(Page::dateTimeDifferenceWithStartTime(now - c.ago, now), c.number + localized(c.key));
    }
}

TEST_F(ProfilePageTest, TheAvatarViewerZoomsBetweenOneAndFiveAndATapClosesIt) {
    auto page = open(bob(2));
    ASSERT_TRUE(driver->tap(page->qv_head));
    settleUi();
    // The page keeps only a weak reference. Holding the locked pointer here keeps the viewer alive
    // for the dismissal check at the end.
    auto viewer = page->avatarViewer.lock();
    ASSERT_TRUE(viewer);
    EXPECT_TRUE(viewer->presentingViewController());
    ASSERT_TRUE(viewer->scrollView && viewer->iv);
    const double width = platform::Screen::width();
    EXPECT_EQ(viewer->scrollView->contentSize(), platform::Size(width, width));
    EXPECT_EQ(viewer->iv->center(), platform::Point(width / 2, platform::Screen::height() / 2));
    // Requests outside 1 to 5 are clamped to the nearer end. The 3.0 comes last on purpose of the
    // steps below, which read the content size and centre at that zoom.
    for (const auto& [asked, got] : {std::pair{0.5, 1.0}, std::pair{8.0, 5.0}, std::pair{3.0, 3.0}}) {
        SCOPED_TRACE(asked);
        viewer->scrollView->setZoomScale(asked);
        EXPECT_EQ(viewer->scrollView->zoomScale(), got);
    }
    // Zoomed in, the picture's centre is the content's.
    const platform::Size content = viewer->scrollView->contentSize();
    EXPECT_EQ(viewer->iv->center().x, content.width / 2);
    window->layoutIfNeeded();
    const PixelProbe probe(window->snapshot());
    EXPECT_TRUE(PixelProbe::near(probe.at({5, 5}), platform::Color::blackColor(), 0.05))
        << PixelProbe::describe(probe.at({5, 5}));
    ASSERT_TRUE(driver->tap(viewer->scrollView));
    EXPECT_TRUE(runUntil([&] { return !viewer->presentingViewController(); }));
}

TEST_F(ProfilePageTest, ThePageDrawsWhiteCardsOnTheGreyBodyAndTheMoreButtonOpensTheSettings) {
    auto page = open(bob(2));
    window->layoutIfNeeded();
    const PixelProbe probe(window->snapshot());
    const platform::Rect head = page->qv_headView->frameInWindow();
    const platform::Color inside = probe.at({head.maxX() - 8, head.maxY() - 8});
    EXPECT_TRUE(PixelProbe::near(inside, platform::Color::whiteColor(), 0.02)) << PixelProbe::describe(inside);
    // The gap between header and next card is 12, so 6 below the header's edge is its middle,
    // clear of both cards.
    const platform::Color gap = probe.at({head.x() + 40, head.maxY() + 6});
    EXPECT_TRUE(PixelProbe::near(gap, UIFactory::sharedUIFactory().globalBgColor, 0.02)) << PixelProbe::describe(gap);
    EXPECT_FALSE(driver->writeSnapshot("profile-page").empty());
    ASSERT_TRUE(driver->tap(page->moreButton));
    settleUi();
    auto settings = topAs<QV_UserSettingViewController>();
    ASSERT_TRUE(settings);
    // The same user object is handed over, not an equal copy, together with the relation and the
    // way the person was found.
    EXPECT_EQ(settings->qv_user, page->qv_user);
    EXPECT_EQ(settings->qv_friendStatus, page->friendStatus);
    EXPECT_EQ(settings->qv_fromAddType, page->qv_fromAddType);
}

TEST_F(ProfilePageTest, TheAlternativeProfileOpensTheChatForAnyoneAndHidesASystemAccountsRows) {
    // Last login and both phone fields are present here, so the rows hidden below are hidden
    // because of userType 2 and not for want of data. There is no "friends" entry either, yet the
    // send button still opens the chat.
    serve("/user/get", companyOk({{"userId", 10070},
                                  {"nickname", "Bob"},
                                  {"userType", 2},
                                  {"lastLoginTime", 100},
                                  {"telephone", "13800000000"},
                                  {"phone", "13800000000"}}));
    auto page = std::make_shared<QV_UserInfoViewController>();
    page->qv_userId = kBob;
    page->init();
    navigation->pushViewController(page, false);
    ASSERT_TRUE(runUntil([&] { return page->qv_user && page->qv_user->hasProfile(); }));
    settleUi();
    EXPECT_EQ(page->title(), localized("ZP_BaseInfo"));
    EXPECT_EQ(page->qv_remarkName->text(), "Bob");
    EXPECT_TRUE(page->remarkRow);
    EXPECT_TRUE(page->qv_lastOnLineTime->isHidden());
    EXPECT_TRUE(page->qv_phoneNumLabel->isHidden());
    EXPECT_EQ(page->qv_sendBtn->title(), localized("ZPUserInfo_SendMessageButton"));
    EXPECT_FALSE(driver->writeSnapshot("alternative-profile").empty());
    ASSERT_TRUE(driver->tap(page->qv_sendBtn));
    settleUi();
    EXPECT_TRUE(topAs<QV_ZPChat_QVViewController>());
    // The main profile page leaves the stack when its button opens the chat; this one remains, so
    // going back from the chat returns to it.
    EXPECT_TRUE(onStack(page)) << "the page stays under the chat";
}

} // namespace
