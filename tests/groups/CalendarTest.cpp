// The sign-in calendar: the month table (where day 1 sits, leap years, the
// year's turn) in a fixed zone and in one with summer time, marks on the
// local day of a record's time, today's look and the later days' ink, the
// title's thirds switching months, a reply for a month no longer shown
// dropped, and a snapshot of a month over the group sign-in screen.

#include "GroupInfoTestSupport.h"

#include "Button.h"
#include "DateFormatter.h"
#include "LDCalendarView.h"
#include "Label.h"
#include "QV_GroupSignIn_QVViewController.h"

#include <cstdio>

namespace {

class CalendarTest : public GroupInfoTest {
protected:
    void SetUp() override {
        GroupInfoTest::SetUp();
        http.reply("POST", "/room/getSignInDate", ok(Json::array()));
    }
    void TearDown() override {
        platform::DateFormatter::setDefaultTimeZone("");
        GroupInfoTest::TearDown();
    }
    std::shared_ptr<LDCalendarView> open() {
        auto calendar = LDCalendarView::initWithFrame(platform::Screen::bounds(), kRoomId);
        window->addSubview(calendar);
        calendar->show();
        answered(*calendar);
        return calendar;
    }
    // Shows that month the way the title's right third does.
    void showMonth(LDCalendarView& calendar, int year, int month) {
        calendar.year = month == 1 ? year - 1 : year;
        calendar.month = month == 1 ? 12 : month - 1;
        calendar.rightSwitch();
        answered(calendar);
    }
    // Every month asked for has had its reply.
    void answered(LDCalendarView& calendar) {
        EXPECT_TRUE(runUntil([&] { return calendar.monthsAnswered == calendar.monthsAsked; }));
        settle(0.1);
    }
    // The local time of a zone written out.
    static std::string local(double seconds, const char* zone) {
        return platform::DateFormatter::formatted(seconds, "yyyy-MM-dd HH:mm", zone, "en_US_POSIX");
    }
    static double at(const std::string& text, const char* zone) {
        return platform::DateFormatter::parsed(text, "yyyy-MM-dd HH:mm", zone, "en_US_POSIX").value_or(0);
    }
    static platform::Color bg(const platform::View& view) {
        return view.backgroundColor().value_or(platform::Color::clearColor());
    }
    static Json record(double seconds) { return Json{{"signInDate", static_cast<int64_t>(seconds * 1000)}}; }
    std::vector<std::string> asked() const {
        std::vector<std::string> months;
        for (const auto& r : http.requestsTo("/room/getSignInDate")) months.push_back(r.formValue("monthStr"));
        return months;
    }
};

TEST_F(CalendarTest, TheMonthTableInAFixedZoneAndOneWithSummerTime) {
    struct Case {
        int year, month;
        int firstCell; // where day 1 sits: its weekday, Sunday 0
        int days;
    };
    const std::vector<Case> cases = {
        {2019, 9, 0, 30},  // day 1 a Sunday: the top-left cell
        {2020, 8, 6, 31},  // day 1 a Saturday: cells 6 to 36, six rows
        {2000, 2, 2, 29},  {2020, 2, 6, 29}, {1900, 2, 4, 28}, {2019, 2, 5, 28}, {2100, 2, 1, 28},
        {2020, 3, 0, 31},  // summer time begins on the 8th in New York
        {2020, 11, 0, 30}, // and ends on the 1st
        {2019, 12, 0, 31}, {2020, 1, 3, 31},
    };
    for (const char* zone : {"Asia/Shanghai", "America/New_York"}) {
        platform::DateFormatter::setDefaultTimeZone(zone);
        auto calendar = open();
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(zone) + " " + std::to_string(c.year) + "-" + std::to_string(c.month));
            showMonth(*calendar, c.year, c.month);
            EXPECT_EQ(calendar->titleLab->text(), std::to_string(c.year) + "-" + std::to_string(c.month));
            EXPECT_EQ(calendar->calculateStartIndex(), c.firstCell);
            for (int i = 0; i < LDCalendarView::kCells; ++i) {
                const int day = i - c.firstCell + 1;
                const auto& button = calendar->dayButtons[static_cast<size_t>(i)];
                if (day < 1 || day > c.days) {
                    EXPECT_FALSE(button) << "cell " << i;
                    continue;
                }
                ASSERT_TRUE(button) << "cell " << i;
                EXPECT_EQ(button->title(), std::to_string(day));
                // Every cell is local midnight of its own day.
                char midnight[32];
                std::snprintf(midnight, sizeof midnight, "%04d-%02d-%02d 00:00", c.year, c.month, day);
                EXPECT_EQ(local(calendar->currentMonthDaysArray[static_cast<size_t>(i)], zone), midnight);
            }
        }
        calendar->closeBtnAction();
    }
}

