/*
 * Checks Image::decode against PNG, JPEG and GIF bytes built in memory, so the expected pixels are
 * known from the data that went in. Good pictures are compared pixel by pixel, or by block
 * averages where JPEG noise is lossy, along with size, scale, frames and delays. Broken, oversized
 * or empty ones must give null and leave a log line that names the reason. The parameterised
 * suites pair a table of cases with one test body, and the helpers that damage GIF files rely on
 * the exact byte layout of that format.
 */
#include "Image.h"
#include "ImageTestSupport.h"
#include "Log.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

using imagetest::pixelNear;
using imagetest::Rgba;
using imagetest::toColor;
using platform::Color;
using platform::Image;

namespace {

const Rgba kRedPixel{255, 0, 0, 255}, kGreenPixel{0, 255, 0, 255}, kBluePixel{0, 0, 255, 255}, kWhitePixel{255, 255, 255, 255},
    kBlackPixel{0, 0, 0, 255}, kHalfOrangePixel{200, 100, 50, 128};

// ---------------------------------------------------------------- PNG

struct PngCase {
    const char* name;
    int colorType;
    int bitDepth;
    bool interlace;
};

void PrintTo(const PngCase& c, std::ostream* os) { *os << c.name; }

class ImagePngColourTypes : public ::testing::TestWithParam<PngCase> {};

// What the file can hold of a pixel: grey types keep the red component,
// types without alpha are opaque, low bit depths quantise.
Rgba representable(Rgba p, const PngCase& c) {
    auto q = [&](uint8_t v) -> uint8_t {
        // In a palette picture the bit depth is the width of the index, not of the colour, so its
        // entries keep all 8 bits.
        if (c.colorType == PNG_COLOR_TYPE_PALETTE || c.bitDepth >= 8) return v;
        unsigned max = (1u << c.bitDepth) - 1;
        // Scales down to the file's levels and back, rounding down both times. At 1 bit max is 1,
        // so 200 gives 200 / 255 = 0 and ends black, while 255 gives 1 and returns as 255.
        return static_cast<uint8_t>((v * max / 255) * 255 / max);
    };
    bool grey = c.colorType == PNG_COLOR_TYPE_GRAY || c.colorType == PNG_COLOR_TYPE_GRAY_ALPHA;
    bool alpha = c.colorType == PNG_COLOR_TYPE_GRAY_ALPHA || c.colorType == PNG_COLOR_TYPE_RGB_ALPHA ||
                 c.colorType == PNG_COLOR_TYPE_PALETTE;
    Rgba out{q(p.r), grey ? q(p.r) : q(p.g), grey ? q(p.r) : q(p.b), alpha ? p.a : uint8_t(255)};
    return out;
}

TEST_P(ImagePngColourTypes, DecodeToTheFilesPixels) {
    const PngCase& c = GetParam();
    const int w = 3, h = 3;
    // Nine different colours fit the 16 entries of a 4-bit palette. The last two test
    // transparency, and in types without alpha they are expected opaque, so {10, 20, 30, 0}
    // becomes a visible dark colour.
    std::vector<Rgba> px = {kRedPixel, kGreenPixel, kBluePixel, kWhitePixel, kBlackPixel, kHalfOrangePixel, {90, 90, 90, 255}, {10, 20, 30, 0},
                            {255, 255, 255, 64}};
    std::string bytes = imagetest::pngBytes(w, h, c.colorType, c.bitDepth, px, c.interlace);
    ASSERT_FALSE(bytes.empty());
    auto image = Image::decode(bytes, 2);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixelWidth(), w);
    EXPECT_EQ(image->pixelHeight(), h);
    EXPECT_EQ(image->scale(), 2);
    // The size is in points, pixels divided by scale: 3 / 2 = 1.5, with no rounding to whole
    // points.
    EXPECT_EQ(image->size(), (platform::Size{1.5, 1.5}));
    EXPECT_TRUE(image->frames().empty());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            EXPECT_TRUE(pixelNear(*image, x, y, toColor(representable(px[y * w + x], c)), 0.02));
}

