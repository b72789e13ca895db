#pragma once

#include "Image.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

// The small image loader's shared vocabulary: request options, the three
// callbacks a request takes, the error a failed download reports, and the
// handle a caller keeps to cancel a download.

// Request options (bit flags, combined with "|").
enum ZIDadaOption : int32_t {
    // A download that brings no image is tried once more.
    ZIDadaOptionRetry = 1,
    // The download waits behind the normal ones in the queue.
    ZIDadaOptionLowPriority = 2,
    // Look in the image cache first, and store what was downloaded there.
    ZIDadaOptionCache = 8,
};
// What the image-view methods use when no option is given.
inline constexpr int32_t kZIDadaDefaultOptions = ZIDadaOptionRetry | ZIDadaOptionCache;

// How a view fits a loaded image (UIImageView_ZIDadaCache).
enum HBImageLayout : int32_t {
    HBImageLayoutNormal = 0,
    HBImageLayoutClick = 1,
    HBImageLayoutLimit = 2,
};

// Why a download brought no image: `code` is the HTTP status for a refused
// reply, 1 for a failed transfer, 0 when no transfer could be made;
// `localizedDescription` is the text of the matching interface key.
struct ZIDadaError {
    int64_t code = 0;
    std::string localizedDescription;
};

// Progress: bytes received so far (a running total) and the expected total
// (-1 while unknown). Main thread.
using ZIDadaProcessBlock = std::function<void(int64_t received, int64_t expected)>;
// The end of a request: the image (null when none came), the downloaded
// bytes (empty for a cache hit), the error of a failed download, and
// whether an image came. Main thread.
using ZIDadaCompleteBlock = std::function<void(const platform::ImageRef& image, const std::string& data,
                                               const std::optional<ZIDadaError>& error, bool finished)>;

// What a caller holds to cancel a download it started.
class ZIDadaOperationDelegate {
public:
    virtual ~ZIDadaOperationDelegate() = default;
    virtual void cancel() = 0;
};

using ZIDadaValueReturnBlock = std::function<void(const std::shared_ptr<ZIDadaOperationDelegate>& operation)>;
