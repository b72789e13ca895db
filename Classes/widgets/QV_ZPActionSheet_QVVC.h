#pragma once

#include "Color.h"
#include "ViewController.h"

#include <memory>
#include <string>
#include <vector>

namespace platform {
class Button;
} // namespace platform

class QV_ZPActionSheet_QVVC;

// Told which row of the sheet was chosen (0 the first).
class QV_ZPActionSheet_QVVCDelegate {
public:
    virtual ~QV_ZPActionSheet_QVVCDelegate() = default;
    virtual void actionSheet(QV_ZPActionSheet_QVVC& sheet, int index) = 0;
};

// The app's bottom action sheet: a white panel at the foot of the screen,
// over a dimmed backdrop, with one row per title (its icon beside it when
// one is named) and a Cancel row set apart below them. The panel slides up
// when the view loads. A tap on a row slides the sheet away, takes its view
// out of the window and tells the delegate the row kReportDelay later (on
// the run loop's clock); Cancel, or a tap on the backdrop, closes it
// without a word. The owner makes it, sets the delegate (held weakly), keeps
// the sheet and adds view() to a window; a closing sheet keeps itself alive
// until it has reported. Main thread only.
class QV_ZPActionSheet_QVVC : public platform::ViewController {
public:
    static constexpr double kRowHeight = 50;
    // The grey band between the rows and Cancel.
    static constexpr double kCancelGap = 6;
    static constexpr double kRuleHeight = 0.5;
    static constexpr double kIconSize = 24;
    static constexpr double kSlideDuration = 0.25;
    // From the moment the sheet has gone to the delegate's call.
    static constexpr double kReportDelay = 0.5;
    static constexpr const char* kCancelKey = "ZP_Cencal";

    static platform::Color backdropColor() { return platform::Color::rgba(0, 0, 0, 0.4); }
    static platform::Color gapColor() { return platform::Color::rgba(240 / 255.0, 240 / 255.0, 240 / 255.0); }
    static platform::Color rowTextColor() { return platform::Color::rgba(51 / 255.0, 51 / 255.0, 51 / 255.0); }

    // Icon names (the app's images; fewer than the titles, or empty names,
    // leave rows without one) and the row titles.
    static std::shared_ptr<QV_ZPActionSheet_QVVC> initWithImages(std::vector<std::string> images,
                                                                 std::vector<std::string> names);
    QV_ZPActionSheet_QVVC(std::vector<std::string> images, std::vector<std::string> names);
    ~QV_ZPActionSheet_QVVC() override;

    std::weak_ptr<QV_ZPActionSheet_QVVCDelegate> delegate;

    const std::vector<std::string>& names() const { return names_; }

    // ---- built when the view loads
    std::shared_ptr<platform::View> panel;
    std::vector<std::shared_ptr<platform::Button>> rowButtons;
    std::shared_ptr<platform::Button> cancelButton;

    // What a tap on row `index` or on Cancel does.
    void didSelectRow(int index);
    void cancelAction();
    // Whether the sheet is on its way out (or gone).
    bool isClosing() const { return closing_; }

    void loadView() override;

private:
    // Slides the sheet away and removes it; then reports `index` unless it
    // is negative.
    void close(int index);
    platform::Rect panelFrame(bool shown) const;

    std::vector<std::string> images_;
    std::vector<std::string> names_;
    bool closing_ = false;
};
