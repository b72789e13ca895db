#include "HttpResponse.h"

namespace platform {

const char* httpErrorName(HttpError error) {
    switch (error) {
    case HttpError::None: return "none";
    case HttpError::Timeout: return "timeout";
    case HttpError::ConnectionFailed: return "connection failed";
    case HttpError::Tls: return "tls";
    case HttpError::Cancelled: return "cancelled";
    case HttpError::Other: return "other";
    }
    return "other";
}

} // namespace platform
