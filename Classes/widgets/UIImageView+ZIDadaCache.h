#pragma once

#include "Image.h"
#include "ZIDadaOperationDelegate.h"

#include <cstdint>
#include <memory>
#include <string>

namespace platform {
class ImageView;
}

// Loading images into image views through the small image loader
// (ZIDadaImageDownloader, ZIDadaRequestCache). Every loading call shows the
// placeholder at once (none clears the view), cancels what the view was
// waiting for, and then loads; the image, fitted by the layout, replaces
// the placeholder when it comes. A download that fails leaves the
// placeholder; the caller's complete still hears of it.
//
// Layouts (HBImageLayout):
//   Normal  the image as it came (cached under the address by the
//           downloader);
//   Click   the centre cut out at the view's size (Photo::getClickImage),
//           cached under the address followed by ".click";
//   Limit   scaled down to fit the view's size (Photo::getLimitImage), the
//           view's frame resized to it (origin kept), cached under the
//           address followed by ".limit".
// With ZIDadaOptionCache a fitted form is looked up first and stored after.
// Any other layout shows the placeholder only.
//
// The forms without an option use kZIDadaDefaultOptions (retry, cache).
// Views are held weakly: a view that is gone when the image comes is left
// alone. Main thread only; `complete` runs on the main loop.
class UIImageView_ZIDadaCache {
public:
    using ImageViewRef = std::shared_ptr<platform::ImageView>;

    static void setImageWithURL(const ImageViewRef& view, const std::string& url);
    static void setImageWithURLLayout(const ImageViewRef& view, const std::string& url, int32_t layout);
    static void setImageWithURLLayoutPlaceholderImage(const ImageViewRef& view, const std::string& url, int32_t layout,
                                                      const platform::ImageRef& placeholder);
    static void setImageWithURLLayoutPlaceholderImageProcessComplete(const ImageViewRef& view, const std::string& url,
                                                                     int32_t layout,
                                                                     const platform::ImageRef& placeholder,
                                                                     ZIDadaProcessBlock process,
                                                                     ZIDadaCompleteBlock complete);
    // A video's cover: the picture at a web address (the placeholder until
    // it comes), else the placeholder alone; `done` runs once either way,
    // when the load ends (failed or not) or at once without one.
    static void setCoverImage(const ImageViewRef& view, const std::string& url, const platform::ImageRef& placeholder,
                              std::function<void()> done);
    static void setImageWithURLLayoutPlaceholderImageProcessCompleteOption(
        const ImageViewRef& view, const std::string& url, int32_t layout, const platform::ImageRef& placeholder,
        ZIDadaProcessBlock process, ZIDadaCompleteBlock complete, int32_t option);

    // The same for an indirect address (resolved by the downloader; the
    // fitted forms are keyed by the indirect address).
    static void setImageWithIndirectURL(const ImageViewRef& view, const std::string& url);
    static void setImageWithIndirectURLLayout(const ImageViewRef& view, const std::string& url, int32_t layout);
    static void setImageWithIndirectURLLayoutPlaceholderImage(const ImageViewRef& view, const std::string& url,
                                                              int32_t layout, const platform::ImageRef& placeholder);
    static void setImageWithIndirectURLLayoutPlaceholderImageProcessComplete(
        const ImageViewRef& view, const std::string& url, int32_t layout, const platform::ImageRef& placeholder,
        ZIDadaProcessBlock process, ZIDadaCompleteBlock complete);
    static void setImageWithIndirectURLLayoutPlaceholderImageProcessCompleteOption(
        const ImageViewRef& view, const std::string& url, int32_t layout, const platform::ImageRef& placeholder,
        ZIDadaProcessBlock process, ZIDadaCompleteBlock complete, int32_t option);

    // Shows what the memory cache holds under the key (followed by ".click"
    // or ".limit" for those layouts; Limit also resizes the frame), else the
    // placeholder; no disk, no download. Cancels what the view waited for.
    static void setImageWithCacheKey(const ImageViewRef& view, const std::string& key, int32_t layout,
                                     const platform::ImageRef& placeholder);

    // Cancels the download the view is waiting for, if any, and forgets it.
    static void cancel(const ImageViewRef& view);
    // The handle of the download the view waits for; null when none (or
    // while its cache lookup runs).
    static std::shared_ptr<ZIDadaOperationDelegate> currentOperation(const ImageViewRef& view);

    // Forgets every view's request.
    static void resetForTesting();
};
