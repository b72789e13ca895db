/*
 * Draws a progress ring in up to three strokes: the padding ring, the whole track inside it, then
 * the active arc over the track. The setters store a value and ask for a redraw, and draw() works
 * out the ring's geometry anew each time, so they may come in any order. The side length is fixed
 * at construction. The two subviews are laid out once, on first request, and the button is placed
 * from the label's frame, so asking for the button makes the label too.
 */
#include "YJCircleView.h"

#include "Canvas.h"
#include "Font.h"
#include "QV_ZPConstant.h"

#include <cmath>
#include <numbers>

namespace {

double circleRadians(double degrees) { return degrees * std::numbers::pi / 180; }

} // namespace

std::shared_ptr<YJCircleView> YJCircleView::initWithFrame(platform::Rect frame) {
    return std::make_shared<YJCircleView>(frame);
}

// The frame's height is ignored: a 100 x 60 frame gives a 100 x 100 view with a ring 10 wide.
YJCircleView::YJCircleView(platform::Rect frame)
    : View(platform::Rect(frame.origin, platform::Size{frame.width(), frame.width()})) {
    width_ = frame.width();
    height_ = width_;
    paddingWidth_ = 0;
    circleWidth_ = width_ / 10;
    lineStyle_ = 0;
}

YJCircleView::~YJCircleView() = default;

void YJCircleView::setAnticlockwise(bool anticlockwise) {
    anticlockwise_ = anticlockwise;
    setNeedsDisplay();
}

void YJCircleView::setPaddingWidth(double width) {
    paddingWidth_ = width;
    setNeedsDisplay();
}

void YJCircleView::setCircleWidth(double width) {
    circleWidth_ = width;
    setNeedsDisplay();
}

void YJCircleView::setPaddingStrokeColor(platform::Color color) {
    paddingStrokeColor_ = color;
    setNeedsDisplay();
}

void YJCircleView::setCircleStrokeColor(platform::Color color) {
    circleStrokeColor_ = color;
    setNeedsDisplay();
}

void YJCircleView::setActiveCircleStrokeColor(platform::Color color) {
    activeCircleStrokeColor_ = color;
    setNeedsDisplay();
}

void YJCircleView::setLineStyle(int64_t style) {
    lineStyle_ = style;
    setNeedsDisplay();
}

void YJCircleView::setDegrees(double degrees) {
    degrees_ = degrees;
    setNeedsDisplay();
}

// The raw value is kept while the angle is capped: 0.25 gives 90 degrees, and 1.5 stays 1.5 in
// percent_ but draws 360. setDegrees() alone leaves percent_ as it was.
void YJCircleView::setPercent(double percent) {
    percent_ = percent;
    setDegrees(percent > 1 ? 360 : percent * 360);
}

std::shared_ptr<platform::Label> YJCircleView::valueLabel() {
    if (!valueLabel_) {
        valueLabel_ = std::make_shared<platform::Label>(platform::Rect((width_ - 110 * scale) / 2,
                                                                       (height_ - 40 * scale) / 2 + 10 * scale,
                                                                       110 * scale, 40 * scale));
        valueLabel_->setTextAlignment(platform::TextAlignment::Center);
        valueLabel_->setFont(platform::Font::named(kValueFontName, kValueFontSize));
        valueLabel_->setTextColor(platform::Color::whiteColor());
        addSubview(valueLabel_);
    }
    return valueLabel_;
}

std::shared_ptr<platform::Button> YJCircleView::descButton() {
    if (!descButton_) {
        // The padding and ring widths are read just this once, so set them, and scale, before the
        // first call.
        const double y = valueLabel()->frame().maxY() - 10 - (width_ / 2 - paddingWidth_ - circleWidth_) / 2 -
                         20 * scale;
        descButton_ = std::make_shared<platform::Button>(platform::Rect((width_ - 100) / 2, y, 100, 20));
        descButton_->titleLabel()->setFont(platform::Font::systemFont(12 * scale));
        descButton_->titleLabel()->setTextAlignment(platform::TextAlignment::Center);
        descButton_->setTitleColor(platform::Color::white(1, 0.6));
        descButton_->setTitle(localized("YJCircleView_TodayMileage"));
        addSubview(descButton_);
    }
    return descButton_;
}

void YJCircleView::draw(platform::Canvas& canvas, const platform::Rect& bounds) {
    View::draw(canvas, bounds);
    const platform::Point centre{this->bounds().midX(), this->bounds().midY()};
    if (paddingWidth_ > 0) {
        // A stroke straddles its path, so the radius is half a line width in from the edge: side
        // 200 and padding 10 give 95, painting from 90 to 100.
        const float outer = static_cast<float>(width_ / 2 - paddingWidth_ / 2);
        canvas.beginPath();
        canvas.arc(centre, outer, 0, 2 * std::numbers::pi);
        canvas.setLineWidth(paddingWidth_);
        canvas.setStrokeColor(paddingStrokeColor_);
        canvas.strokePath();
    }
    // With a ring width of 20 as well, this is 100 - 10 - 10 = 80, painting 70 to 90, flush with
    // the padding ring.
    const float radius = static_cast<float>(width_ / 2 - paddingWidth_ - circleWidth_ / 2);
    canvas.beginPath();
    canvas.arc(centre, radius, 0, 2 * std::numbers::pi);
    canvas.setLineWidth(circleWidth_);
    canvas.setStrokeColor(circleStrokeColor_);
    canvas.strokePath();

    const double d = degrees_;
    if (d <= 0) return;
    // The arc is given from the smaller angle to the larger in both directions; only the side of
    // the top changes. For 90 degrees it is -90 to 0 clockwise and -180 to -90 anticlockwise.
    double start = anticlockwise_ ? -90 - d : -90;
    const double end = anticlockwise_ ? -90 : d - 90;
    // A full ring has no ends to round, so it gets neither shift nor dots.
    const bool roundEnds = lineStyle_ == 1 && d != 360;
    if (roundEnds) start += kRoundEndShift;
    // An arc shorter than the shift leaves only its round ends (drawing
    // from past its end would wrap round the whole ring).
    if (start < end) {
        canvas.beginPath();
        canvas.arc(centre, radius, circleRadians(start), circleRadians(end));
        canvas.setLineWidth(circleWidth_);
        canvas.setStrokeColor(activeCircleStrokeColor_);
        canvas.strokePath();
    }
    if (!roundEnds) return;
    const float dot = static_cast<float>(circleWidth_ / 2);
    // Each dot is as wide as the ring and centred on its middle line, so its outer half forms the
    // round end.
    for (double angle : {start, end}) {
        const double a = circleRadians(angle);
        const platform::Point at{centre.x + radius * std::cos(a), centre.y + radius * std::sin(a)};
        canvas.fillEllipse(platform::Rect(at.x - dot, at.y - dot, 2 * dot, 2 * dot), activeCircleStrokeColor_);
    }
}
