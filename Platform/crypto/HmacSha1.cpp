/*
 * Computes a keyed SHA-1 digest with OpenSSL's one-shot HMAC call and reports failure as an empty
 * result.
 */
#include "HmacSha1.h"

#include "Log.h"
#include "OpenSslError.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

namespace platform {

Bytes hmacSha1(std::string_view key, std::string_view data) {
    Bytes out(EVP_MAX_MD_SIZE);
    unsigned int length = 0;
    if (!HMAC(EVP_sha1(), key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(data.data()),
              data.size(), out.data(), &length)) {
        ZPLOG_ERROR("HMAC-SHA1 is unavailable: {}", takeOpenSslError());
        return {};
    }
    // The buffer starts at OpenSSL's largest digest size and is cut to the length HMAC reports.
    out.resize(length);
    return out;
}

} // namespace platform
