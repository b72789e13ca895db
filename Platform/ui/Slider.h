#pragma once

#include "Control.h"

#include <string>

namespace platform {

// A horizontal slider: a track between the minimum (left) and maximum
// (right) and a round thumb at the value. Dragging the thumb moves the
// value; a touch that lands away from the thumb does nothing. A continuous
// slider sends ValueChanged on every move that changes the value, a
// non-continuous one once when the touch lifts (if the value changed).
class Slider : public Control {
public:
    static constexpr double kThumbDiameter = 28;
    static constexpr double kTrackHeight = 4;

    explicit Slider(Rect frame = {});
    ~Slider() override;
    std::string className() const override { return "Slider"; }

    double value() const { return value_; }
    // Clamped to the range; sends nothing.
    void setValue(double value, bool animated = false);
    double minimumValue() const { return min_; }
    double maximumValue() const { return max_; }
    // The value is clamped into a changed range.
    void setMinimumValue(double v);
    void setMaximumValue(double v);
    bool isContinuous() const { return continuous_; }
    void setContinuous(bool c) { continuous_ = c; }

    Color minimumTrackTintColor() const { return minTint_; }
    void setMinimumTrackTintColor(Color c);
    Color maximumTrackTintColor() const { return maxTint_; }
    void setMaximumTrackTintColor(Color c);
    Color thumbTintColor() const { return thumbTint_; }
    void setThumbTintColor(Color c);

    // In own coordinates: where the thumb can travel and where it is now.
    Rect trackRect() const;
    Rect thumbRect() const;
    // The value a thumb centred at x (own coordinates) stands for.
    double valueForX(double x) const;

    Size sizeThatFits(Size size) const override;
    void draw(Canvas& canvas, const Rect& bounds) override;

protected:
    bool beginTracking(Point location) override;
    void continueTracking(Point location) override;
    void endTracking(Point location, bool inside) override;
    void cancelTracking() override;

private:
    void dragTo(Point location);

    double value_ = 0;
    double min_ = 0;
    double max_ = 1;
    bool continuous_ = true;
    double grabOffset_ = 0; // touch x minus thumb centre when it landed
    double valueAtStart_ = 0;
    Color minTint_ = Color::fromRgb(0x007AFF);
    Color maxTint_ = Color::white(0.85);
    Color thumbTint_ = Color::whiteColor();
};

} // namespace platform
