/*
 * Parses a PEM RSA public key into an OpenSSL key object and applies the bare public-key operation
 * to single blocks. fromPem builds a Key, checks it and fills in its modulus size; after that the
 * Key is shared as const between copies of RsaPublicKey. Each rawPublicOperation call makes its
 * own OpenSSL context and buffers, so calls have only the read-only key in common.
 */
#include "RsaPublicKey.h"

#include "Log.h"
#include "OpenSslError.h"

#include <openssl/decoder.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>

#include <algorithm>
#include <cstring>

namespace platform {

// Owns the EVP_PKEY and frees it when the last shared_ptr goes. Copying is disabled because two
// owners would free it twice.
struct RsaPublicKey::Key {
    explicit Key(EVP_PKEY* key) : pkey(key) {}
    ~Key() { EVP_PKEY_free(pkey); }
    Key(const Key&) = delete;
    Key& operator=(const Key&) = delete;

    EVP_PKEY* pkey;
    std::size_t modulusSize = 0;
};

namespace {

struct DecoderCtxDeleter {
    void operator()(OSSL_DECODER_CTX* ctx) const { OSSL_DECODER_CTX_free(ctx); }
};

struct PkeyCtxDeleter {
    void operator()(EVP_PKEY_CTX* ctx) const { EVP_PKEY_CTX_free(ctx); }
};

} // namespace

RsaPublicKey::RsaPublicKey(std::shared_ptr<const Key> key) : key_(std::move(key)) {}

std::optional<RsaPublicKey> RsaPublicKey::fromPem(std::string_view pem) {
    EVP_PKEY* pkey = nullptr;
    // With no input structure named, the PEM decoder takes both the
    // SubjectPublicKeyInfo form and the PKCS #1 "RSA PUBLIC KEY" form.
    std::unique_ptr<OSSL_DECODER_CTX, DecoderCtxDeleter> decoder(OSSL_DECODER_CTX_new_for_pkey(
        &pkey, "PEM", nullptr, "RSA", EVP_PKEY_PUBLIC_KEY, nullptr, nullptr));
    if (!decoder) {
        ZPLOG_WARN("RSA public key: cannot set up the PEM decoder: {}", takeOpenSslError());
        return std::nullopt;
    }
    auto data = reinterpret_cast<const unsigned char*>(pem.data());
    std::size_t length = pem.size();
    if (OSSL_DECODER_from_data(decoder.get(), &data, &length) != 1 || pkey == nullptr) {
        // pkey has no owner yet, so it is freed by hand; EVP_PKEY_free accepts null.
        EVP_PKEY_free(pkey);
        ZPLOG_WARN("RSA public key: not a PEM RSA public key: {}",
                   takeOpenSslError("no key found in the text"));
        return std::nullopt;
    }
    // From here on Key owns pkey, so the early return below frees it too.
    auto key = std::make_shared<Key>(pkey);
    int bits = EVP_PKEY_get_bits(pkey);
    if (!EVP_PKEY_is_a(pkey, "RSA") || bits <= 0) {
        // Called just to empty the error queue; its text is dropped.
        takeOpenSslError();
        ZPLOG_WARN("RSA public key: the PEM text holds no usable RSA key");
        return std::nullopt;
    }
    // Rounds up to whole bytes: 1024 bits give 128, 1025 bits give 129.
    key->modulusSize = (static_cast<std::size_t>(bits) + 7) / 8;
    return RsaPublicKey(std::move(key));
}

std::size_t RsaPublicKey::modulusSize() const { return key_->modulusSize; }

std::optional<Bytes> RsaPublicKey::rawPublicOperation(std::string_view block) const {
    const std::size_t size = key_->modulusSize;
    if (block.size() > size) {
        ZPLOG_WARN("RSA public operation: block of {} bytes is longer than the {}-byte modulus",
                   block.size(), size);
        return std::nullopt;
    }
    // Without padding OpenSSL works on exactly modulus-size input: left-pad.
    Bytes input(size, 0);
    // Right-aligns the block: 100 bytes under a 128-byte modulus leave 28 zero bytes in front, so
    // the number's value is unchanged.
    std::memcpy(input.data() + (size - block.size()), block.data(), block.size());

    std::unique_ptr<EVP_PKEY_CTX, PkeyCtxDeleter> ctx(
        EVP_PKEY_CTX_new_from_pkey(nullptr, key_->pkey, nullptr));
    Bytes output(size);
    std::size_t produced = output.size();
    // Verify-recover is the EVP operation that applies the public exponent and hands back the
    // result. With RSA_NO_PADDING it returns the whole block instead of checking and stripping
    // padding. The chain stops at the first failure, so a null context is not used.
    if (!ctx || EVP_PKEY_verify_recover_init(ctx.get()) != 1 ||
        EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_NO_PADDING) != 1 ||
        EVP_PKEY_verify_recover(ctx.get(), output.data(), &produced, input.data(), input.size()) !=
            1) {
        ZPLOG_WARN("RSA public operation failed: {}",
                   takeOpenSslError());
        return std::nullopt;
    }
    output.resize(std::min(produced, output.size()));
    auto firstNonZero = std::find_if(output.begin(), output.end(), [](std::uint8_t b) { return b != 0; });
    output.erase(output.begin(), firstNonZero);
    return output;
}

} // namespace platform
