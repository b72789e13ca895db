#pragma once

#include "Color.h"
#include "Image.h"
#include "ZPServerResult.h"

#include <functional>
#include <memory>
#include <string>

namespace platform {
class ImageView;
}

// The picture loader the API client shows avatars and room pictures with:
// it fetches addresses, keeps what it fetched in a memory and a disk cache,
// and puts pictures on image views. The core only talks to this interface
// (ZPServer::imageLoader); the desktop app installs its implementation
// (ZPImageLoader+UI.cpp), tests install their own.
//
// Main thread only. Completions run on the main thread; a picture the memory
// cache holds completes before the call returns.
class ZPImageLoader {
public:
    // Loading options, combined with "|".
    enum Options : unsigned {
        None = 0,
        // Try again an address whose last load failed; without it such an
        // address fails at once.
        RetryFailed = 1u << 0,
        // Ask the server whether the cached copy is still current instead
        // of taking it as it is.
        RefreshCached = 1u << 1,
    };
    // The picture, or null with `failed` set when the load ended with an
    // error.
    using Completion = std::function<void(platform::ImageRef image, bool failed)>;

    virtual ~ZPImageLoader() = default;

    // ---- loading ---------------------------------------------------------------
    // Shows `placeholder` on the view, loads the address and shows the
    // picture when it arrives (unless the view was given another address
    // meanwhile); then `done`. A null view only loads.
    virtual void setImageWithUrl(const std::shared_ptr<platform::ImageView>& view, const std::string& url,
                                 const platform::ImageRef& placeholder, unsigned options, Completion done) = 0;
    // Loads the address into memory. An address is an http(s) URL, a file
    // URL ("file:///...") or an absolute path: a local file is read from
    // the disk, with no request and no copy in the disk cache.
    virtual void loadImageWithUrl(const std::string& url, unsigned options, Completion done) = 0;
    // Forgets the address in the memory and the disk cache (and that it
    // failed), so that the next load fetches it again; then `done`.
    virtual void removeImageForUrl(const std::string& url, std::function<void()> done = {}) = 0;
    // Whether the memory or the disk cache holds a picture for the address.
    virtual bool isImageCached(const std::string& url) = 0;
    // The cached picture, read and decoded now when only the disk cache
    // holds it; null when neither does.
    virtual platform::ImageRef cachedImage(const std::string& url) = 0;

    // ---- the image views -----------------------------------------------------
    // The picture the view shows now; null for none (or no view).
    virtual platform::ImageRef imageOfView(const std::shared_ptr<platform::ImageView>& view) = 0;
    virtual void setImageOfView(const std::shared_ptr<platform::ImageView>& view,
                                const platform::ImageRef& image) = 0;
    // Removes every subview of the view (a name tile left from before).
    virtual void removeSubviewsOfView(const std::shared_ptr<platform::ImageView>& view) = 0;
    // Lays a tile over the whole view: `text` in white, centred, in the
    // system font at a third of the view's height, on `background`.
    virtual void addNameTile(const std::shared_ptr<platform::ImageView>& view, const std::string& text,
                             platform::Color background) = 0;
};

// The caller of a media download that shows the saved picture: hand one to
// ZPServer::requestWithUrl() for an image address and ZPServer::Avatars::doSaveImage()
// puts the picture on the view (through the loader). Keep it alive while
// the download runs: callers are held weakly.
class ZPImageViewTarget : public ZPServerResult {
public:
    explicit ZPImageViewTarget(std::weak_ptr<platform::ImageView> view) : imageView(std::move(view)) {}
    std::weak_ptr<platform::ImageView> imageView;
};

// The desktop app's loader (ZPImageLoader+UI.cpp): HTTP through the shared
// HttpClient, decoding on the worker pool, a memory cache and a disk cache
// in `cacheFolder`.
std::shared_ptr<ZPImageLoader> makeDesktopImageLoader(const std::string& cacheFolder);
// Installs makeDesktopImageLoader() with its cache under the app's caches
// folder as ZPServer::sharedServer().imageLoader; the app calls it at
// start-up.
void installDesktopImageLoader();