INSTANTIATE_TEST_SUITE_P(
    AllKinds, ImagePngColourTypes,
    ::testing::Values(PngCase{"Gray1", PNG_COLOR_TYPE_GRAY, 1, false}, PngCase{"Gray8", PNG_COLOR_TYPE_GRAY, 8, false},
                      PngCase{"Gray16", PNG_COLOR_TYPE_GRAY, 16, false},
                      PngCase{"GrayAlpha8", PNG_COLOR_TYPE_GRAY_ALPHA, 8, false},
                      PngCase{"GrayAlpha16", PNG_COLOR_TYPE_GRAY_ALPHA, 16, false},
                      PngCase{"Rgb8", PNG_COLOR_TYPE_RGB, 8, false}, PngCase{"Rgb16", PNG_COLOR_TYPE_RGB, 16, false},
                      PngCase{"Rgba8", PNG_COLOR_TYPE_RGB_ALPHA, 8, false},
                      PngCase{"Rgba16", PNG_COLOR_TYPE_RGB_ALPHA, 16, false},
                      PngCase{"Rgba8Interlaced", PNG_COLOR_TYPE_RGB_ALPHA, 8, true},
                      PngCase{"Palette8WithAlpha", PNG_COLOR_TYPE_PALETTE, 8, false},
                      PngCase{"Palette4WithAlpha", PNG_COLOR_TYPE_PALETTE, 4, false}),
    [](const ::testing::TestParamInfo<PngCase>& info) { return std::string(info.param.name); });

TEST(ImageDecode, PixelsAreStoredPremultipliedAndReadBackStraight) {
    std::string bytes = imagetest::rgbaPng(1, 1, {kHalfOrangePixel});
    auto image = Image::decode(bytes);
    ASSERT_TRUE(image);
    uint32_t raw = image->rawPixel(0, 0);
    // The word holds alpha in its top byte, then red, green and blue. Red is stored as 200 * 128 /
    // 255 = 100.4, so the tolerance of 1 lets the decoder round either way. Reading it back
    // divides by alpha again: 100 * 255 / 128 = 199.2, close enough to 200 for the check below.
    EXPECT_EQ(raw >> 24, 128u);
    EXPECT_NEAR(double((raw >> 16) & 0xFF), 200 * 128 / 255.0, 1.0);
    EXPECT_NEAR(double((raw >> 8) & 0xFF), 100 * 128 / 255.0, 1.0);
    EXPECT_NEAR(double(raw & 0xFF), 50 * 128 / 255.0, 1.0);
    EXPECT_TRUE(pixelNear(*image, 0, 0, toColor(kHalfOrangePixel), 0.01));
    // Outside the picture there is nothing.
    EXPECT_EQ(image->rawPixel(1, 0), 0u);
    EXPECT_EQ(image->pixel(-1, 0), Color::clearColor());
}

// ---------------------------------------------------------------- JPEG

struct OrientationCase {
    int orientation;
    bool bigEndian;
    int width, height;   // decoded
    int redX, redY;      // where the stored top-left pixel ends
    int greenX, greenY;  // where the stored top-right pixel ends
};

void PrintTo(const OrientationCase& c, std::ostream* os) { *os << "orientation " << c.orientation; }

class ImageJpegOrientation : public ::testing::TestWithParam<OrientationCase> {};

TEST_P(ImageJpegOrientation, DecodesUpright) {
    const OrientationCase& c = GetParam();
    // Stored 4 x 2: red at the top-left, green at the top-right, white
    // elsewhere.
    std::vector<Rgba> px(8, kWhitePixel);
    px[0] = kRedPixel;
    px[3] = kGreenPixel;
    std::string bytes = imagetest::jpegBytes(4, 2, px, 100, c.orientation, c.bigEndian);
    auto image = Image::decode(bytes);
    ASSERT_TRUE(image);
    ASSERT_EQ(image->pixelWidth(), c.width);
    ASSERT_EQ(image->pixelHeight(), c.height);
    EXPECT_TRUE(pixelNear(*image, c.redX, c.redY, Color::redColor(), 0.12));
    EXPECT_TRUE(pixelNear(*image, c.greenX, c.greenY, Color::greenColor(), 0.12));
    int white = 0;
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x)
            if (imagetest::colorNear(image->pixel(x, y), Color::whiteColor(), 0.12)) ++white;
    // Eight pixels less the two marked ones: the other six must have stayed white, so neither
    // marker was copied to a second place.
    EXPECT_EQ(white, 6);
}

