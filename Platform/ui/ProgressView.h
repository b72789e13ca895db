#pragma once

#include "View.h"

#include <string>

namespace platform {

// A thin bar filled from the left by the progress (0...1). The natural
// height is 2 points.
class ProgressView : public View {
public:
    explicit ProgressView(Rect frame = {});
    ~ProgressView() override;
    std::string className() const override { return "ProgressView"; }

    double progress() const { return progress_; }
    // Clamped into 0...1.
    void setProgress(double progress, bool animated = false);
    Color progressTintColor() const { return progressTint_; }
    void setProgressTintColor(Color c);
    Color trackTintColor() const { return trackTint_; }
    void setTrackTintColor(Color c);

    // The filled part in own coordinates.
    Rect progressRect() const;
    Size sizeThatFits(Size size) const override;
    void draw(Canvas& canvas, const Rect& bounds) override;
    // The progress in whole percent, "42%".
    std::string visibleText() const override;

private:
    double progress_ = 0;
    Color progressTint_ = Color::fromRgb(0x007AFF);
    Color trackTint_ = Color::white(0.85);
};

} // namespace platform