TEST_F(CalendarTest, RecordsMarkTheLocalDayOfTheirTime) {
    platform::DateFormatter::setDefaultTimeZone("America/New_York");
    const char* zone = "America/New_York";
    // After the clock change, late on the day of the change, and one at
    // no midnight at all: each marks the day it falls on.
    http.reply("POST", "/room/getSignInDate",
               ok(Json::array({record(at("2020-03-10 09:00", zone)), record(at("2020-03-08 23:30", zone)),
                               record(at("2020-03-01 00:00", zone)), Json{{"signDate", 1}}, Json("junk")})));
    auto calendar = open();
    showMonth(*calendar, 2020, 3);
    ASSERT_TRUE(calendar->dateList);
    EXPECT_EQ(calendar->tipLbl->text(), text("你已累计签到") + "5" + text("天"));
    std::vector<std::string> marked;
    for (const auto& button : calendar->dayButtons)
        if (button && PixelProbe::near(bg(*button), LDCalendarView::signedColor())) marked.push_back(button->title());
    EXPECT_EQ(marked, (std::vector<std::string>{"1", "8", "10"}));
}

TEST_F(CalendarTest, TodayAndTheDaysAfterIt) {
    platform::DateFormatter::setDefaultTimeZone("Asia/Shanghai");
    // The manual clock's start is 2023-11-15 06:13 in Shanghai.
    auto calendar = open();
    EXPECT_EQ(calendar->titleLab->text(), "2023-11");
    const auto cell = [&](int day) { return calendar->dayButtons[static_cast<size_t>(calendar->calculateStartIndex() + day - 1)]; };
    EXPECT_TRUE(PixelProbe::near(bg(*cell(15)), LDCalendarView::todayColor()));
    EXPECT_TRUE(PixelProbe::near(cell(15)->titleColor(), platform::Color::whiteColor()));
    EXPECT_TRUE(PixelProbe::near(cell(14)->titleColor(), platform::Color::blackColor()));
    EXPECT_TRUE(PixelProbe::near(cell(16)->titleColor(), LDCalendarView::futureColor()));

    // Signed today: the signed look, not today's.
    http.reply("POST", "/room/getSignInDate", ok(Json::array({record(clock->wallNow())})));
    showMonth(*calendar, 2023, 11);
    EXPECT_TRUE(PixelProbe::near(bg(*cell(15)), LDCalendarView::signedColor()));
    EXPECT_TRUE(PixelProbe::near(cell(15)->titleColor(), platform::Color::blackColor()));

    // Left open past midnight, the mark stays on the day first drawn.
    advance(24 * 3600);
    http.reply("POST", "/room/getSignInDate", ok(Json::array()));
    showMonth(*calendar, 2023, 11);
    EXPECT_TRUE(PixelProbe::near(bg(*cell(15)), LDCalendarView::todayColor()));
    EXPECT_FALSE(PixelProbe::near(bg(*cell(16)), LDCalendarView::todayColor()));
}

TEST_F(CalendarTest, TheTitlesThirdsSwitchMonthsAndALateReplyIsDropped) {
    platform::DateFormatter::setDefaultTimeZone("Asia/Shanghai");
    // January's answer comes late, and holds a record.
    const Json january = Json::array({record(at("2020-01-02 10:00", "Asia/Shanghai"))});
    http.on("POST", "/room/getSignInDate", [january](const RecordedRequest& request, TestReply& reply) {
        const bool late = request.formValue("monthStr") == "2020-1";
        reply = ok(late ? january : Json::array());
        if (late) reply.delaySeconds = 0.3;
    });
    auto calendar = open();
    showMonth(*calendar, 2019, 12);
    http.clearRequests();
    const auto title = driver->visibleFrame(*calendar->titleLab);
    const auto tapAt = [&](double fraction) {
        driver->tapAt({title.x() + title.width() * fraction, title.midY()});
        settle(0.1);
    };
    tapAt(0.9);
    EXPECT_EQ(calendar->titleLab->text(), "2020-1");
    tapAt(0.5);
    EXPECT_EQ(calendar->titleLab->text(), "2020-1") << "the middle third does nothing";
    tapAt(0.1);
    EXPECT_EQ(calendar->titleLab->text(), "2019-12");
    answered(*calendar);
    EXPECT_EQ(asked(), (std::vector<std::string>{"2020-1", "2019-12"}));
    EXPECT_EQ(http.requestsTo("/room/getSignInDate").back().formValue("roomId"), kRoomId);
    // January's answer came last and was dropped: December shows its own.
    ASSERT_TRUE(calendar->dateList);
    EXPECT_TRUE(calendar->dateList->empty());
    EXPECT_EQ(calendar->tipLbl->text(), text("你已累计签到") + "0" + text("天"));

    // A tap on a day changes nothing.
    driver->tap(*calendar->dayButtons[10]);
    settle(0.1);
    EXPECT_EQ(calendar->titleLab->text(), "2019-12");
    EXPECT_EQ(calendar->monthsAsked, 4);
}

