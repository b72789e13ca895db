#pragma once

#include "Color.h"
#include "View.h"

// The thin loading line under a web page's header: shown and grown to 60 %
// then 80 % of the screen's width while the page loads, to the full width
// and hidden when it has loaded. Made hidden, on white. Main thread only.
class QV_ZPWebviewProgress : public platform::View {
public:
    explicit QV_ZPWebviewProgress(platform::Rect frame = {});
    std::string className() const override { return "QV_ZPWebviewProgress"; }

    // Also the view's background.
    void setLineColor(platform::Color color);
    platform::Color lineColor() const { return lineColor_; }
    void startLoadingAnimation();
    void endLoadingAnimation();

private:
    platform::Color lineColor_;
};
