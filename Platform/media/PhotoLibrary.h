#pragma once

#include "Geometry.h"
#include "Image.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The device's photo library as this desktop build has it: the folder
// "PhotoLibrary" in the app home, holding pictures (.jpg, .jpeg, .png,
// .gif) and videos (.mp4, .mov, .m4v). Every item is named "IMG_<index>"
// with its extension; the index counts up from 1 and is never given twice
// (the next one is kept in the hidden file ".next-index"), and the file's
// modification time is the item's creation date. Files put into the folder
// by hand are taken in by the next listing: renamed to the next indexes, the
// oldest first. Hidden files and other extensions are not items.
//
// Reading and listing work on any thread. Saves do their work on the worker
// pool and call their completion on the main run loop, never inside the
// call.
class PhotoLibrary {
public:
    // The platform's authorisation states, by their numbers.
    enum class Authorization { NotDetermined = 0, Restricted = 1, Denied = 2, Authorized = 3 };

    struct Asset {
        enum class Kind { Photo, Video };
        // The file name in the folder ("IMG_0007.jpg"): valid while the item exists.
        std::string identifier;
        // The number in the name; a later item has a larger one.
        int64_t index = 0;
        Kind kind = Kind::Photo;
        double creationDate = 0; // seconds since 1970
        std::string path;        // the file; a video's path is what players open

        bool isPhoto() const { return kind == Kind::Photo; }
        bool isVideo() const { return kind == Kind::Video; }
        bool isGif() const;
    };

    enum class Filter { All, Photos, Videos };

    enum class SaveError {
        None,
        NotAuthorized,     // the library may not be used
        BadData,           // no image, or bytes that are no readable picture
        IncompatibleVideo, // see isVideoCompatibleWithSavedPhotosAlbum
        Unwritable,        // the folder cannot be made or written
    };
    struct SaveResult {
        SaveError error = SaveError::None;
        std::optional<Asset> asset; // the new item when saved
    };
    using SaveCompletion = std::function<void(const SaveResult&)>;

    static std::string folder();

    // Authorized unless set otherwise; without authorisation the library
    // lists nothing, reads nothing and saves nothing.
    static Authorization authorizationStatus();
    static void setAuthorizationStatus(Authorization status);

    // Newest first (creation date, then index).
    static std::vector<Asset> assets(Filter filter = Filter::All);
    static std::optional<Asset> asset(std::string_view identifier);

    // The file's bytes (a GIF's raw data).
    static std::optional<std::string> data(const Asset& asset);
    // The picture at its pixel size (scale 1; a GIF with its frames), or a
    // video's first frame, upright.
    static ImageRef image(const Asset& asset);
    // The picture or first frame scaled to fill `pixels` (scale 1), centred
    // and cut to that size.
    static ImageRef thumbnail(const Asset& asset, Size pixels);
    // `image` scaled to fill `pixels` (scale 1), centred and cut to that size.
    static ImageRef scaledToFill(const ImageRef& image, Size pixels);

    // As a JPEG (quality 0.9).
    static void saveImage(ImageRef image, SaveCompletion done);
    // A PNG, JPEG or GIF file kept byte for byte.
    static void saveImageData(std::string bytes, SaveCompletion done);
    // A copy of the file, when it is compatible.
    static void saveVideo(const std::string& path, SaveCompletion done);
    // Whether the album takes the video: a file with one of the library's
    // video extensions whose first frame the decoder reads.
    static bool isVideoCompatibleWithSavedPhotosAlbum(const std::string& path);

    // Authorized again.
    static void resetForTesting();
};

} // namespace platform
