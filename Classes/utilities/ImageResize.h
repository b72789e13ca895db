#pragma once

#include "Geometry.h"
#include "Image.h"

#include <cstdint>
#include <memory>
#include <string>

namespace platform {
class View;
}

// Scaling a picture to fit, centre or fill a size, snapshots of views,
// putting a picture upright, and saving pictures as JPEG files. Class
// operations only.
//
// Every result is drawn into a new bitmap at scale 1 (one pixel per point)
// that starts fully transparent; what the picture does not cover stays
// transparent. A null picture draws nothing: the result is the blank bitmap
// of the size asked for. A size that makes no bitmap (a side of 0 or less,
// not a number, over the bitmap limits) gives null.
//
// Where a picture is centred, its offsets ((bitmap - drawn size) / 2) are
// rounded to single precision before drawing.
//
// The operations on views (imageFitInView() ... saveImageFromView()) are
// defined in ImageResize+UI.cpp, built into the app library; the core never
// calls them.
class ImageResize {
public:
    // How the pixels of a picture stand to the way it is meant to be seen,
    // in the numbers phone platforms give them (EXIF orientations 1, 3, 8,
    // 6, 2, 4, 5, 7 in that order). Decoded pictures are upright already
    // (platform::Image applies a JPEG's EXIF orientation); this is for
    // pictures whose orientation came from elsewhere (a camera, a record).
    enum class Orientation : int {
        Up = 0,            // as stored
        Down = 1,          // to be turned by 180 degrees
        Left = 2,          // to be turned 90 degrees anticlockwise
        Right = 3,         // to be turned 90 degrees clockwise
        UpMirrored = 4,    // to be flipped left to right
        DownMirrored = 5,  // to be flipped top to bottom
        LeftMirrored = 6,  // to be turned clockwise and flipped left to right (transposed)
        RightMirrored = 7, // to be turned anticlockwise and flipped left to right
    };

    // ---- sizes -------------------------------------------------------------------
    // `size` scaled down, keeping its shape, to fit in `bounds`; never
    // scaled up. First a height above the bounds' brings both sides down to
    // that height; then a width at or above the bounds' brings both to that
    // width. A side of 0 skips its step.
    static platform::Size fitSize(platform::Size size, platform::Size bounds);

    // ---- into a bitmap of a size ------------------------------------------------
    // The picture at fitSize() of its size in `size`, centred.
    static platform::ImageRef imageFitInSize(const platform::ImageRef& image, platform::Size size);
    // The picture at its own size, centred; what lies outside is cut off.
    static platform::ImageRef imageCenterInSize(const platform::ImageRef& image, platform::Size size);
    // The picture scaled by the larger of the two side ratios and centred,
    // so that it covers the bitmap; the overflow is cut off.
    static platform::ImageRef imageFillSize(const platform::ImageRef& image, platform::Size size);

    // ---- upright -----------------------------------------------------------------
    // The picture itself when it is Up; else doUnrotateImage().
    static platform::ImageRef unrotateImage(const platform::ImageRef& image, Orientation orientation);
    // The picture redrawn as it is meant to be seen: a bitmap of its size
    // (sides swapped for the four orientations that turn it a quarter) with
    // the picture turned and flipped as `orientation` says. Null for no
    // picture.
    static platform::ImageRef doUnrotateImage(const platform::ImageRef& image, Orientation orientation);

    // ---- files -------------------------------------------------------------------
    // Reads the picture file at `source`, fits it into width x height
    // (imageFitInSize()) and writes it as JPEG of quality 0.6 to `target`
    // (a temporary file in the same folder, renamed over it). False, with
    // nothing written, when the source is missing or no readable picture,
    // the size makes no bitmap or the write fails.
    static bool saveImageToSize(const std::string& source, const std::string& target, int32_t width,
                                int32_t height);

    // ---- views (ImageResize+UI.cpp) ---------------------------------------------
    // The operations above with the view's frame size.
    static platform::ImageRef imageFitInView(const platform::ImageRef& image,
                                             const std::shared_ptr<platform::View>& view);
    static platform::ImageRef imageCenterInView(const platform::ImageRef& image,
                                                const std::shared_ptr<platform::View>& view);
    static platform::ImageRef imageFillView(const platform::ImageRef& image,
                                            const std::shared_ptr<platform::View>& view);
    // A snapshot: the view and its subviews drawn as the root (its own
    // position and transform left out) into a bitmap of its frame size.
    // Null for no view or an empty frame.
    static platform::ImageRef imageFromView(const std::shared_ptr<platform::View>& view);
    // The same as imageFromView().
    static platform::ImageRef getImageFromView(const std::shared_ptr<platform::View>& view);
    // Writes imageFromView() as JPEG of quality 1.0 to `path` (a temporary
    // file in the same folder, renamed over it). False, with nothing
    // written, for no view, an empty frame or a failed write.
    static bool saveImageFromView(const std::string& path, const std::shared_ptr<platform::View>& view);

    // JPEG qualities of the two saves.
    static constexpr double kViewJpegQuality = 1.0;
    static constexpr double kResizedJpegQuality = 0.6;

    // Writes the picture as JPEG of `quality` to `path` (a temporary file
    // in the same folder, renamed over it); false for no picture or a
    // failed write (logged).
    static bool writeJpeg(const platform::ImageRef& image, const std::string& path, double quality);
};
