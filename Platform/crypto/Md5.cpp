#include "Md5.h"

#include "Hex.h"
#include "OpenSslError.h"

#include <openssl/evp.h>

#include <stdexcept>

namespace platform {

Bytes md5Raw(std::string_view bytes) {
    Bytes digest(16);
    unsigned int length = 0;
    // Only fails when the OpenSSL installation has no MD5 at all (a FIPS-only
    // configuration): a broken environment, not bad input.
    if (EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_md5(), nullptr) != 1 ||
        length != digest.size()) {
        throw std::runtime_error("MD5 is unavailable: " + takeOpenSslError());
    }
    return digest;
}

std::string md5Hex(std::string_view bytes) { return hexEncode(asStringView(md5Raw(bytes))); }

} // namespace platform
