// Group sign-in against the local server stack: Bob signs in twice on one
// day and once on the next (two days in a row at the stack), Cy once; Ann,
// the owner, opens the sign-in records, ticks Cy and then Bob and exchanges
// their prizes: the stack redeems them in that order with its own counts,
// the list comes back with the counts cleared, and a second tap sends
// nothing. Ann's own sign-in screen: her calendar marks the days the stack
// holds as signed and today apart, and once she signs in on the screen,
// today as signed.

#include "QV_ZPChat_QVViewControllerTestSupport.h"

#include "Database.h"
#include "DateFormatter.h"
#include "LDCalendarView.h"
#include "LocalStack.h"
#include "PixelProbe.h"
#include "QV_GroupSignIn_QVViewController.h"
#include "QCheckBox.h"
#include "QV_RoomData.h"
#include "QV_SignInRecord_QVViewController.h"
#include "StackClientSetup.h"
#include "TestRun.h"
#include "ZPMultipleLogin.h"
#include "ZPServer+Room.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>

ZPCHAT_TEST_TIME_LIMIT("SignInStackTest", 120);

namespace {

constexpr const char* kSignInStackKey = "sign-in-stack-key";

// Two clocks run here. The stack reads stackTime, which a test moves by hand, while the client and
// the screens run on the fixture's own clock. A test about "today" has to bring the two together
// itself. The helpers signInToRoom, details and stored all read roomId, so a test must fill it in
// before it calls them.
class SignInStackTest : public ChatScreenTest {
protected:
    void SetUp() override {
        ChatScreenTest::SetUp();
        LocalStack::Options options;
        options.apiKey = kSignInStackKey;
        options.xmppLogLevel = "info";
        // Set before the stack is built, so that its clock never reads the initial 0.
        at("2024-03-01 08:00");
        // The stack is given a function and not a value, so each later change of stackTime reaches
        // the running stack without a restart.
        options.clock = [this] { return stackTime.load(); };
        stack = std::make_unique<LocalStack>(options);
        client = makeStackClient(*stack, clock);
        ASSERT_TRUE(client);
        // The hook lives in a shared object and captures this fixture. It collects the toasts as
        // text, so that a test can compare exactly what the user was told.
        AppDelegateHooks::shared().toast = [this](const std::string& text) { toasts.push_back(text); };
    }
    // The process-wide state is reset while the stack still exists; the stack goes next, then the
    // client, and the base fixture last. The time zone is reset too because the calendar test
    // changes it for the whole process.
    void TearDown() override {
        platform::DateFormatter::setDefaultTimeZone("");
        ZPXMPP::resetForTesting();
        ZPMultipleLogin::resetForTesting();
        platform::HttpClient::shared().resetForTesting();
        stack.reset();
        client.reset();
        ChatScreenTest::TearDown();
    }
    // The stack's clock at a local time of its sign-in zone (its default).
    void at(const std::string& localTime) {
        // For example, "2024-03-01 08:00" is midnight UTC, 1709251200. A text that does not parse
        // gives 0, the start of 1970, and no test failure, so a mistyped time shows only in the
        // counts that follow.
        stackTime = platform::DateFormatter::parsed(localTime, "yyyy-MM-dd HH:mm", "Asia/Shanghai", "en_US_POSIX").value_or(0);
    }
    // The password is always "pw-" and the phone number, which is how the tests sign the same user
    // in later. The id comes back as text because the screens' records and the SQL results are
    // compared as text. A failed sign-up is reported but does not stop the test, and a reply
    // without an id gives "0".
    std::string makeUser(const std::string& phone, const std::string& name) {
        const auto up = client->signUp(phone, "pw-" + phone, name);
        EXPECT_TRUE(up.ok()) << up.dict.dump();
        return std::to_string(up.dict.value("userId", int64_t{0}));
    }
    // Signs in whoever the client is signed in as at that moment, on the day the stack's clock
    // shows. To act for another user, call client->signIn first.
    StackClient::Result signInToRoom() {
        return client->request([&](ZPServer& server, const std::weak_ptr<ZPServerResult>& to) {
            server.rooms().requestSignInRightNowWithRoomId(roomId, "", to);
        });
    }
    // Also answers for the client's current user: the tests read serialCount, the days in a row,
    // and status, which is 1 once today is signed.
    StackClient::Result details() {
        return client->request([&](ZPServer& server, const std::weak_ptr<ZPServerResult>& to) {
            server.rooms().requestSignInDetailsWithRoomId(roomId, to);
        });
    }
    // Reads the stack's database file directly, so the check does not depend on what the server or
    // a screen reports. Only the first column of the first row comes back, so a query for several
    // rows has to join them itself. The bracketed texts let a failed comparison say whether the
    // file or the row was absent.
    std::string stored(const std::string& sql) const {
        auto opened = platform::Database::open(stack->dataFolder() + "/devserver.sqlite", platform::OpenMode::ReadOnly);
        if (!opened) return "(no database)";
        // One value is bound, so the query needs exactly one "?", and it stands for the room.
        auto rs = opened.database->executeQuery(sql, std::vector<platform::SqlValue>{roomId});
        return rs.next() ? rs.stringForColumn(0) : "(none)";
    }
    static std::map<std::string, std::string> counts(const QV_SignInRecord_QVViewController& screen) {
        std::map<std::string, std::string> byUser;
        // dump() keeps the JSON type visible: the number 2 becomes 2, a string would keep its
        // quotes, and a record without the field gives -1. A user who is not listed yields an
        // empty text from the map, so he cannot pass for a count of "0".
        for (const auto& record : screen.listArray)
            byUser[QV_SignInRecord_QVViewController::recordUserId(record)] = record.value("serialCount", nlohmann::json(-1)).dump();
        return byUser;
    }
    // Waits for the list to be grouped at least the given number of times since the screen was
    // made: 1 after opening, 2 after an exchange reloaded it. The started count alone would be met
    // while a grouping is still under way, so the shown count must have caught up as well.
    bool listed(QV_SignInRecord_QVViewController& screen, int64_t groupings) {
        const bool done = client->runUntil(
            [&] { return screen.groupingsStarted() >= groupings && screen.groupingsShown() == screen.groupingsStarted(); });
        settle();
        return done;
    }
    // Finds the user by id in the grouped sections, since his section and row depend on the
    // grouping, and presses the check box in his cell. Call it only after listed(), or there are
    // no rows to search.
    void tick(QV_SignInRecord_QVViewController& screen, const std::string& id) {
        for (size_t s = 0; s < screen.letterResultArr.size(); ++s)
            for (size_t r = 0; r < screen.letterResultArr[s].size(); ++r)
                if (QV_SignInRecord_QVViewController::recordUserId(screen.letterResultArr[s][r]) == id) {
                    auto cell = screen.cellForRow(*screen.tableView, {static_cast<int>(s), static_cast<int>(r)});
                    for (const auto& view : cell->contentView()->subviews())
                        if (auto box = std::dynamic_pointer_cast<QCheckBox>(view)) box->checkboxBtnChecked();
                    return;
                }
        // Reached only when no row matched, because a match returns above.
        ADD_FAILURE() << id << " is not listed";
    }

