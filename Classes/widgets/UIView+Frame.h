#pragma once

#include "Geometry.h"

namespace platform {
class View;
}

// A view's frame read and set one value at a time (points). Each setter
// replaces that one value and keeps the rest of the frame (or, for the
// centre, the other coordinate). Class operations on any view; main thread.
class UIView_Frame {
public:
    static double x(const platform::View& view);
    static double y(const platform::View& view);
    static double width(const platform::View& view);
    static double height(const platform::View& view);
    static double centerX(const platform::View& view);
    static double centerY(const platform::View& view);
    static platform::Size size(const platform::View& view);

    static void setX(platform::View& view, double x);
    static void setY(platform::View& view, double y);
    static void setWidth(platform::View& view, double width);
    static void setHeight(platform::View& view, double height);
    static void setCenterX(platform::View& view, double centerX);
    static void setCenterY(platform::View& view, double centerY);
    // The frame's origin stays.
    static void setSize(platform::View& view, platform::Size size);
};
