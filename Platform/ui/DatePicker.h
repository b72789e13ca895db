#pragma once

#include "Control.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class PickerView;

enum class DatePickerMode { Time, Date, DateAndTime };

// Picks a date (seconds since 1970) on the wheels of a picker view: year,
// month and day for Date; hour and minute (24-hour) for Time; all five for
// DateAndTime. Turning a wheel changes the date and sends ValueChanged;
// setDate() sends nothing. Dates are kept within the minimum and maximum
// when set; a choice past them goes back to the nearest allowed date.
// The wheels show the date in the time zone of timeZoneOffset (seconds east
// of UTC; the system's offset at creation by default), with the year, month
// and day in the words of a locale (ICU): "2023 Nov 14" in en_US, "2023年
// 11月 14日" in zh_CN; in DateAndTime mode the day wheel names the weekday
// too ("14 Tue", "14日周二").
class DatePicker : public Control {
public:
    enum class Field { Year, Month, Day, Hour, Minute };

    explicit DatePicker(Rect frame = {});
    ~DatePicker() override;
    std::string className() const override { return "DatePicker"; }

    DatePickerMode mode() const { return mode_; }
    void setMode(DatePickerMode mode);
    double date() const { return date_; }
    // Clamped to the minimum and maximum; sends nothing.
    void setDate(double secondsSince1970, bool animated = false);
    std::optional<double> minimumDate() const { return minimum_; }
    void setMinimumDate(std::optional<double> date);
    std::optional<double> maximumDate() const { return maximum_; }
    void setMaximumDate(std::optional<double> date);
    // The minute wheel's step (a divisor of 60 from 1 to 30).
    int minuteInterval() const { return minuteInterval_; }
    void setMinuteInterval(int minutes);
    int timeZoneOffset() const { return timeZoneOffset_; }
    void setTimeZoneOffset(int secondsEastOfUtc);
    // The ICU locale id of the wheels' words ("zh_CN", "en_US"); empty
    // (the default) is the device's, DateFormatter's default locale.
    const std::string& locale() const { return locale_; }
    void setLocale(std::string localeId);

    // The wheels, left to right, and the picker showing them (a subview
    // once the date picker is in a view tree).
    std::vector<Field> fields() const;
    int componentForField(Field field) const;
    std::shared_ptr<PickerView> pickerView();

    Size sizeThatFits(Size size) const override;
    void layoutSubviews() override;
    void didMoveToSuperview() override;
    // "2023-11-14", "22:13" or "2023-11-14 22:13" by mode.
    std::string visibleText() const override;

private:
    struct Civil {
        int year, month, day, hour, minute, second;
    };
    // The formatters of the wheels' titles, made on first use for the
    // locale and mode.
    struct Titles;
    const Titles& titles();
    std::string titleFor(Field field, int row);
    Civil civil(double date) const;
    double dateFrom(const Civil& c) const;
    double clamped(double date) const;
    int firstYear() const;
    int lastYear() const;
    void attachPicker();
    void configurePicker();
    void syncWheels();
    void wheelChanged();

    std::shared_ptr<PickerView> picker_;
    DatePickerMode mode_ = DatePickerMode::DateAndTime;
    double date_ = 0;
    std::optional<double> minimum_;
    std::optional<double> maximum_;
    int minuteInterval_ = 1;
    int timeZoneOffset_ = 0;
    std::string locale_;
    std::unique_ptr<Titles> titles_;
};

} // namespace platform
