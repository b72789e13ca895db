// The view snapshots of Photo (they need the view layer).
#include "Photo.h"

#include "Canvas.h"
#include "Screen.h"
#include "View.h"

#include <cmath>

using platform::ImageRef;

ImageRef Photo::screenshot(const std::shared_ptr<platform::View>& view) {
    if (!view) return nullptr;
    return screenshotWithRect(view, view->bounds());
}

ImageRef Photo::screenshotWithRect(const std::shared_ptr<platform::View>& view, const platform::Rect& rect) {
    // The finite tests catch what the sign tests let through: a NaN side is not <= 0, and neither
    // is an infinite one.
    if (!view || !std::isfinite(rect.x()) || !std::isfinite(rect.y()) || !std::isfinite(rect.width()) ||
        !std::isfinite(rect.height()) || rect.width() <= 0 || rect.height() <= 0)
        return nullptr;
    const double scale = platform::Screen::scale();
    auto hierarchy = view->renderToImage(scale);
    return platform::Image::fromDrawing(rect.size, scale, [&](platform::Canvas& canvas) {
        // Moves the rectangle's origin to the bitmap's corner: with a rectangle at (10, 20), the
        // view's point (10, 20) lands on (0, 0). It has to come before the drawing it shifts.
        canvas.translate(-rect.x(), -rect.y());
        // A missing rendering leaves the bitmap transparent rather than making the result null.
        if (hierarchy) canvas.drawImage(*hierarchy, view->bounds());
    });
}

ImageRef Photo::snapshot(const std::shared_ptr<platform::View>& view) {
    if (!view) return nullptr;
    view->layoutIfNeeded();
    return view->renderToImage(platform::Screen::scale());
}

ImageRef Photo::viewSnapshot(const std::shared_ptr<platform::View>& view, const platform::Rect&) {
    if (!view) return nullptr;
    return view->renderToImage(platform::Screen::scale());
}