// For tag 6 a stored pixel (x, y) lands at (1 - y, x): red from (0, 0) at (1, 0) and green from
// (3, 0) at (1, 3). Tag 8 turns the other way, to (y, 3 - x), which gives (0, 3) and (0, 0).
INSTANTIATE_TEST_SUITE_P(AllTags, ImageJpegOrientation,
                         ::testing::Values(OrientationCase{0, false, 4, 2, 0, 0, 3, 0},   // no EXIF
                                           OrientationCase{1, false, 4, 2, 0, 0, 3, 0},
                                           OrientationCase{2, false, 4, 2, 3, 0, 0, 0},   // mirrored
                                           OrientationCase{3, false, 4, 2, 3, 1, 0, 1},   // 180
                                           OrientationCase{4, false, 4, 2, 0, 1, 3, 1},   // flipped
                                           OrientationCase{5, false, 2, 4, 0, 0, 0, 3},   // transposed
                                           OrientationCase{6, false, 2, 4, 1, 0, 1, 3},   // 90 clockwise
                                           OrientationCase{6, true, 2, 4, 1, 0, 1, 3},    // big-endian EXIF
                                           OrientationCase{7, false, 2, 4, 1, 3, 1, 0},   // transverse
                                           OrientationCase{8, false, 2, 4, 0, 3, 0, 0},   // 90 anticlockwise
                                           OrientationCase{9, false, 4, 2, 0, 0, 3, 0}),  // unknown: as stored
                         [](const ::testing::TestParamInfo<OrientationCase>& info) {
                             // Tag 6 occurs twice, once in each byte order, and GoogleTest rejects
                             // duplicate names, hence the suffix.
                             return "Tag" + std::to_string(info.param.orientation) +
                                    (info.param.bigEndian ? "BigEndian" : "");
                         });

TEST(ImageDecode, JpegPhotoKeepsItsSizeAndColours) {
    const int w = 64, h = 40;
    std::vector<Rgba> px = imagetest::photoPixels(w, h);
    auto image = Image::decode(imagetest::jpegBytes(w, h, px, 95), 3);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixelWidth(), w);
    EXPECT_EQ(image->pixelHeight(), h);
    EXPECT_EQ(image->scale(), 3);
    // Noise is lossy at any quality, so compare averages over blocks.
    for (int by = 0; by < h; by += 8) {
        for (int bx = 0; bx < w; bx += 8) {
            // Both sides are multiples of 8, so the blocks cover the picture without reading past
            // the end of px. Each sum takes 64 pixels, which is the divisor used in the
            // comparison.
            double want[3] = {0, 0, 0}, got[3] = {0, 0, 0};
            for (int y = by; y < by + 8; ++y) {
                for (int x = bx; x < bx + 8; ++x) {
                    const Rgba& p = px[y * w + x];
                    Color c = image->pixel(x, y);
                    want[0] += p.r / 255.0, want[1] += p.g / 255.0, want[2] += p.b / 255.0;
                    got[0] += c.red, got[1] += c.green, got[2] += c.blue;
                    EXPECT_EQ(c.alpha, 1.0);
                }
            }
            for (int k = 0; k < 3; ++k) EXPECT_NEAR(got[k] / 64, want[k] / 64, 0.03) << bx << "," << by;
        }
    }
}

// An 8 x 8 JPEG of one colour written from grey or CMYK samples, as
// scanners and print workflows write them. CMYK is stored the Adobe way
// (inverted), with libjpeg's Adobe marker.
std::string jpegOfSpace(J_COLOR_SPACE space, std::vector<uint8_t> sample) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // With a null buffer and zero size libjpeg allocates the memory itself and grows it as needed.
    // The final pointer and length are set when compression finishes.
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = 8;
    cinfo.image_height = 8;
    cinfo.input_components = static_cast<int>(sample.size());
    cinfo.in_color_space = space;
    // Needs in_color_space, which decides the component setup, and must come before the quality
    // call, as it resets the quantisation tables to their defaults.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 100, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<JSAMPLE> row;
    for (int x = 0; x < 8; ++x) row.insert(row.end(), sample.begin(), sample.end());
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&cinfo, &r, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    // Destroying the compressor leaves the output buffer to the caller, so the bytes are copied
    // first and the buffer is then released with free, matching libjpeg's malloc.
    std::string out(reinterpret_cast<const char*>(buffer), size);
    std::free(buffer);
    return out;
}

