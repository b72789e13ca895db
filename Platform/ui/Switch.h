#pragma once

#include "Control.h"
#include "RunLoop.h"

#include <string>

namespace platform {

// An on/off switch: a rounded track with a round thumb that sits right when
// on. A tap (a touch lifted inside) flips it and sends ValueChanged;
// setOn() never sends anything. The natural size is 51 x 31.
class Switch : public Control {
public:
    static constexpr double kWidth = 51;
    static constexpr double kHeight = 31;
    // How long the thumb takes to slide across, in seconds.
    static constexpr double kAnimationDuration = 0.2;

    explicit Switch(Rect frame = {});
    ~Switch() override;
    std::string className() const override { return "Switch"; }

    bool isOn() const { return on_; }
    // Animated: the thumb slides over kAnimationDuration on the run loop's
    // clock; otherwise it jumps.
    void setOn(bool on, bool animated = false);

    // The track's fill when on (green by default), its outline when off,
    // and the thumb.
    Color onTintColor() const { return onTint_; }
    void setOnTintColor(Color c);
    Color tintColor() const { return tint_; }
    void setTintColor(Color c);
    Color thumbTintColor() const { return thumbTint_; }
    void setThumbTintColor(Color c);

    // Where the thumb is drawn: 0 fully left (off) to 1 fully right (on).
    double thumbPosition() const { return position_; }
    bool isAnimating() const { return static_cast<bool>(animation_); }
    // The thumb's rectangle in own coordinates.
    Rect thumbRect() const;

    Size sizeThatFits(Size size) const override;
    Size intrinsicContentSize() const override { return {kWidth, kHeight}; }
    void draw(Canvas& canvas, const Rect& bounds) override;
    std::string visibleText() const override { return on_ ? "1" : "0"; }

protected:
    void endTracking(Point location, bool inside) override;

private:
    void step();

    bool on_ = false;
    double position_ = 0;
    double animationFrom_ = 0;
    double animationStart_ = 0;
    TimerToken animation_;
    Color onTint_ = Color::fromRgb(0x34C759);
    Color tint_ = Color::white(0.9);
    Color thumbTint_ = Color::whiteColor();
};

} // namespace platform
