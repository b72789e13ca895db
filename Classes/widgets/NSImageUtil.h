#pragma once

#include "Geometry.h"
#include "Image.h"

#include <functional>
#include <memory>
#include <string>

namespace platform {
class ImageView;
class View;
} // namespace platform

// The zoom between a thumbnail on screen and the picture full screen:
// zooming up grows a copy of the picture from the thumbnail's place to its
// full-screen fit over a backdrop that turns black; zooming down shrinks it
// back into the thumbnail while the backdrop clears, and then removes the
// backdrop. The large picture comes from the image cache when it is there;
// otherwise the thumbnail's own image moves. One object serves one opening
// of the image browser; hold it in a shared_ptr (a transition that outlives
// its object still finishes on its views). Also three class operations that
// crop or scale a picture to a size. Main thread only.
class NSImageUtil : public std::enable_shared_from_this<NSImageUtil> {
public:
    static constexpr double kZoomDuration = 0.3;

    using Completion = std::function<void(const std::shared_ptr<platform::View>& backView)>;

    NSImageUtil();
    ~NSImageUtil();
    NSImageUtil(const NSImageUtil&) = delete;
    NSImageUtil& operator=(const NSImageUtil&) = delete;

    // The large picture shown, when one was given.
    platform::ImageRef image;
    // The full-screen backdrop in the thumbnail's window while the
    // transition lives.
    std::shared_ptr<platform::View> backView;
    // The picture that moves (aspect fill, clipped).
    std::shared_ptr<platform::ImageView> imageView;

    // Zooms up from the thumbnail, with the picture or (null) the
    // thumbnail's own image; `complete` gets the backdrop when the zoom has
    // ended. Nothing happens (and `complete` is not called) for a picture
    // without width, a thumbnail without width or outside any window, or
    // nothing to show. A backdrop of an earlier zoom-up goes first.
    void showBigImage(platform::ImageRef picture, const std::shared_ptr<platform::ImageView>& fromView,
                      Completion complete);
    // The same with the picture of the address from the image cache (memory,
    // then disk at once), or the thumbnail's image when neither has it.
    void showBigImageWithUrl(const std::string& url, const std::shared_ptr<platform::ImageView>& fromView,
                             Completion complete);
    // Zooms down into the thumbnail, from the picture's full-screen fit or
    // (null picture) from where the moving view is, and removes the
    // backdrop at the end.
    void goBackToViewWithImage(const std::shared_ptr<platform::ImageView>& fromView, platform::ImageRef picture);
    void goBackToViewWithImageUrl(const std::shared_ptr<platform::ImageView>& fromView, const std::string& url);

    // The rectangle of `size` centred on the picture, ((w - width) / 2,
    // (h - height) / 2) with w and h its size, cut out of its bitmap (the
    // numbers taken as pixels) as a picture of scale 1; only the part inside
    // the bitmap remains. Null without a picture or without overlap.
    static platform::ImageRef getClickImage(const platform::ImageRef& picture, platform::Size size);
    // The same bitmap with a scale that shows it at most `size` wide or
    // high, keeping its shape; null when the picture or the size has no
    // width.
    static platform::ImageRef limitSizeImage(const platform::ImageRef& picture, platform::Size size);
    // The picture itself when it is smaller than `size` both ways, else
    // redrawn within `size`, keeping its shape (null without a picture).
    static platform::ImageRef imageWithImageSimple(const platform::ImageRef& picture, platform::Size size);

private:
    static platform::ImageRef cachedPicture(const std::string& url);
};
