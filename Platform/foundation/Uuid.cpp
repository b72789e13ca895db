/*
 * Draws sixteen bytes from the kernel, stamps the version and variant bits into them and prints
 * them as hex with hyphens. The validity check looks at length, hyphen places and hex digits and
 * not at those bits, so it also accepts UUIDs of other versions.
 */
#include "Uuid.h"

#include <sys/random.h>

#include <cerrno>
#include <stdexcept>

namespace platform {

std::vector<unsigned char> Uuid::randomBytes(size_t count) {
    std::vector<unsigned char> out(count);
    size_t done = 0;
    while (done < count) {
        // getrandom() may give fewer bytes than asked for or be interrupted by a signal, so the
        // loop asks for the rest from where it stopped.
        ssize_t n = ::getrandom(out.data() + done, count - done, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            // Without a random source no identifier can be made safely.
            throw std::runtime_error("getrandom failed");
        }
        done += static_cast<size_t>(n);
    }
    return out;
}

namespace {

std::string format(bool upper) {
    auto b = Uuid::randomBytes(16);
    b[6] = static_cast<unsigned char>((b[6] & 0x0f) | 0x40); // version 4
    b[8] = static_cast<unsigned char>((b[8] & 0x3f) | 0x80); // RFC 4122 variant
    const char* hex = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string out;
    out.reserve(36);
    for (size_t i = 0; i < 16; ++i) {
        // Hyphens before bytes 4, 6, 8 and 10 land at text positions 8, 13, 18 and 23, where
        // isValid() looks for them.
        if (i == 4 || i == 6 || i == 8 || i == 10) out.push_back('-');
        out.push_back(hex[b[i] >> 4]);
        out.push_back(hex[b[i] & 15]);
    }
    return out;
}

} // namespace

std::string Uuid::random() { return format(true); }

std::string Uuid::randomLowercase() { return format(false); }

bool Uuid::isValid(std::string_view text) {
    if (text.size() != 36) return false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (c != '-') return false;
        } else if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) {
            return false;
        }
    }
    return true;
}

} // namespace platform
