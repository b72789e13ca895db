/*
 * Turns a message body into Base64 cipher text and back. Both directions pass the same gates in
 * the same order: non-empty arguments, a usable key, a usable IV setting, and only then the cipher
 * call. Encryption reports each failure as the empty text. Decryption does too, but keeps nullopt
 * for bytes that deciphered and are not UTF-8. Nothing is held between calls, and the IV setting
 * is read again each time.
 */
#include "QV_DESUtil.h"

#include "Base64.h"
#include "BuildSettings.h"
#include "Hex.h"
#include "Log.h"
#include "TextUtf8.h"
#include "TripleDes.h"

#include <string_view>

namespace {

// The key bytes: the first 24 bytes of the key text. A shorter key is
// refused rather than read past its end.
std::optional<std::string_view> keyBytes(const std::string& key) {
    // substr() would quietly return a shorter view, so the length is tested first: 23 bytes give
    // nullopt, 30 bytes give the first 24.
    if (key.size() < platform::kTripleDesKeySize) {
        ZPLOG_WARN("content cipher: the key is shorter than {} bytes; refused", platform::kTripleDesKeySize);
        return std::nullopt;
    }
    // The view points into the caller's string and must not outlive it.
    return std::string_view(key).substr(0, platform::kTripleDesKeySize);
}

} // namespace

std::optional<std::string> QV_DESUtil::contentIv() {
    const std::string hex = BuildSettings::shared().string(kIvSettingKey);
    const auto bytes = platform::hexDecode(hex);
    if (!bytes || bytes->size() != platform::kTripleDesIvSize) {
        ZPLOG_ERROR("content cipher: setting \"{}\" must be {} hex digits; the cipher is off", kIvSettingKey,
                    platform::kTripleDesIvSize * 2);
        return std::nullopt;
    }
    return platform::toString(*bytes);
}

std::string QV_DESUtil::encryptDESStr(const std::optional<std::string>& text,
                                      const std::optional<std::string>& key) {
    if (!text || text->empty() || !key || key->empty()) return {};
    const auto k = keyBytes(*key);
    if (!k) return {};
    const auto iv = contentIv();
    if (!iv) return {};
    const auto cipher = platform::tripleDesEncrypt(*text, *k, *iv);
    if (!cipher) return {};
    return platform::base64Encode(platform::asStringView(*cipher));
}

std::optional<std::string> QV_DESUtil::decryptDESStr(const std::optional<std::string>& text,
                                                     const std::optional<std::string>& key) {
    if (!text || text->empty() || !key || key->empty()) return std::string();
    const auto k = keyBytes(*key);
    if (!k) return std::string();
    const auto iv = contentIv();
    if (!iv) return std::string();
    const auto cipher = platform::base64Decode(*text);
    if (cipher.empty()) return std::string();
    const auto plain = platform::tripleDesDecrypt(platform::asStringView(cipher), *k, *iv);
    if (!plain) return std::string();
    std::string out = platform::toString(*plain);
    // A wrong key can still happen to leave valid padding, so the bytes are tested before they are
    // handed out as text.
    if (!platform::isValidUtf8(out)) return std::nullopt;
    return out;
}
