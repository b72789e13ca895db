/*
 * Turns one chosen photo identifier into a delivered result. choose() loads the photo and, when
 * editing is on, cuts the square into a local result, and claims the picker's answer after the
 * last check.
 */
#include "ImagePicker.h"

#include <algorithm>
#include <cmath>

namespace platform {

std::shared_ptr<ImagePicker> ImagePicker::make(Options options) {
    return std::shared_ptr<ImagePicker>(new ImagePicker(options));
}

std::vector<PhotoLibrary::Asset> ImagePicker::assets() const {
    return PhotoLibrary::assets(PhotoLibrary::Filter::Photos);
}

bool ImagePicker::choose(const std::string& identifier, std::optional<Rect> crop) {
    if (!isPresented() || isFinished()) return false;
    const auto asset = PhotoLibrary::asset(identifier);
    if (!asset || !asset->isPhoto()) return false;
    ImagePickerResult result{*asset, PhotoLibrary::image(*asset), nullptr, Rect()};
    if (!result.originalImage) return false;
    if (options_.allowsEditing) {
        const double w = result.originalImage->pixelWidth(), h = result.originalImage->pixelHeight();
        if (!crop) {
            // A 401 x 300 photo gives side 300 and a left edge of floor(50.5) = 50, so the default
            // crop starts on a whole pixel.
            const double side = std::min(w, h);
            crop = Rect(std::floor((w - side) / 2), std::floor((h - side) / 2), side, side);
        }
        const Rect& r = *crop;
        if (r.width() <= 0 || r.width() != r.height() || r.minX() < 0 || r.minY() < 0 || r.maxX() > w ||
            r.maxY() > h)
            return false;
        result.editedImage = result.originalImage->cropped(r);
        if (!result.editedImage) return false;
        result.cropRect = r;
    }
    // Comes after the checks on photo and crop, because a refused choice must leave the picker
    // open for another try.
    if (!takeAnswer()) return false;
    deliver(result);
    return true;
}

} // namespace platform
