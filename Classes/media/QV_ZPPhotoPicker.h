#pragma once

#include "Geometry.h"
#include "Image.h"
#include "PickedPhotosMaker.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class MultiPhotoPicker;
struct MultiPhotoPickerResult;
} // namespace platform

// The receivers of the picker's results (see PickedPhotosMaker).
using QV_ZPPhotoPickerDelegate = PickedPhotosDelegate;

// The app's photo picker: the platform's multi-picker over the photo
// library. Its choice is handed to the shared PickedPhotosMaker with this
// picker's delegate and thumbnail size, which makes the results (a video
// that cannot be converted shows the "ZPChatPicks_VideoConvertFailed"
// text). Make it, set the delegate, present(). Main thread only.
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
    // The picker's answer, handed to the maker.
    void deliver(const platform::MultiPhotoPickerResult& result);
    // The maker while this picker lives.
    std::shared_ptr<PickedPhotosMaker> maker;

private:
    explicit QV_ZPPhotoPicker(Options options) : options_(std::move(options)) {}
    Options options_;
    // Itself, from present() until the picker is answered.
    std::shared_ptr<QV_ZPPhotoPicker> answerPending_;
};
