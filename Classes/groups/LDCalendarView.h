#pragma once

#include "View.h"

#include <nlohmann/json.hpp>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class Button;
class Label;
class TapGestureRecognizer;
} // namespace platform

// A pop-up month calendar of sign-ins: the weekday header, the month's days
// with today's mark and the signed-day mark, the number of signed days in
// the month, and a title whose left and right thirds step to the previous
// and next month. Display only; its close button takes it away.
//
// Group mode (made with a room id) reads the user's sign-ins in that room
// ("room/getSignInDate", "signInDate"); user mode the user's own daily
// sign-ins ("extend/getUserSignDateByMonth", "signDate"). Each start and
// each month switch sends one request; a reply for a month no longer shown
// is dropped. A record marks the local day of its time; the cells are days
// of the calendar (a day with a clock change is one cell like any other).
// "Today" is fixed when first read.
//
// Make it with initWithFrame (the first request goes at once), add it over
// the content and call show(). Main thread only.
class LDCalendarView : public platform::View {
public:
    static constexpr int kColumns = 7;
    static constexpr int kCells = 49;
    static constexpr double kCardTop = 100;
    static constexpr double kHeaderHeight = 132;
    static constexpr double kBandHeight = 72;
    static constexpr double kDayButtonSide = 28;
    static constexpr double kDayButtonInset = 3.5;
    static platform::Color bandColor() { return platform::Color::fromRgb(0xFF1C63); }   // 255, 28, 99
    static platform::Color todayColor() { return platform::Color::fromRgb(0xFABD00); }  // 250, 189, 0
    static platform::Color signedColor() { return platform::Color::fromRgb(0xCACDCF); } // 202, 205, 207
    static platform::Color futureColor() { return platform::Color::fromRgb(0x2B2B2B); }

    explicit LDCalendarView(const platform::Rect& frame);
    ~LDCalendarView() override;

    // Group mode.
    static std::shared_ptr<LDCalendarView> initWithFrame(const platform::Rect& frame, const std::string& roomId);
    // User mode.
    static std::shared_ptr<LDCalendarView> initWithFrame(const platform::Rect& frame);

    std::shared_ptr<platform::View> contentBgView;
    std::shared_ptr<platform::View> dateBgView;
    std::shared_ptr<platform::Label> titleLab;
    std::shared_ptr<platform::View> tipView;
    std::shared_ptr<platform::View> tipView1;
    std::shared_ptr<platform::Label> tipLbl;
    std::shared_ptr<platform::Button> closeBtn;
    int32_t year = 0;
    int32_t month = 0;
    // Per grid cell, local midnight of its day (seconds since 1970); 0 for
    // a cell not laid out.
    std::array<double, kCells> currentMonthDaysArray{};
    bool isGroupSignIn = false;
    std::string roomId;
    // The records of the last reply for the month shown; nullopt before.
    std::optional<std::vector<nlohmann::json>> dateList;
    // The day buttons of the cells, null for an empty cell.
    std::array<std::shared_ptr<platform::Button>, kCells> dayButtons{};
    // Month requests sent and replies heard (applied or dropped).
    int64_t monthsAsked = 0;
    int64_t monthsAnswered = 0;

    void show();
    void closeBtnAction();
    // The back key is the close button.
    bool handleBack() override {
        closeBtnAction();
        return true;
    }
    // Local midnight of the day on which it was first read.
    double today();
    // Local midnight of day 1 of the month shown.
    double firstDay() const;
    // The text of the month shown and sent, "2019-9".
    std::string monthText() const;
    // The grid cell of day 1 (0 Sunday ... 6 Saturday).
    int calculateStartIndex() const;
    // A tap at x within the title: left third back, right third on.
    void switchMonthTap(double x);
    void leftSwitch();
    void rightSwitch();
    // Applies a reply to the month `asked`.
    void monthReplied(const std::string& asked, const nlohmann::json& array);
    // Whether some record's time falls on the local day of `dayStart`.
    bool isSignature(double dayStart) const;

    // The days of a month (28 to 31).
    static int daysInMonth(int year, int month);
    // Local midnight (device zone) of a calendar day; the first time of the
    // day when it begins with a clock change.
    static double localMidnight(int year, int month, int day);

private:
    void setup(bool groupMode, const std::string& room);
    void buildViews();
    void initData();
    void refreshDateTitle();
    void requestMonth(const std::string& text);
    void showDateView();
    void drawTitleView();
    void createBtn(int index, const platform::Rect& frame);
    void showCount(std::size_t count);
    std::optional<double> today_;
};
