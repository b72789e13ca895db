#pragma once

// One floating heart of a live room: drawn with Cairo in a random colour
// with a white outline; once added to its parent it pops in, tilts a little,
// floats up along a random curve and fades out within 6 s, then leaves the
// parent. Its position, scaling and rotation refer to the middle of its
// bottom edge (setPosition), as the room places it.

#include "Color.h"
#include "LayerAnimationPath.h"
#include "LiveRandomSource.h"
#include "RunLoop.h"
#include "View.h"

#include <memory>

class DMHeartFlyView : public platform::View {
public:
    static constexpr double kFadeDuration = 6;
    static constexpr double kPopDuration = 0.5;

    // The colours are chosen here, from `random` (the shared source when
    // null), which also draws the tilt and the path later.
    static std::shared_ptr<DMHeartFlyView> initWithFrame(platform::Rect frame,
                                                         std::shared_ptr<LiveRandomSource> random = nullptr);
    std::string className() const override { return "DMHeartFlyView"; }

    // The point the heart stands on: the middle of its bottom edge.
    void setPosition(platform::Point position);
    platform::Point position() const { return position_; }

    // Runs the whole flight in `parent`, which the heart was added to, and
    // removes the heart when the fade ends.
    void animateInView(const std::shared_ptr<platform::View>& parent);

    platform::Color strokeColor() const { return strokeColor_; }
    platform::Color fillColor() const { return fillColor_; }

    // What animateInView drew for this flight.
    struct Flight {
        double tilt = 0;             // radians at the end of the 6 s
        platform::Point start, end;  // of the path, in the parent
        platform::Point control1, control2;
        double pathDuration = 0;     // seconds along the path
    };
    const Flight& flight() const { return flight_; }

    void draw(platform::Canvas& canvas, const platform::Rect& bounds) override;
    // The heart's outline in a rectangle of the given size.
    static void drawHeartInRect(platform::Canvas& canvas, const platform::Rect& rect);

private:
    explicit DMHeartFlyView(platform::Rect frame) : View(frame) {}
    // Puts the heart where the flight has it `elapsed` seconds in.
    void step(double elapsed);
    void place(platform::Point position, double scale, double rotation, double alpha);

    platform::Color strokeColor_ = platform::Color::whiteColor();
    platform::Color fillColor_;
    platform::Point position_;
    std::shared_ptr<LiveRandomSource> random_;
    Flight flight_;
    platform::LayerAnimationPath path_;
    double startTime_ = 0;
    platform::TimerToken frames_;
    platform::TimerToken end_;
};
