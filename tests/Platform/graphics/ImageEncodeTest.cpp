/*
 * Encodes small in-memory pictures to PNG and JPEG and checks them by reading the bytes back, PNG
 * through both cairo and Image::decode, JPEG through Image::decode. PNG colour may be off by one
 * step per premultiplied channel, while JPEG is held to a looser colour error because it is lossy
 * and stores no alpha. The pictures come from raw pixels, from drawing on a Canvas or from
 * generated noise, so no picture files are needed.
 */
#include "Canvas.h"
#include "Image.h"
#include "ImageTestSupport.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <string_view>

using imagetest::pixelNear;
using platform::Canvas;
using platform::Color;
using platform::Image;
using platform::Rect;
using platform::Size;

namespace {

// A 4 x 2 image of opaque, half, quarter and no alpha, in two colours.
std::shared_ptr<const Image> alphaLadder() {
    // Each word holds alpha, red, green and blue from the high byte down, with the colour already
    // multiplied by alpha. 0x80008000 is full green at alpha 128, so its green is 128 as well; no
    // channel may exceed its alpha.
    auto image = std::make_shared<Image>(4, 2, 2.0);
    const uint32_t row0[] = {0xFFFF0000u, 0x80008000u, 0x40000040u, 0x00000000u};
    const uint32_t row1[] = {0xFF102030u, 0xC0906030u, 0x20100804u, 0xFFFFFFFFu};
    // Four pixels of 4 bytes make the 16. The second row is placed by stride(), so the copy stays
    // right if rows are padded.
    std::memcpy(image->mutableData(), row0, 16);
    std::memcpy(image->mutableData() + image->stride(), row1, 16);
    return image;
}

// Read position in a PNG owned elsewhere: `bytes` is only a view, so the string must outlive the
// stream.
struct PngStream {
    std::string_view bytes;
    size_t pos = 0;
};

cairo_status_t readPngStream(void* closure, unsigned char* data, unsigned int length) {
    auto* s = static_cast<PngStream*>(closure);
    // cairo wants exactly `length` bytes or an error. `pos` never passes the size, so the
    // subtraction cannot wrap, and truncated data ends in a read error instead of an overrun.
    if (s->bytes.size() - s->pos < length) return CAIRO_STATUS_READ_ERROR;
    std::memcpy(data, s->bytes.data() + s->pos, length);
    s->pos += length;
    return CAIRO_STATUS_SUCCESS;
}

TEST(ImageEncode, PngKeepsEveryPixelForAnotherReader) {
    auto image = alphaLadder();
    for (const auto effort : {platform::PngEffort::Small, platform::PngEffort::Fast}) {
        SCOPED_TRACE(effort == platform::PngEffort::Fast ? "fast" : "small");
        std::string png = image->pngData(effort);
        ASSERT_GT(png.size(), 8u);
        EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));

        // Cairo's own PNG reader gives back the same premultiplied pixels.
        PngStream stream{png};
        cairo_surface_t* s = cairo_image_surface_create_from_png_stream(readPngStream, &stream);
        ASSERT_EQ(cairo_surface_status(s), CAIRO_STATUS_SUCCESS);
        ASSERT_EQ(cairo_image_surface_get_width(s), 4);
        ASSERT_EQ(cairo_image_surface_get_height(s), 2);
        cairo_surface_flush(s);
        for (int y = 0; y < 2; ++y) {
            for (int x = 0; x < 4; ++x) {
                uint32_t got;
                std::memcpy(&got, cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s) + x * 4, 4);
                uint32_t want = image->rawPixel(x, y);
                // Alpha must match exactly, as PNG stores it unchanged. Colour may differ by one,
                // because PNG holds it unmultiplied and the conversion rounds in each direction.
                EXPECT_EQ(got >> 24, want >> 24) << x << "," << y;
                for (int shift : {0, 8, 16})
                    EXPECT_NEAR(double((got >> shift) & 0xFF), double((want >> shift) & 0xFF), 1.0) << x << "," << y;
            }
        }
        cairo_surface_destroy(s);

        // And so does our decoder.
        auto back = Image::decode(png, 2);
        ASSERT_TRUE(back);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 4; ++x)
                for (int shift : {0, 8, 16, 24})
                    EXPECT_NEAR(double((back->rawPixel(x, y) >> shift) & 0xFF),
                                double((image->rawPixel(x, y) >> shift) & 0xFF), 1.0)
                        << x << "," << y;
    }
}

TEST(ImageEncode, JpegQualityTradesSizeForFidelity) {
    const int w = 96, h = 64;
    std::string source = imagetest::rgbaPng(w, h, imagetest::photoPixels(w, h));
    auto photo = Image::decode(source);
    ASSERT_TRUE(photo);
    std::string best = photo->jpegData(1.0), half = photo->jpegData(0.5), worst = photo->jpegData(0.0);
    ASSERT_FALSE(best.empty());
    ASSERT_FALSE(half.empty());
    ASSERT_FALSE(worst.empty());
    EXPECT_LT(half.size(), best.size());
    EXPECT_LT(worst.size(), half.size());
    for (const std::string* data : {&best, &half, &worst}) {
        auto back = Image::decode(*data);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->pixelWidth(), w);
        EXPECT_EQ(back->pixelHeight(), h);
    }
    // At full quality the picture survives closely (the noise too).
    auto back = Image::decode(best);
    double error = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            Color a = photo->pixel(x, y), b = back->pixel(x, y);
            error += std::fabs(a.red - b.red) + std::fabs(a.green - b.green) + std::fabs(a.blue - b.blue);
        }
    // The sum covers three channels of 96 x 64 pixels, so this is the mean error per channel; 0.02
    // is about 5 steps of 255.
    EXPECT_LT(error / (w * h * 3), 0.02);
}

TEST(ImageEncode, JpegHasNoAlphaSoItIsCompositedOntoWhite) {
    // Three 16 x 16 blocks: opaque blue, half-transparent red, transparent.
    auto image = Image::fromDrawing(Size{48, 16}, 1, [](Canvas& c) {
        c.fillRect(Rect(0, 0, 16, 16), Color::blueColor());
        c.fillRect(Rect(16, 0, 16, 16), Color::redColor().withAlpha(0.5));
    });
    ASSERT_TRUE(image);
    auto back = Image::decode(image->jpegData(0.95));
    ASSERT_TRUE(back);
    EXPECT_TRUE(pixelNear(*back, 8, 8, Color::blueColor(), 0.04));
    // Half red over white: red is 0.5 * 1 + 0.5 * 1 = 1, green and blue are 0.5 * 0 + 0.5 * 1 =
    // 0.5. The probes sit mid-block, away from the blur JPEG leaves at colour edges.
    EXPECT_TRUE(pixelNear(*back, 24, 8, Color::rgba(1, 0.5, 0.5), 0.04));
    EXPECT_TRUE(pixelNear(*back, 40, 8, Color::whiteColor(), 0.04));
}

TEST(ImageEncode, EmptyImagesEncodeToNothing) {
    // With no pixels the answer is an empty string, not a file with a header and no picture.
    Image empty(0, 0);
    EXPECT_TRUE(empty.pngData().empty());
    EXPECT_TRUE(empty.jpegData(0.8).empty());
}

} // namespace
