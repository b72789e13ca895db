#include "Base64.h"

#include <openssl/evp.h>

#include <algorithm>
#include <array>

namespace platform {

namespace {

// EVP_EncodeBlock and EVP_DecodeBlock take int lengths, so long input goes
// in slices: whole 3-byte groups in, whole 4-character groups out.
constexpr std::size_t kEncodeSlice = 3 * (std::size_t{1} << 18);
constexpr std::size_t kDecodeSlice = 4 * (std::size_t{1} << 18);

constexpr std::array<int, 256> makeValues() {
    std::array<int, 256> values{};
    values.fill(-1);
    constexpr char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (int i = 0; i < 64; ++i) values[static_cast<unsigned char>(kAlphabet[i])] = i;
    return values;
}

constexpr std::array<int, 256> kValues = makeValues();

int valueOf(char c) { return kValues[static_cast<unsigned char>(c)]; }

// Decodes text already known to be canonical: alphabet characters in whole
// groups of four, "=" only as the last one or two characters.
Bytes decodeCanonical(std::string_view text) {
    std::size_t padding = 0;
    if (!text.empty() && text.back() == '=') ++padding;
    if (text.size() >= 2 && text[text.size() - 2] == '=') ++padding;

    Bytes bytes(text.size() / 4 * 3);
    std::size_t written = 0;
    for (std::size_t offset = 0; offset < text.size(); offset += kDecodeSlice) {
        std::size_t length = std::min(kDecodeSlice, text.size() - offset);
        int produced = EVP_DecodeBlock(bytes.data() + written,
                                       reinterpret_cast<const unsigned char*>(text.data() + offset),
                                       static_cast<int>(length));
        // Cannot fail on canonical text; guard anyway rather than trust it.
        if (produced < 0) return {};
        written += static_cast<std::size_t>(produced);
    }
    // EVP_DecodeBlock counts the padding characters as zero bytes.
    bytes.resize(written - std::min(written, padding));
    return bytes;
}

} // namespace

std::string base64Encode(std::string_view bytes) {
    // EVP_EncodeBlock writes a terminating NUL after the text.
    std::string text((bytes.size() + 2) / 3 * 4 + 1, '\0');
    std::size_t written = 0;
    for (std::size_t offset = 0; offset < bytes.size(); offset += kEncodeSlice) {
        std::size_t length = std::min(kEncodeSlice, bytes.size() - offset);
        int produced = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data() + written),
                                       reinterpret_cast<const unsigned char*>(bytes.data() + offset),
                                       static_cast<int>(length));
        written += static_cast<std::size_t>(produced);
    }
    text.resize(written);
    return text;
}

Bytes base64Decode(std::string_view text) {
    std::string clean;
    clean.reserve(text.size() + 2);
    for (char c : text) {
        if (valueOf(c) >= 0) clean.push_back(c);
    }
    switch (clean.size() % 4) {
    case 1: clean.pop_back(); break;
    case 2: clean += "=="; break;
    case 3: clean += "="; break;
    default: break;
    }
    return decodeCanonical(clean);
}

std::optional<Bytes> base64DecodeStrict(std::string_view text) {
    if (text.size() % 4 != 0) return std::nullopt;
    std::size_t padding = 0;
    while (padding < 2 && padding < text.size() && text[text.size() - 1 - padding] == '=') {
        ++padding;
    }
    std::string_view data = text.substr(0, text.size() - padding);
    if (!std::all_of(data.begin(), data.end(), [](char c) { return valueOf(c) >= 0; })) {
        return std::nullopt;
    }
    // One "=" leaves 2 unused bits in the last character, two leave 4.
    if (padding > 0) {
        int unusedMask = padding == 1 ? 0x03 : 0x0f;
        if ((valueOf(data.back()) & unusedMask) != 0) return std::nullopt;
    }
    return decodeCanonical(text);
}

} // namespace platform
