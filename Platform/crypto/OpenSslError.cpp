/*
 * Drains OpenSSL's per-thread error queue into one line of text.
 */
#include "OpenSslError.h"

#include <openssl/err.h>

namespace platform {

std::string takeOpenSslError(std::string_view fallback) {
    std::string message;
    // ERR_get_error removes the oldest entry and returns 0 once the queue is empty, which ends the
    // loop.
    while (unsigned long code = ERR_get_error()) {
        char buffer[256];
        ERR_error_string_n(code, buffer, sizeof buffer);
        if (!message.empty()) message += "; ";
        message += buffer;
    }
    if (message.empty()) message = fallback;
    return message;
}

} // namespace platform
