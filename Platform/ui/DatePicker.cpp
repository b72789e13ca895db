/*
 * Keeps one instant in whole seconds and shows it as columns of a PickerView, converting between
 * seconds and calendar fields with integer date arithmetic and a fixed zone offset. The picker's
 * callbacks work out row counts, widths and titles from the current state when asked, so a change
 * of state is followed by syncWheels(), which reloads the columns and selects their rows. A turned
 * wheel takes the opposite path: wheelChanged() reads the rows back into a date, limits it, syncs
 * the wheels and then notifies. The list from fields() gives both directions their column order.
 */
#include "DatePicker.h"

#include "Clock.h"
#include "DateFormatter.h"
#include "PickerView.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace platform {

namespace {

constexpr int kDefaultFirstYear = 1900;
constexpr int kDefaultLastYear = 2100;

// Days since 1970-01-01 of a proleptic Gregorian date, and back.
long daysFromCivil(int y, int m, int d) {
    // Years are counted from March, so a leap day falls at the end of its year and January and
    // February belong to the year before. For 1970-01-01, y becomes 1969, era 4, yoe 369, doy 306
    // and doe 135080; 4 * 146097 + 135080 - 719468 is 0.
    y -= m <= 2;
    // Division truncates toward zero, so negative years are shifted first to get the floor; yoe
    // then stays within 0 to 399.
    long era = (y >= 0 ? y : y - 399) / 400;
    long yoe = y - era * 400;
    long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void civilFromDays(long z, int& y, int& m, int& d) {
    z += 719468;
    long era = (z >= 0 ? z : z - 146096) / 146097;
    long doe = z - era * 146097;
    // Takes the leap days out of the day count before dividing by 365, which would otherwise run
    // into the next year too early.
    long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    long mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

// Noon UTC of a civil date: what the title formatters (in UTC) write.
double utcNoon(int y, int m, int d) { return static_cast<double>(daysFromCivil(y, m, d)) * 86400 + 12 * 3600; }

// The month must be 1 to 12, as it indexes the table unchecked. 2000 is a leap year, 1900 is not.
int daysInMonth(int y, int m) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return m == 2 && leap ? 29 : days[m - 1];
}

int systemOffset() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return static_cast<int>(local.tm_gmtoff);
}

std::string twoDigits(int v) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02d", v);
    return buf;
}

} // namespace

DatePicker::DatePicker(Rect frame)
    : Control(frame), picker_(std::make_shared<PickerView>()), date_(std::floor(wallNow())),
      timeZoneOffset_(systemOffset()) {
    // A frame without height keeps its width and takes the picker's default height.
    if (frame.size.height <= 0) setFrame(Rect(frame.origin, Size{frame.size.width, PickerView::kDefaultHeight}));
    configurePicker();
}

// Year, month and day in the locale's words, by the patterns its pattern
// generator gives for the skeletons of each wheel.
struct DatePicker::Titles {
    // All three format in UTC and are given noon UTC, so the picker's own offset cannot move a
    // title to a neighbouring day.
    DateFormatter year, month, day;
    Titles(const std::string& locale, bool withWeekday)
        : year(DateFormatter::bestPattern("y", locale), "UTC", locale),
          month(DateFormatter::bestPattern("MMM", locale), "UTC", locale),
          day(DateFormatter::bestPattern(withWeekday ? "Ed" : "d", locale), "UTC", locale) {}
};

// Defined here, where Titles is complete, because unique_ptr needs the full type to delete it.
DatePicker::~DatePicker() = default;

// The cached formatters depend on locale and mode, so both setters drop them; a returned reference
// does not outlive that.
const DatePicker::Titles& DatePicker::titles() {
    if (!titles_) titles_ = std::make_unique<Titles>(locale_, mode_ == DatePickerMode::DateAndTime);
    return *titles_;
}

std::string DatePicker::titleFor(Field field, int row) {
    Civil c = civil(date_);
    switch (field) {
    case Field::Year:
        return titles().year.format(utcNoon(firstYear() + row, 1, 1));
    case Field::Month:
        return row >= 0 && row < 12 ? titles().month.format(utcNoon(2001, row + 1, 1)) : "";
    case Field::Day:
        // The weekday depends on the year and month now chosen: row 13 in November 2023 is the
        // 14th, a Tuesday.
        return titles().day.format(utcNoon(c.year, c.month, row + 1));
    case Field::Hour:
        return twoDigits(row);
    case Field::Minute:
        return twoDigits(row * minuteInterval_);
    }
    return {};
}

std::vector<DatePicker::Field> DatePicker::fields() const {
    switch (mode_) {
    case DatePickerMode::Time:
        return {Field::Hour, Field::Minute};
    case DatePickerMode::Date:
        return {Field::Year, Field::Month, Field::Day};
    case DatePickerMode::DateAndTime:
        break;
    }
    return {Field::Year, Field::Month, Field::Day, Field::Hour, Field::Minute};
}

