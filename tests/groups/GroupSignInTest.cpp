// Group sign-in: the details shown (signed or not, the count, the prize
// rows from their entries' fields), signing in and the refresh after it
// (status 0 gives the button its sign-in title back), the avatar as a
// user's, the calendars stacked by the header button, a refusal, and the
// information page's row opening the screen.

#include "GroupInfoTestSupport.h"

#include "Button.h"
#include "ImageView.h"
#include "LDCalendarView.h"
#include "Label.h"
#include "NSDate+Extend.h"
#include "QV_GroupSignIn_QVViewController.h"

namespace {

using platform::Rect;
using SignIn = QV_GroupSignIn_QVViewController;

// Each test sets its canned replies before the screen opens, since opening asks for the details at
// once, and then compares what the screen shows with the localized texts.
class GroupSignInTest : public GroupInfoTest {
protected:
    void SetUp() override {
        GroupInfoTest::SetUp();
        // Toasts are collected rather than shown, so a test can look for one by its text
        // afterwards.
        AppDelegateHooks::shared().toast = [this](const std::string& text) { toasts.push_back(text); };
    }
    // The path was asked `n` times and the screen has heard the answers
    // (its wait indicator gone).
    bool heard(const std::string& path, size_t n = 1) {
        // The count runs from the start of the test, not from the last call: a second request to
        // the same path is waited for with 2. Both waits run before their results are joined, so a
        // missing answer still lets the indicator go and the loop settle.
        const bool asked = answered(path, n);
        const bool done = runUntil([] { return !QV_ZPProgressIndicator::sharedInstance()->isShowing(); });
        settle();
        return asked && done;
    }
    // The reply for the details must be set before this call, which returns only after the first
    // answer has been waited for. The room is given before init and the push.
    std::shared_ptr<SignIn> open() {
        auto screen = std::make_shared<SignIn>();
        screen->room = teamWithMe(3);
        screen->init();
        navigation->pushViewController(screen, false);
        EXPECT_TRUE(heard("/room/signInDetails"));
        return screen;
    }
    // The count comes as text and takes the place of the first "%@". A format without that mark
    // would make replace throw, as find then gives npos.
    static std::string days(const char* key, const std::string& n) {
        std::string format = localized(key);
        format.replace(format.find("%@"), 2, n);
        return format;
    }
    // Asks the screen itself for the cell, so the row need not be visible. Only labels exactly two
    // levels down (content view, card, label) are gathered, in subview order, and the expected
    // lists rely on that order.
    static std::vector<std::string> rowTexts(SignIn& screen, int row) {
        std::vector<std::string> texts;
        auto cell = screen.cellForRow(*screen.listTable, {0, row});
        for (const auto& card : cell->contentView()->subviews())
            for (const auto& view : card->subviews())
                if (auto label = std::dynamic_pointer_cast<platform::Label>(view)) texts.push_back(label->text());
        return texts;
    }
    // In subview order, so the calendar added last comes last.
    std::vector<std::shared_ptr<LDCalendarView>> calendars(SignIn& screen) const {
        std::vector<std::shared_ptr<LDCalendarView>> shown;
        for (const auto& view : screen.qv_tableBody->subviews())
            if (auto calendar = std::dynamic_pointer_cast<LDCalendarView>(view)) shown.push_back(calendar);
        return shown;
    }
};

TEST_F(GroupSignInTest, SignedTodayWithItsPrizes) {
    const double exchanged = 1699920000; // 2023-11-14 in every zone from UTC-0 to UTC+9
    // The entries differ on purpose: a count as a number and one as a string, one entry without an
    // exchange time, and one that is no object. The three give two rows. The time goes out in
    // milliseconds, 1699920000000, while the expected date is formatted from the seconds.
    http.reply("POST", "/room/signInDetails",
               ok({{"userId", 10077},
                   {"status", 1},
                   {"serialCount", 5},
                   {"roomSignInGift",
                    Json::array({{{"exchangeTime", static_cast<int64_t>(exchanged * 1000)}, {"serialCount", 7}, {"status", 1}},
                                 {{"serialCount", "2"}, {"status", 0}},
                                 "junk"})}}));
    auto screen = open();
    EXPECT_EQ(http.requestsTo("/room/signInDetails").front().formValue("roomId"), kRoomId);
    EXPECT_EQ(screen->signInReminder->text(), text("ZPSignIn_DoneToday"));
    EXPECT_EQ(screen->signInButton->title(), text("ZPSignIn_Signed"));
    EXPECT_FALSE(screen->hadSignInView->isHidden());
    EXPECT_EQ(screen->signInNum->text(), days("ZPSignIn_SignedDays", "5"));
    EXPECT_EQ(screen->avatarUserId, "10077") << "the reply's user, loaded as a user";
    ASSERT_EQ(screen->numberOfRows(*screen->listTable, 0), 2);
    EXPECT_EQ(rowTexts(*screen, 0), (std::vector<std::string>{NSDate_Extend::stringWithTimestamp(exchanged, "yyyyMMdd"),
                                                              days("ZPSignIn_DaysInARow", "7"), text("ZPSignIn_Exchanged")}));
    // Without an exchange time the date label is still there, with empty text, so the row keeps
    // three texts.
    EXPECT_EQ(rowTexts(*screen, 1),
              (std::vector<std::string>{"", days("ZPSignIn_DaysInARow", "2"), text("ZPSignIn_NotExchanged")}));

    // Frames and pixels are read below, so the layout has to be up to date before the snapshot.
    window->layoutIfNeeded();
    const std::string path = driver->writeSnapshot("group-sign-in");
    ASSERT_FALSE(path.empty());
    std::printf("snapshot: %s\n", path.c_str());
    const PixelProbe probe(window->snapshot());
    // The covered button: its red washed out by the white overlay.
    const auto button = driver->visibleFrame(*screen->signInButton);
    const auto washed = probe.at({button.x() + 30, button.midY()});
    EXPECT_GT(washed.red, 0.9);
    // Green tells the states apart: a solid white cover would exceed 0.9, and a plain red without
    // the overlay would stay under 0.6.
    EXPECT_GT(washed.green, 0.6);
    EXPECT_LT(washed.green, 0.9);
    // The first prize row's state is gold on its white card.
    auto row = screen->listTable->cellForRowAtIndexPath({0, 0});
    ASSERT_TRUE(row);
    const auto rowFrame = driver->visibleFrame(*row);
    // The area is 48 wide and ends 12 short of the row's right edge (60 - 48). Matching pixels are
    // counted because the letters fill only part of it, so a single point could miss them.
    EXPECT_GT(probe.count(Rect(rowFrame.maxX() - 60, rowFrame.y() + 12, 48, 55),
                          [](platform::Color c) { return c.red > 0.85 && c.green > 0.55 && c.green < 0.8 && c.blue < 0.35; }),
              10);

    // The covered button takes no tap.
    driver->tap(screen->signInButton);
    // Gives a wrongly sent request time to show up before the list is checked for being empty.
    settle();
    EXPECT_TRUE(http.requestsTo("/room/signInRightNow").empty());
}

TEST_F(GroupSignInTest, SigningInAndTheRefreshAfterIt) {
    // This reply also answers the refresh after signing in, until another is set.
    http.reply("POST", "/room/signInDetails", ok({{"status", 0}, {"serialCount", 0}}));
    auto screen = open();
    EXPECT_EQ(screen->avatarUserId, kMe) << "no user in the reply: my own avatar";
    EXPECT_EQ(screen->signInButton->title(), text("ZPSignIn_SignInNow"));
    EXPECT_TRUE(screen->hadSignInView->isHidden());

    // A refusal changes nothing and may be tried again.
    http.reply("POST", "/room/signInRightNow", refused());
    ASSERT_TRUE(driver->tap(screen->signInButton));
    EXPECT_TRUE(heard("/room/signInRightNow"));
    EXPECT_EQ(screen->signInButton->title(), text("ZPSignIn_SignInNow"));
    EXPECT_TRUE(screen->hadSignInView->isHidden());

    // Signed in: the button turns at once; the refresh then says status 0.
    http.reply("POST", "/room/signInRightNow", ok());
    ASSERT_TRUE(driver->tap(screen->signInButton));
    // Two, because the refused request counts as well; the last one is then the accepted one.
    EXPECT_TRUE(heard("/room/signInRightNow", 2));
    const auto sent = http.requestsTo("/room/signInRightNow").back();
    EXPECT_EQ(sent.formValue("roomId"), kRoomId);
    EXPECT_EQ(sent.formValue("nickName"), "Me");
    EXPECT_TRUE(heard("/room/signInDetails", 2));
    // With the refresh back at status 0, the toast is what still shows that signing in succeeded.
    EXPECT_NE(std::find(toasts.begin(), toasts.end(), text("ZPSignIn_Succeeded")), toasts.end());
    EXPECT_EQ(screen->signInReminder->text(), text("ZPSignIn_NotYetToday"));
    EXPECT_TRUE(screen->hadSignInView->isHidden());
    EXPECT_EQ(screen->signInButton->title(), text("ZPSignIn_SignInNow")) << "status 0 gives the title back";

    // Only the details change; the sign-in reply stays accepted. The third details request is the
    // refresh after this tap, following the one on opening and the one after the first success.
    http.reply("POST", "/room/signInDetails", ok({{"status", 1}, {"serialCount", 1}}));
    ASSERT_TRUE(driver->tap(screen->signInButton));
    EXPECT_TRUE(heard("/room/signInDetails", 3));
    EXPECT_EQ(screen->signInButton->title(), text("ZPSignIn_Signed"));
    EXPECT_FALSE(screen->hadSignInView->isHidden());
    EXPECT_EQ(screen->signInNum->text(), days("ZPSignIn_SignedDays", "1"));
}

TEST_F(GroupSignInTest, EachCalendarTapStacksOneClosedByItsOwnButton) {
    http.reply("POST", "/room/signInDetails", ok({{"status", 0}, {"serialCount", 0}}));
    http.reply("POST", "/room/getSignInDate", ok(Json::array()));
    auto screen = open();
    ASSERT_TRUE(driver->tap(screen->calendarButton));
    settle();
    // Called directly, so the second calendar doesn't depend on the button being reachable under
    // the first.
    screen->listButtonAction();
    settle();
    auto shown = calendars(*screen);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_TRUE(answered("/room/getSignInDate", 2));
    EXPECT_EQ(http.requestsTo("/room/getSignInDate").front().formValue("roomId"), kRoomId);
    ASSERT_TRUE(driver->tap(shown[1]->closeBtn));
    settle();
    // Compares pointers: the one left must be the very first calendar, not merely one of the two.
    EXPECT_EQ(calendars(*screen), std::vector<std::shared_ptr<LDCalendarView>>{shown[0]});
    ASSERT_TRUE(driver->tap(shown[0]->closeBtn));
    settle();
    EXPECT_TRUE(calendars(*screen).empty());
}

TEST_F(GroupSignInTest, TheInformationPagesRowOpensIt) {
    http.reply("POST", "/room/signInDetails", ok({{"status", 0}, {"serialCount", 0}}));
    auto page = openPage(teamWithMe(3));
    page->onSignIn();
    settle();
    auto screen = top<SignIn>();
    ASSERT_TRUE(screen);
    // The same room object as the page's, not an equal copy.
    EXPECT_EQ(screen->room, page->qv_room);
    EXPECT_TRUE(heard("/room/signInDetails"));
}

} // namespace
