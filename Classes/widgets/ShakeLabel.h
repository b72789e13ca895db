#pragma once

#include "Color.h"
#include "Label.h"

#include <cstdint>
#include <memory>
#include <string>

// An outlined label that pops up large and springs back (the gift count of
// the live room's gift banner). The text is drawn twice: first its outline,
// kOutlineWidth wide with round joins in borderColor(), then filled in the
// text colour.
//
// startAnimWithDuration runs on the run loop's clock: the label's
// transform scales to kPopScale over the first half of the duration and to
// kSettleScale over the second, then a spring of kSpringDuration (damping
// kSpringDamping, initial velocity kSpringVelocity) brings it back to
// scale 1. A newer call takes over from an older one. Main thread only.
class ShakeLabel : public platform::Label {
public:
    static constexpr double kOutlineWidth = 5;
    static constexpr double kPopScale = 4;
    static constexpr double kSettleScale = 0.8;
    static constexpr double kSpringDuration = 0.25;
    static constexpr double kSpringDamping = 0.4;
    static constexpr double kSpringVelocity = 10;

    explicit ShakeLabel(platform::Rect frame = {});
    ~ShakeLabel() override;
    std::string className() const override { return "ShakeLabel"; }

    // Kept for the owner; the animation takes its duration as an argument.
    double duration = 0;
    platform::Color borderColor() const { return borderColor_; }
    void setBorderColor(platform::Color color);

    void startAnimWithDuration(double seconds);

    void draw(platform::Canvas& canvas, const platform::Rect& bounds) override;

private:
    void springBack(uint64_t generation);

    platform::Color borderColor_ = platform::Color::clearColor();
    // Which call of startAnimWithDuration the running steps belong to.
    uint64_t animationGeneration_ = 0;
};
