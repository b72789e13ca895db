#pragma once

#include "HttpHeaders.h"

#include <string>

namespace platform {

// What went wrong below HTTP. A reply with any status code (404, 500...)
// is not an error here: the caller reads the status.
enum class HttpError {
    None,
    Timeout,          // connect or total time-out
    ConnectionFailed, // refused, unreachable, host not found, closed without a reply
    Tls,              // handshake failed, certificate or host name not trusted
    Cancelled,        // never delivered: a cancelled request calls nothing back
    Other,            // malformed reply, bad URL, local file error...
};

const char* httpErrorName(HttpError error);

// One reply, or the partial one handed to the headers callback.
struct HttpResponse {
    long status = 0; // 0 when no reply arrived
    HttpHeaders headers;
    std::string body; // empty for streamed replies and file downloads
    std::string url;  // the final URL after redirects
    std::string downloadedFile; // where a download was stored
    HttpError error = HttpError::None;
    std::string errorMessage;

    std::string contentType() const { return headers.value("Content-Type"); }
    bool hasStatus() const { return status > 0; }
    // No transport error and a 2xx status.
    bool isSuccess() const { return error == HttpError::None && isSuccessStatus(status); }

    static bool isSuccessStatus(long status) { return status >= 200 && status < 300; }
};

} // namespace platform
