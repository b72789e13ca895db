#pragma once

#include "Screen.h"
#include "ZIDadaOperationDelegate.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

// The small image loader's downloader: the cache first (with
// ZIDadaOptionCache), then at most two downloads at a time and one per
// address; every requester of an address that is downloading gets the one
// result. Main thread; every callback arrives on the main loop.
//
// The queue: at most kMaxConcurrentDownloads operations run; the others
// wait in order, those of ZIDadaOptionLowPriority behind all normal ones.
// A request for an address that is downloading (or waiting) joins it: its
// Retry and Cache bits are added to the download's. Each requester gets its
// own handle through valueReturn (for a download, never for a cache hit);
// cancelling it drops that requester, and the last requester's cancel stops
// the download and frees its address at once.
//
// With ZIDadaOptionCache an image that came is stored under the address
// with the bytes as they came (ZIDadaRequestCache::storeBitmap).
class ZIDadaImageDownloader {
public:
    static constexpr size_t kMaxConcurrentDownloads = 2;

    static ZIDadaImageDownloader& shareDownlader();

    // Loads the image of the address. `complete` runs once with the image,
    // or with no image and the error when the download (and its one retry,
    // with ZIDadaOptionRetry) failed. An address that is no valid URL calls
    // nothing. The picture is decoded within `bound` (the screen's pixels
    // unless the picture browser asks for more); a requester joining a
    // download that has not yet been decoded widens it to its own bound.
    void downBitmapWithURL(const std::string& url, ZIDadaProcessBlock process, ZIDadaCompleteBlock complete,
                           int32_t option, ZIDadaValueReturnBlock valueReturn,
                           platform::PixelBound bound = platform::Screen::pixelBound());
    // The same for an address that names an image without being its
    // download address: resolved first (ZIDadaRequest), cached under the
    // indirect address.
    void downBitmapWithIndirectURL(const std::string& url, ZIDadaProcessBlock process,
                                   ZIDadaCompleteBlock complete, int32_t option, ZIDadaValueReturnBlock valueReturn);

    // Whether a download of the address is running or waiting (an indirect
    // address: being resolved or downloaded).
    bool isDownloading(const std::string& url) const;
    // Downloads running now, and waiting.
    size_t runningCount() const;
    size_t waitingCount() const;

    ZIDadaImageDownloader();
    ~ZIDadaImageDownloader();
    ZIDadaImageDownloader(const ZIDadaImageDownloader&) = delete;
    ZIDadaImageDownloader& operator=(const ZIDadaImageDownloader&) = delete;

    // Cancels every download and forgets the shared downloader.
    static void resetForTesting();

    struct Impl;

private:
    std::shared_ptr<Impl> impl_;
};