int DatePicker::componentForField(Field field) const {
    auto f = fields();
    auto it = std::find(f.begin(), f.end(), field);
    return it == f.end() ? -1 : static_cast<int>(it - f.begin());
}

DatePicker::Civil DatePicker::civil(double date) const {
    double local = std::floor(date) + timeZoneOffset_;
    // Floor, not truncation, keeps the seconds of the day non-negative before 1970: with offset 0,
    // date -1 gives day -1 and 86399 seconds, 1969-12-31 23:59:59.
    long days = static_cast<long>(std::floor(local / 86400));
    long secs = static_cast<long>(local - static_cast<double>(days) * 86400);
    Civil c{};
    civilFromDays(days, c.year, c.month, c.day);
    c.hour = static_cast<int>(secs / 3600);
    c.minute = static_cast<int>(secs / 60 % 60);
    c.second = static_cast<int>(secs % 60);
    return c;
}

// The inverse of civil() while the offset is unchanged.
double DatePicker::dateFrom(const Civil& c) const {
    long days = daysFromCivil(c.year, c.month, c.day);
    return static_cast<double>(days) * 86400 + c.hour * 3600 + c.minute * 60 + c.second - timeZoneOffset_;
}

double DatePicker::clamped(double date) const {
    if (minimum_ && date < *minimum_) date = *minimum_;
    if (maximum_ && date > *maximum_) date = *maximum_;
    return date;
}

// Widened to take in the current date's year, so its row is never negative: with no minimum and a
// date in 1850, row 0 is 1850. What a year row means therefore depends on date_.
int DatePicker::firstYear() const {
    int y = minimum_ ? civil(*minimum_).year : kDefaultFirstYear;
    return std::min(y, civil(date_).year);
}

int DatePicker::lastYear() const {
    int y = maximum_ ? civil(*maximum_).year : kDefaultLastYear;
    return std::max(y, civil(date_).year);
}

void DatePicker::configurePicker() {
    picker_->setAutoresizingMask(kFlexibleWidth | kFlexibleHeight);
    picker_->dataSource().numberOfComponents = [this](PickerView&) { return static_cast<int>(fields().size()); };
    picker_->dataSource().numberOfRows = [this](PickerView&, int component) {
        auto f = fields();
        if (component < 0 || component >= static_cast<int>(f.size())) return 0;
        Civil c = civil(date_);
        switch (f[static_cast<size_t>(component)]) {
        case Field::Year:
            return lastYear() - firstYear() + 1;
        case Field::Month:
            return 12;
        case Field::Day:
            return daysInMonth(c.year, c.month);
        case Field::Hour:
            return 24;
        case Field::Minute:
            return 60 / minuteInterval_;
        }
        return 0;
    };
    // With the weekday beside the day ("14 Tue"), that wheel takes two
    // shares of the width, so its titles fit; the others one each.
    picker_->delegate().widthForComponent = [this](PickerView& picker, int component) {
        const auto f = fields();
        const bool weekday = mode_ == DatePickerMode::DateAndTime;
        double shares = 0;
        // In DateAndTime mode the five wheels make six shares: of 360 points, the day gets 120 and
        // the others 60.
        for (Field field : f) shares += weekday && field == Field::Day ? 2 : 1;
        if (component < 0 || component >= static_cast<int>(f.size()) || shares <= 0) return 0.0;
        const double share = weekday && f[static_cast<size_t>(component)] == Field::Day ? 2 : 1;
        return picker.bounds().width() * share / shares;
    };
    picker_->delegate().titleForRow = [this](PickerView&, int row, int component) -> std::string {
        auto f = fields();
        if (component < 0 || component >= static_cast<int>(f.size())) return {};
        return titleFor(f[static_cast<size_t>(component)], row);
    };
    picker_->delegate().didSelectRow = [this](PickerView&, int, int) { wheelChanged(); };
    picker_->reloadAllComponents();
    syncWheels();
}

void DatePicker::syncWheels() {
    // Reload before selecting, as the number of days or years may have changed with the date.
    picker_->reloadAllComponents();
    Civil c = civil(date_);
    auto f = fields();
    for (size_t i = 0; i < f.size(); ++i) {
        int row = 0;
        switch (f[i]) {
        case Field::Year:
            row = c.year - firstYear();
            break;
        case Field::Month:
            row = c.month - 1;
            break;
        case Field::Day:
            row = c.day - 1;
            break;
        case Field::Hour:
            row = c.hour;
            break;
        case Field::Minute:
            // Rounds down for display only: minute 52 at an interval of 15 selects row 3, which
            // reads 45, while date_ keeps 52.
            row = c.minute / minuteInterval_;
            break;
        }
        picker_->selectRow(row, static_cast<int>(i));
    }
    setNeedsDisplay();
}

