#pragma once

#include "Geometry.h"
#include "Image.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class MultiPhotoPicker;
struct MultiPhotoPickerResult;
} // namespace platform
class QV_ZPMediaObject;
class QV_ZPPhotoPicker;

// One item of a picked batch: a picture, or a GIF's raw bytes (kept so
// that it stays a GIF).
struct QV_ZPPhotoPickerData {
    platform::ImageRef image;
    std::optional<std::string> gifData;
};

// Told what the user picked: the pictures in one batch, in the order
// picked, then each video once it has been made a new ".mp4" file.
class QV_ZPPhotoPickerDelegate {
public:
    virtual ~QV_ZPPhotoPickerDelegate() = default;
    virtual void photosViewController(QV_ZPPhotoPicker& picker, const std::vector<QV_ZPPhotoPickerData>& datas) = 0;
    virtual void photosViewController(QV_ZPPhotoPicker& picker, const std::shared_ptr<QV_ZPMediaObject>& media) = 0;
};

// The app's photo picker: the platform's multi-picker over the photo
// library, and the delivery of its choice. Videos are copied off the main
// thread into new ".mp4" files of the user's temporary folder, one after
// another in the order picked, and each is delivered on the main thread
// as a media record (my user id, the new file, the video flag, its length
// in whole seconds); one that cannot be copied shows "视频转换失败".
// Make it, set the delegate, present(). Main thread only.
class QV_ZPPhotoPicker : public std::enable_shared_from_this<QV_ZPPhotoPicker> {
public:
    struct Options {
        int maxCount = 9;
        bool allowsVideo = true;
        platform::Size thumbnailSize;
        std::string title;
    };

    static std::shared_ptr<QV_ZPPhotoPicker> make(Options options);

    std::weak_ptr<QV_ZPPhotoPickerDelegate> delegate;
    std::shared_ptr<platform::MultiPhotoPicker> picker;

    // Shows the platform's picker; false when nothing can show it.
    bool present();
    // The picker's answer, delivered as above.
    void deliver(const platform::MultiPhotoPickerResult& result);

private:
    explicit QV_ZPPhotoPicker(Options options) : options_(std::move(options)) {}
    Options options_;
    // Itself, from present() until the picker is answered.
    std::shared_ptr<QV_ZPPhotoPicker> answerPending_;
};
