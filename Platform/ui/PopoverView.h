#pragma once

#include "Color.h"
#include "View.h"

#include <functional>
#include <memory>
#include <string>

namespace platform {

// Where the arrow of a pop-over bubble sits, numbered clockwise round the
// bubble from its top-left corner: three places on each edge (near the
// edge's start, its middle, near its end). The arrow points away from the
// bubble, so "Right" (5) is a bubble standing left of the point it shows
// from, its arrow in the middle of its right edge.
enum class PopoverArrowDirection : int {
    None = 0, // no arrow: the bubble's top-left corner is the point
    UpLeft = 1,
    Up = 2,
    UpRight = 3,
    RightUp = 4,
    Right = 5,
    RightDown = 6,
    DownRight = 7,
    Down = 8,
    DownLeft = 9,
    LeftDown = 10,
    Left = 11,
    LeftUp = 12,
};

// A pop-over bubble: a rounded body of a given size with an arrow whose tip
// is the point the bubble shows from, drawn with Cairo. What the bubble
// shows goes into contentView(), which covers the body and is clipped to
// its rounded shape. The bubble is shown in a container (its frame is in
// the container's coordinates) with a short fade and goes with one; it
// never closes itself. Main thread only.
class PopoverView : public View {
public:
    static constexpr double kArrowLength = 8;
    static constexpr double kArrowWidth = 16;
    // From a corner of the body to the middle of an arrow placed near it.
    static constexpr double kArrowCornerDistance = 20;
    static constexpr double kDefaultCornerRadius = 4;
    static constexpr double kFadeDuration = 0.15;
    // The default body colour (76, 81, 84).
    static Color defaultBubbleColor() { return Color::fromRgb(0x4C5154); }

    // The bubble whose arrow tip is `point` (in the coordinates of the
    // container it will be shown in), its body width x height.
    static std::shared_ptr<PopoverView> make(Point point, double width, double height, PopoverArrowDirection direction);
    // The same with the direction as its number; a number outside the
    // list gives a bubble without an arrow.
    static std::shared_ptr<PopoverView> make(Point point, double width, double height, int direction);
    static PopoverArrowDirection arrowDirectionFromNumber(int number);

    // Use make(): the content view is added once the bubble is owned.
    PopoverView(Point point, Size bodySize, PopoverArrowDirection direction);
    ~PopoverView() override;
    std::string className() const override { return "PopoverView"; }

    PopoverArrowDirection arrowDirection() const { return direction_; }
    // The arrow's tip in the container's coordinates (where the bubble
    // shows from), and in the bubble's own.
    Point arrowPoint() const { return point_; }
    Point arrowTipInBounds() const { return tip_; }
    // The rounded body in the bubble's own coordinates.
    Rect bodyRect() const { return body_; }
    const std::shared_ptr<View>& contentView() const { return content_; }

    Color bubbleColor() const { return bubbleColor_; }
    void setBubbleColor(Color color);
    double bubbleCornerRadius() const { return bubbleCornerRadius_; }
    // The body's corners and the content view's clipping.
    void setBubbleCornerRadius(double radius);

    // Adds the bubble to the container and fades it in.
    void showInView(const std::shared_ptr<View>& container);
    // Fades the bubble out and takes it out of its container; then
    // `completion`. Nothing to do when it is not shown.
    void dismiss(std::function<void()> completion = {});
    bool isShowing() const { return showing_; }
    // The back key fades the bubble out.
    bool handleBack() override {
        if (!showing_) return false;
        dismiss();
        return true;
    }

    void draw(Canvas& canvas, const Rect& bounds) override;

private:
    void place();

    Point point_;
    Size bodySize_;
    PopoverArrowDirection direction_;
    Rect body_;
    Point tip_;
    Color bubbleColor_ = defaultBubbleColor();
    double bubbleCornerRadius_ = kDefaultCornerRadius;
    std::shared_ptr<View> content_;
    bool showing_ = false;
};

using PopoverViewRef = std::shared_ptr<PopoverView>;

} // namespace platform
