#include "EmojiDrawing.h"

#include "Canvas.h"
#include "Font.h"
#include "FontConfig.h"
#include "Geometry.h"
#include "TextLayout.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

using namespace platform;

// One emoji picture of the font is about 1.25 em wide; two side by side (a
// sequence the font does not join) are more than twice that.
constexpr double kMostEmWidthOfOnePicture = 1.8;

uint32_t emojiPixelAt(const Image& image, int x, int y) {
    uint32_t value;
    std::memcpy(&value, image.data() + static_cast<size_t>(y) * image.stride() + static_cast<size_t>(x) * 4, 4);
    return value;
}

// The smallest pixel rectangle holding every pixel with ink; empty when
// there is none.
Rect emojiInkBounds(const Image& image) {
    int left = image.pixelWidth(), top = image.pixelHeight(), right = -1, bottom = -1;
    for (int y = 0; y < image.pixelHeight(); ++y) {
        for (int x = 0; x < image.pixelWidth(); ++x) {
            if ((emojiPixelAt(image, x, y) >> 24) == 0) continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    if (right < left) return Rect();
    return Rect(left, top, right - left + 1, bottom - top + 1);
}

// The emoji laid out in the text colour.
TextLayout emojiLayout(const std::string& emoji, double drawSize, Color color) {
    TextLayout::Options options;
    options.font = Font(kEmojiFontFamily, drawSize);
    options.color = color;
    return TextLayout(emoji, options);
}

std::shared_ptr<const Image> emojiDrawn(const TextLayout& layout) {
    return Image::fromDrawing(layout.size(), 1.0, [&](Canvas& canvas) { canvas.drawText(layout, Point{0, 0}); });
}

bool emojiSamePixels(const Image& a, const Image& b) {
    if (a.pixelWidth() != b.pixelWidth() || a.pixelHeight() != b.pixelHeight() || a.stride() != b.stride())
        return false;
    return std::memcmp(a.data(), b.data(), static_cast<size_t>(a.stride()) * a.pixelHeight()) == 0;
}

} // namespace

bool emojiFontInstalled() { return Font::named(kEmojiFontFamily, 12).family() == kEmojiFontFamily; }

std::shared_ptr<const Image> drawEmojiPicture(const std::string& emoji, int pixels, double drawSize,
                                              std::string& error) {
    const TextLayout layout = emojiLayout(emoji, drawSize, Color::redColor());
    if (layout.lineCount() != 1 || layout.unknownGlyphCount() != 0) {
        error = "the emoji font has no glyph for it";
        return nullptr;
    }
    if (layout.size().width > kMostEmWidthOfOnePicture * drawSize) {
        error = "the emoji font draws it as several pictures (it does not know the sequence)";
        return nullptr;
    }
    auto drawn = emojiDrawn(layout);
    const Rect ink = drawn ? emojiInkBounds(*drawn) : Rect();
    if (ink.isEmpty()) {
        error = "nothing was drawn";
        return nullptr;
    }
    // The colour font's pictures have colours of their own; a glyph of any
    // other font (a fallback for an emoji the colour font lacks) takes the
    // text colour.
    auto inBlue = emojiDrawn(emojiLayout(emoji, drawSize, Color::blueColor()));
    if (!inBlue || !emojiSamePixels(*drawn, *inBlue)) {
        error = "not drawn by the colour emoji font (is fonts-noto-color-emoji installed?)";
        return nullptr;
    }
    auto cut = drawn->cropped(ink);
    return Image::fromDrawing(Size{double(pixels), double(pixels)}, 1.0, [&](Canvas& canvas) {
        canvas.drawImage(*cut, Rect(0, 0, pixels, pixels), ImageContentMode::AspectFit);
    });
}
