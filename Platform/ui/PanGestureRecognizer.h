#pragma once

#include "GestureRecognizer.h"

#include <cstddef>
#include <deque>

namespace platform {

// Recognises fingers dragged across the screen: Began once the centroid
// moved kHysteresis points from where it landed, Changed on every move,
// Ended when the fingers lift. The translation counts from where the
// fingers landed.
class PanGestureRecognizer : public GestureRecognizer {
public:
    static constexpr double kHysteresis = 10;
    // How far back velocity looks (seconds of touch timestamps).
    static constexpr double kVelocityWindow = 0.1;

    std::string className() const override { return "PanGestureRecognizer"; }

    size_t minimumNumberOfTouches = 1;
    size_t maximumNumberOfTouches = static_cast<size_t>(-1);

    // The movement so far in the view's coordinate space (null: the
    // window's).
    Point translationInView(const View* view) const;
    // Makes the current translation read `translation` (usually zero, to
    // take movements one step at a time).
    void setTranslation(Point translation, const View* view);
    // Points per second over the latest touches, in the view's coordinate
    // space.
    Point velocityInView(const View* view) const;

protected:
    // Whether a pan may start with its first finger at this window point.
    virtual bool canStartAt(Point) const { return true; }
    void touchesBegan(const std::vector<Touch>& touches) override;
    void touchesMoved(const std::vector<Touch>& touches) override;
    void touchesEnded(const std::vector<Touch>& touches) override;
    void resetGesture() override;

private:
    struct Sample {
        double time;
        Point location;
    };
    void addSample(const std::vector<Touch>& touches);

    Point start_;
    Point anchor_;
    Point offset_;
    Point previous_;
    std::deque<Sample> samples_;
};

} // namespace platform
