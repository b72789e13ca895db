/*
 * Turns a finished photo-picker selection into calls on the picker's delegate, limited to the
 * operations that delegate says it responds to. Identifiers, assets, thumbnails and full images
 * are delivered synchronously on the calling thread. Photo data entries are built on the worker
 * pool, and then the videos are remuxed to MP4 one at a time, each completion starting the next.
 * Background steps hold the delegate and picker weakly and share their results through shared
 * pointers. A count of running conversions, common to single conversions and selections, drives
 * one progress indicator.
 */
#include "PickedPhotosMaker.h"

#include "AppDelegateHooks.h"
#include "FileInfo.h"
#include "FileSystem.h"
#include "Log.h"
#include "MediaComposer.h"
#include "MediaDecoder.h"
#include "QV_ZPConstant.h"
#include "QV_ZPMediaObject.h"
#include "QV_ZPPhotoPicker.h"
#include "QV_ZPUserObject.h"
#include "WorkerPool.h"
#include "ZPServer.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cmath>
#include <mutex>

namespace {

using PickedOperation = PickedPhotosDelegate::Operation;

// Conversions under way: the shared progress indicator shows while any runs.
int pickedPhotosConversions = 0;

// The count is a plain int with no lock. The matching decrement runs in the pool's main-loop
// callback, so conversions must be started from the main loop too.
void pickedPhotosConversionStarted() {
    if (pickedPhotosConversions++ == 0) AppDelegateHooks::shared().setProgressIndicatorVisible(true);
}

// Must be called once per start, after failed conversions as well, or the indicator stays up. With
// two conversions running the count goes 2, 1, 0 and only the last one hides it.
void pickedPhotosConversionEnded() {
    if (--pickedPhotosConversions == 0) AppDelegateHooks::shared().setProgressIndicatorVisible(false);
}

// A pass-through copy and, when it is written, its length in whole seconds.
struct PickedVideoCopy {
    bool ok = false;
    std::string output;
    // Stays 0 when the written file cannot be opened to read its duration, even though ok is true.
    int64_t timeLen = 0;
};

// Blocking, so it is run on a worker. An empty export path gives ok false without touching the
// disk or logging.
PickedVideoCopy pickedPhotosRemux(const std::string& source, const std::string& exportPath) {
    PickedVideoCopy copy;
    copy.output = exportPath;
    if (exportPath.empty()) return copy;
    // Clears whatever is already at the target before writing. The source must therefore be a
    // different path, and an earlier export is lost even if this remux fails.
    platform::FileSystem::removeItem(exportPath);
    std::string error;
    copy.ok = platform::remuxToMpeg4(source, exportPath, &error);
    if (!copy.ok) {
        ZPLOG_WARN("picked media: a video could not be converted: {}", error);
        return copy;
    }
    // The length is read from the new file rather than the source and rounded down: 12.9 seconds
    // gives 12.
    if (auto decoder = platform::MediaDecoder::open(exportPath))
        copy.timeLen = static_cast<int64_t>(std::floor(decoder->info().duration));
    return copy;
}

// What an image request says of its picture.
PickedPhotoInfo pickedPhotosInfo(const platform::PhotoLibrary::Asset& asset, const platform::ImageRef& image) {
    // An entry is made for a picture that failed to load too, with found "0", so the infos can
    // outnumber the images. Three photos whose second fails give two images and infos found 1, 0,
    // 1.
    return {{"identifier", asset.identifier}, {"degraded", "0"}, {"found", image ? "1" : "0"}};
}

// One photo's data-list entry, made on a worker: a GIF's bytes written
// under its own name into the temporary folder and read back; any other
// photo through JPEG at the quality and decoded again. Nothing when the
// picture cannot be produced.
std::optional<QV_ZPPhotoPickerData> pickedPhotosDataEntry(const platform::PhotoLibrary::Asset& asset,
                                                          const std::string& folder, bool fullQuality) {
    if (asset.isGif()) {
        const auto bytes = platform::PhotoLibrary::data(asset);
        // Folder and identifier are joined with no separator, so the folder must already end in
        // one. An empty folder leaves the path empty, which skips the write.
        const std::string path = folder.empty() ? std::string() : folder + asset.identifier;
        std::optional<std::string> readBack;
        if (bytes && !path.empty() && platform::FileSystem::writeAtomically(path, *bytes))
            readBack = platform::FileSystem::readFile(path);
        if (!readBack) ZPLOG_WARN("picked media: a GIF could not be saved; its entry is empty");
        // A GIF yields an entry even on failure, with empty bytes and a null image, whereas
        // another photo that fails is left out of the list.
        return QV_ZPPhotoPickerData{nullptr, readBack.value_or(std::string())};
    }
    const auto image = platform::PhotoLibrary::image(asset);
    if (!image) return std::nullopt;
    // Encoding and decoding again puts the quality loss into the delivered picture: 1.0 for full
    // quality, 0.4 otherwise.
    const std::string jpeg = image->jpegData(fullQuality ? 1.0 : 0.4);
    auto decoded = jpeg.empty() ? nullptr : platform::Image::decode(jpeg);
    if (!decoded) return std::nullopt;
    return QV_ZPPhotoPickerData{decoded, std::nullopt};
}

// The copy on the worker pool behind the shared progress indicator; `done`
// on the main loop.
void pickedPhotosConvert(const std::string& source, const std::string& exportPath,
                         std::function<void(const PickedVideoCopy&)> done) {
    // Shared by both callbacks: the worker fills it and the main loop reads it afterwards. It
    // needs no lock as long as the pool calls the second only once the first has returned.
    auto copy = std::make_shared<PickedVideoCopy>();
    pickedPhotosConversionStarted();
    platform::WorkerPool::shared().run([source, exportPath, copy] { *copy = pickedPhotosRemux(source, exportPath); },
                                       [copy, done = std::move(done)] {
                                           // Ended before done runs, because done may start the
                                           // next conversion. In a chain of videos the count thus
                                           // touches 0 between two of them unless another
                                           // conversion is running.
                                           pickedPhotosConversionEnded();
                                           done(*copy);
                                       });
}

struct PickedVideoJob {
    platform::PhotoLibrary::Asset asset;
    std::string exportPath;
    std::optional<double> createTime;
};

} // namespace

