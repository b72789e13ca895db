// One download of the small image loader: the transfer through the shared
// HttpClient, decoding on the worker pool, the notifications, the one retry.
// The queue that runs it is in ZIDadaImageDownloader.cpp.

#include "ZIDadaImageDownloaderOperation.h"

#include "HttpClient.h"
#include "Log.h"
#include "NotificationCenter.h"
#include "QV_ZPConstant.h"
#include "Screen.h"
#include "Url.h"
#include "WorkerPool.h"
#include "ZPWidgetNotifications.h"

#include <algorithm>
#include <charconv>

namespace zidada_op {

// The announced body length; nullopt when none (or none that reads).
std::optional<int64_t> announcedLength(const platform::HttpResponse& response) {
    const std::string text = response.headers.value("Content-Length");
    int64_t length = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), length);
    // The whole text must read as one positive number: "1024" gives 1024, while "", "12x", "0" and
    // a value too large for int64_t give nullopt, and the reply is then read to its end.
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || length <= 0) return std::nullopt;
    return length;
}

} // namespace zidada_op

ZIDadaImageDownloaderOperation::ZIDadaImageDownloaderOperation(std::string url, int32_t options,
                                                               ZIDadaProcessBlock process, ZIDadaCompleteBlock complete,
                                                               CancelBlock cancel)
    : url_(std::move(url)),
      option_(options),
      processBlock_(std::move(process)),
      completeBlock_(std::move(complete)),
      cancelBlock_(std::move(cancel)) {}

ZIDadaImageDownloaderOperation::~ZIDadaImageDownloaderOperation() { stopTransfer(); }

ZIDadaError ZIDadaImageDownloaderOperation::errorWithKey(int64_t code, const char* key) {
    return ZIDadaError{code, localized(key)};
}

bool ZIDadaImageDownloaderOperation::isFetchableURL(const std::string& url) {
    const auto parsed = platform::Url::parse(url);
    if (!parsed || parsed->host().empty()) return false;
    const std::string scheme = parsed->scheme();
    return scheme == "http" || scheme == "https";
}

// Runs the first attempt and, through retry(), the second. An empty or unfetchable address ends
// the attempt right here, so the completion has already run when start() returns; no transfer was
// opened, and so neither notification is posted.
void ZIDadaImageDownloaderOperation::start() {
    if (cancelled_) {
        executed_ = false;
        finished_ = true;
        reset();
        return;
    }
    if (finished_) return;
    executed_ = true;
    if (url_.empty()) {
        endAttempt(nullptr, {}, errorWithKey(0, "ZP_ReplyCreatFiled"));
        return;
    }
    if (!isFetchableURL(url_)) {
        endAttempt(nullptr, {}, errorWithKey(0, "ZP_ContionCreatFiled"));
        return;
    }
    const uint64_t attempt = ++attempt_;
    // Clears what a failed first attempt left behind, so that the retry counts its bytes and its
    // progress from 0 again.
    imgData_.clear();
    received_ = 0;
    expectedSize_ = -1;
    status_ = 0;

    platform::HttpRequest request = platform::HttpRequest::get(url_);
    request.timeout = kTimeout;
    std::weak_ptr<ZIDadaImageDownloaderOperation> weak = weak_from_this();
    // Events of an attempt that is over (cancelled, or replaced by the
    // retry) go nowhere.
    auto current = [weak, attempt]() -> std::shared_ptr<ZIDadaImageDownloaderOperation> {
        auto self = weak.lock();
        return self && self->attempt_ == attempt && self->transferOpen_ ? self : nullptr;
    };
    platform::HttpHandlers handlers;
    handlers.onResponse = [current](const platform::HttpResponse& response) {
        if (auto self = current()) self->didReceiveResponse(response);
    };
    handlers.onData = [current](std::string_view chunk) {
        if (auto self = current()) self->didReceiveData(chunk);
    };
    handlers.onComplete = [current](const platform::HttpResponse& response) {
        if (auto self = current()) self->didFinish(response);
    };
    // Set before the client is called, because current() drops each event that comes while the
    // flag is false. It stays set through decoding, until endAttempt() or cancel() clears it.
    transferOpen_ = true;
    connection_ = platform::HttpClient::shared().start(std::move(request), std::move(handlers));
    if (processBlock_) processBlock_(0, -1);
    postNotification(zpwidgets::kImageDownloadStartNotification);
}