// Starts from the current date, so fields without a wheel, and the seconds, carry over. Every
// wheel is read, not just the turned one: at an interval of 15, turning the hour of 10:52 also
// makes the minute 45.
void DatePicker::wheelChanged() {
    Civil c = civil(date_);
    auto f = fields();
    for (size_t i = 0; i < f.size(); ++i) {
        int row = picker_->selectedRowInComponent(static_cast<int>(i));
        if (row < 0) continue;
        switch (f[i]) {
        case Field::Year:
            // Must run before date_ is replaced, since firstYear() has to match the rows the wheel
            // was showing.
            c.year = firstYear() + row;
            break;
        case Field::Month:
            c.month = row + 1;
            break;
        case Field::Day:
            c.day = row + 1;
            break;
        case Field::Hour:
            c.hour = row;
            break;
        case Field::Minute:
            c.minute = row * minuteInterval_;
            break;
        }
    }
    // 31 January turned to February is its last day.
    c.day = std::min(c.day, daysInMonth(c.year, c.month));
    // The day is already cut to the month here; daysFromCivil() would carry 31 February over into
    // March.
    double chosen = clamped(dateFrom(c));
    bool changed = chosen != date_;
    date_ = chosen;
    // Needed even when the date is unchanged, because a choice limited back to the old date leaves
    // the wheels on the refused rows. Actions go out last, so handlers find date and wheels in
    // step.
    syncWheels();
    if (changed) sendActions(ControlEvent::ValueChanged);
}

void DatePicker::setMode(DatePickerMode mode) {
    mode_ = mode;
    titles_.reset();
    syncWheels();
}

void DatePicker::setLocale(std::string localeId) {
    locale_ = std::move(localeId);
    titles_.reset();
    syncWheels();
}

void DatePicker::setDate(double secondsSince1970, bool) {
    date_ = clamped(std::floor(secondsSince1970));
    syncWheels();
}

void DatePicker::setMinimumDate(std::optional<double> date) {
    minimum_ = date;
    // The limit set last wins: a maximum below the new minimum is raised to it. setMaximumDate()
    // does the reverse, so clamped() can rely on their order.
    if (minimum_ && maximum_ && *maximum_ < *minimum_) maximum_ = minimum_;
    date_ = clamped(date_);
    syncWheels();
}

void DatePicker::setMaximumDate(std::optional<double> date) {
    maximum_ = date;
    if (minimum_ && maximum_ && *minimum_ > *maximum_) minimum_ = maximum_;
    date_ = clamped(date_);
    syncWheels();
}

void DatePicker::setMinuteInterval(int minutes) {
    // Other values fall back to 1: 15 is kept, 7 and 60 are not. A divisor of 60 makes the row
    // count exact.
    minuteInterval_ = minutes >= 1 && minutes <= 30 && 60 % minutes == 0 ? minutes : 1;
    syncWheels();
}

void DatePicker::setTimeZoneOffset(int secondsEastOfUtc) {
    // The instant stays the same; only its reading on the wheels moves.
    timeZoneOffset_ = secondsEastOfUtc;
    syncWheels();
}

std::shared_ptr<PickerView> DatePicker::pickerView() {
    attachPicker();
    return picker_;
}

// May be called repeatedly: it does nothing once the picker has a superview.
void DatePicker::attachPicker() {
    // Subviews need this view owned by a shared pointer, so the picker is
    // added on first use rather than in the constructor.
    if (weak_from_this().expired() || picker_->superview()) return;
    picker_->setFrame(bounds());
    insertSubview(picker_, 0);
}

void DatePicker::didMoveToSuperview() {
    Control::didMoveToSuperview();
    attachPicker();
}

void DatePicker::layoutSubviews() {
    attachPicker();
    picker_->setFrame(bounds());
}

Size DatePicker::sizeThatFits(Size size) const { return {size.width > 0 ? size.width : 320, PickerView::kDefaultHeight}; }

// Reads date_ rather than the wheels, so the minute is exact even where the wheel shows it rounded
// down to the interval.
std::string DatePicker::visibleText() const {
    Civil c = civil(date_);
    std::string day = std::to_string(c.year) + "-" + twoDigits(c.month) + "-" + twoDigits(c.day);
    std::string time = twoDigits(c.hour) + ":" + twoDigits(c.minute);
    switch (mode_) {
    case DatePickerMode::Date:
        return day;
    case DatePickerMode::Time:
        return time;
    case DatePickerMode::DateAndTime:
        break;
    }
    return day + " " + time;
}

} // namespace platform
