#pragma once

#include <cstdint>

namespace platform {

// The one smoothing of pictures in the media layer: the live publisher's
// beauty filter and the camera's bilateral stage both run it.
//
// Edge-preserving smoothing (a bilateral filter applied along the rows,
// then down the columns) of 8-bit pixels in place, `stride` bytes a row,
// the picture's edge pixels repeated outwards. Each pixel becomes the
// weighted mean of the 2 radius + 1 pixels around it on the line; a
// neighbour weighs its place's weight (all alike, or a Gaussian of
// sigma radius / 2) times 1 - min(1, d x distanceNormalizationFactor), d
// the mean difference of its colour channels from the pixel's (0...1). A factor of 0 is a plain mean; the larger it is, the smaller
// the differences that still smooth, and at FLT_MAX nothing changes.
struct Smoothing {
    int radius = 1;
    double distanceNormalizationFactor = 0;
    bool gaussian = false;
};

// What the bytes are: one plane of luma (a byte a pixel), or premultiplied
// ARGB32 (its blue, green and red bytes smoothed, alpha kept).
enum class SmoothedPixels { Luma, Argb32 };

void smoothPixels(uint8_t* pixels, int width, int height, int stride, SmoothedPixels kind,
                  const Smoothing& smoothing);

// The live publisher's beauty filter: the luma plane, each pixel the mean
// of the (2 radius + 1)^2 pixels around it (smoothPixels at factor 0).
// Blemishes and fine grain soften; flat areas stay as they are.
void smoothLuma(uint8_t* luma, int width, int height, int stride, int radius);

} // namespace platform
