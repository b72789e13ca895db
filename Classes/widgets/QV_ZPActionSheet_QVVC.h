#pragma once

#include "Color.h"
#include "Geometry.h"
#include "ViewController.h"

#include <cstdint>
#include <functional>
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

// The app's bottom action sheet: a screen over the current one whose rows
// (titles, each with an optional icon) slide up from the bottom edge above
// a Cancel row set apart by a 5-point grey band, over a dimmed background.
//
// Rows are 49 points high, row 0 just above the band, later rows stacking
// upwards; Cancel is 93 points high under a status bar taller than 20
// points (its title raised 6 points), else 59. Rows are tagged with their
// index, Cancel with kCancelTag.
//
// A tap on a row slides the sheet away (kSlideDuration) and tells the
// delegate (held weakly) the row kReportDelay after the tap, on the run
// loop's clock. Cancel, or a touch on the dimmed area or the band, closes
// it without a word. The sheet takes one choice: while it closes, more taps
// do nothing. A closing sheet keeps itself alive until it has reported.
//
// The owner makes it, sets the delegate (and qv_tag) and either presents it
// from the current screen without the platform's animation or adds view()
// to a window; the sheet slides in as soon as its view is in a window.
// Main thread only.
class QV_ZPActionSheet_QVVC : public platform::ViewController {
public:
    static constexpr double kRowHeight = 49;
    // The grey band between the rows and Cancel.
    static constexpr double kCancelGap = 5;
    static constexpr double kRuleHeight = 0.5;
    // Cancel's height under a tall status bar and under a 20-point one.
    static constexpr double kTallCancelHeight = 93;
    static constexpr double kCancelHeight = 59;
    // How far Cancel's title is raised under a tall status bar.
    static constexpr double kCancelTitleRaise = 6;
    static constexpr int kCancelTag = 10000;
    // An icon keeps this far from the row's top, bottom and right edges
    // and is scaled down to fit.
    static constexpr double kIconInset = 14;
    // The slide in and the slide out.
    static constexpr double kSlideDuration = 0.3;
    // From the tap on a row to the delegate's call (the sheet has gone by
    // then).
    static constexpr double kReportDelay = 0.5;
    static constexpr double kDimmedAlpha = 0.4;
    static constexpr const char* kCancelKey = "ZP_Cencal";

    // The band and the rules under the rows (219, 219, 219).
    static platform::Color lineColor() { return platform::Color::fromRgb(0xDBDBDB); }

    // Icon names (the app's images; fewer than the titles leave the later
    // rows without one, more are ignored) and the row titles.
    static std::shared_ptr<QV_ZPActionSheet_QVVC> initWithImages(std::vector<std::string> images,
                                                                 std::vector<std::string> names);
    QV_ZPActionSheet_QVVC(std::vector<std::string> images, std::vector<std::string> names);
    ~QV_ZPActionSheet_QVVC() override;

    // Copied to the view's tag when it loads.
    int64_t qv_tag = 0;
    // The rows' background.
    platform::Color qv_backGroundColor = platform::Color::whiteColor();
    std::weak_ptr<QV_ZPActionSheet_QVVCDelegate> delegate;
    // Called once the sheet has slid away, whether a row or Cancel closed it
    // (a row's report comes later).
    std::function<void()> qv_closed;
    // The full-screen container of the rows (null when there are neither
    // titles nor icons); slides in and out.
    std::shared_ptr<platform::View> qv_baseView;
    std::vector<std::string> qv_names;
    std::vector<std::string> qv_images;

    const std::vector<std::string>& names() const { return qv_names; }
    // Cancel's height on this screen.
    static double cancelHeight();

    // ---- building and showing
    void loadView() override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    // Adds Cancel and the rows to qv_baseView.
    void QV_setupViews();
    // One row (index kCancelTag: Cancel) at the frame, in qv_baseView.
    std::shared_ptr<platform::Button> QV_create_QVButtonWithFrame(const platform::Rect& frame, int index);

    // ---- choosing and closing
    // A tapped row: closes the sheet and, for a row, reports it later.
    void QV_didButton(platform::Button& button);
    // Slides the sheet away; then it is dismissed and its view leaves its
    // superview. No report.
    void dismissViewController();
    using platform::ViewController::dismissViewController;
    // Whether the sheet is on its way out (or gone).
    bool isClosing() const { return closing_; }
    // The back key is Cancel.
    bool handleBack() override {
        dismissViewController();
        return true;
    }

private:
    class RootView;
    // The slide in, once, when the view is first in a window.
    void slideIn();

    bool slidIn_ = false;
    bool closing_ = false;
};
