#include "QV_ZPPhotoPicker.h"

#include "FileInfo.h"
#include "AppDelegateHooks.h"
#include "FileSystem.h"
#include "Log.h"
#include "MediaDecoder.h"
#include "MultiPhotoPicker.h"
#include "QV_ZPConstant.h"
#include "QV_ZPMediaObject.h"
#include "QV_ZPUserObject.h"
#include "WorkerPool.h"
#include "ZPServer.h"

#include <cmath>

namespace {

struct PhotoPickerVideo {
    std::string source;
    std::string target;
    // Filled on the worker.
    bool copied = false;
    int64_t timeLen = 0;
};

} // namespace

std::shared_ptr<QV_ZPPhotoPicker> QV_ZPPhotoPicker::make(Options options) {
    return std::shared_ptr<QV_ZPPhotoPicker>(new QV_ZPPhotoPicker(std::move(options)));
}

bool QV_ZPPhotoPicker::present() {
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
        self->answerPending_.reset();
        self->deliver(result);
    };
    picker->onCancel = [weak] {
        if (auto self = weak.lock()) self->answerPending_.reset();
    };
    if (picker->present()) return true;
    answerPending_.reset();
    return false;
}

void QV_ZPPhotoPicker::deliver(const platform::MultiPhotoPickerResult& result) {
    std::vector<QV_ZPPhotoPickerData> datas;
    auto videos = std::make_shared<std::vector<PhotoPickerVideo>>();
    FileInfo::createDir(FileInfo::temporaryMediaFolder());
    for (const auto& item : result.items) {
        if (item.asset.isVideo()) {
            videos->push_back({item.asset.path, FileInfo::getUUIDFileName("mp4")});
            continue;
        }
        if (item.gifData) datas.push_back({nullptr, item.gifData});
        else if (item.image) datas.push_back({item.image, std::nullopt});
        else ZPLOG_WARN("photo picker: a picked picture could not be read; left out");
    }
    if (!datas.empty())
        if (auto listener = delegate.lock()) listener->photosViewController(*this, datas);
    if (videos->empty()) return;
    const auto& myself = ZPServer::sharedServer().myself;
    const std::string userId = myself ? myself->userId : std::string();
    auto self = shared_from_this();
    platform::WorkerPool::shared().run(
        [videos] {
            for (auto& video : *videos) {
                const auto bytes = platform::FileSystem::readFile(video.source);
                video.copied = bytes && !video.target.empty() && platform::FileSystem::writeAtomically(video.target, *bytes);
                if (!video.copied) continue;
                if (auto decoder = platform::MediaDecoder::open(video.target))
                    video.timeLen = static_cast<int64_t>(std::llround(decoder->info().duration));
            }
        },
        [self, videos, userId] {
            for (const auto& video : *videos) {
                if (!video.copied) {
                    ZPLOG_WARN("photo picker: a picked video could not be copied");
                    AppDelegateHooks::shared().showAlert(localized("ZPChatPicks_VideoConvertFailed"));
                    continue;
                }
                auto media = std::make_shared<QV_ZPMediaObject>();
                media->userId = userId;
                media->fileName = video.target;
                media->isVideo = 1;
                media->timeLen = video.timeLen;
                if (auto listener = self->delegate.lock()) listener->photosViewController(*self, media);
            }
        });
}
