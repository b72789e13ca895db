// The operations of ImageResize on views (they need the view layer).
#include "ImageResize.h"

#include "Canvas.h"
#include "Log.h"
#include "View.h"

using platform::ImageRef;
using platform::Size;

namespace {

// The view's frame size; nothing for no view.
Size frameSizeOf(const std::shared_ptr<platform::View>& view) { return view ? view->frame().size : Size{}; }

} // namespace

ImageRef ImageResize::imageFitInView(const ImageRef& image, const std::shared_ptr<platform::View>& view) {
    return imageFitInSize(image, frameSizeOf(view));
}

ImageRef ImageResize::imageCenterInView(const ImageRef& image, const std::shared_ptr<platform::View>& view) {
    return imageCenterInSize(image, frameSizeOf(view));
}

ImageRef ImageResize::imageFillView(const ImageRef& image, const std::shared_ptr<platform::View>& view) {
    return imageFillSize(image, frameSizeOf(view));
}

ImageRef ImageResize::imageFromView(const std::shared_ptr<platform::View>& view) {
    const Size size = frameSizeOf(view);
    if (!(size.width > 0) || !(size.height > 0)) return nullptr;
    // The view's own bounds drawn from the top-left corner of a bitmap of
    // its frame size (they differ only under a transform).
    const ImageRef hierarchy = view->renderToImage(1.0);
    return platform::Image::fromDrawing(size, 1.0, [&](platform::Canvas& canvas) {
        if (hierarchy) canvas.drawImage(*hierarchy, platform::Rect(platform::Point{}, hierarchy->size()));
    });
}

ImageRef ImageResize::getImageFromView(const std::shared_ptr<platform::View>& view) { return imageFromView(view); }

bool ImageResize::saveImageFromView(const std::string& path, const std::shared_ptr<platform::View>& view) {
    const ImageRef snapshot = imageFromView(view);
    if (!snapshot) {
        ZPLOG_WARN("image resize: no view to save, or an empty one; nothing saved");
        return false;
    }
    return writeJpeg(snapshot, path, kViewJpegQuality);
}
