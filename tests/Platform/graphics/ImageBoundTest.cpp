// Pictures decoded at the size they are shown: a picture larger than the
// bound asked for comes shrunk (aspect kept, never its full size in
// memory), one inside it comes as it is, and sizes past the decoder's
// limits stay refused with a log line.

#include "ImageTestSupport.h"

#include "Image.h"
#include "ImageCodecs.h"
#include "Log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using imagetest::Rgba;
using platform::Color;
using platform::Image;
using platform::PixelBound;

// A white picture of the given PNG type, written row by row.
std::string whitePng(int width, int height, int colorType, int bitDepth, bool interlace = false) {
    // A single pixel is given for the whole picture, unlike the JPEG helper, which passes them
    // all. At four bytes a pixel, a full list for 16384 x 16384 would take 1 GB before encoding
    // starts.
    return imagetest::pngBytes(width, height, colorType, bitDepth, {Rgba{255, 255, 255, 255}}, interlace);
}

std::string whiteJpeg(int width, int height) {
    return imagetest::jpegBytes(width, height, std::vector<Rgba>(static_cast<size_t>(width) * height, Rgba{255, 255, 255, 255}));
}

// ---------------------------------------------------------------- sizes around the limits

struct LimitCase {
    const char* name;
    // A function rather than the bytes themselves, so a picture is built when its own test runs
    // and not while the suite is being registered. Lambdas without captures convert to this
    // pointer type.
    std::string (*bytes)();
    PixelBound expected; // 0 x 0: refused
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// LimitCase; without it a failure would print the struct's raw bytes.
void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.name; }

constexpr PixelBound kThumbnail{256, 256};

class ImageSizesAroundTheLimits : public ::testing::TestWithParam<LimitCase> {};

TEST_P(ImageSizesAroundTheLimits, ComeAtTheBoundOrAreRefusedWithALogLine) {
    const LimitCase& c = GetParam();
    const std::string bytes = c.bytes();
    // Capture has to be on before decoding, or the refusal's log line would not be there to
    // search.
    platform::setLogCapture(true);
    const auto image = Image::decode(bytes, 1.0, kThumbnail);
    // A zero width marks a refusal. The log text is checked as well as the null result, so a
    // picture that fails for another reason, such as a broken header, does not pass as refused for
    // its size.
    if (c.expected.width == 0) {
        EXPECT_EQ(image, nullptr);
        EXPECT_NE(platform::capturedLog().find("over the limit"), std::string::npos) << platform::capturedLog();
        return;
    }
    ASSERT_TRUE(image) << platform::capturedLog();
    EXPECT_EQ(image->pixelWidth(), c.expected.width);
    EXPECT_EQ(image->pixelHeight(), c.expected.height);
    // The centre is sampled because the GIF case paints just a patch around it; in a picture one
    // pixel high or wide the division gives index 0, which is still inside.
    EXPECT_TRUE(imagetest::pixelNear(*image, image->pixelWidth() / 2, image->pixelHeight() / 2, Color::whiteColor(),
                                     0.02));
}

