#pragma once

#include "Button.h"
#include "Color.h"
#include "Label.h"
#include "View.h"

#include <cstdint>
#include <memory>
#include <string>

// A circular progress ring: an optional outer padding ring, the track, and
// the active arc from the top (clockwise, or anticlockwise), with round
// ends when lineStyle is 1, plus a big value label and a description
// button for the owner to fill. Angles in degrees: 0 points right and they
// grow clockwise on screen, so -90 is the top. Radii are single precision.
// Every drawn value redraws when set. Main thread only.
class YJCircleView : public platform::View {
public:
    // How far the active arc's start moves on when it has round ends.
    static constexpr double kRoundEndShift = 5;
    static constexpr double kValueFontSize = 50;
    static constexpr const char* kValueFontName = "DINSchrift";

    // A square as wide as the frame; the ring a tenth of that wide.
    static std::shared_ptr<YJCircleView> initWithFrame(platform::Rect frame);
    // Use initWithFrame(): the labels are added once the view is owned.
    explicit YJCircleView(platform::Rect frame);
    ~YJCircleView() override;
    std::string className() const override { return "YJCircleView"; }

    bool anticlockwise() const { return anticlockwise_; }
    void setAnticlockwise(bool anticlockwise);
    double paddingWidth() const { return paddingWidth_; }
    void setPaddingWidth(double width);
    double circleWidth() const { return circleWidth_; }
    void setCircleWidth(double width);
    platform::Color paddingStrokeColor() const { return paddingStrokeColor_; }
    void setPaddingStrokeColor(platform::Color color);
    platform::Color circleStrokeColor() const { return circleStrokeColor_; }
    void setCircleStrokeColor(platform::Color color);
    platform::Color activeCircleStrokeColor() const { return activeCircleStrokeColor_; }
    void setActiveCircleStrokeColor(platform::Color color);
    // 0 plain ends, 1 round ends.
    int64_t lineStyle() const { return lineStyle_; }
    void setLineStyle(int64_t style);
    // The active arc's length.
    double degrees() const { return degrees_; }
    void setDegrees(double degrees);
    // Progress as a fraction: degrees become 360 above 1, else percent x 360.
    double percent() const { return percent_; }
    void setPercent(double percent);

    // The size factor of the value label and the description button, read
    // when they are first made.
    double scale = 1;
    // The big centred value, made (and added) on first use.
    std::shared_ptr<platform::Label> valueLabel();
    // A unit label slot for the owner.
    std::shared_ptr<platform::Label> unitLabel;
    // The description under the value, made (and added) on first use.
    std::shared_ptr<platform::Button> descButton();
    // The side of the square.
    double width() const { return width_; }
    double height() const { return height_; }

    void draw(platform::Canvas& canvas, const platform::Rect& bounds) override;

private:
    bool anticlockwise_ = false;
    double paddingWidth_ = 0;
    double circleWidth_ = 0;
    platform::Color paddingStrokeColor_ = platform::Color::blackColor();
    platform::Color circleStrokeColor_ = platform::Color::blackColor();
    platform::Color activeCircleStrokeColor_ = platform::Color::blackColor();
    int64_t lineStyle_ = 0;
    double degrees_ = 0;
    double percent_ = 0;
    double width_ = 0;
    double height_ = 0;
    std::shared_ptr<platform::Label> valueLabel_;
    std::shared_ptr<platform::Button> descButton_;
};
