/*
 * Draws a round dial with a single hand and turns that hand through one full circle. buildLayers()
 * makes both views from the current bounds, and addMinuteAnimationWithWithAngle() attaches the
 * turn to the hand it finds in secondLayer_. A rebuild puts a new hand there, so a turn has to be
 * started after startClock(), not before it.
 */
#include "QV_ClockLayer.h"

#include "LayerAnimation.h"

#include <numbers>

std::shared_ptr<QV_ClockLayer> QV_ClockLayer::initWithFrame(platform::Rect frame) {
    auto clock = std::make_shared<QV_ClockLayer>(frame);
    clock->buildLayers();
    return clock;
}

QV_ClockLayer::QV_ClockLayer(platform::Rect frame) : View(frame) {}

QV_ClockLayer::~QV_ClockLayer() = default;

void QV_ClockLayer::startClock() { buildLayers(); }

void QV_ClockLayer::buildLayers() {
    // Null on the first build. Later, skipping this would leave the old dial and its hand under
    // the new one.
    if (bgLayer_) bgLayer_->removeFromSuperview();
    const platform::Rect area = bounds();
    bgLayer_ = std::make_shared<platform::View>(platform::Rect(0, 0, area.width(), area.height()));
    bgLayer_->setBorderWidth(1);
    bgLayer_->setBorderColor(platform::Color::grayColor());
    bgLayer_->setCornerRadius(area.width() / 2);
    bgLayer_->setUserInteractionEnabled(false);
    secondLayer_ = layerWithBackgroundColor(platform::Color::redColor(),
                                            {kHandWidth, kHandLength * area.width()});
    bgLayer_->addSubview(secondLayer_);
    addSubview(bgLayer_);
}

std::shared_ptr<platform::View> QV_ClockLayer::layerWithBackgroundColor(platform::Color color, platform::Size size) {
    const platform::Rect area = bounds();
    auto turning = std::make_shared<platform::View>();
    // The frame's middle is the dial's centre. On a 100 by 100 dial the hand is 1.5 by 45, which
    // gives the frame (49.25, 5, 1.5, 90) and the centre (50, 50).
    turning->setFrame(platform::Rect(area.width() / 2 - size.width / 2, area.height() / 2 - size.height, size.width,
                                     2 * size.height));
    turning->setUserInteractionEnabled(false);
    auto coloured = std::make_shared<platform::View>(platform::Rect(0, 0, size.width, size.height));
    coloured->setBackgroundColor(color);
    coloured->setCornerRadius(size.width / 2);
    turning->addSubview(coloured);
    return turning;
}

std::shared_ptr<platform::View> QV_ClockLayer::handView() const {
    if (!secondLayer_ || secondLayer_->subviews().empty()) return nullptr;
    return secondLayer_->subviews().front();
}

void QV_ClockLayer::duration(double seconds) { addMinuteAnimationWithWithAngle(0, seconds); }

void QV_ClockLayer::addMinuteAnimationWithWithAngle(double angle, double seconds) {
    if (!secondLayer_) return;
    auto turn = platform::LayerAnimation::basic("transform.rotation.z");
    // Degrees become radians and byValue is added to them: 90 degrees runs from pi/2 to 5pi/2, the
    // same position one circle later.
    turn.fromValue = angle * std::numbers::pi / 180;
    turn.byValue = 2 * std::numbers::pi;
    turn.duration = seconds;
    turn.timingFunction = platform::TimingFunction::linear();
    turn.repeatCount = 1;
    turn.removedOnCompletion = false;
    turn.fillMode = platform::FillMode::Forwards;
    secondLayer_->addAnimation(turn, kMinuteAnimationKey);
}
