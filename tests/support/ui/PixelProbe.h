#pragma once

#include "Color.h"
#include "Geometry.h"
#include "Image.h"

#include <functional>
#include <string>

// Reading rendered pixels in points: what colour lies at a point, and where
// in an area there is ink.
class PixelProbe {
public:
    explicit PixelProbe(platform::ImageRef image) : image_(std::move(image)) {}

    const platform::Image& image() const { return *image_; }
    // The colour of the pixel under a point (un-premultiplied; clear
    // outside the image).
    platform::Color at(platform::Point p) const;
    // The bounding box, in points, of the pixels inside `area` for which
    // `isInk` holds (an empty rect when none does).
    platform::Rect inkBounds(const platform::Rect& area, const std::function<bool(platform::Color)>& isInk) const;
    // Ink as "differs from `background` by more than `tolerance`".
    platform::Rect inkBounds(const platform::Rect& area, platform::Color background, double tolerance = 0.1) const;
    // How many pixels of `area` satisfy `isInk`.
    int count(const platform::Rect& area, const std::function<bool(platform::Color)>& isInk) const;

    // Each component (alpha included) within `tolerance`.
    static bool near(platform::Color a, platform::Color b, double tolerance = 0.06);
    // How many pixels of two images of one size differ at all (every pixel
    // when the sizes differ).
    static long differingPixels(const platform::Image& a, const platform::Image& b);
    // Both there, of one pixel size, and alike pixel for pixel (comparing
    // encoded files says the same at many times the cost).
    static bool samePicture(const platform::ImageRef& a, const platform::ImageRef& b);
    // A colour as "rgba(r, g, b, a)" for failure messages.
    static std::string describe(platform::Color c);

private:
    platform::ImageRef image_;
};
