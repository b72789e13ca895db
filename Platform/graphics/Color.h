#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// An sRGB colour with alpha, each component 0...1.
struct Color {
    double red = 0, green = 0, blue = 0, alpha = 0;

    bool operator==(const Color&) const = default;

    static Color rgba(double r, double g, double b, double a = 1.0) { return {r, g, b, a}; }
    // 0xRRGGBB with a separate alpha.
    static Color fromRgb(uint32_t rgb, double alpha = 1.0);
    // A grey of brightness w.
    static Color white(double w, double alpha = 1.0) { return {w, w, w, alpha}; }
    // "#333333", "333333", "#RGB", "#RRGGBBAA", with or without "#" or "0x";
    // nullopt for anything else.
    static std::optional<Color> fromHexString(std::string_view hex);
    // As fromHexString, but a malformed text gives the clear colour; `alpha`
    // replaces the text's own alpha unless the text has eight digits and
    // alpha is 1.
    static Color fromHex(std::string_view hex, double alpha = 1.0);

    static Color clearColor() { return {0, 0, 0, 0}; }
    static Color blackColor() { return {0, 0, 0, 1}; }
    static Color whiteColor() { return {1, 1, 1, 1}; }
    static Color grayColor() { return {0.5, 0.5, 0.5, 1}; }
    static Color lightGrayColor() { return {2.0 / 3, 2.0 / 3, 2.0 / 3, 1}; }
    static Color darkGrayColor() { return {1.0 / 3, 1.0 / 3, 1.0 / 3, 1}; }
    static Color redColor() { return {1, 0, 0, 1}; }
    static Color greenColor() { return {0, 1, 0, 1}; }
    static Color blueColor() { return {0, 0, 1, 1}; }

    Color withAlpha(double a) const { return {red, green, blue, a}; }
    bool isClear() const { return alpha <= 0; }
    // 8-bit components, rounded.
    uint32_t argb32() const;
    std::string hexString() const; // "#RRGGBB" (alpha left out)
};

} // namespace platform
