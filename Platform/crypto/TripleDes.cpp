/*
 * Encrypts and decrypts with triple DES in CBC mode through one shared routine, run, whose flag
 * picks the direction. It checks the sizes, sets up an OpenSSL context, feeds it the input slice
 * by slice and ends with the padding step. The context carries the chaining state from one slice
 * to the next, so slices must go in order and each call has a context of its own. A failure at any
 * step gives std::nullopt, not partial output.
 */
#include "TripleDes.h"

#include "Log.h"
#include "OpenSslError.h"

#include <openssl/evp.h>

#include <algorithm>
#include <memory>

namespace platform {

namespace {

struct CipherCtxDeleter {
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};

// EVP_CipherUpdate takes an int length, so long input goes in slices.
constexpr std::size_t kSlice = std::size_t{1} << 20;

std::optional<Bytes> run(std::string_view input, std::string_view key, std::string_view iv,
                         bool encrypt) {
    const char* what = encrypt ? "triple DES encryption" : "triple DES decryption";
    // OpenSSL gets bare pointers to the key and IV and reads fixed sizes from them, so a shorter
    // one would be read past its end.
    if (key.size() != kTripleDesKeySize || iv.size() != kTripleDesIvSize) {
        ZPLOG_WARN("{}: key must be {} bytes and IV {} bytes (got {} and {})", what,
                   kTripleDesKeySize, kTripleDesIvSize, key.size(), iv.size());
        return std::nullopt;
    }
    // Encryption takes any length, even zero, because padding completes the last block.
    if (!encrypt && (input.empty() || input.size() % kTripleDesBlockSize != 0)) {
        ZPLOG_WARN("{}: input of {} bytes is not a whole number of 8-byte blocks", what,
                   input.size());
        return std::nullopt;
    }

    std::unique_ptr<EVP_CIPHER_CTX, CipherCtxDeleter> ctx(EVP_CIPHER_CTX_new());
    if (!ctx ||
        EVP_CipherInit_ex(ctx.get(), EVP_des_ede3_cbc(), nullptr,
                          reinterpret_cast<const unsigned char*>(key.data()),
                          reinterpret_cast<const unsigned char*>(iv.data()), encrypt ? 1 : 0) != 1) {
        ZPLOG_WARN("{}: cannot set up the cipher: {}", what, takeOpenSslError());
        return std::nullopt;
    }

    // One spare block leaves room for the longest padding: 16 bytes of plain text become 24, while
    // 13 become 16.
    Bytes output(input.size() + kTripleDesBlockSize);
    std::size_t written = 0;
    for (std::size_t offset = 0; offset < input.size(); offset += kSlice) {
        std::size_t length = std::min(kSlice, input.size() - offset);
        int produced = 0;
        if (EVP_CipherUpdate(ctx.get(), output.data() + written, &produced,
                             reinterpret_cast<const unsigned char*>(input.data() + offset),
                             static_cast<int>(length)) != 1) {
            ZPLOG_WARN("{} failed: {}", what, takeOpenSslError());
            return std::nullopt;
        }
        // The cipher may hold bytes back: decryption keeps the last block until the final call,
        // since it may contain padding. The output position therefore follows the bytes produced,
        // not the input offset.
        written += static_cast<std::size_t>(produced);
    }
    int produced = 0;
    if (EVP_CipherFinal_ex(ctx.get(), output.data() + written, &produced) != 1) {
        // On decryption this is the padding check: wrong key or corrupt data.
        ZPLOG_WARN("{} failed (wrong key or corrupt data): {}", what, takeOpenSslError());
        return std::nullopt;
    }
    written += static_cast<std::size_t>(produced);
    output.resize(written);
    return output;
}

} // namespace

std::optional<Bytes> tripleDesEncrypt(std::string_view plain, std::string_view key,
                                      std::string_view iv) {
    return run(plain, key, iv, true);
}

std::optional<Bytes> tripleDesDecrypt(std::string_view cipher, std::string_view key,
                                      std::string_view iv) {
    return run(cipher, key, iv, false);
}

} // namespace platform
