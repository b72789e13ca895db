// The image-view operations of FileInfo (they need the view layer).
#include "FileInfo.h"

#include "ImageView.h"
#include "WorkerPool.h"

namespace {

// The (cached) first frame read on the worker pool, then set on the view on
// the main loop while the view is still there.
void showFirstFrame(const std::optional<std::string>& pathOrUrl,
                    const std::shared_ptr<platform::ImageView>& imageView, bool square) {
    if (!pathOrUrl) return;
    std::weak_ptr<platform::ImageView> view = imageView;
    platform::WorkerPool::shared().submit<platform::ImageRef>(
        FileInfo::firstImageTask(*pathOrUrl), [view, square](platform::ImageRef frame) {
            if (!frame) return;
            if (auto shown = view.lock()) shown->setImage(square ? FileInfo::centreSquare(frame) : frame);
        });
}

} // namespace

void FileInfo::getFirstImageFromVideoImageView(const std::optional<std::string>& pathOrUrl,
                                               const std::shared_ptr<platform::ImageView>& imageView) {
    showFirstFrame(pathOrUrl, imageView, true);
}

void FileInfo::getFullFirstImageFromVideo(const std::optional<std::string>& pathOrUrl,
                                          const std::shared_ptr<platform::ImageView>& imageView) {
    showFirstFrame(pathOrUrl, imageView, false);
}
