#pragma once

// The animated-sticker loader shared by the sticker cells (the chat's
// sticker bubble, the sticker panel's pages and the sticker manager): one
// GIF per address, kept in the app's Library/Caches folder.
//
// Each file is named by the MD5 of the whole address (32 lower-case hex
// digits) plus ".gif", so two addresses that end in the same file name keep
// their own pictures and no address can name a folder or a place outside
// the caches folder. The file holds the downloaded bytes unchanged; there
// is no index, size limit or expiry (the system may empty the folder).

#include "Image.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

class ZPAnimatedImageLoader {
public:
    using Completion = std::function<void(platform::ImageRef)>;

    // The most bytes one sticker may have; a longer reply is dropped.
    static constexpr size_t kMaxGifBytes = 16u * 1024 * 1024;
    // Seconds a download may take in all.
    static constexpr double kTimeout = 30.0;

    // A cached file that decodes as a GIF calls `completion` at once, on
    // the calling (main) thread. Otherwise the address is fetched through
    // the shared HTTP client; a 2xx reply that decodes as a GIF is written
    // to the cache file atomically and then handed to `completion` on the
    // main loop. A failed download, an error status or bytes that are no
    // GIF write nothing and call nothing (a log line). Main thread only;
    // `completion` may be empty.
    static void loadAnimatedImageWithURL(const std::string& url, Completion completion);

    // Where the address's picture is cached: <caches>/<md5 of url>.gif.
    static std::string cachePathForURL(const std::string& url);

    // The picture when `bytes` is a GIF that decodes (one frame or more),
    // else null. Safe on any thread.
    static platform::ImageRef decodeGif(std::string_view bytes);
};
