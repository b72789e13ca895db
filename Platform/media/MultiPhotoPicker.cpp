/*
 * Checks a confirmed selection and looks up its assets in the caller's thread, then reads the
 * pictures on the worker pool into one shared result, which the completion hands to deliver.
 */
#include "MultiPhotoPicker.h"

#include "WorkerPool.h"

#include <algorithm>
#include <set>

namespace platform {

std::shared_ptr<MultiPhotoPicker> MultiPhotoPicker::make(Options options) {
    return std::shared_ptr<MultiPhotoPicker>(new MultiPhotoPicker(std::move(options)));
}

std::vector<PhotoLibrary::Asset> MultiPhotoPicker::assets() const {
    return PhotoLibrary::assets(options_.allowsVideo ? PhotoLibrary::Filter::All : PhotoLibrary::Filter::Photos);
}

bool MultiPhotoPicker::choose(const std::vector<std::string>& identifiers, bool fullQuality) {
    if (!isPresented() || isFinished()) return false;
    // A negative maxCount counts as 0, so the cast cannot turn it into a huge limit.
    if (identifiers.empty() || identifiers.size() > static_cast<size_t>(std::max(options_.maxCount, 0)))
        return false;
    if (std::set<std::string>(identifiers.begin(), identifiers.end()).size() != identifiers.size()) return false;
    auto result = std::make_shared<MultiPhotoPickerResult>();
    result->fullQuality = fullQuality;
    for (const auto& identifier : identifiers) {
        const auto asset = PhotoLibrary::asset(identifier);
        if (!asset || (asset->isVideo() && !options_.allowsVideo)) return false;
        result->items.push_back({*asset, nullptr, nullptr, std::nullopt});
    }
    // Comes after the other checks, so a refused selection leaves the picker unanswered and choose
    // can be called again.
    if (!takeAnswer()) return false;
    const Size thumbnailSize = options_.thumbnailSize;
    // The completion holds the picker itself, so it lives until its result is delivered even if
    // the app drops it.
    WorkerPool::shared().run(
        [result, thumbnailSize] {
            for (auto& item : result->items) {
                // Read once for both the thumbnail and the full image.
                const auto picture = PhotoLibrary::image(item.asset); // a video's first frame
                item.thumbnail = PhotoLibrary::scaledToFill(picture, thumbnailSize);
                if (!item.asset.isPhoto()) continue;
                item.image = picture;
                if (item.asset.isGif()) item.gifData = PhotoLibrary::data(item.asset);
            }
        },
        [self = shared_from_this(), result] { self->deliver(*result); });
    return true;
}

} // namespace platform
