#pragma once

#include "HttpResponse.h"

#include <cstdint>
#include <functional>
#include <string_view>

namespace platform {

// Names one started request; 0 is never used.
using HttpRequestId = uint64_t;

// What a request reports back, all on the main thread and never from inside
// HttpClient::start(). Every callback is optional. After a request is
// cancelled none of them runs again.
struct HttpHandlers {
    // Last: the reply (any status) or the transport error.
    std::function<void(const HttpResponse&)> onComplete;
    // When the final reply's status line and headers have arrived (after
    // redirects), before any body bytes.
    std::function<void(const HttpResponse&)> onResponse;
    // Each chunk of the body as it arrives. When set, the body is not kept
    // in the final reply (streams, event feeds).
    std::function<void(std::string_view chunk)> onData;
    // Request body bytes sent so far; rises monotonically and ends at total.
    std::function<void(int64_t sent, int64_t total)> onUploadProgress;
    // Reply body bytes received; total is -1 while unknown.
    std::function<void(int64_t received, int64_t total)> onDownloadProgress;
};

} // namespace platform