TEST_F(CalendarTest, UserModeReadsTheOwnDailySignIns) {
    platform::DateFormatter::setDefaultTimeZone("Asia/Shanghai");
    http.reply("POST", "/extend/getUserSignDateByMonth",
               ok(Json::array({Json{{"signDate", static_cast<int64_t>(at("2023-11-03 20:00", "Asia/Shanghai") * 1000)}},
                               record(at("2023-11-04 20:00", "Asia/Shanghai"))})));
    auto calendar = LDCalendarView::initWithFrame(platform::Screen::bounds());
    window->addSubview(calendar);
    calendar->show();
    answered(*calendar);
    const auto sent = http.requestsTo("/extend/getUserSignDateByMonth");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].formValue("userId"), kMe);
    EXPECT_EQ(sent[0].formValue("monthStr"), "2023-11");
    EXPECT_TRUE(http.requestsTo("/room/getSignInDate").empty());
    const auto cell = [&](int day) { return calendar->dayButtons[static_cast<size_t>(calendar->calculateStartIndex() + day - 1)]; };
    EXPECT_TRUE(PixelProbe::near(bg(*cell(3)), LDCalendarView::signedColor()));
    EXPECT_FALSE(PixelProbe::near(bg(*cell(4)), LDCalendarView::signedColor())) << "a group record's field is not read";
    calendar->closeBtnAction();
}

TEST_F(CalendarTest, SnapshotOfAMonthOverTheSignInScreen) {
    platform::DateFormatter::setDefaultTimeZone("Asia/Shanghai");
    const char* zone = "Asia/Shanghai";
    http.reply("POST", "/room/signInDetails", ok({{"status", 1}, {"serialCount", 3}}));
    http.reply("POST", "/room/getSignInDate",
               ok(Json::array({record(at("2023-11-13 08:00", zone)), record(at("2023-11-14 21:00", zone)),
                               record(at("2023-11-02 12:00", zone))})));
    auto signIn = std::make_shared<QV_GroupSignIn_QVViewController>();
    signIn->room = teamWithMe(3);
    signIn->init();
    navigation->pushViewController(signIn, false);
    // The wait indicator covers the screen until the sign-in details come
    // (later on a loaded machine).
    ASSERT_TRUE(runUntil([&] {
        auto hit = window->hitTest(driver->visibleFrame(*signIn->calendarButton).center());
        return hit && (hit == signIn->calendarButton || hit->isDescendantOf(*signIn->calendarButton));
    }));
    settle();
    ASSERT_TRUE(driver->tap(signIn->calendarButton));
    settle();
    std::shared_ptr<LDCalendarView> calendar;
    for (const auto& view : signIn->qv_tableBody->subviews())
        if (auto shown = std::dynamic_pointer_cast<LDCalendarView>(view)) calendar = shown;
    ASSERT_TRUE(calendar);
    answered(*calendar);
    window->layoutIfNeeded();
    const std::string path = driver->writeSnapshot("sign-in-calendar");
    ASSERT_FALSE(path.empty());
    std::printf("snapshot: %s\n", path.c_str());
    const PixelProbe probe(window->snapshot());
    const auto centre = [&](int day) {
        const auto frame = driver->visibleFrame(*calendar->dayButtons[static_cast<size_t>(calendar->calculateStartIndex() + day - 1)]);
        return platform::Point{frame.x() + 4, frame.midY()};
    };
    EXPECT_TRUE(PixelProbe::near(probe.at(centre(15)), LDCalendarView::todayColor()));
    EXPECT_TRUE(PixelProbe::near(probe.at(centre(14)), LDCalendarView::signedColor()));
    EXPECT_TRUE(PixelProbe::near(probe.at(centre(2)), LDCalendarView::signedColor()));
    EXPECT_TRUE(PixelProbe::near(probe.at(centre(20)), platform::Color::whiteColor()));
    const auto band = driver->visibleFrame(*calendar->tipView1);
    EXPECT_TRUE(PixelProbe::near(probe.at({band.x() + 6, band.y() + 6}), LDCalendarView::bandColor()));
    // The title's text is white on the band; the count red on white.
    const auto title = driver->visibleFrame(*calendar->titleLab);
    EXPECT_GT(probe.count(title, [](platform::Color c) { return c.green > 0.8 && c.blue > 0.8; }), 10);
    const auto count = driver->visibleFrame(*calendar->tipLbl);
    EXPECT_GT(probe.count(count, [](platform::Color c) { return c.red > 0.8 && c.green < 0.4; }), 10);
    // Outside the card the screen is dimmed.
    EXPECT_LT(probe.at({4, platform::Screen::height() - 4}).red, 0.4);
    calendar->closeBtnAction();
    EXPECT_FALSE(calendar->superview());
}

} // namespace
