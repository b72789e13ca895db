// Build-time generator of the app's own animated stickers (the "gif"
// resource bundle that sticker messages name), drawn frame by frame with
// Cairo and written as looping GIF89a files with giflib:
//
//   zpchat_chat_gif_stickers <output folder>
//
// writes into <output folder>: gif_01.gif (a rolling red ball),
// gif_02.gif (a blinking yellow face), gif_03.gif (a beating heart) and
// gif_04.gif (a spinning blue star), each 120 x 120 pixels, 8 frames, on a
// transparent ground.
#include "GifCubeWriter.h"

#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

// The drawings use fixed coordinates about the centre (60, 60), so they do not follow a change of
// this side.
constexpr int kGifStickerSide = 120;
constexpr int kGifStickerFrames = 8;
// Eight frames of 12 centiseconds make one loop last 0.96 seconds.
constexpr int kGifStickerDelay = 12; // centiseconds

using GifStickerDraw = std::function<void(cairo_t*, double t)>;

// Takes 0xRRGGBB and scales each byte to 0..1: 0xff3366 becomes 1.0, 0.2 and 0.4.
void gifStickerColour(cairo_t* cr, unsigned rgb) {
    cairo_set_source_rgb(cr, (rgb >> 16 & 0xff) / 255.0, (rgb >> 8 & 0xff) / 255.0, (rgb & 0xff) / 255.0);
}

// A red ball rolling from side to side, its shine turning with it.
void gifStickerBall(cairo_t* cr, double t) {
    // The sine comes back to its start at t = 1, so the loop has no jump. The centre swings
    // between x = 30 and 90, and with radius 22 the ball stays within 8 to 112; its lowest point,
    // 74 + 22 = 96, touches the ground bar's top.
    const double x = 60 + 30 * std::sin(2 * M_PI * t);
    const double turn = 2 * M_PI * t;
    gifStickerColour(cr, 0xcccccc);
    cairo_rectangle(cr, 10, 96, 100, 4);
    cairo_fill(cr);
    gifStickerColour(cr, 0xff3333);
    cairo_arc(cr, x, 74, 22, 0, 2 * M_PI);
    cairo_fill(cr);
    gifStickerColour(cr, 0xffffff);
    cairo_arc(cr, x + 12 * std::cos(turn), 74 + 12 * std::sin(turn), 5, 0, 2 * M_PI);
    cairo_fill(cr);
}

void gifStickerFace(cairo_t* cr, double t) {
    gifStickerColour(cr, 0xffcc00);
    cairo_arc(cr, 60, 60, 48, 0, 2 * M_PI);
    cairo_fill(cr);
    gifStickerColour(cr, 0x663300);
    // Of the eight frames, those at t = 0.625, 0.75 and 0.875 have the eyes shut. The factor stays
    // above 0 because cairo rejects a scale of zero and puts the context into an error state.
    const double open = t > 0.6 && t < 0.9 ? 0.15 : 1.0;
    for (double x : {42.0, 78.0}) {
        cairo_save(cr);
        cairo_translate(cr, x, 48);
        cairo_scale(cr, 1, open);
        cairo_arc(cr, 0, 0, 6, 0, 2 * M_PI);
        // Cairo fixes the path's points as they are added, and restoring does not drop the path,
        // so the eye keeps its squashed shape when filled afterwards.
        cairo_restore(cr);
        cairo_fill(cr);
    }
    cairo_set_line_width(cr, 5);
    cairo_arc(cr, 60, 64, 24, 0.15 * M_PI, 0.85 * M_PI);
    cairo_stroke(cr);
}

