// The sticker loader: cache file first, then a download through the shared
// HTTP client, decoded (and written) on the worker pool.

#include "ZPAnimatedImageLoader.h"

#include "AppPaths.h"
#include "FileSystem.h"
#include "HttpClient.h"
#include "Log.h"
#include "Md5.h"
#include "Screen.h"
#include "WorkerPool.h"

#include <memory>
#include <utility>

namespace {

// A download in progress: the bytes so far, and whether it was cut off.
struct ZPAnimatedImageLoaderTransfer {
    std::string bytes;
    // Once set, further chunks are ignored, even if some still arrive after the cancel.
    bool tooLarge = false;
};

// Looks at the six-byte signature alone; whether the rest is intact shows when decoding.
bool zpAnimatedImageLoaderIsGif(std::string_view bytes) {
    return bytes.size() >= 6 && (bytes.substr(0, 6) == "GIF87a" || bytes.substr(0, 6) == "GIF89a");
}

} // namespace

// Hashing gives a short file name without slashes for whatever the URL contains. URLs that differ
// in a single character get separate files.
std::string ZPAnimatedImageLoader::cachePathForURL(const std::string& url) {
    return platform::AppPaths::caches() + "/" + platform::md5Hex(url) + ".gif";
}

platform::ImageRef ZPAnimatedImageLoader::decodeGif(std::string_view bytes) {
    if (!zpAnimatedImageLoaderIsGif(bytes)) return nullptr;
    return platform::Image::decode(bytes, 1.0, platform::Screen::pixelBound());
}

// A cache hit reads, decodes and calls the completion before this returns, on the caller's thread;
// a download calls it later. On failure the completion is not called at all, so callers must not
// wait for it.
void ZPAnimatedImageLoader::loadAnimatedImageWithURL(const std::string& url, Completion completion) {
    const std::string path = cachePathForURL(url);
    if (const auto cached = platform::FileSystem::readFile(path)) {
        // A cached file that does not decode falls through to the download, whose good reply then
        // overwrites it.
        if (auto image = decodeGif(*cached)) {
            if (completion) completion(std::move(image));
            return;
        }
    }

    platform::HttpRequest request = platform::HttpRequest::get(url);
    request.timeout = kTimeout;
    auto transfer = std::make_shared<ZPAnimatedImageLoaderTransfer>();
    // The id is known only once start returns, after the handlers are built, so they reach it
    // through a shared box.
    auto id = std::make_shared<platform::HttpRequestId>(0);
    platform::HttpHandlers handlers;
    handlers.onData = [transfer, id](std::string_view chunk) {
        if (transfer->tooLarge) return;
        // Checked before appending, so the buffer stays within the limit. With a limit of 100 and
        // 90 held, a chunk of 10 is kept and one of 11 ends the download.
        if (transfer->bytes.size() + chunk.size() > kMaxGifBytes) {
            transfer->tooLarge = true;
            transfer->bytes.clear();
            platform::HttpClient::shared().cancel(*id);
            ZPLOG_INFO("sticker download: a reply longer than {} bytes dropped", kMaxGifBytes);
            return;
        }
        transfer->bytes.append(chunk);
    };
    handlers.onComplete = [transfer, path, completion = std::move(completion)](
                              const platform::HttpResponse& response) {
        if (!response.isSuccess()) {
            if (response.error != platform::HttpError::None)
                ZPLOG_INFO("sticker download failed ({})", platform::httpErrorName(response.error));
            else
                ZPLOG_INFO("sticker download: status {}", response.status);
            return;
        }
        // Moved into shared ownership so that the bytes live until the worker has decoded and
        // written them.
        auto bytes = std::make_shared<std::string>(std::move(transfer->bytes));
        platform::WorkerPool::shared().submit<platform::ImageRef>(
            [bytes, path]() -> platform::ImageRef {
                auto image = decodeGif(*bytes);
                if (!image) {
                    ZPLOG_INFO("sticker download: the reply is no GIF; nothing cached");
                    return nullptr;
                }
                // Written only after decoding succeeded, which keeps unusable replies out of the
                // cache. A failed write costs a later download, but the image is still delivered.
                if (!platform::FileSystem::writeAtomically(path, *bytes))
                    ZPLOG_WARN("sticker cache: could not write a file");
                return image;
            },
            [completion](platform::ImageRef image) {
                if (image && completion) completion(std::move(image));
            });
    };
    *id = platform::HttpClient::shared().start(std::move(request), std::move(handlers));
}
