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

struct MultiPhotoPickerItem {
    PhotoLibrary::Asset asset;
    // Scaled to fill the picker's thumbnail size (a video's first frame);
    // null without a thumbnail size or when the item cannot be read.
    ImageRef thumbnail;
    // A photo at its pixel size (a GIF with its frames); null for a video,
    // whose file is the asset's path.
    ImageRef image;
    // A GIF's raw bytes, so that it stays a GIF.
    std::optional<std::string> gifData;
};

struct MultiPhotoPickerResult {
    std::vector<MultiPhotoPickerItem> items; // in the order picked
    bool fullQuality = false;                // the user's full-image switch
};

struct MultiPhotoPickerOptions {
    int maxCount = 9;
    bool allowsVideo = true;
    Size thumbnailSize; // pixels; zero: no thumbnails
    std::string title;
};

// The photo picker component: several photos, and videos when allowed, in
// the order the user picks them.
class MultiPhotoPicker : public PickerScreen<MultiPhotoPicker, MultiPhotoPickerResult> {
public:
    static constexpr const char* kScreenName = "MultiPhotoPicker";

    using Options = MultiPhotoPickerOptions;

    static std::shared_ptr<MultiPhotoPicker> make(Options options = {});

    const Options& options() const { return options_; }
    // What it offers, newest first: the photos, and the videos when allowed.
    std::vector<PhotoLibrary::Asset> assets() const;

    // The user confirms a selection: its items are read on the worker pool
    // and onPick runs on the main loop with them. False, and the picker
    // stays open, when the picker is not shown or already answered, the
    // selection is empty, larger than maxCount or names an item twice, or
    // names one the picker does not offer.
    bool choose(const std::vector<std::string>& identifiers, bool fullQuality = false);

private:
    explicit MultiPhotoPicker(Options options) : options_(std::move(options)) {}

    Options options_;
};

} // namespace platform
