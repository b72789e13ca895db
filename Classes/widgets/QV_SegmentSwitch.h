#pragma once

#include "Color.h"
#include "Geometry.h"
#include "View.h"
#include "ZPHouseStyle.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class Button;
}

// A pill-shaped switch of a few text segments for a screen's header: a
// light pill, a slider in the given colour under the selected segment
// (sliding there over kSlideSeconds by a translation) and one button per
// title on top, segment i tagged kSegmentTagBase + i, with white titles
// when selected. A small red dot can be shown beside a segment's title.
//
// A tap on a segment (the selected one too) selects it and calls
// QV_onClickBtn with its index; setting qv_currentIndex to another index
// does the same as a tap on that segment.
//
// Main thread only.
class QV_SegmentSwitch : public platform::View {
public:
    static constexpr int kSegmentTagBase = 10;
    static constexpr int kRedDotTag = 1001;
    static constexpr double kCornerRadius = 14;
    static constexpr double kBorderWidth = 1;
    // The slider stands out this far above and below the switch.
    static constexpr double kSlideOverhang = 0.5;
    static constexpr double kSlideSeconds = 0.25;
    static constexpr double kTitleFontSize = 12;
    static constexpr const char* kTitleFontName = "PingFangSC-Medium";
    static constexpr double kRedDotSide = 6;
    // Between the title's right edge and the dot.
    static constexpr double kRedDotGap = 2;
    static platform::Color backgroundFillColor() { return platform::Color::fromRgb(0xF8FAFD); } // 248, 250, 253
    static platform::Color backgroundBorderColor() { return platform::Color::fromRgb(0xE3E9F3); } // 227, 233, 243
    static platform::Color titleColor() { return ZPHouseStyle::kCaptionGrey; } // 140, 154, 184
    static platform::Color redDotColor() { return platform::Color::fromRgb(0xED6350); } // 237, 99, 80

    // The switch with one segment per title (at least one), segment 0
    // selected.
    static std::shared_ptr<QV_SegmentSwitch> initWithFrameTitlesSlideColor(const platform::Rect& frame,
                                                                           const std::vector<std::string>& titles,
                                                                           platform::Color slideColor);
    // An empty switch, without segments.
    static std::shared_ptr<QV_SegmentSwitch> initWithFrame(const platform::Rect& frame);

    explicit QV_SegmentSwitch(const platform::Rect& frame);
    ~QV_SegmentSwitch() override;
    std::string className() const override { return "QV_SegmentSwitch"; }

    // Told the index of every tapped segment.
    std::function<void(int64_t index)> QV_onClickBtn;
    std::shared_ptr<platform::View> qv_bgView;
    std::shared_ptr<platform::View> qv_slideView;
    std::shared_ptr<platform::Button> qv_lastSelectBtn;

    int64_t qv_currentIndex() const { return currentIndex_; }
    // Another index than the current one acts as a tap on that segment;
    // an index with no segment is dropped with a log line.
    void setQv_currentIndex(int64_t index);

    // Builds the pill, the slider and the segments (a switch builds once).
    void setupUI(const std::vector<std::string>& titles, platform::Color slideColor);
    // A segment's tap.
    void clickBtn(platform::Button& button);
    // Shows or hides the red dot of that segment (made on first use); an
    // index with no segment is ignored.
    void QV_setRedDotWithSegmentIndex(int64_t index, bool isHidden);

    // The segment buttons, left to right.
    const std::vector<std::shared_ptr<platform::Button>>& segmentButtons() const { return buttons_; }

private:
    platform::Button* segmentAt(int64_t index) const;

    int64_t currentIndex_ = 0;
    std::vector<std::shared_ptr<platform::Button>> buttons_;
};