void ZIDadaImageDownloaderOperation::didReceiveResponse(const platform::HttpResponse& response) {
    status_ = response.status;
    if (response.status >= 400) {
        // Has to come before endAttempt(), which sets connection_ to 0 and so leaves nothing to
        // cancel by. The completion may also start the retry, and a stop placed after it would hit
        // the new transfer.
        stopTransfer();
        endAttempt(nullptr, {}, errorWithKey(response.status, "ZP_ImageIsNull"));
        return;
    }
    const auto length = zidada_op::announcedLength(response);
    if (!length) return; // read to the end of the reply
    // Checked before the reserve() below, so an announced length can't ask for a buffer above the
    // limit. A reply of exactly 67108864 bytes still passes.
    if (*length > static_cast<int64_t>(kMaxImageBytes)) {
        ZPLOG_INFO("image download: a reply of {} bytes refused", *length);
        stopTransfer();
        endAttempt(nullptr, {}, errorWithKey(1, "ZP_ImageDownloadFiled"));
        return;
    }
    expectedSize_ = *length;
    imgData_.reserve(static_cast<size_t>(*length));
    if (processBlock_) processBlock_(0, expectedSize_);
}

void ZIDadaImageDownloaderOperation::didReceiveData(std::string_view chunk) {
    if (chunk.empty()) return;
    // Catches replies that announced no length or send more than they announced. With 67108000
    // bytes held, a chunk of 1000 would make 67109000, so the attempt ends before the chunk is
    // stored.
    if (imgData_.size() + chunk.size() > kMaxImageBytes) {
        ZPLOG_INFO("image download: a reply longer than {} bytes cut off", kMaxImageBytes);
        stopTransfer();
        endAttempt(nullptr, {}, errorWithKey(1, "ZP_ImageDownloadFiled"));
        return;
    }
    imgData_.append(chunk);
    received_ += static_cast<int64_t>(chunk.size());
    if (processBlock_) processBlock_(received_, expectedSize_);
}

void ZIDadaImageDownloaderOperation::didFinish(const platform::HttpResponse& response) {
    // The transfer is over, so there is no id left to cancel. The attempt itself stays open while
    // the picture is decoded, and the stop notification waits for that.
    connection_ = 0;
    if (response.error != platform::HttpError::None) {
        ZPLOG_INFO("image download failed ({})", platform::httpErrorName(response.error));
        endAttempt(nullptr, {}, errorWithKey(1, "ZP_ImageDownloadFiled"));
        return;
    }
    if (response.status >= 400) {
        endAttempt(nullptr, {}, errorWithKey(response.status, "ZP_ImageIsNull"));
        return;
    }
    status_ = response.status;
    // One buffer shared by the decoding job and its result callback, which spares a copy of the
    // picture's bytes. The callback moves them out once the job is through with them.
    auto bytes = std::make_shared<std::string>(std::move(imgData_));
    imgData_.clear();
    std::weak_ptr<ZIDadaImageDownloaderOperation> weak = weak_from_this();
    const uint64_t attempt = attempt_;
    // Decoded within its bound (the screen unless asked for more): a huge
    // picture never sits in memory at its full size.
    platform::WorkerPool::shared().submit<platform::ImageRef>(
        [bytes, bound = bound_.bounds() ? bound_ : platform::Screen::pixelBound()] {
            return platform::Image::decode(*bytes, 1.0, bound);
        },
        [weak, attempt, bytes](platform::ImageRef image) {
            if (auto self = weak.lock()) self->didDecode(attempt, std::move(image), std::move(*bytes));
        });
}

