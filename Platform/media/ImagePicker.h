#pragma once

#include "Geometry.h"
#include "Image.h"
#include "PhotoLibrary.h"
#include "PickerScreen.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

struct ImagePickerResult {
    PhotoLibrary::Asset asset;
    ImageRef originalImage;
    // With editing: the square the user kept, cut out of the original at
    // its pixels; null without editing.
    ImageRef editedImage;
    Rect cropRect; // that square in the original's pixels; empty without editing
};

struct ImagePickerOptions {
    bool allowsEditing = false;
};

// The platform's image picker on the photo library: one picture, with or
// without the square crop step.
class ImagePicker : public PickerScreen<ImagePicker, ImagePickerResult> {
public:
    static constexpr const char* kScreenName = "ImagePicker";

    using Options = ImagePickerOptions;

    static std::shared_ptr<ImagePicker> make(Options options = {});

    const Options& options() const { return options_; }
    // What it offers: the library's photos, newest first.
    std::vector<PhotoLibrary::Asset> assets() const;

    // The user picks a photo and, with editing, keeps a square of it (in the
    // photo's pixels; by default the largest centred square). onPick runs
    // at once. False, and the picker stays open, when the picker is not
    // shown or already answered, the photo is not in the library or cannot
    // be read, or the crop is no square inside it.
    bool choose(const std::string& identifier, std::optional<Rect> crop = std::nullopt);

private:
    explicit ImagePicker(Options options) : options_(options) {}

    Options options_;
};

} // namespace platform