// The limit is 16384 pixels a side: 16384 passes and 16385 is refused in all three formats.
// Shrinking 16384 to 256 divides by 64, so a height of 64 becomes 1, and a height of 8, which
// would be 0.125, is still expected as 1 because a side does not drop to zero.
INSTANTIATE_TEST_SUITE_P(
    Decoders, ImageSizesAroundTheLimits,
    ::testing::Values(
        LimitCase{"Png16383Square", [] { return whitePng(16383, 16383, PNG_COLOR_TYPE_GRAY, 1); }, {256, 256}},
        LimitCase{"Png16384Square", [] { return whitePng(16384, 16384, PNG_COLOR_TYPE_GRAY, 1); }, {256, 256}},
        LimitCase{"Png16385Wide", [] { return whitePng(16385, 8, PNG_COLOR_TYPE_GRAY, 1); }, {}},
        LimitCase{"Png16384Wide", [] { return whitePng(16384, 8, PNG_COLOR_TYPE_RGB, 8); }, {256, 1}},
        LimitCase{"PngStripOneWide", [] { return whitePng(1, 16384, PNG_COLOR_TYPE_GRAY, 8); }, {1, 256}},
        LimitCase{"PngStripTooTall", [] { return whitePng(1, 16385, PNG_COLOR_TYPE_GRAY, 8); }, {}},
        LimitCase{"InterlacedPng16384Square",
                  [] { return whitePng(16384, 16384, PNG_COLOR_TYPE_GRAY, 1, true); }, {256, 256}},
        LimitCase{"InterlacedPngOneRow", [] { return whitePng(16384, 1, PNG_COLOR_TYPE_GRAY, 8, true); }, {256, 1}},
        LimitCase{"PngInsideTheBoundKeepsItsSize", [] { return whitePng(200, 100, PNG_COLOR_TYPE_RGB, 8); },
                  {200, 100}},
        // Some 50 KB that inflate to 400 M pixels: refused before any pixel
        // memory is taken.
        LimitCase{"PngBomb", [] { return whitePng(20000, 20000, PNG_COLOR_TYPE_GRAY, 1); }, {}},
        LimitCase{"Jpeg16384Wide", [] { return whiteJpeg(16384, 64); }, {256, 1}},
        LimitCase{"Jpeg16385Wide", [] { return imagetest::jpegClaimingSize(16385, 64); }, {}},
        LimitCase{"JpegClaiming65500Square", [] { return imagetest::jpegClaimingSize(65500, 65500); }, {}},
        LimitCase{"Gif16384Screen",
                  [] {
                      // At a 64th of the size the patch at 8000 to 8399 covers about 125 to 131,
                      // so it holds the sampled centre, pixel 128.
                      return imagetest::gifBytes(16384, 16384, {Rgba{255, 255, 255, 255}},
                                                 {imagetest::gifFill(8000, 8000, 400, 400, 0)});
                  },
                  {256, 256}},
        LimitCase{"Gif16385Screen",
                  [] {
                      return imagetest::gifBytes(16385, 16, {Rgba{255, 255, 255, 255}},
                                                 {imagetest::gifFill(0, 0, 1, 1, 0)});
                  },
                  {}}),
    [](const ::testing::TestParamInfo<LimitCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- what a shrunk picture shows

// 64 x 48 pixels in 4 x 4 blocks of one colour each: shrunk to 16 x 12,
// every pixel is its block's colour, as the full-size decode shows it.
constexpr int kBlock = 4, kBlocksWide = 16, kBlocksHigh = 12;

std::vector<Rgba> blockPixels(bool alpha) {
    std::vector<Rgba> pixels;
    for (int y = 0; y < kBlocksHigh * kBlock; ++y)
        for (int x = 0; x < kBlocksWide * kBlock; ++x) {
            const int bx = x / kBlock, by = y / kBlock;
            // Every channel stays within a byte: red ends at 15 * 16 = 240, green at 11 * 20 =
            // 220, blue falls to 105 and alpha runs from 40 to 40 + 26 * 8 = 248. Alpha never
            // reaches 0, where a premultiplied pixel would lose its colour.
            pixels.push_back({static_cast<uint8_t>(bx * 16), static_cast<uint8_t>(by * 20),
                              static_cast<uint8_t>(255 - bx * 10),
                              static_cast<uint8_t>(alpha ? 40 + (bx + by) * 8 : 255)});
        }
    return pixels;
}

struct FormatCase {
    const char* name;
    int colorType;
    int bitDepth;
    bool interlace;
    double fileGamma = 0; // none written
};

void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.name; }

class ImageShrunkPng : public ::testing::TestWithParam<FormatCase> {};

// The full-size decode of the same bytes is the yardstick, so gamma, grey conversion and 16-bit
// samples need no separate expected values here.
TEST_P(ImageShrunkPng, ShowsWhatTheFullSizeShows) {
    const FormatCase& c = GetParam();
    // Palette pictures get varying alpha too. The 16 x 12 blocks give 192 different colours, which
    // fit the 256 entries of an 8-bit palette.
    const bool alpha = c.colorType == PNG_COLOR_TYPE_RGB_ALPHA || c.colorType == PNG_COLOR_TYPE_GRAY_ALPHA ||
                       c.colorType == PNG_COLOR_TYPE_PALETTE;
    const std::string bytes = imagetest::pngBytes(kBlocksWide * kBlock, kBlocksHigh * kBlock, c.colorType, c.bitDepth,
                                                  blockPixels(alpha), c.interlace, false, c.fileGamma);
    const auto full = Image::decode(bytes);
    const auto shrunk = Image::decode(bytes, 1.0, PixelBound{16, 16});
    ASSERT_TRUE(full && shrunk);
    ASSERT_EQ(shrunk->pixelWidth(), kBlocksWide);
    ASSERT_EQ(shrunk->pixelHeight(), kBlocksHigh);
    // Each shrunk pixel is compared with a pixel one step inside its block: shrunk (3, 2) against
    // full (13, 9).
    for (int by = 0; by < kBlocksHigh; ++by)
        for (int bx = 0; bx < kBlocksWide; ++bx)
            ASSERT_TRUE(imagetest::pixelNear(*shrunk, bx, by, full->pixel(bx * kBlock + 1, by * kBlock + 1), 0.02));
}

INSTANTIATE_TEST_SUITE_P(
    ColourTypes, ImageShrunkPng,
    ::testing::Values(FormatCase{"Rgba8", PNG_COLOR_TYPE_RGB_ALPHA, 8, false},
                      FormatCase{"Rgb8", PNG_COLOR_TYPE_RGB, 8, false},
                      FormatCase{"Grey8", PNG_COLOR_TYPE_GRAY, 8, false},
                      FormatCase{"GreyAlpha8", PNG_COLOR_TYPE_GRAY_ALPHA, 8, false},
                      FormatCase{"PaletteWithTransparency", PNG_COLOR_TYPE_PALETTE, 8, false},
                      FormatCase{"Rgba16", PNG_COLOR_TYPE_RGB_ALPHA, 16, false},
                      FormatCase{"InterlacedRgba8", PNG_COLOR_TYPE_RGB_ALPHA, 8, true},
                      FormatCase{"InterlacedGrey16", PNG_COLOR_TYPE_GRAY, 16, true},
                      FormatCase{"Rgba8LinearGamma", PNG_COLOR_TYPE_RGB_ALPHA, 8, false, 1.0},
                      FormatCase{"Rgb16DarkGamma", PNG_COLOR_TYPE_RGB, 16, false, 1 / 1.8}),
    [](const ::testing::TestParamInfo<FormatCase>& info) { return std::string(info.param.name); });

TEST(ImageShrunk, InterlacedPngShrunkLessThanByHalfKeepsItsColours) {
    const std::string bytes = imagetest::pngBytes(64, 48, PNG_COLOR_TYPE_RGB, 8, blockPixels(false), true);
    // A factor of 3/4 turns 64 x 48 into 48 x 36 and a 4-pixel block into 3 pixels. Pixel 17 lies
    // in block 17 / 3 = 5, whose source colour is read at (20, 20).
    const auto shrunk = Image::decode(bytes, 1.0, PixelBound{48, 48});
    ASSERT_TRUE(shrunk);
    EXPECT_EQ(shrunk->pixelWidth(), 48);
    EXPECT_EQ(shrunk->pixelHeight(), 36);
    // Block (5, 5) covers 15...19 both ways at this size.
    EXPECT_TRUE(imagetest::pixelNear(*shrunk, 17, 17, imagetest::toColor(blockPixels(false)[5 * 4 * 64 + 5 * 4]), 0.02));
}

TEST(ImageShrunk, JpegIsDecodedScaledAndKeepsItsColours) {
    const std::string bytes = imagetest::jpegBytes(64, 48, blockPixels(false));
    const auto full = Image::decode(bytes);
    const auto shrunk = Image::decode(bytes, 1.0, PixelBound{16, 16});
    ASSERT_TRUE(full && shrunk);
    ASSERT_EQ(shrunk->pixelWidth(), 16);
    ASSERT_EQ(shrunk->pixelHeight(), 12);
    // The outer ring of blocks is left out and the tolerance is wider than for PNG, since JPEG is
    // lossy and each of its 8 x 8 blocks spans four of these colours.
    for (int by = 1; by < kBlocksHigh - 1; ++by)
        for (int bx = 1; bx < kBlocksWide - 1; ++bx)
            ASSERT_TRUE(imagetest::pixelNear(*shrunk, bx, by, full->pixel(bx * kBlock + 1, by * kBlock + 1), 0.08));
}

TEST(ImageShrunk, TurnedJpegFitsTheBoundUpright) {
    // Stored 80 x 40, shown turned a quarter (EXIF 6): 40 x 80 upright.
    const std::string bytes = imagetest::jpegBytes(80, 40, std::vector<Rgba>(80 * 40, Rgba{200, 30, 30, 255}), 100,
                                                   6);
    // The bound applies to the upright picture: 40 x 80 divided by 4 fits 10 x 20 exactly.
    // Measured against the stored 80 x 40 it would need a factor of 8 and come out as 5 x 10.
    const auto shrunk = Image::decode(bytes, 1.0, PixelBound{10, 20});
    ASSERT_TRUE(shrunk);
    EXPECT_EQ(shrunk->pixelWidth(), 10);
    EXPECT_EQ(shrunk->pixelHeight(), 20);
    EXPECT_TRUE(imagetest::pixelNear(*shrunk, 5, 10, imagetest::toColor(Rgba{200, 30, 30, 255}), 0.05));
}

TEST(ImageShrunk, GifFramesComeAtTheBoundWithTheirDisposal) {
    const std::vector<Rgba> colours{{255, 0, 0, 255}, {0, 0, 255, 255}};
    // Frame 1 red over the left half, cleared to the background after;
    // frame 2 blue over the bottom right quarter.
    const std::string bytes = imagetest::gifBytes(
        64, 64, colours,
        {imagetest::gifFill(0, 0, 32, 64, 0, 10, DISPOSE_BACKGROUND), imagetest::gifFill(32, 32, 32, 32, 1)});
    // At a quarter of the size the red half covers columns 0 to 7 and the blue quarter 8 to 15
    // both ways. Both edges fall on whole pixels, so nothing blends and the tolerance can be
    // tight. Pixel (3, 3) is red, then clear once frame 1 is disposed of.
    const auto shrunk = Image::decode(bytes, 1.0, PixelBound{16, 16});
    ASSERT_TRUE(shrunk);
    ASSERT_EQ(shrunk->frames().size(), 2u);
    const Image& first = *shrunk->frames()[0].image;
    const Image& second = *shrunk->frames()[1].image;
    EXPECT_EQ(second.pixelWidth(), 16);
    EXPECT_EQ(second.pixelHeight(), 16);
    EXPECT_TRUE(imagetest::pixelNear(first, 3, 3, Color::redColor(), 0.001));
    EXPECT_TRUE(imagetest::pixelNear(second, 3, 3, Color::clearColor(), 0.001));
    EXPECT_TRUE(imagetest::pixelNear(second, 12, 12, Color::blueColor(), 0.001));
}

} // namespace