TEST(ImageDecode, JpegGreyAndCmykBecomeRgb) {
    struct Case {
        const char* name;
        J_COLOR_SPACE space;
        std::vector<uint8_t> sample;
        Color want;
    };
    // In the inverted form 255 means no ink, and each channel is its ink value times the black
    // value: for the red row, red is 255 * 255 / 255 = 255 and green 0 * 255 / 255 = 0. The grey
    // row gives 255 * 128 / 255 = 128 in all three.
    const Case cases[] = {
        {"grey", JCS_GRAYSCALE, {64}, Color::white(64 / 255.0)},
        // Red is no cyan, full magenta and yellow, no black: inverted.
        {"cmyk red", JCS_CMYK, {255, 0, 0, 255}, Color::redColor()},
        // Half black over nothing else.
        {"cmyk grey", JCS_CMYK, {255, 255, 255, 128}, Color::white(128 / 255.0)},
    };
    for (const Case& c : cases) {
        auto image = Image::decode(jpegOfSpace(c.space, c.sample));
        ASSERT_TRUE(image) << c.name;
        EXPECT_EQ(image->pixelWidth(), 8);
        EXPECT_TRUE(pixelNear(*image, 4, 4, c.want, 0.02)) << c.name;
    }
}

// ---------------------------------------------------------------- GIF

const std::vector<Rgba> kGifColours = {kRedPixel, kBluePixel, kGreenPixel, kWhitePixel};

TEST(ImageDecode, GifFramesAreCompositedWithDisposalAndTransparency) {
    using imagetest::gifFill;
    std::vector<imagetest::GifFrameSpec> frames;
    // A delay of 0 is expected to come out as 0.1 seconds. The other delays are hundredths of a
    // second, so 25, 7 and 100 become 0.25, 0.07 and 1.0, and together they make 1.42.
    frames.push_back(gifFill(0, 0, 4, 4, 0, 0, DISPOSE_DO_NOT));   // red everywhere, delay 0
    frames.push_back(gifFill(0, 0, 2, 2, 1, 25, DISPOSE_BACKGROUND)); // blue top-left, then cleared
    // This frame must be undone to the screen as it stood just before it, that is with the blue
    // square already cleared. Restoring a whole earlier screen instead would bring blue or red
    // back to the top-left corner.
    imagetest::GifFrameSpec third = gifFill(2, 2, 2, 2, 2, 7, DISPOSE_PREVIOUS);
    third.indices = {2, 3, 3, 2}; // green on the diagonal, index 3 transparent
    third.transparent = 3;
    frames.push_back(third);
    frames.push_back(gifFill(1, 1, 1, 1, 3, 100)); // white dot
    auto image = Image::decode(imagetest::gifBytes(4, 4, kGifColours, frames), 2);
    ASSERT_TRUE(image);
    ASSERT_EQ(image->frames().size(), 4u);
    EXPECT_EQ(image->pixelWidth(), 4);
    EXPECT_EQ(image->scale(), 2);

    const Color red = Color::redColor(), blue = Color::blueColor(), green = Color::greenColor(),
                white = Color::whiteColor(), clear = Color::clearColor();
    // Expected screens, row by row.
    const std::vector<std::vector<Color>> want = {
        {red, red, red, red, red, red, red, red, red, red, red, red, red, red, red, red},
        {blue, blue, red, red, blue, blue, red, red, red, red, red, red, red, red, red, red},
        // The blue square was cleared; the transparent pixels show the red below.
        {clear, clear, red, red, clear, clear, red, red, red, red, green, red, red, red, red, green},
        // The third frame asked for what was there before it: back to red.
        {clear, clear, red, red, clear, white, red, red, red, red, red, red, red, red, red, red},
    };
    const double delays[] = {0.1, 0.25, 0.07, 1.0};
    for (size_t f = 0; f < 4; ++f) {
        const Image::Frame& frame = image->frames()[f];
        ASSERT_TRUE(frame.image);
        EXPECT_DOUBLE_EQ(frame.delay, delays[f]) << "frame " << f;
        EXPECT_EQ(frame.image->scale(), 2);
        for (int i = 0; i < 16; ++i)
            EXPECT_TRUE(pixelNear(*frame.image, i % 4, i / 4, want[f][i], 0.001)) << "frame " << f;
    }
    EXPECT_NEAR(image->duration(), 1.42, 1e-9);
    // The image itself shows the first frame.
    for (int i = 0; i < 16; ++i) EXPECT_TRUE(pixelNear(*image, i % 4, i / 4, red, 0.001));
}

