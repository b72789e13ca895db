/*
 * Turns six-digit hex text, with or without a leading '#', into a colour. The text is trimmed and
 * upper-cased, then read as three pairs for red, green and blue, each divided by 255.
 */
#include "UIColor+Extend.h"

#include "NSStrUtil.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace {

int hexDigit(char16_t c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    return -1;
}

// The pair at `at` read as hexadecimal up to its first non-digit.
unsigned pairValue(const icu::UnicodeString& text, int32_t at) {
    unsigned value = 0;
    for (int32_t i = at; i < at + 2; ++i) {
        const int digit = hexDigit(text.charAt(i));
        // Reading stops at the first non-digit: "1G" gives 1 and "G1" gives 0.
        if (digit < 0) break;
        value = value * 16 + static_cast<unsigned>(digit);
    }
    return value;
}

} // namespace

platform::Color UIColor_Extend::hexColorWithStringAlpha(const std::string& text, float alpha) {
    std::string rest = text;
    if (!rest.empty() && rest.front() == '#') rest.erase(0, 1);
    icu::UnicodeString digits = icu::UnicodeString::fromUTF8(NSStrUtil::trimString(rest));
    digits.toUpper(icu::Locale::getRoot());
    // Only the length decides on the white fallback, not the characters: "FF80ZZ" passes and gives
    // 255, 128 and 0.
    if (digits.length() != 6) return platform::Color::whiteColor();
    auto component = [&](int32_t at) {
        return static_cast<double>(static_cast<float>(pairValue(digits, at)) / 255.0f);
    };
    return platform::Color::rgba(component(0), component(2), component(4), static_cast<double>(alpha));
}

platform::Color UIColor_Extend::hexColorWithString(const std::string& text) {
    return hexColorWithStringAlpha(text, 1.0f);
}
