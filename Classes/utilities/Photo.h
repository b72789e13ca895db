#pragma once

#include "Color.h"
#include "Geometry.h"
#include "Image.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class View;
}

// Image helpers the screens share: JPEG data at fixed qualities, Base64 text
// of an image and back, crops, scalings, rotations, tints, one-colour images
// and view snapshots. Class operations only; the image operations take the
// image as their first argument.
//
// Images may be null: every operation answers null (or empty data) for a
// null or unusable image, and for sizes that make no bitmap. A "context of
// size S" is a transparent bitmap of S points at scale 1 unless said; the
// device scale is platform::Screen::scale(). Crops keep whole pixels and
// give images of scale 1.
//
// The view snapshots (the last group) are defined in Photo+UI.cpp, built
// into the app library; the core never calls them.
class Photo {
public:
    // How the image is laid over the colour in imageWithTintColorBlendMode().
    enum class BlendMode { Normal, Multiply, Screen, Overlay, Darken, Lighten, DestinationIn };

    // ---- data and text ----------------------------------------------------------
    // JPEG of the image redrawn at its own size (whole points, scale 1):
    // quality 1.0 for the original, else 0.4.
    static std::string image2Data(const platform::ImageRef& image, bool isOriginal);
    // Base64 (standard alphabet, no line breaks) of a JPEG of the image at a
    // third of its size; the quality comes from "imagesize" of
    // Documents/systeminfo.plist ("小" 0.2, "中" 0.5, "大" 0.7, else 0.1).
    // Empty for no image.
    static std::string image2String(const platform::ImageRef& image);
    // The image in Base64 text; null for text or bytes that are not one.
    static platform::ImageRef string2Image(const std::string& text);
    // The image stretched over a bitmap of the size (whole pixels) clipped
    // to a rounded rectangle with corners of radius 10.
    static platform::ImageRef createRoundedRectImage(const platform::ImageRef& image, platform::Size size);
    // The image scaled to cover W x H, keeping its shape, and the centre
    // W x H cut out: always W x H points at scale 1.
    static platform::ImageRef scaleImage(const platform::ImageRef& image, int32_t width, int32_t height);
    // scaleImage() of the decoded data, as JPEG at quality 1.0; empty for
    // data that is not an image.
    static std::string scaleData(std::string_view data, int32_t width, int32_t height);

    // ---- crops, scalings, rotations ------------------------------------------
    // The pixels of the rectangle (in pixels, clipped to the image).
    static platform::ImageRef imageAtRect(const platform::ImageRef& image, const platform::Rect& pixels);
    // Fills the size keeping the shape, centred, the overflow cut off.
    static platform::ImageRef imageByScalingProportionallyToMinimumSize(const platform::ImageRef& image,
                                                                        platform::Size target);
    // Fits into the size keeping the shape, centred, the rest transparent.
    static platform::ImageRef imageByScalingProportionallyToSize(const platform::ImageRef& image,
                                                                 platform::Size target);
    // Stretched to the size.
    static platform::ImageRef imageByScalingToSize(const platform::ImageRef& image, platform::Size target);
    // Stretched to its size times the factor.
    static platform::ImageRef imageByScalingToScale(const platform::ImageRef& image, double scale);
    // The centre crop with the shape of `target`, not scaled.
    static platform::ImageRef cutImageBy(const platform::ImageRef& image, platform::Size target);
    static platform::ImageRef imageRotatedByRadians(const platform::ImageRef& image, double radians);
    // Turned clockwise by the angle into the bounding box of the turned
    // image (scale 1).
    static platform::ImageRef imageRotatedByDegrees(const platform::ImageRef& image, double degrees);

    // ---- boxes and comparison ---------------------------------------------------
    // The image shrunk to fit the box keeping its shape; the image itself
    // when it already fits or the box has a side of 0.
    static platform::ImageRef getLimitImage(const platform::ImageRef& image, platform::Size box);
    // The centre of the image cut to the box where the image exceeds it;
    // the image itself when it fits or the box has a side of 0.
    static platform::ImageRef getClickImage(const platform::ImageRef& image, platform::Size box);
    // Both images give the same PNG bytes.
    static bool isEaqualToImage(const platform::ImageRef& image, const platform::ImageRef& other);

    // ---- tints and colours --------------------------------------------------------
    // A flat silhouette in the colour: the image's own transparency kept.
    static platform::ImageRef imageWithTintColor(const platform::ImageRef& image, platform::Color color);
    // The colour laid over the image's shading ("overlay"), cut by its
    // transparency.
    static platform::ImageRef imageWithGradientTintColor(const platform::ImageRef& image, platform::Color color);
    // The colour filled at the image's size (device scale), the image drawn
    // over it with the mode, then (for every mode but DestinationIn) the
    // result cut by the image's transparency.
    static platform::ImageRef imageWithTintColorBlendMode(const platform::ImageRef& image, platform::Color color,
                                                          BlendMode mode);
    // A 1 x 1 image of the colour.
    static platform::ImageRef createImageWithColor(platform::Color color);
    // The image stretched to the size at device scale.
    static platform::ImageRef scaleToSize(const platform::ImageRef& image, platform::Size size);
    // The image stretched to its size times the factor at device scale.
    static platform::ImageRef scaleImage(const platform::ImageRef& image, float scale);

    // ---- view snapshots (Photo+UI.cpp) ------------------------------------------
    // screenshotWithRect() of the view's bounds.
    static platform::ImageRef screenshot(const std::shared_ptr<platform::View>& view);
    // The view's hierarchy drawn in its bounds into a bitmap of the
    // rectangle's size at device scale moved by minus its origin, without
    // laying out first; null for an empty rectangle.
    static platform::ImageRef screenshotWithRect(const std::shared_ptr<platform::View>& view,
                                                 const platform::Rect& rect);
    // The view's bounds at device scale, after pending layout.
    static platform::ImageRef snapshot(const std::shared_ptr<platform::View>& view);
    // The view's bounds at device scale; the rectangle is not used.
    static platform::ImageRef viewSnapshot(const std::shared_ptr<platform::View>& view, const platform::Rect& rect);
};