    // A room of Ann's with Bob, its sign-in on; its server id.
    std::string makeSignInRoom(const std::string& jid, const std::vector<std::string>& members) {
        QV_RoomData room;
        room.roomJid = jid;
        room.name = std::string("Team");
        const auto made = client->request([&](ZPServer& server, const std::weak_ptr<ZPServerResult>& to) {
            server.rooms().addRoomUserArrayIsPublicIsNeedVerifyCategoryToView(room, nlohmann::json(members), true,
                                                                            false, 0, to);
        });
        EXPECT_TRUE(made.ok()) << made.dict.dump();
        // updateRoom is given this same object, so the server's id has to be in it before the
        // sign-in is switched on.
        room.roomId = made.dict.value("id", std::string());
        EXPECT_TRUE(client->request([&](ZPServer& server, const std::weak_ptr<ZPServerResult>& to) {
                              server.rooms().updateRoom(room, "isShowSignIn", "1", to);
                          }).ok());
        // Empty when the room could not be made; the caller checks for that, as the expectations
        // here do not stop the test.
        return room.roomId.value_or("");
    }
    // The calendar the sign-in screen's button opens, once its month came.
    std::shared_ptr<LDCalendarView> openCalendar(QV_GroupSignIn_QVViewController& screen) {
        // A tap lands on whatever view is on top at that point. The wait ends once the button, or
        // something inside it, is what a touch at its centre would hit.
        EXPECT_TRUE(client->runUntil([&] {
            auto hit = window->hitTest(driver->visibleFrame(*screen.calendarButton).center());
            return hit && (hit == screen.calendarButton || hit->isDescendantOf(*screen.calendarButton));
        }));
        EXPECT_TRUE(driver->tap(screen.calendarButton));
        std::shared_ptr<LDCalendarView> calendar;
        // The calendar is looked up among the subviews after the tap; if there are several, the
        // last one counts.
        for (const auto& view : screen.qv_tableBody->subviews())
            if (auto shown = std::dynamic_pointer_cast<LDCalendarView>(view)) calendar = shown;
        // The days can only be coloured from the stack's answer, so each month asked for must be
        // answered before a colour is read. The null check comes first and keeps the wait from
        // touching a calendar that did not open.
        EXPECT_TRUE(calendar && client->runUntil([&] { return calendar->monthsAnswered == calendar->monthsAsked; }));
        settle(0.1);
        return calendar;
    }
    static platform::Color dayColour(LDCalendarView& calendar, int day) {
        // The buttons form a grid that may begin before the 1st, hence the start index: if it were
        // 3, day 13 would be button 3 + 13 - 1 = 15.
        const auto& button = calendar.dayButtons[static_cast<size_t>(calendar.calculateStartIndex() + day - 1)];
        // A cell without a button and a button without a background both read as clear.
        return button ? button->backgroundColor().value_or(platform::Color::clearColor()) : platform::Color::clearColor();
    }

