#pragma once

#include "View.h"

#include <string>

// A 16 x 16 pie showing a remaining fraction: dark grey from 12 o'clock
// clockwise over `progress` of the circle, the rest left transparent. The
// read-and-burn countdown lowers it once a second. Main thread only.
class QVProgress : public platform::View {
public:
    static constexpr double kSide = 16;
    static constexpr double kRadius = 8;

    explicit QVProgress(platform::Rect frame = platform::Rect(0, 0, kSide, kSide));
    ~QVProgress() override;
    std::string className() const override { return "QVProgress"; }

    // 0...1 (clamped; not a number counts as 0). Setting it redraws.
    double progress() const { return progress_; }
    void setProgress(double progress);

    // The pie centred at (8, 8) with radius 8, closed by a line to the
    // centre; nothing for 0.
    void draw(platform::Canvas& canvas, const platform::Rect& bounds) override;

private:
    double progress_ = 0;
};
