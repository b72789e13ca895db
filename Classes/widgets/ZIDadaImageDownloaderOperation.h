#pragma once

#include "Geometry.h"
#include "HttpHandlers.h"
#include "TypedNotification.h"
#include "ZIDadaOperationDelegate.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

// One image download of the small image loader, run by the downloader's
// queue (ZIDadaImageDownloader): an HTTP GET through the shared HttpClient
// on the main loop, the bytes decoded on the worker pool, progress as a
// running total, one retry when asked.
//
// Each attempt posts zpwidgets::kImageDownloadStartNotification when its
// transfer starts and kImageDownloadStopNotification when it ends
// (ZPWidgetNotifications.h; object: the URL string).
//
// The completion gets (image, bytes, error, finished):
//   - an image: (image, the bytes as they came, none, true);
//   - bytes that are no image: (null, the bytes, code = the HTTP status,
//     "ZP_ImageIsNull", false);
//   - an HTTP status of 400 or more: (null, "", code = the status,
//     "ZP_ImageIsNull", false);
//   - a failed transfer (refused, time-out, dropped, too large): (null, "",
//     code 1, "ZP_ImageDownloadFiled", false);
//   - an address that is no http or https URL: code 0,
//     "ZP_ContionCreatFiled"; no address at all: code 0, "ZP_ReplyCreatFiled".
// A reply without a content length is read to its end. A cancelled
// operation calls its cancel callback and never its completion.
//
// Main thread only; every callback runs on the main loop.
class ZIDadaImageDownloaderOperation : public ZIDadaOperationDelegate,
                                       public std::enable_shared_from_this<ZIDadaImageDownloaderOperation> {
public:
    using CancelBlock = std::function<void()>;

    // Seconds a transfer may take in all.
    static constexpr double kTimeout = 17.0;
    // The most bytes one image may have; a longer reply fails.
    static constexpr size_t kMaxImageBytes = 64u * 1024 * 1024;

    // The address, the downloader's options (kept, not read here) and the
    // three callbacks, each optional.
    ZIDadaImageDownloaderOperation(std::string url, int32_t options, ZIDadaProcessBlock process,
                                   ZIDadaCompleteBlock complete, CancelBlock cancel);
    ~ZIDadaImageDownloaderOperation() override;
    ZIDadaImageDownloaderOperation(const ZIDadaImageDownloaderOperation&) = delete;
    ZIDadaImageDownloaderOperation& operator=(const ZIDadaImageDownloaderOperation&) = delete;

    // Starts the transfer; an operation cancelled before it started just
    // finishes.
    void start();
    // Unless cancelled or finished already: the cancel callback, the
    // transfer stopped, the stop notification (when it had started), the
    // operation finished.
    void cancel() override;
    // Starts the transfer once more, at most once in the operation's life;
    // whether it did. Called from the completion of a failed attempt.
    bool retry();

    bool isFinished() const { return finished_; }
    bool isExecuting() const { return executed_; }
    bool isConcurrent() const { return concurrent_; }
    bool isCancelled() const { return cancelled_; }
    bool hasRetried() const { return retry_; }

    const std::string& url() const { return url_; }
    int32_t option() const { return option_; }
    // The picture is decoded within the largest bound asked for (none
    // until one is).
    void widenBound(platform::PixelBound bound);
    platform::PixelBound bound() const { return bound_; }
    // The bytes received so far in this attempt.
    const std::string& imgData() const { return imgData_; }
    const ZIDadaProcessBlock& processBlock() const { return processBlock_; }
    const ZIDadaCompleteBlock& completeBlock() const { return completeBlock_; }
    const CancelBlock& cancelBlock() const { return cancelBlock_; }

    // Whether an address can be fetched: an http or https URL with a host.
    static bool isFetchableURL(const std::string& url);
    // An error with the interface text of `key` (localized()).
    static ZIDadaError errorWithKey(int64_t code, const char* key);

private:
    // The transfer's events.
    void didReceiveResponse(const platform::HttpResponse& response);
    void didReceiveData(std::string_view chunk);
    void didFinish(const platform::HttpResponse& response);
    void didDecode(uint64_t attempt, platform::ImageRef image, std::string data);
    // The end of an attempt: the stop notification, the completion, and
    // unless the completion started a retry, done().
    void endAttempt(platform::ImageRef image, std::string data, std::optional<ZIDadaError> error);
    void stopTransfer();
    void postNotification(const platform::Name<std::string>& name) const;
    // finished and not executing, after reset().
    void done();
    // Drops the callbacks and the bytes (the address stays for the
    // notifications of a late cancel).
    void reset();

    bool finished_ = false;
    bool concurrent_ = false;
    std::string url_;
    platform::HttpRequestId connection_ = 0;
    int64_t expectedSize_ = -1;
    int64_t received_ = 0;
    long status_ = 0;
    bool retry_ = false;
    bool executed_ = false;
    bool cancelled_ = false;
    bool transferOpen_ = false;
    uint64_t attempt_ = 0;
    int32_t option_ = 0;
    ZIDadaProcessBlock processBlock_;
    ZIDadaCompleteBlock completeBlock_;
    CancelBlock cancelBlock_;
    std::string imgData_;
    platform::PixelBound bound_;
};
