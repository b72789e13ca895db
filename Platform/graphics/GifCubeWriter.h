#pragma once

// Writing small animated GIFs (GIF89a, looping) of frames drawn in the
// 6 x 6 x 6 colour cube, with giflib: what the build-time sticker drawings
// and the development server's sticker packs share. Header only; its users
// link giflib themselves.

#include <gif_lib.h>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace platform::gifcube {

// The palette entry after the cube's 216 colours.
inline constexpr int kClearIndex = 216;

// The cube entry nearest to a colour (0-255 channels).
inline unsigned char index(unsigned red, unsigned green, unsigned blue) {
    const auto level = [](unsigned v) { return (v * 5 + 127) / 255; };
    return static_cast<unsigned char>(level(red) * 36 + level(green) * 6 + level(blue));
}

namespace detail {
inline int appendBytes(GifFileType* gif, const GifByteType* data, int length) {
    static_cast<std::string*>(gif->UserData)->append(reinterpret_cast<const char*>(data), static_cast<size_t>(length));
    return length;
}
} // namespace detail

// The GIF of the frames (cube indices, row by row, width x height each),
// each shown `delay` centiseconds, looping when there is more than one;
// with `clear`, that entry is transparent (and the ground). Nullopt when
// giflib fails.
inline std::optional<std::string> encode(int width, int height, const std::vector<std::vector<GifByteType>>& frames,
                                         int delay, std::optional<int> clear = std::nullopt) {
    std::string out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, detail::appendBytes, &error);
    if (!gif) return std::nullopt;
    // GIF89a, for the frame delays and the loop: set before the header goes out.
    EGifSetGifVersion(gif, true);
    ColorMapObject* palette = GifMakeMapObject(256, nullptr);
    for (int i = 0; i < 256; ++i) {
        const int c = i < 216 ? i : 215;
        palette->Colors[i] = {static_cast<GifByteType>(c / 36 * 51), static_cast<GifByteType>(c / 6 % 6 * 51),
                              static_cast<GifByteType>(c % 6 * 51)};
    }
    bool ok = EGifPutScreenDesc(gif, width, height, 8, clear.value_or(215), palette) == GIF_OK;
    GifFreeMapObject(palette);
    if (frames.size() > 1) {
        unsigned char loop[3] = {1, 0, 0};
        ok = ok && EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
             EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0") == GIF_OK && EGifPutExtensionBlock(gif, 3, loop) == GIF_OK &&
             EGifPutExtensionTrailer(gif) == GIF_OK;
    }
    for (const auto& frame : frames) {
        if (frame.size() < static_cast<size_t>(width) * static_cast<size_t>(height)) ok = false;
        GraphicsControlBlock control{};
        control.DisposalMode = DISPOSE_BACKGROUND;
        control.DelayTime = delay;
        control.TransparentColor = clear.value_or(NO_TRANSPARENT_COLOR);
        GifByteType extension[4];
        EGifGCBToExtension(&control, extension);
        ok = ok && EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, extension) == GIF_OK &&
             EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr) == GIF_OK;
        for (int y = 0; ok && y < height; ++y)
            ok = EGifPutLine(gif, const_cast<GifByteType*>(frame.data()) + static_cast<size_t>(y) * width, width) ==
                 GIF_OK;
    }
    if (EGifCloseFile(gif, &error) != GIF_OK) ok = false;
    if (!ok) return std::nullopt;
    return out;
}

} // namespace platform::gifcube
