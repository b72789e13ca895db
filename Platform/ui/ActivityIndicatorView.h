#pragma once

#include "RunLoop.h"
#include "View.h"

#include <string>

namespace platform {

enum class ActivityIndicatorViewStyle { WhiteLarge, White, Gray };

// The spinning wheel: twelve spokes, one of them darkest, the darkness
// stepping round one spoke every kStepInterval while it animates (a timer
// on the main run loop). Hidden while stopped when hidesWhenStopped (the
// default). The natural size is 20 x 20, 37 x 37 for the large style.
class ActivityIndicatorView : public View {
public:
    static constexpr int kSpokes = 12;
    static constexpr double kStepInterval = 1.0 / 12;

    explicit ActivityIndicatorView(ActivityIndicatorViewStyle style = ActivityIndicatorViewStyle::White,
                                   Rect frame = {});
    ~ActivityIndicatorView() override;
    std::string className() const override { return "ActivityIndicatorView"; }

    ActivityIndicatorViewStyle style() const { return style_; }
    void setStyle(ActivityIndicatorViewStyle style);
    // The spokes' colour (from the style until set).
    Color color() const { return color_; }
    void setColor(Color c);

    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return static_cast<bool>(timer_); }
    bool hidesWhenStopped() const { return hidesWhenStopped_; }
    void setHidesWhenStopped(bool h);
    // Which spoke is darkest (0 at twelve o'clock, clockwise).
    int phase() const { return phase_; }

    Size sizeThatFits(Size size) const override;
    Size intrinsicContentSize() const override;
    void draw(Canvas& canvas, const Rect& bounds) override;

private:
    ActivityIndicatorViewStyle style_;
    Color color_;
    bool hidesWhenStopped_ = true;
    int phase_ = 0;
    TimerToken timer_;
};

} // namespace platform
