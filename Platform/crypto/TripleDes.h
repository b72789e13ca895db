#pragma once

#include "Bytes.h"

#include <cstddef>
#include <optional>
#include <string_view>

namespace platform {

// Triple DES (EDE with three keys) in CBC mode with PKCS #7 padding, the
// same cipher as OpenSSL's "des-ede3-cbc" (`openssl enc -des-ede3-cbc -K .. -iv ..`).
//
// The key must be exactly 24 bytes (K1 | K2 | K3) and the IV exactly 8
// bytes. Any other size is refused with std::nullopt and a log line: nothing
// is padded or cut here. A caller whose key comes as text of another length
// must bring it to 24 bytes itself by whatever rule its server uses.
inline constexpr std::size_t kTripleDesKeySize = 24;
inline constexpr std::size_t kTripleDesIvSize = 8;
inline constexpr std::size_t kTripleDesBlockSize = 8;

// Encrypts `plain`; the result is 1 to 8 bytes longer (always at least one
// byte of padding), a multiple of 8. Fails only on a wrong key or IV size.
std::optional<Bytes> tripleDesEncrypt(std::string_view plain, std::string_view key,
                                      std::string_view iv);

// Decrypts `cipher` and removes the padding. Fails (std::nullopt, with a log
// line) on a wrong key or IV size, on input that is empty or not a multiple
// of 8 bytes, and on invalid padding, which is what a wrong key or corrupt
// data usually gives. A wrong key passes the padding check by chance about
// once in 256 tries and then yields garbage: callers that must know check
// the content too.
std::optional<Bytes> tripleDesDecrypt(std::string_view cipher, std::string_view key,
                                      std::string_view iv);

} // namespace platform
