#pragma once

#include "View.h"

#include <memory>
#include <string>

namespace platform {
class Label;
}

class QV_ZPTipBlackViewListing;

// The black tip toast: a black pill-shaped label in the middle of the
// screen that fades out and goes away by itself. It is 200 x 50 points for
// a short text and grows with a longer one: its lines wrap (between words)
// at up to the screen's width less kSideMargin on each side, up to
// kMaxLines lines, each side kPadding from the pill's edge. A text that
// needs more lines than that is no tip's: holds() says so, and
// ZPMyTools::showTipView shows such a text in an alert instead.
//
// While it is up it is listed as a toast in platform::PresentationList
// (kind Toast, message = the text), like every toast of the view layer.
// Main thread only.
class QV_ZPTipBlackView : public platform::View {
public:
    static constexpr double kWidth = 200;
    static constexpr double kHeight = 50;
    static constexpr double kLabelAlpha = 0.6;
    static constexpr double kFontSize = 14;
    static constexpr int kMaxLines = 4;
    static constexpr double kSideMargin = 30;
    static constexpr double kPadding = 16;
    // show(): the fade starts this long after it and lasts kFadeDuration;
    // the tip is taken away on the next turn of the main loop after that.
    static constexpr double kFadeDelay = 0.6;
    static constexpr double kFadeDuration = 1.0;

    // The tip with the text, centred on the main screen.
    static std::shared_ptr<QV_ZPTipBlackView> initWithTitle(const std::string& title);
    // Whether the text fits a tip on the main screen (kMaxLines lines).
    static bool holds(const std::string& title);

    // Use initWithTitle(): the label is added once the view is owned.
    explicit QV_ZPTipBlackView(std::string title);
    ~QV_ZPTipBlackView() override;
    std::string className() const override { return "QV_ZPTipBlackView"; }

    // Lists the tip and starts the fade; later calls do nothing. Add the
    // tip to its window first.
    void show();

    const std::string& title() const { return title_; }
    const std::shared_ptr<platform::Label>& titleLabel() const { return _titleLabel; }

private:
    void build();
    // Ends the tip: out of its superview and off the presentation list.
    void finish();

    std::string title_;
    std::shared_ptr<platform::Label> _titleLabel;
    bool started_ = false;
    // The tip's entry in the presentation list while it is up.
    std::weak_ptr<QV_ZPTipBlackViewListing> listing_;
};