    std::atomic<double> stackTime{0};
    std::unique_ptr<LocalStack> stack;
    std::unique_ptr<StackClient> client;
    std::string roomId;
    std::vector<std::string> toasts;
};

TEST_F(SignInStackTest, CountsAtTheStackAndTheExchangeClearsThem) {
    at("2024-03-01 10:00");
    const std::string bob = makeUser("13900000711", "Bob");
    const std::string cy = makeUser("13900000712", "Cy");
    makeUser("13900000713", "Ann");
    // The room is made by the signed-in user, so Ann has to be signed in here to become its owner.
    ASSERT_TRUE(client->signIn("13900000713", "pw-13900000713").ok());
    QV_RoomData room;
    room.roomJid = std::string("7b0c1d2e3a4b4c5d8e9f00112233aabb");
    room.name = std::string("Team");
    const auto made = client->request([&](ZPServer& server, const std::weak_ptr<ZPServerResult>& to) {
        server.rooms().addRoomUserArrayIsPublicIsNeedVerifyCategoryToView(room, nlohmann::json::array({bob, cy}), true,
                                                                        false, 0, to);
    });
    ASSERT_TRUE(made.ok()) << made.dict.dump();
    roomId = made.dict.value("id", std::string());
    room.roomId = roomId;
    ASSERT_TRUE(client->request([&](ZPServer& server, const std::weak_ptr<ZPServerResult>& to) {
                          server.rooms().updateRoom(room, "isShowSignIn", "1", to);
                      }).ok());

    ASSERT_TRUE(client->signIn("13900000711", "pw-13900000711").ok());
    EXPECT_TRUE(signInToRoom().ok());
    at("2024-03-01 18:00");
    EXPECT_TRUE(signInToRoom().ok()) << "a second sign-in the same day is taken";
    EXPECT_EQ(details().dict.value("serialCount", -1), 1) << "and counts once";
    // The next calendar day in the stack's zone, though only 15 hours after the last sign-in: the
    // count follows days, not spans of 24 hours.
    at("2024-03-02 09:00");
    EXPECT_TRUE(signInToRoom().ok());
    EXPECT_EQ(details().dict.value("serialCount", -1), 2);
    // Cy signs in on the second day only, so his count is 1 beside Bob's 2.
    ASSERT_TRUE(client->signIn("13900000712", "pw-13900000712").ok());
    EXPECT_TRUE(signInToRoom().ok());

    // Back to Ann: the client was last signed in as Cy, and the records are the owner's to open
    // and exchange.
    ASSERT_TRUE(client->signIn("13900000713", "pw-13900000713").ok());
    auto screen = std::make_shared<QV_SignInRecord_QVViewController>();
    screen->roomId = roomId;
    screen->init();
    navigation->pushViewController(screen, false);
    ASSERT_TRUE(listed(*screen, 1));
    EXPECT_EQ(counts(*screen)[bob], "2");
    EXPECT_EQ(counts(*screen)[cy], "1");

    // Bob was created and signed in before Cy, so ticking Cy first tells the ticking order apart
    // from those two.
    tick(*screen, cy);
    tick(*screen, bob);
    screen->sendExchange();
    ASSERT_TRUE(listed(*screen, 2));
    // The inner query sorts by row id, the order of insertion, before the rows are joined. If Bob
    // were user 1 and Cy user 2, the text would be "2:1,1:2".
    EXPECT_EQ(stored("SELECT group_concat(userId || ':' || serialCount, ',') FROM "
                     "(SELECT userId, serialCount FROM room_sign_in_gifts WHERE roomId = ? ORDER BY id)"),
              cy + ":1," + bob + ":2")
        << "redeemed in ticking order with the stack's counts";
    EXPECT_EQ(counts(*screen)[bob], "0");
    EXPECT_EQ(counts(*screen)[cy], "0");
    EXPECT_TRUE(screen->selectDataArray.empty());

    // Emptied so that the comparison below sees only what the second tap says.
    toasts.clear();
    screen->redeemGiftMethod();
    settle();
    EXPECT_EQ(toasts, std::vector<std::string>{localized("ZPSignIn_PickSomeone")}) << "a second tap sends nothing";
    EXPECT_EQ(stored("SELECT COUNT(*) FROM room_sign_in_gifts WHERE roomId = ?"), "2");
}

TEST_F(SignInStackTest, TheCalendarMarksTheStacksSignedDaysAndTodayOnceSignedOnTheScreen) {
    // The screen's today (the manual clock's start) is 2023-11-15 in the
    // stack's zone; Ann signed in on the 13th and the 14th.
    platform::DateFormatter::setDefaultTimeZone("Asia/Shanghai");
    // The stack is still at its March 2024 start, so its days are worked out from the screen's
    // clock: minus two days is the 13th, minus one the 14th, and at the end both agree on the
    // 15th.
    const double now = clock->wallNow();
    const std::string bob = makeUser("13900000721", "Bob");
    makeUser("13900000723", "Ann");
    ASSERT_TRUE(client->signIn("13900000723", "pw-13900000723").ok());
    stackTime = now - 2 * 86400;
    roomId = makeSignInRoom("7b0c1d2e3a4b4c5d8e9f00112233aacc", {bob});
    ASSERT_FALSE(roomId.empty());
    EXPECT_TRUE(signInToRoom().ok());
    stackTime = now - 86400;
    EXPECT_TRUE(signInToRoom().ok());
    stackTime = now;

    auto room = std::make_shared<QV_RoomData>();
    room->roomId = roomId;
    room->roomJid = std::string("7b0c1d2e3a4b4c5d8e9f00112233aacc");
    auto screen = std::make_shared<QV_GroupSignIn_QVViewController>();
    screen->room = room;
    screen->init();
    navigation->pushViewController(screen, false);
    auto calendar = openCalendar(*screen);
    ASSERT_TRUE(calendar);
    EXPECT_EQ(calendar->titleLab->text(), "2023-11");
    for (int day : {13, 14}) EXPECT_TRUE(PixelProbe::near(dayColour(*calendar, day), LDCalendarView::signedColor())) << day;
    EXPECT_TRUE(PixelProbe::near(dayColour(*calendar, 15), LDCalendarView::todayColor())) << "today, not signed yet";
    // The 12th is the control: a calendar that coloured each day would pass the checks for the
    // 13th and 14th.
    EXPECT_TRUE(PixelProbe::near(dayColour(*calendar, 12), platform::Color::clearColor()));
    driver->writeSnapshot("calendar-before");
    // The sign-in button belongs to the screen under the calendar, so the calendar is closed and
    // given a second to go before the tap.
    calendar->closeBtnAction();
    settle(1);

    // Signed in on the screen: the stack holds today, the calendar shows it.
    ASSERT_TRUE(driver->tap(screen->signInButton));
    ASSERT_TRUE(client->runUntil([&] { return !screen->hadSignInView->isHidden(); }));
    // The screen's own sign is not enough; this asks the stack until it holds today as signed, so
    // the reopened calendar has something to fetch.
    ASSERT_TRUE(client->runUntil([&] { return details().dict.value("status", 0) == 1; }));
    calendar = openCalendar(*screen);
    ASSERT_TRUE(calendar);
    EXPECT_TRUE(PixelProbe::near(dayColour(*calendar, 15), LDCalendarView::signedColor())) << "today signed";
    driver->writeSnapshot("calendar-after");
}

} // namespace