// Each side grows by itself and none shrinks: 100 x 300 widened by 200 x 200 gives 200 x 300. The
// decoding job takes its own copy of the bound in didFinish(), so a later call doesn't change a
// picture already being decoded.
void ZIDadaImageDownloaderOperation::widenBound(platform::PixelBound bound) {
    if (!bound.bounds()) return;
    bound_ = {std::max(bound_.width, bound.width), std::max(bound_.height, bound.height)};
}

void ZIDadaImageDownloaderOperation::didDecode(uint64_t attempt, platform::ImageRef image, std::string data) {
    // The operation may have been cancelled while the worker was decoding; its picture is then
    // dropped and no completion runs.
    if (cancelled_ || finished_ || attempt != attempt_ || !transferOpen_) return;
    if (image) {
        endAttempt(std::move(image), std::move(data), std::nullopt);
        return;
    }
    // The transfer itself went well here, so the code is the status of the reply: a web page sent
    // with status 200 reports code 200, along with the page's bytes.
    endAttempt(nullptr, std::move(data), errorWithKey(status_, "ZP_ImageIsNull"));
}

void ZIDadaImageDownloaderOperation::endAttempt(platform::ImageRef image, std::string data,
                                                std::optional<ZIDadaError> error) {
    // The completion may drop the last owner (the downloader's queue).
    const auto keepAlive = weak_from_this().lock();
    connection_ = 0;
    if (transferOpen_) {
        transferOpen_ = false;
        postNotification(zpwidgets::kImageDownloadStopNotification);
    }
    const uint64_t attempt = attempt_;
    // Called through a copy, since a completion that calls cancel() gets to reset(), which empties
    // completeBlock_ while the function is still running. The attempt number is read beforehand: a
    // retry raises it from 1 to 2, and done() must not clear the state of that new attempt.
    if (auto complete = completeBlock_) complete(image, data, error, image != nullptr);
    // The completion started the retry, or cancelled the operation.
    if (cancelled_ || finished_ || attempt_ != attempt) return;
    done();
}

void ZIDadaImageDownloaderOperation::cancel() {
    if (cancelled_ || finished_) return;
    const auto keepAlive = weak_from_this().lock();
    // Set before the callback runs, so a callback that calls cancel() again returns at the first
    // check.
    cancelled_ = true;
    if (auto block = cancelBlock_) block();
    stopTransfer();
    // Also true while the picture is being decoded, when connection_ is already 0; the stop
    // notification is still due then.
    if (transferOpen_) {
        transferOpen_ = false;
        postNotification(zpwidgets::kImageDownloadStopNotification);
    }
    done();
}

bool ZIDadaImageDownloaderOperation::retry() {
    if (retry_ || cancelled_ || finished_) return false;
    // Set before start(), which can fail at once and run the completion again from inside this
    // call. That completion may ask for another retry and must get false, or the two would call
    // each other without end.
    retry_ = true;
    start();
    return true;
}

void ZIDadaImageDownloaderOperation::stopTransfer() {
    if (connection_ == 0) return;
    platform::HttpClient::shared().cancel(connection_);
    connection_ = 0;
}

void ZIDadaImageDownloaderOperation::postNotification(const platform::Name<std::string>& name) const {
    platform::post(name, url_);
}

void ZIDadaImageDownloaderOperation::done() {
    reset();
    executed_ = false;
    finished_ = true;
}

void ZIDadaImageDownloaderOperation::reset() {
    processBlock_ = nullptr;
    completeBlock_ = nullptr;
    cancelBlock_ = nullptr;
    imgData_.clear();
    // clear() alone keeps the capacity, which can be as large as the biggest allowed image, for as
    // long as someone holds the finished operation.
    imgData_.shrink_to_fit();
    stopTransfer();
}
