#pragma once

#include "View.h"

#include <memory>
#include <string>

// A round dial with one red hand that turns once over a given duration.
//
// The dial and the hand are views standing for layers. The hand turns about
// the middle of its bottom edge (its anchor point (0.5, 1)), which sits on
// the dial's centre. Views turn about their own centre, so the hand is a
// clear view twice the hand's length, centred on the dial, with the red
// hand in its upper half (handView()). Main thread only.
class QV_ClockLayer : public platform::View {
public:
    static constexpr const char* kMinuteAnimationKey = "MinuteAnimationKey";
    static constexpr double kHandWidth = 1.5;
    // The hand's length as a share of the dial's width.
    static constexpr double kHandLength = 0.45;

    // Builds the dial and the hand.
    static std::shared_ptr<QV_ClockLayer> initWithFrame(platform::Rect frame);
    // Use initWithFrame(): the layers are added once the view is owned.
    explicit QV_ClockLayer(platform::Rect frame);
    ~QV_ClockLayer() override;
    std::string className() const override { return "QV_ClockLayer"; }

    // Builds the dial and the hand again (the old ones go).
    void startClock();
    // One turn over `seconds`, starting at 12 o'clock.
    void duration(double seconds);
    // Turns the hand by a full circle from `angle` degrees clockwise from
    // 12 o'clock over `seconds`, at an even pace, once, staying at its end
    // (key kMinuteAnimationKey).
    void addMinuteAnimationWithWithAngle(double angle, double seconds);
    // A new layer of the colour and size, anchored at the middle of its
    // bottom edge on the dial's centre, its corners rounded by half its
    // width (see above: the returned view is twice as high, clear, with the
    // coloured part on top).
    std::shared_ptr<platform::View> layerWithBackgroundColor(platform::Color color, platform::Size size);

    // The dial: the view's bounds, a 1-point grey rim, round.
    const std::shared_ptr<platform::View>& bgLayer() const { return bgLayer_; }
    // The hand's turning view, a sublayer of the dial.
    const std::shared_ptr<platform::View>& secondLayer() const { return secondLayer_; }
    // The red part of the hand.
    std::shared_ptr<platform::View> handView() const;

private:
    void buildLayers();

    std::shared_ptr<platform::View> bgLayer_;
    std::shared_ptr<platform::View> secondLayer_;
};
