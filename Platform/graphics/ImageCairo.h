#pragma once

// Helpers shared by Image and Canvas: Cairo surfaces over images, painting
// an image (with nine-slice stretching), blurring pixels in place, and the
// limits on bitmap sizes. Private to the graphics layer.

#include "Geometry.h"
#include "Image.h"

#include <cairo.h>

#include <cstdint>
#include <memory>

namespace platform::imagecairo {

// The largest picture decoded or made: each side and the total pixel count.
inline constexpr int64_t kMaxDecodeSide = 16384;
inline constexpr int64_t kMaxPixels = 256LL * 1024 * 1024;
// Cairo's own limit on an image surface's side.
inline constexpr int64_t kMaxSurfaceSide = 32767;

// Whether a bitmap of w x h pixels may be made; logs why not (`what` names
// the caller in the log line).
bool acceptablePixelSize(int64_t w, int64_t h, int64_t maxSide, const char* what);

// Pixels for a length in points at a scale, rounded up (a tiny excess from
// floating point does not add a pixel).
int64_t pixelsFor(double points, double scale);

// A Cairo image surface over the image's pixels (no copy). With
// `deviceScale` the surface's device scale is the image's scale, so it is
// drawn in points; without, one unit is one pixel. The image must outlive
// the surface and is only read. Destroy with cairo_surface_destroy.
cairo_surface_t* wrap(const Image& image, bool deviceScale = true);

// A copy of an image surface's pixels (flushed first).
std::shared_ptr<Image> copySurface(cairo_surface_t* surface, double scale);

// Paints `image` into `r` (user space of `cr`) with the given alpha. When
// `honourCapInsets` and the image is stretchable, it is drawn in nine
// slices: corners at their own size, edges stretched along one axis, the
// middle along both.
void paintImage(cairo_t* cr, const Image& image, const Rect& r, double alpha, bool honourCapInsets);

// Blurs the pixels of the rectangle x, y, w, h of a 4-byte-per-pixel
// buffer in place: three box passes, close to a Gaussian of standard
// deviation radius / 2 (a blur radius as style sheets mean it), all in
// pixels. Samples outside the rectangle are clamped to its edge.
void blurArgb(uint8_t* data, int stride, int x, int y, int w, int h, double radius);
// The same for a one-byte-per-pixel (alpha) buffer.
void blurAlpha(uint8_t* data, int stride, int x, int y, int w, int h, double radius);
// How far (pixels) such a blur spreads ink; 0 when it does nothing.
int blurReach(double radius);

} // namespace platform::imagecairo
