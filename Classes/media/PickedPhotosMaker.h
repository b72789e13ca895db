#pragma once

#include "Geometry.h"
#include "Image.h"
#include "PhotoLibrary.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QV_ZPMediaObject;
class QV_ZPPhotoPicker;

// One entry of the data list: a picture, or a GIF's file bytes (kept so
// that it stays a GIF).
struct QV_ZPPhotoPickerData {
    platform::ImageRef image;
    std::optional<std::string> gifData;
};

// What an image request told about its picture (the library's own keys).
using PickedPhotoInfo = std::vector<std::pair<std::string, std::string>>;

// The receiver of picked media. Every operation is optional: the maker asks
// respondsToPickedPhotos() before making and handing over a result, and a
// receiver answers true for those it overrides (by default the data list and
// the video records only). The picker screen is the first argument of each;
// every call comes on the main loop.
class PickedPhotosDelegate {
public:
    enum class Operation {
        AssetIdentifiers,
        Assets,
        ThumbnailImagesInfos,
        ThumbnailImages,
        ImagesInfos,
        Images,
        Datas,
        Media,
    };
    virtual ~PickedPhotosDelegate() = default;
    virtual bool respondsToPickedPhotos(Operation operation) const {
        return operation == Operation::Datas || operation == Operation::Media;
    }

    virtual void photosViewControllerAssetIdentifiers(QV_ZPPhotoPicker&, const std::vector<std::string>&) {}
    virtual void photosViewControllerAssets(QV_ZPPhotoPicker&, const std::vector<platform::PhotoLibrary::Asset>&) {}
    virtual void photosViewControllerThumbnailImagesInfos(QV_ZPPhotoPicker&, const std::vector<platform::ImageRef>&,
                                                          const std::vector<PickedPhotoInfo>&) {}
    virtual void photosViewControllerThumbnailImages(QV_ZPPhotoPicker&, const std::vector<platform::ImageRef>&) {}
    virtual void photosViewControllerImagesInfos(QV_ZPPhotoPicker&, const std::vector<platform::ImageRef>&,
                                                 const std::vector<PickedPhotoInfo>&) {}
    virtual void photosViewControllerImages(QV_ZPPhotoPicker&, const std::vector<platform::ImageRef>&) {}
    // One entry per picked photo, in the order picked.
    virtual void photosViewController(QV_ZPPhotoPicker&, const std::vector<QV_ZPPhotoPickerData>& /*datas*/) {}
    // One converted video; once per video.
    virtual void photosViewController(QV_ZPPhotoPicker&, const std::shared_ptr<QV_ZPMediaObject>& /*media*/) {}
};

// Turns a confirmed selection of library items into the results the
// screens consume: identifiers, items, thumbnails, full-size images, the
// data list (a GIF's file bytes, written under its own name into the
// user's temporary folder and read back; any other photo encoded as JPEG at
// 0.4, or 1.0 with the full-quality switch, and decoded again) and, for each
// video, an MPEG-4 copy of its streams (never encoded again) in the
// temporary folder described by a media record. Nothing is made without the
// library's permission. The photos' work and the conversions run on the
// worker pool; the results come on the main loop. Main thread only.
class PickedPhotosMaker {
public:
    // The one instance while anything holds it (made under a lock when none
    // is alive).
    static std::shared_ptr<PickedPhotosMaker> sharedInstance();

    std::weak_ptr<PickedPhotosDelegate> delegate;
    std::weak_ptr<QV_ZPPhotoPicker> bindViewController;
    // Pixels; zero: no thumbnails.
    platform::Size thumbnailSize;

    struct Selection {
        std::vector<platform::PhotoLibrary::Asset> assets; // in the order picked
        bool fullQuality = false;
    };

    // With no delegate (or picker) does nothing at all; else hands over the
    // identifiers, items, thumbnails and images, starts the data list and
    // the conversions, and calls `completion`.
    void makeResults(const Selection& selection, const std::function<void()>& completion);

    // A pass-through copy of the source into an MPEG-4 file at exportPath
    // (anything there first removed), on the worker pool behind the shared
    // progress indicator; completion(true, exportPath) or (false, "") on the
    // main loop.
    static void convertMovSourceURL(const std::string& source, const std::string& exportPath,
                                    std::function<void(bool success, const std::string& output)> completion);
    // The file's creation date (seconds since 1970; its modification time on
    // file systems that keep none), or nothing.
    static std::optional<double> getAudioCreatDate(const std::string& path);
};