void gifStickerHeart(cairo_t* cr, double t) {
    // The size swings between 1.15 at t = 0.25 and 0.85 at t = 0.75, about the origin moved to
    // (60, 62).
    const double s = 1.0 + 0.15 * std::sin(2 * M_PI * t);
    cairo_save(cr);
    cairo_translate(cr, 60, 62);
    cairo_scale(cr, s, s);
    cairo_move_to(cr, 0, 36);
    cairo_curve_to(cr, -60, -4, -30, -50, 0, -18);
    cairo_curve_to(cr, 30, -50, 60, -4, 0, 36);
    cairo_restore(cr);
    gifStickerColour(cr, 0xff3366);
    cairo_fill(cr);
}

void gifStickerStar(cairo_t* cr, double t) {
    cairo_save(cr);
    cairo_translate(cr, 60, 60);
    // A five-pointed star looks the same after a fifth of a turn, so 72 degrees over the loop, 9
    // per frame, is enough for it to seem to spin without end.
    cairo_rotate(cr, 2 * M_PI * t / 5);
    for (int i = 0; i < 10; ++i) {
        const double r = i % 2 == 0 ? 50 : 20;
        const double a = -M_PI / 2 + i * M_PI / 5;
        if (i == 0) cairo_move_to(cr, r * std::cos(a), r * std::sin(a));
        else cairo_line_to(cr, r * std::cos(a), r * std::sin(a));
    }
    cairo_close_path(cr);
    cairo_restore(cr);
    gifStickerColour(cr, 0x3399ff);
    cairo_fill(cr);
}

// Renders one moment of the loop on a new surface, which cairo starts fully transparent, and
// returns a palette index per pixel, row by row without padding.
std::vector<GifByteType> gifStickerFrame(const GifStickerDraw& draw, double t) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kGifStickerSide, kGifStickerSide);
    cairo_t* cr = cairo_create(surface);
    draw(cr, t);
    cairo_destroy(cr);
    // Pending drawing must reach the pixel memory before it is read directly. The rows are then
    // stepped by the surface's own stride, which cairo chooses.
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    std::vector<GifByteType> pixels(static_cast<size_t>(kGifStickerSide) * kGifStickerSide);
    for (int y = 0; y < kGifStickerSide; ++y) {
        for (int x = 0; x < kGifStickerSide; ++x) {
            const auto* p = data + y * stride + x * 4; // premultiplied B, G, R, A in memory
            const unsigned alpha = p[3];
            // Undoes the premultiplication: at alpha 200 a green of 51 is stored as 40, and 40 *
            // 255 / 200 gives 51 again. The test for 0 avoids a division by zero.
            const auto plain = [alpha](unsigned v) { return alpha ? v * 255 / alpha : 0; };
            pixels[static_cast<size_t>(y) * kGifStickerSide + x] =
                alpha < 128 ? static_cast<GifByteType>(platform::gifcube::kClearIndex)
                            : platform::gifcube::index(plain(p[2]), plain(p[1]), plain(p[0]));
        }
    }
    cairo_surface_destroy(surface);
    return pixels;
}

bool gifStickerWrite(const std::string& path, const GifStickerDraw& draw) {
    std::vector<std::vector<GifByteType>> frames;
    for (int f = 0; f < kGifStickerFrames; ++f)
        frames.push_back(gifStickerFrame(draw, static_cast<double>(f) / kGifStickerFrames));
    const auto gif = platform::gifcube::encode(kGifStickerSide, kGifStickerSide, frames, kGifStickerDelay,
                                               platform::gifcube::kClearIndex);
    if (!gif) return false;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const bool written = std::fwrite(gif->data(), 1, gif->size(), file) == gif->size();
    return std::fclose(file) == 0 && written;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    const std::vector<std::pair<const char*, GifStickerDraw>> stickers = {
        {"gif_01.gif", gifStickerBall},
        {"gif_02.gif", gifStickerFace},
        {"gif_03.gif", gifStickerHeart},
        {"gif_04.gif", gifStickerStar},
    };
    for (const auto& [name, draw] : stickers) {
        const std::string path = folder + "/" + name;
        if (!gifStickerWrite(path, draw)) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
