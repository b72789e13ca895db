/*
 * Looks up colours and measures painted areas in a rendered image, and compares whole images.
 * Callers give areas in points, while the image is stored in pixels, so its scale is applied on
 * the way in and, for bounds, taken out again on the way back. The two area scans share one rule
 * for which pixels belong to an area.
 */
#include "PixelProbe.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

using platform::Color;
using platform::Point;
using platform::Rect;

// Rounds down to the pixel that holds the point: at scale 2, x = 10.6 gives pixel 21. Points
// outside the image read as clear.
Color PixelProbe::at(Point p) const {
    int x = static_cast<int>(std::floor(p.x * image_->scale()));
    int y = static_cast<int>(std::floor(p.y * image_->scale()));
    if (x < 0 || y < 0 || x >= image_->pixelWidth() || y >= image_->pixelHeight()) return Color::clearColor();
    return image_->pixel(x, y);
}

namespace {

// The pixel span of an area in points, clamped to the image.
void pixelSpan(const platform::Image& image, const Rect& area, int& x0, int& y0, int& x1, int& y1) {
    // Pixels touched only in part are included, and x1 and y1 are exclusive. At scale 2 an area
    // from 1.3 to 2.6 covers pixels 2 to 5. An area wholly outside leaves an empty span, so the
    // callers' loops do not run.
    double s = image.scale();
    x0 = std::max(0, static_cast<int>(std::floor(area.minX() * s)));
    y0 = std::max(0, static_cast<int>(std::floor(area.minY() * s)));
    x1 = std::min(image.pixelWidth(), static_cast<int>(std::ceil(area.maxX() * s)));
    y1 = std::min(image.pixelHeight(), static_cast<int>(std::ceil(area.maxY() * s)));
}

} // namespace

Rect PixelProbe::inkBounds(const Rect& area, const std::function<bool(Color)>& isInk) const {
    int x0, y0, x1, y1;
    pixelSpan(*image_, area, x0, y0, x1, y1);
    // The minima start at the far end and the maxima at -1, so the first ink pixel sets all four,
    // and a maxX still negative means no ink.
    int minX = x1, minY = y1, maxX = -1, maxY = -1;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (isInk(image_->pixel(x, y))) {
                minX = std::min(minX, x);
                minY = std::min(minY, y);
                maxX = std::max(maxX, x);
                maxY = std::max(maxY, y);
            }
    if (maxX < 0) return Rect();
    double s = image_->scale();
    // maxX and maxY are themselves ink, hence the + 1: pixels 4 to 7 at scale 2 give x = 2 and
    // width 2.
    return Rect(minX / s, minY / s, (maxX + 1 - minX) / s, (maxY + 1 - minY) / s);
}

Rect PixelProbe::inkBounds(const Rect& area, Color background, double tolerance) const {
    return inkBounds(area, [&](Color c) { return !near(c, background, tolerance); });
}

// The result is in pixels, not points: at scale 2 a fully inked area of 10 by 10 points counts
// 400.
int PixelProbe::count(const Rect& area, const std::function<bool(Color)>& isInk) const {
    int x0, y0, x1, y1;
    pixelSpan(*image_, area, x0, y0, x1, y1);
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (isInk(image_->pixel(x, y))) ++n;
    return n;
}

long PixelProbe::differingPixels(const platform::Image& a, const platform::Image& b) {
    // Images of different size cannot be matched pixel by pixel, so the larger pixel total is
    // returned.
    if (a.pixelWidth() != b.pixelWidth() || a.pixelHeight() != b.pixelHeight())
        return std::max(static_cast<long>(a.pixelWidth()) * a.pixelHeight(),
                        static_cast<long>(b.pixelWidth()) * b.pixelHeight());
    long n = 0;
    for (int y = 0; y < a.pixelHeight(); ++y)
        for (int x = 0; x < a.pixelWidth(); ++x) n += a.rawPixel(x, y) != b.rawPixel(x, y);
    return n;
}

// A null image equals nothing, not even another null.
bool PixelProbe::samePicture(const platform::ImageRef& a, const platform::ImageRef& b) {
    return a && b && a->pixelWidth() == b->pixelWidth() && a->pixelHeight() == b->pixelHeight() &&
           differingPixels(*a, *b) == 0;
}

bool PixelProbe::near(Color a, Color b, double tolerance) {
    // Fully transparent pixels carry no colour.
    if (a.alpha <= tolerance && b.alpha <= tolerance) return true;
    // Each channel is held to the tolerance on its own, and a difference of exactly the tolerance
    // still passes.
    return std::fabs(a.red - b.red) <= tolerance && std::fabs(a.green - b.green) <= tolerance &&
           std::fabs(a.blue - b.blue) <= tolerance && std::fabs(a.alpha - b.alpha) <= tolerance;
}

std::string PixelProbe::describe(Color c) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "rgba(%.2f, %.2f, %.2f, %.2f)", c.red, c.green, c.blue, c.alpha);
    return buf;
}
