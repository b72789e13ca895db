#pragma once

#include "View.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform {
class Button;
class DatePicker;
class ImageView;
class Label;
} // namespace platform

// A bottom panel for picking a date over a half-dimmed layer that covers
// its owner: a white bar with a back arrow, a hint line with the current
// choice and a red confirm button, above the platform's date wheels, which
// stop at now. The wheels' month names follow the app's language.
//
// The owner creates it (normally the size of the screen), sets qv_date,
// the delegate and its methods, and adds it to a view; the panel removes
// itself on confirm and on close, and can be added again later.
//
// The delegate's methods are performed on a later turn of the main loop,
// only while the delegate is still there: qv_didChange with the panel
// after each turn of the wheels (not after setQv_date), qv_didSelect with
// the panel on confirm, qv_didCancel on the back arrow and on a tap on the
// hint line. Main thread only.
class QV_ZPDatePicker : public platform::View {
public:
    static constexpr double kBarHeight = 40;
    static constexpr double kPanelHeight = 226;
    // Under a status bar taller than 20 points.
    static constexpr double kTallPanelHeight = 261;
    static constexpr double kHintFontSize = 16;
    static constexpr double kConfirmFontSize = 14;
    static constexpr double kDimAlpha = 0.5;
    static constexpr const char* kHintKey = "ZPDatePicker_Sel";
    static constexpr const char* kBackImage = "title_back";
    static constexpr const char* kConfirmTitle = "ZP_Confirm";

    static std::shared_ptr<QV_ZPDatePicker> initWithFrame(const platform::Rect& frame);
    // Use initWithFrame(): the parts are added once the panel is owned.
    explicit QV_ZPDatePicker(const platform::Rect& frame);
    ~QV_ZPDatePicker() override;
    std::string className() const override { return "QV_ZPDatePicker"; }

    std::shared_ptr<platform::DatePicker> qv_datePicker;
    // The words before the date in the hint line.
    std::string qv_hint;
    std::weak_ptr<void> qv_delegate;
    std::function<void(QV_ZPDatePicker& panel)> qv_didChange;
    std::function<void(QV_ZPDatePicker& panel)> qv_didSelect;
    std::function<void()> qv_didCancel;
    // The hint line: the hint, ":" and the date.
    std::shared_ptr<platform::Label> sel;

    // The wheels' date (seconds since 1970).
    double qv_date() const;
    // Sets the wheels (no later than now) and refreshes the hint line,
    // telling nobody; nullopt is ignored.
    void setQv_date(std::optional<double> date);

    // Refreshes the hint line; with the wheels as sender (a turn), performs
    // qv_didChange.
    void onDate(platform::DatePicker* sender);
    // The confirm button: the panel leaves its superview, then qv_didSelect.
    void onSelect();
    // The back arrow and the hint line: the panel leaves its superview,
    // then qv_didCancel.
    void onClose();
    // The back key is the back arrow.
    bool handleBack() override {
        onClose();
        return true;
    }
    // The wheels take the panel's tag and the hint line is refreshed, each
    // time the panel is added to or removed from a view.
    void didMoveToSuperview() override;

    // The panel's parts below the dimmed layer.
    const std::shared_ptr<platform::View>& panel() const { return panel_; }
    const std::shared_ptr<platform::View>& bar() const { return bar_; }
    const std::shared_ptr<platform::ImageView>& backArrow() const { return back_; }
    const std::shared_ptr<platform::Button>& confirmButton() const { return confirm_; }

    // The wheels' ICU locale for the app's language ("zh" -> "zh_CN", "big5"
    // -> "zh_TW", "malay" -> "ms_MY", "th" -> "th_TH", else "en_US").
    static std::string localeForLanguage(const std::string& language);

private:
    void build();
    // Performs `method` on a later turn of the main loop while the delegate
    // is there.
    void perform(std::function<void()> method);

    std::shared_ptr<platform::View> panel_;
    std::shared_ptr<platform::View> bar_;
    std::shared_ptr<platform::ImageView> back_;
    std::shared_ptr<platform::Button> confirm_;
};