// Only a weak reference is kept here, so the instance lives as long as some caller holds the
// returned pointer. Once all are released, the next call makes a fresh one without the earlier
// delegate, picker or thumbnail size. The lock keeps two threads from each creating one.
std::shared_ptr<PickedPhotosMaker> PickedPhotosMaker::sharedInstance() {
    static std::mutex lock;
    static std::weak_ptr<PickedPhotosMaker> alive;
    std::lock_guard guard(lock);
    auto maker = alive.lock();
    if (!maker) {
        maker = std::make_shared<PickedPhotosMaker>();
        alive = maker;
    }
    return maker;
}

// Seconds since the Unix epoch with the fraction kept, or nothing when the file cannot be queried.
std::optional<double> PickedPhotosMaker::getAudioCreatDate(const std::string& path) {
    struct statx info {};
    if (::statx(AT_FDCWD, path.c_str(), 0, STATX_BTIME | STATX_MTIME, &info) != 0) return std::nullopt;
    // Not every file system records a birth time. The returned mask tells whether it was filled
    // in; otherwise the modification time stands in.
    if (info.stx_mask & STATX_BTIME)
        return static_cast<double>(info.stx_btime.tv_sec) + info.stx_btime.tv_nsec / 1e9;
    return static_cast<double>(info.stx_mtime.tv_sec) + info.stx_mtime.tv_nsec / 1e9;
}