TEST(ImageDecode, InterlacedGifWithLocalColoursIsAStillImage) {
    imagetest::GifFrameSpec f;
    f.width = 2;
    f.height = 9;
    f.interlace = true;
    f.localColors = {kBlackPixel, kWhitePixel, kRedPixel, kBluePixel, kGreenPixel, kHalfOrangePixel, {1, 2, 3, 255}, {90, 90, 90, 255},
                     {10, 200, 30, 255}};
    // Each row gets its own colour index, so a row put in the wrong place shows. Interlacing
    // stores rows 0 and 8 first, then 4, then 2 and 6, then the odd ones; nine rows give the first
    // pass two rows and every pass at least one.
    for (int row = 0; row < 9; ++row) f.indices.insert(f.indices.end(), 2, static_cast<uint8_t>(row));
    auto image = Image::decode(imagetest::gifBytes(2, 9, {}, {f}));
    ASSERT_TRUE(image);
    EXPECT_TRUE(image->frames().empty());
    EXPECT_EQ(image->duration(), 0);
    for (int row = 0; row < 9; ++row) {
        Rgba c = f.localColors[row];
        c.a = 255; // GIF colours are opaque
        EXPECT_TRUE(pixelNear(*image, 1, row, toColor(c), 0.001)) << "row " << row;
    }
}

TEST(ImageDecode, GifFramesReachingPastTheScreenAreClipped) {
    // The second frame would span columns 3 to 7 and rows 2 to 6, of which the 4 x 4 screen shows
    // (3, 2) and (3, 3). The pixels just above and to the left must stay red, so a frame that was
    // shifted to fit would be caught.
    std::vector<imagetest::GifFrameSpec> frames = {imagetest::gifFill(0, 0, 4, 4, 0),
                                                   imagetest::gifFill(3, 2, 5, 5, 1)};
    auto image = Image::decode(imagetest::gifBytes(4, 4, kGifColours, frames));
    ASSERT_TRUE(image);
    ASSERT_EQ(image->frames().size(), 2u);
    const Image& second = *image->frames()[1].image;
    EXPECT_EQ(second.pixelWidth(), 4);
    EXPECT_TRUE(pixelNear(second, 3, 3, Color::blueColor(), 0.001));
    EXPECT_TRUE(pixelNear(second, 3, 1, Color::redColor(), 0.001));
    EXPECT_TRUE(pixelNear(second, 2, 3, Color::redColor(), 0.001));
}

// ---------------------------------------------------------------- bad input

std::string pngPhoto() { return imagetest::rgbaPng(16, 16, imagetest::photoPixels(16, 16)); }
std::string jpegPhoto() { return imagetest::jpegBytes(32, 32, imagetest::photoPixels(32, 32), 90); }

std::string gifTwoFrames() {
    return imagetest::gifBytes(4, 4, kGifColours, {imagetest::gifFill(0, 0, 4, 4, 0), imagetest::gifFill(0, 0, 4, 4, 1)});
}

// The second frame's compressed pixels replaced by codes that do not exist.
std::string gifWithBadSecondFrame() {
    // The two files share their bytes up to the end of the first frame. The one-frame file adds a
    // single trailer byte there, so its size less 1 is where the second frame starts.
    std::string one = imagetest::gifBytes(4, 4, kGifColours, {imagetest::gifFill(0, 0, 4, 4, 0)});
    std::string two = gifTwoFrames();
    // After the first frame: the control extension (8 bytes), the image
    // descriptor (10 bytes), the LZW code size (1 byte), then the first
    // data sub-block.
    size_t block = one.size() - 1 + 8 + 10 + 1;
    EXPECT_LT(block, two.size());
    EXPECT_EQ(static_cast<unsigned char>(two[one.size() - 1 + 8]), 0x2Cu);
    unsigned len = static_cast<unsigned char>(two[block]);
    // The length byte is kept and only the bytes it counts are overwritten, so the block structure
    // still parses and the failure comes from the pixel codes.
    for (unsigned k = 1; k <= len; ++k) two[block + k] = '\xFF';
    return two;
}

// Frames with no colour table at all: the global table is cut out of the
// file (giflib will not write such a file).
std::string gifWithoutColours() {
    std::string b = imagetest::gifBytes(2, 2, kGifColours, {imagetest::gifFill(0, 0, 2, 2, 0)});
    // Byte 10 follows the 6-byte signature and the 4 bytes of screen width and height. Its top bit
    // says that a global table follows, and its low three bits give the table size.
    unsigned char packed = static_cast<unsigned char>(b[10]);
    EXPECT_TRUE(packed & 0x80);
    // Low bits of n mean 2^(n + 1) entries of 3 bytes: four colours give n = 1 and 3 << 2 = 12
    // bytes.
    size_t tableBytes = 3u << ((packed & 7) + 1);
    // Clears the table flag and the size bits. The table itself, which starts after the 13-byte
    // header, has to go too, or its colours would be read as the next block.
    b[10] = static_cast<char>(packed & 0x70);
    b.erase(13, tableBytes);
    return b;
}

