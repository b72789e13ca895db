/*
 * Converts colours between hex text, packed integers and components of 0 to 1. Text is parsed by
 * fromHexString, which fromHex wraps with a fallback colour and an alpha override. The 8-bit
 * outputs go through to8, which clamps before it rounds, so a component outside the range ends as
 * 0 or 255 instead of wrapping.
 */
#include "Color.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

namespace platform {

namespace {
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
uint8_t to8(double v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0)); }
} // namespace

Color Color::fromRgb(uint32_t rgb, double alpha) {
    return {((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0, alpha};
}

std::optional<Color> Color::fromHexString(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    // One prefix at most is removed, so "#0x112233" is refused because of its x.
    if (!s.empty() && s.front() == '#') s.remove_prefix(1);
    else if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) s.remove_prefix(2);
    for (char c : s)
        if (hexDigit(c) < 0) return std::nullopt;
    auto pair = [&](size_t i) { return (hexDigit(s[i]) * 16 + hexDigit(s[i + 1])) / 255.0; };
    // Times 17 repeats the digit: A is 10, and 10 * 17 = 170 = 0xAA, so "#A00" equals "#AA0000".
    auto single = [&](size_t i) { return hexDigit(s[i]) * 17 / 255.0; };
    switch (s.size()) {
    case 3: return Color{single(0), single(1), single(2), 1.0};
    case 6: return Color{pair(0), pair(2), pair(4), 1.0};
    case 8: return Color{pair(0), pair(2), pair(4), pair(6)};
    default: return std::nullopt;
    }
}

Color Color::fromHex(std::string_view hex, double alpha) {
    auto c = fromHexString(hex);
    if (!c) return clearColor();
    if (hex.size() < 8 || alpha != 1.0) c->alpha = alpha;
    return *c;
}

uint32_t Color::argb32() const {
    return (uint32_t(to8(alpha)) << 24) | (uint32_t(to8(red)) << 16) | (uint32_t(to8(green)) << 8) |
           uint32_t(to8(blue));
}

std::string Color::hexString() const {
    // Exactly room for '#', six digits and the terminating NUL.
    char buf[8];
    std::snprintf(buf, sizeof buf, "#%02X%02X%02X", to8(red), to8(green), to8(blue));
    return buf;
}

} // namespace platform
