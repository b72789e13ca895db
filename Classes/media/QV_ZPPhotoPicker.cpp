/*
 * Runs the platform's multi-photo picker and turns its answer into a request to the shared
 * PickedPhotosMaker. The present method copies the options across and holds a strong reference to
 * this object, so a caller may drop its own pointer while the picker is open. A pick or a cancel
 * ends that hold, and a pick goes on to deliver.
 */
#include "QV_ZPPhotoPicker.h"

#include "MultiPhotoPicker.h"

std::shared_ptr<QV_ZPPhotoPicker> QV_ZPPhotoPicker::make(Options options) {
    return std::shared_ptr<QV_ZPPhotoPicker>(new QV_ZPPhotoPicker(std::move(options)));
}

bool QV_ZPPhotoPicker::present() {
    maker = PickedPhotosMaker::sharedInstance();
    platform::MultiPhotoPicker::Options options;
    options.maxCount = options_.maxCount;
    options.allowsVideo = options_.allowsVideo;
    options.thumbnailSize = options_.thumbnailSize;
    options.title = options_.title;
    picker = platform::MultiPhotoPicker::make(options);
    // The delivery lives until the picker is answered.
    answerPending_ = shared_from_this();
    std::weak_ptr<QV_ZPPhotoPicker> weak = answerPending_;
    picker->onPick = [weak](const platform::MultiPhotoPickerResult& result) {
        auto self = weak.lock();
        if (!self) return;
        // The local strong pointer keeps the object alive through deliver once this hold is gone.
        self->answerPending_.reset();
        self->deliver(result);
    };
    picker->onCancel = [weak] {
        if (auto self = weak.lock()) self->answerPending_.reset();
    };
    if (picker->present()) return true;
    // Without an answer to come, the hold would keep this object alive for good.
    answerPending_.reset();
    return false;
}

void QV_ZPPhotoPicker::deliver(const platform::MultiPhotoPickerResult& result) {
    if (!maker) maker = PickedPhotosMaker::sharedInstance();
    maker->delegate = delegate;
    maker->bindViewController = weak_from_this();
    maker->thumbnailSize = options_.thumbnailSize;
    PickedPhotosMaker::Selection selection;
    selection.fullQuality = result.fullQuality;
    for (const auto& item : result.items) selection.assets.push_back(item.asset);
    maker->makeResults(selection, nullptr);
}