struct BadCase {
    const char* name;
    std::string (*bytes)();
    const char* logged; // what the log line says
};

void PrintTo(const BadCase& c, std::ostream* os) { *os << c.name; }

class ImageBadPictures : public ::testing::TestWithParam<BadCase> {};

TEST_P(ImageBadPictures, GiveNullWithALogLine) {
    platform::setLogCapture(true);
    std::string bytes = GetParam().bytes();
    EXPECT_EQ(Image::decode(bytes), nullptr);
    EXPECT_NE(platform::capturedLog().find(GetParam().logged), std::string::npos) << platform::capturedLog();
}

// A picture damaged part way is refused as a whole: the GIF with a bad second frame gives null
// though its first is sound, and the cut JPEG gives null where libjpeg by default only warns and
// fills in the rest. The huge PNG is written without image data, so the size it claims must
// decide.
INSTANTIATE_TEST_SUITE_P(
    Decoders, ImageBadPictures,
    ::testing::Values(
        BadCase{"Empty", [] { return std::string(); }, "not a PNG, JPEG or GIF"},
        BadCase{"Text", [] { return std::string("hello, this is not a picture at all"); }, "not a PNG, JPEG or GIF"},
        BadCase{"PngSignatureThenGarbage",
                [] { return std::string("\x89PNG\r\n\x1a\n", 8) + std::string(200, '\x5A'); }, "PNG: unreadable header"},
        BadCase{"TruncatedPng", [] { std::string b = pngPhoto(); return b.substr(0, b.size() / 2); }, "PNG: cannot decode"},
        BadCase{"PngWithoutImageData",
                [] { return imagetest::pngBytes(8, 8, PNG_COLOR_TYPE_RGB, 8, {}, false, true); }, "PNG: cannot decode"},
        BadCase{"HugePng",
                [] { return imagetest::pngBytes(100000, 100000, PNG_COLOR_TYPE_RGB, 8, {}, false, true); }, "over the limit"},
        BadCase{"JpegMarkerThenGarbage", [] { return std::string("\xFF\xD8\xFF", 3) + std::string(300, '\x13'); }, "JPEG:"},
        BadCase{"TruncatedJpeg", [] { std::string b = jpegPhoto(); return b.substr(0, b.size() * 6 / 10); }, "JPEG: truncated"},
        BadCase{"HugeJpeg", [] { return imagetest::jpegClaimingSize(60000, 60000); }, "over the limit"},
        BadCase{"ZeroHeightJpeg", [] { return imagetest::jpegClaimingSize(8, 0); }, "JPEG"},
        BadCase{"GifHeaderOnly", [] { return std::string("GIF89a"); }, "GIF: unreadable header"},
        BadCase{"TruncatedGif", [] { std::string b = gifTwoFrames(); return b.substr(0, 30); }, "GIF:"},
        BadCase{"GifWithBadFrame", gifWithBadSecondFrame, "bad frame data (frame 2)"},
        BadCase{"GifFrameWithoutColours", gifWithoutColours, "no colour table"},
        BadCase{"HugeGif", [] { return imagetest::gifBytes(60000, 60000, kGifColours, {imagetest::gifFill(0, 0, 1, 1, 0)}); }, "over the limit"},
        BadCase{"ZeroSizeGif", [] { return imagetest::gifBytes(0, 0, kGifColours, {imagetest::gifFill(0, 0, 1, 1, 0)}); }, "empty picture size"}),
    [](const ::testing::TestParamInfo<BadCase>& info) { return std::string(info.param.name); });

TEST(ImageDecode, GifMissingOnlyItsTrailerKeepsItsFrames) {
    std::string b = gifTwoFrames();
    // Makes sure that the byte removed is the trailer and not part of the last frame. Unlike a cut
    // inside a frame, this loss costs nothing, and both frames are expected.
    ASSERT_EQ(b.back(), ';');
    b.pop_back();
    auto image = Image::decode(b);
    ASSERT_TRUE(image);
    ASSERT_EQ(image->frames().size(), 2u);
    EXPECT_TRUE(pixelNear(*image->frames()[1].image, 3, 3, Color::blueColor(), 0.001));
}

} // namespace
