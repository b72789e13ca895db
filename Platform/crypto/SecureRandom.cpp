/*
 * Fills a buffer of the requested size from OpenSSL's random generator and throws rather than
 * return a partly filled one.
 */
#include "SecureRandom.h"

#include "OpenSslError.h"

#include <openssl/rand.h>

#include <algorithm>
#include <climits>
#include <stdexcept>

namespace platform {

Bytes randomBytes(std::size_t count) {
    Bytes bytes(count);
    // RAND_bytes takes an int length.
    for (std::size_t done = 0; done < count;) {
        // Only a count above INT_MAX takes more than one pass; a count of 0 takes none and gives
        // an empty result.
        int chunk = static_cast<int>(std::min<std::size_t>(count - done, INT_MAX));
        if (RAND_bytes(bytes.data() + done, chunk) != 1) {
            throw std::runtime_error("secure random generator failed: " + takeOpenSslError());
        }
        done += static_cast<std::size_t>(chunk);
    }
    return bytes;
}

} // namespace platform
