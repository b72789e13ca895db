#pragma once

#include "Bytes.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string_view>

namespace platform {

// An RSA public key, parsed once and used for many blocks. Copies share the
// parsed key; a key may be used from several threads at once.
class RsaPublicKey {
public:
    // Parses a PEM public key in either form: "BEGIN PUBLIC KEY"
    // (SubjectPublicKeyInfo) or "BEGIN RSA PUBLIC KEY" (PKCS #1). Text that
    // is not such a key, or a key of another algorithm, gives std::nullopt
    // and a log line.
    static std::optional<RsaPublicKey> fromPem(std::string_view pem);

    // Size of the modulus in bytes (128 for a 1024-bit key): the size of the
    // blocks that rawPublicOperation takes.
    std::size_t modulusSize() const;

    // The raw public-key operation m^e mod n on one block, without any
    // padding handling. The block is read as a big-endian number, so one
    // shorter than the modulus counts as left-padded with zero bytes. The
    // result is big-endian without leading zero bytes: a PKCS #1 type-1
    // block 00 01 FF .. FF 00 <data> comes back as 01 FF .. FF 00 <data>,
    // and a block of value zero as no bytes at all. A block longer than the
    // modulus, or whose value is not below it, gives std::nullopt.
    std::optional<Bytes> rawPublicOperation(std::string_view block) const;

private:
    struct Key;
    explicit RsaPublicKey(std::shared_ptr<const Key> key);

    std::shared_ptr<const Key> key_;
};

} // namespace platform
