#pragma once

#include <cstdint>

namespace platform {
class Button;
}

// A button's image and title placed side by side or one above the other
// with a gap (class operations; main thread).
class UIButton_QV_Button {
public:
    // The styles of layoutButtonWithEdgeInsetsStyle(); any other value gives
    // the platform's default placement (image left of the title, no gap).
    // Styles 5 and 6 stack the two centred; by their insets 5 moves the
    // title up and the image down, 6 the other way round (callers chose the
    // number by what they saw).
    static constexpr int64_t kTitleLeftImageRight = 3;
    static constexpr int64_t kImageLeftTitleRight = 4;
    static constexpr int64_t kTitleAboveImage = 5;
    static constexpr int64_t kImageAboveTitle = 6;

    // Sets the title and image edge insets for the style, `space` points
    // apart, from the image view's current frame size and the title label's
    // natural size. Set the image and the title first; the image view's
    // frame is the one of the last layout pass.
    static void layoutButtonWithEdgeInsetsStyle(platform::Button& button, int64_t style, double space);
    // The width the style needs for the button's image and title `space`
    // points apart (side by side: both and the gap; stacked: the wider).
    static double fittingWidth(platform::Button& button, int64_t style, double space);
    // Grows the button leftwards to `width` when it is narrower (a title
    // longer in another language); its right edge stays. Lays it out again.
    static void widenKeepingRightEdge(platform::Button& button, double width);
};