void PickedPhotosMaker::convertMovSourceURL(const std::string& source, const std::string& exportPath,
                                            std::function<void(bool success, const std::string& output)> completion) {
    pickedPhotosConvert(source, exportPath, [completion = std::move(completion)](const PickedVideoCopy& copy) {
        // A failed conversion reports an empty output, so the caller never receives a path to a
        // missing or partial file.
        if (completion) completion(copy.ok, copy.ok ? copy.output : "");
    });
}

// Calls the delegate in a fixed order: identifiers, assets, thumbnails, images, then the
// background data and videos. Without photo library authorization the identifiers and assets still
// go out, but the picture and video steps work on empty lists.
void PickedPhotosMaker::makeResults(const Selection& selection, const std::function<void()>& completion) {
    auto receiver = delegate.lock();
    auto picker = bindViewController.lock();
    // Both are held strongly from here to the end of the method, so the synchronous callbacks can
    // use them. If either is gone nothing is called, the completion included.
    if (!receiver || !picker) return;
    const bool authorized =
        platform::PhotoLibrary::authorizationStatus() == platform::PhotoLibrary::Authorization::Authorized;
    std::vector<platform::PhotoLibrary::Asset> photos;
    for (const auto& asset : selection.assets)
        if (asset.isPhoto()) photos.push_back(asset);

    if (receiver->respondsToPickedPhotos(PickedOperation::AssetIdentifiers)) {
        std::vector<std::string> identifiers;
        for (const auto& asset : selection.assets) identifiers.push_back(asset.identifier);
        receiver->photosViewControllerAssetIdentifiers(*picker, identifiers);
    }
    if (receiver->respondsToPickedPhotos(PickedOperation::Assets)) receiver->photosViewControllerAssets(*picker, selection.assets);

    const bool thumbnailsWithInfos = receiver->respondsToPickedPhotos(PickedOperation::ThumbnailImagesInfos);
    const bool thumbnailsOnly = receiver->respondsToPickedPhotos(PickedOperation::ThumbnailImages);
    if (thumbnailSize.width > 0 && thumbnailSize.height > 0 && (thumbnailsWithInfos || thumbnailsOnly)) {
        std::vector<platform::ImageRef> thumbnails;
        std::vector<PickedPhotoInfo> infos;
        for (const auto& asset : authorized ? photos : std::vector<platform::PhotoLibrary::Asset>{}) {
            auto image = platform::PhotoLibrary::thumbnail(asset, thumbnailSize);
            infos.push_back(pickedPhotosInfo(asset, image));
            if (image) thumbnails.push_back(image);
        }
        // Thumbnails go out only for a reduced-quality selection and images only for a
        // full-quality one, so a selection delivers at most one of the two. The variant with infos
        // wins when the delegate responds to both.
        if (!selection.fullQuality) {
            if (thumbnailsWithInfos) receiver->photosViewControllerThumbnailImagesInfos(*picker, thumbnails, infos);
            else receiver->photosViewControllerThumbnailImages(*picker, thumbnails);
        }
    }

    const bool imagesWithInfos = receiver->respondsToPickedPhotos(PickedOperation::ImagesInfos);
    const bool imagesOnly = receiver->respondsToPickedPhotos(PickedOperation::Images);
    if (imagesWithInfos || imagesOnly) {
        std::vector<platform::ImageRef> images;
        std::vector<PickedPhotoInfo> infos;
        for (const auto& asset : authorized ? photos : std::vector<platform::PhotoLibrary::Asset>{}) {
            auto image = platform::PhotoLibrary::image(asset);
            infos.push_back(pickedPhotosInfo(asset, image));
            if (image) images.push_back(image);
        }
        if (!photos.empty() && selection.fullQuality) {
            if (imagesWithInfos) receiver->photosViewControllerImagesInfos(*picker, images, infos);
            else receiver->photosViewControllerImages(*picker, images);
        }
    }

    const bool wantsDatas = receiver->respondsToPickedPhotos(PickedOperation::Datas);
    const bool wantsMedia = receiver->respondsToPickedPhotos(PickedOperation::Media);
    if (wantsDatas || wantsMedia) {
        FileInfo::createDir(FileInfo::temporaryMediaFolder());
        const std::string folder = FileInfo::temporaryMediaFolder();
        const auto& myself = ZPServer::sharedServer().myself;
        // Copied now, so every video of this selection carries the user who was signed in when it
        // was picked, even if that changes during the conversions.
        const std::string userId = myself ? myself->userId : std::string();
        auto videos = std::make_shared<std::vector<PickedVideoJob>>();
        if (authorized)
            for (const auto& asset : selection.assets)
                if (asset.isVideo()) videos->push_back({asset, FileInfo::getUUIDFileName("mp4"), getAudioCreatDate(asset.path)});
        auto datas = std::make_shared<std::vector<QV_ZPPhotoPickerData>>();
        const bool fullQuality = selection.fullQuality;
        // Weak, so that a long run of conversions doesn't keep the delegate or the picker's screen
        // alive.
        std::weak_ptr<PickedPhotosDelegate> weakReceiver = receiver;
        std::weak_ptr<QV_ZPPhotoPicker> weakPicker = picker;
        // The photos first, then each video in the order picked, converted
        // one after another.
        auto convertNext = std::make_shared<std::function<void(size_t)>>();
        *convertNext = [videos, userId, weakReceiver, weakPicker, convertNext](size_t index) {
            if (index >= videos->size()) {
                *convertNext = nullptr; // ends the cycle through the captures
                return;
            }
            const PickedVideoJob job = (*videos)[index];
            pickedPhotosConvert(job.asset.path, job.exportPath,
                                [job, userId, weakReceiver, weakPicker, convertNext, index](const PickedVideoCopy& copy) {
                                    if (!copy.ok) {
                                        // A failed video alerts the user and is skipped; the chain
                                        // still goes on to the next index below.
                                        AppDelegateHooks::shared().showAlert(localized("ZPChatPicks_VideoConvertFailed"));
                                    } else {
                                        auto media = std::make_shared<QV_ZPMediaObject>();
                                        media->userId = userId;
                                        media->fileName = copy.output;
                                        media->isVideo = 1;
                                        media->createTime = job.createTime;
                                        // Points to the picked original, while fileName is the
                                        // exported MP4.
                                        media->photoPath = "file://" + job.asset.path;
                                        media->timeLen = copy.timeLen;
                                        auto target = weakReceiver.lock();
                                        auto on = weakPicker.lock();
                                        // Checked again for each video, because the delegate or
                                        // picker may have gone away during the conversion. The
                                        // result is then dropped and the chain continues.
                                        if (target && on && target->respondsToPickedPhotos(PickedOperation::Media))
                                            target->photosViewController(*on, media);
                                    }
                                    if (*convertNext) (*convertNext)(index + 1);
                                });
        };
        platform::WorkerPool::shared().run(
            [photos = authorized ? photos : std::vector<platform::PhotoLibrary::Asset>{}, folder, fullQuality, datas] {
                // Entries keep the order of the picked photos, but failed ones are left out, so an
                // index here need not match the index in the selection.
                for (const auto& asset : photos)
                    if (auto entry = pickedPhotosDataEntry(asset, folder, fullQuality)) datas->push_back(*entry);
            },
            [datas, wantsDatas, weakReceiver, weakPicker, convertNext] {
                auto target = weakReceiver.lock();
                auto on = weakPicker.lock();
                // The list is delivered even when empty. The first video starts after this call,
                // so the delegate gets the photo data before any video.
                if (wantsDatas && target && on) target->photosViewController(*on, *datas);
                (*convertNext)(0);
            });
    }
    // Runs once the synchronous callbacks are done and the background work is queued, so data
    // entries and videos may still arrive afterwards.
    if (completion) completion();
}
