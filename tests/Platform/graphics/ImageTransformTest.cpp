/*
 * Puts images through stretching, tinting, resizing, cropping and rescaling, and also checks
 * generated fills, loading from files and decoding in the background. Typically a small picture
 * whose colours mark its regions goes through one operation, and single pixels of the result are
 * probed. Input that must be refused is expected to give null, and some of those cases also look
 * for a message in the captured log. The stretching test runs once per pair of image and canvas
 * scales, and the background test has to run the main loop to receive its answers.
 */
#include "Canvas.h"
#include "Image.h"
#include "ImageTestSupport.h"
#include "Log.h"
#include "RunLoop.h"
#include "TestPatience.h"
#include "TestPaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <ostream>
#include <string>
#include <thread>

using imagetest::pixelNear;
using imagetest::pixelUnder;
using platform::Canvas;
using platform::Color;
using platform::EdgeInsets;
using platform::Image;
using platform::Point;
using platform::Rect;
using platform::Size;

namespace {

const Color kYellow = Color::rgba(1, 1, 0);

// 9 x 9 points in 3-point cells: red corners, green top and bottom edges,
// yellow left and right edges, a blue middle.
std::shared_ptr<const Image> ninePatch(double scale) {
    return Image::fromDrawing(Size{9, 9}, scale, [](Canvas& c) {
        // Blue covers all nine cells first and the other colours are painted over it, so only the
        // middle cell stays blue.
        c.fillRect(Rect(0, 0, 9, 9), Color::blueColor());
        for (double x : {0.0, 6.0})
            for (double y : {0.0, 6.0}) c.fillRect(Rect(x, y, 3, 3), Color::redColor());
        for (double y : {0.0, 6.0}) c.fillRect(Rect(3, y, 3, 3), Color::greenColor());
        for (double x : {0.0, 6.0}) c.fillRect(Rect(x, 3, 3, 3), kYellow);
    });
}

// Pixels per point of the picture and of the canvas it is drawn on. Caps are given in points, so
// unequal scales show whether they are converted properly between the two.
struct StretchCase {
    double imageScale, canvasScale;
};

// gtest finds this by argument lookup and uses it to name the parameter in failures, so it must
// stay in the namespace of StretchCase.
void PrintTo(const StretchCase& c, std::ostream* os) {
    *os << "image " << c.imageScale << "x on canvas " << c.canvasScale << "x";
}

class ImageStretchable : public ::testing::TestWithParam<StretchCase> {};

TEST_P(ImageStretchable, KeepsItsCornersWhenDrawnLarger) {
    auto patch = ninePatch(GetParam().imageScale);
    ASSERT_TRUE(patch);
    // Caps of 3 points match the cells of the patch, so each part has one colour and a cut in the
    // wrong place shows up as a wrong colour.
    auto stretchable = patch->stretchable(EdgeInsets{3, 3, 3, 3});
    EXPECT_TRUE(stretchable->isStretchable());
    // The source is shared and const: stretchable() has to return another image and leave this one
    // unmarked.
    EXPECT_FALSE(patch->isStretchable());
    EXPECT_EQ(stretchable->capInsets(), (EdgeInsets{3, 3, 3, 3}));

    auto drawn = Image::fromDrawing(Size{30, 20}, GetParam().canvasScale,
                                    [&](Canvas& c) { c.drawImage(*stretchable, Rect(0, 0, 30, 20)); });
    ASSERT_TRUE(drawn);
    struct Probe {
        double x, y;
        Color want;
    };
    // Positions are in points of the 30 x 20 drawing. The right caps begin at 27 and the bottom
    // ones at 17, so 26.75 and 16.75 fall in the last pixel before them. A quarter point from a
    // border picks the pixel next to it at both 1x and 2x.
    const Probe probes[] = {
        // Corners at their own size, to their last pixel.
        {0.25, 0.25, Color::redColor()}, {2.75, 2.75, Color::redColor()}, {29.75, 0.25, Color::redColor()},
        {27.25, 2.75, Color::redColor()}, {0.25, 19.75, Color::redColor()}, {29.75, 19.75, Color::redColor()},
        // Edges stretched along their length only.
        {3.25, 1.5, Color::greenColor()}, {7, 1.5, Color::greenColor()}, {26.75, 1.5, Color::greenColor()},
        {15, 18.5, Color::greenColor()}, {1.5, 3.25, kYellow}, {1.5, 10, kYellow}, {28.5, 16.75, kYellow},
        // The middle both ways.
        {15, 10, Color::blueColor()}, {3.25, 3.25, Color::blueColor()}, {26.75, 16.75, Color::blueColor()},
    };
    for (const Probe& p : probes)
        EXPECT_TRUE(imagetest::colorNear(pixelUnder(*drawn, p.x, p.y), p.want, 0.01)) << "at " << p.x << "," << p.y;

    // Plainly stretched, the corner would have grown over that edge point.
    auto plain = Image::fromDrawing(Size{30, 20}, GetParam().canvasScale,
                                    [&](Canvas& c) { c.drawImage(*patch, Rect(0, 0, 30, 20)); });
    // Stretched as a whole, the red corner becomes 3 * 30 / 9 = 10 points wide and 3 * 20 / 9 =
    // 6.67 high, so this point is red where the caps left it green.
    EXPECT_TRUE(imagetest::colorNear(pixelUnder(*plain, 7, 1.5), Color::redColor(), 0.01));

    // Smaller than its caps: they shrink, the corners stay in the corners.
    auto small = Image::fromDrawing(Size{4, 4}, GetParam().canvasScale,
                                    [&](Canvas& c) { c.drawImage(*stretchable, Rect(0, 0, 4, 4)); });
    // Two 3-point caps would need 6 points and only 4 are there, yet opposite corners must both
    // still be red.
    EXPECT_TRUE(imagetest::colorNear(pixelUnder(*small, 0.25, 0.25), Color::redColor(), 0.01));
    EXPECT_TRUE(imagetest::colorNear(pixelUnder(*small, 3.75, 3.75), Color::redColor(), 0.01));
}

INSTANTIATE_TEST_SUITE_P(Scales, ImageStretchable,
                         ::testing::Values(StretchCase{1, 1}, StretchCase{1, 2}, StretchCase{2, 1}, StretchCase{3, 2}),
                         [](const ::testing::TestParamInfo<StretchCase>& info) {
                             // Test names may hold only letters, digits and underscores, so the
                             // scales are cut to whole numbers. Two cases that differ only in the
                             // fraction would end up with the same name.
                             return "Image" + std::to_string(int(info.param.imageScale)) + "xOnCanvas" +
                                    std::to_string(int(info.param.canvasScale)) + "x";
                         });

// Opaque red, half green, quarter blue, transparent.
std::shared_ptr<Image> alphaRow() {
    // Handed out non-const, unlike ninePatch, because the tests set cap insets on it. The words
    // are premultiplied, and four pixels at 2x are 2 points wide.
    auto image = std::make_shared<Image>(4, 1, 2.0);
    const uint32_t px[] = {0xFFFF0000u, 0x80008000u, 0x40000040u, 0x00000000u};
    std::memcpy(image->mutableData(), px, sizeof px);
    return image;
}

TEST(ImageTransform, TintingReplacesColourAndKeepsAlpha) {
    auto source = alphaRow();
    source->setCapInsets({1, 1, 0, 0});
    const Color tint = Color::fromRgb(0x336699);
    // The alphas of the row as fractions: 0x80 is 128 and 0x40 is 64.
    const double alphas[] = {1.0, 128 / 255.0, 64 / 255.0, 0.0};
    struct Case {
        Color tint;
        double alphaFactor;
    };
    // The tint's own alpha multiplies that of the pixel: on the second pixel the half-transparent
    // tint gives 128 / 255 * 0.5, about 0.25.
    for (const Case& c : {Case{tint, 1.0}, Case{tint.withAlpha(0.5), 0.5}}) {
        auto tinted = source->tinted(c.tint);
        ASSERT_TRUE(tinted);
        EXPECT_EQ(tinted->pixelWidth(), 4);
        EXPECT_EQ(tinted->scale(), 2);
        EXPECT_EQ(tinted->capInsets(), source->capInsets());
        for (int x = 0; x < 3; ++x)
            EXPECT_TRUE(pixelNear(*tinted, x, 0, tint.withAlpha(alphas[x] * c.alphaFactor), 0.02));
        // Compared raw, since pixelNear ignores the colour of a transparent pixel and would miss
        // leftover colour bits.
        EXPECT_EQ(tinted->rawPixel(3, 0), 0u) << "transparent stays transparent";
    }
}

TEST(ImageTransform, ResizedAveragesAndKeepsLayout) {
    // Left half red, right half blue; 20 x 10 points at 1x.
    auto halves = Image::fromDrawing(Size{20, 10}, 1, [](Canvas& c) {
        c.fillRect(Rect(0, 0, 10, 10), Color::redColor());
        c.fillRect(Rect(10, 0, 10, 10), Color::blueColor());
    });
    // 10 x 5 points at 2x are 20 x 10 pixels, as many as the source has, so the picture gets
    // denser in points without losing pixels.
    auto small = halves->resized(Size{10, 5}, 2);
    ASSERT_TRUE(small);
    EXPECT_EQ(small->pixelWidth(), 20);
    EXPECT_EQ(small->pixelHeight(), 10);
    EXPECT_EQ(small->size(), (Size{10, 5}));
    EXPECT_TRUE(pixelNear(*small, 1, 5, Color::redColor(), 0.01));
    EXPECT_TRUE(pixelNear(*small, 18, 5, Color::blueColor(), 0.01));
    EXPECT_TRUE(pixelNear(*small, 0, 0, Color::redColor(), 0.01)) << "edges do not fade";

    // Scale 0 keeps the image's own scale.
    EXPECT_EQ(halves->resized(Size{4, 2})->scale(), 1);

    // A fine checkerboard shrunk a lot is its average, not a sample of it.
    auto checker = std::make_shared<Image>(16, 16, 1.0);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            // Opaque pixels are the same with or without premultiplying, so the words can be
            // written directly.
            uint32_t p = ((x + y) % 2) ? 0xFFFFFFFFu : 0xFF000000u;
            std::memcpy(checker->mutableData() + y * checker->stride() + x * 4, &p, 4);
        }
    // Each result pixel stands for 8 x 8 source pixels, half of them white, so the average is 0.5.
    // Picking single source pixels would give 0 or 1, far outside the tolerance.
    auto grey = checker->resized(Size{2, 2});
    ASSERT_TRUE(grey);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) EXPECT_TRUE(pixelNear(*grey, x, y, Color::white(0.5), 0.06));

    // Capture is switched on before the calls that must fail, so that their message can be
    // searched for below.
    platform::setLogCapture(true);
    EXPECT_EQ(halves->resized(Size{0, 5}), nullptr);
    // A million points each way would be 10^12 pixels, about 4 TB at 4 bytes each; the size must
    // be refused with null.
    EXPECT_EQ(halves->resized(Size{1e6, 1e6}), nullptr);
    EXPECT_NE(platform::capturedLog().find("Image::resized"), std::string::npos);
}

TEST(ImageTransform, CroppedTakesThePixelsUnderTheRect) {
    // 10 x 10 points at 2x in four coloured quadrants.
    auto quads = Image::fromDrawing(Size{10, 10}, 2, [](Canvas& c) {
        c.fillRect(Rect(0, 0, 5, 5), Color::redColor());
        c.fillRect(Rect(5, 0, 5, 5), Color::greenColor());
        c.fillRect(Rect(0, 5, 5, 5), Color::blueColor());
        c.fillRect(Rect(5, 5, 5, 5), Color::whiteColor());
    });
    // At 2x the 5 points become 10 pixels, taken from pixel columns 10 to 19 and rows 0 to 9.
    auto topRight = quads->cropped(Rect(5, 0, 5, 5));
    ASSERT_TRUE(topRight);
    EXPECT_EQ(topRight->pixelWidth(), 10);
    EXPECT_EQ(topRight->pixelHeight(), 10);
    EXPECT_EQ(topRight->scale(), 2);
    // The tolerance is below one step of 1 / 255, so the crop has to copy pixels and not blend in
    // a neighbouring quadrant. ASSERT stops at the first wrong pixel instead of reporting up to
    // 100.
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) ASSERT_TRUE(pixelNear(*topRight, x, y, Color::greenColor(), 0.001));

    // Partly outside: only the part inside is kept.
    auto corner = quads->cropped(Rect(8, 8, 10, 10));
    ASSERT_TRUE(corner);
    // Of the span from 8 to 18 only 8 to 10 lies inside the picture, which leaves 2 points each
    // way.
    EXPECT_EQ(corner->size(), (Size{2, 2}));
    EXPECT_TRUE(pixelNear(*corner, 0, 0, Color::whiteColor(), 0.001));

    platform::setLogCapture(true);
    // Nothing of this rect lies inside, so there is no image to return, and the log must say
    // something.
    EXPECT_EQ(quads->cropped(Rect(20, 20, 5, 5)), nullptr);
    EXPECT_FALSE(platform::capturedLog().empty());
}

TEST(ImageTransform, WithScaleKeepsPixelsAndTheirCaps) {
    auto source = alphaRow();
    source->setCapInsets({0, 1, 0, 0.5}); // 2 pixels and 1 pixel at 2x
    auto triple = source->withScale(3);
    EXPECT_EQ(triple->pixelWidth(), 4);
    EXPECT_EQ(triple->scale(), 3);
    EXPECT_NEAR(triple->size().width, 4.0 / 3, 1e-12);
    // The caps keep covering 2 and 1 pixels, which at 3x are 2/3 and 1/3 of a point; times 3 gives
    // the pixel counts back.
    EXPECT_NEAR(triple->capInsets().left * 3, 2, 1e-12);
    EXPECT_NEAR(triple->capInsets().right * 3, 1, 1e-12);
    for (int x = 0; x < 4; ++x) EXPECT_EQ(triple->rawPixel(x, 0), source->rawPixel(x, 0));
}

TEST(ImageTransform, SolidColourAndGradients) {
    // 1.5 points at 2x are exactly 3 pixels, so a fractional size in points is fine here.
    auto solid = Image::solidColor(Color::rgba(0.2, 0.4, 0.6, 0.5), Size{1.5, 1}, 2);
    ASSERT_TRUE(solid);
    EXPECT_EQ(solid->pixelWidth(), 3);
    EXPECT_EQ(solid->pixelHeight(), 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) EXPECT_TRUE(pixelNear(*solid, x, y, Color::rgba(0.2, 0.4, 0.6, 0.5), 0.01));

    // The line runs between the centres of the first and last pixels, so these get the pure end
    // colours. Pixel 50 has its centre at 50.5, and (50.5 - 0.5) / 100 = 0.5 is an even mix.
    auto gradient = Image::linearGradient(Size{101, 2}, {Color::redColor(), Color::blueColor()}, Point{0.5, 0},
                                          Point{100.5, 0});
    ASSERT_TRUE(gradient);
    EXPECT_TRUE(pixelNear(*gradient, 0, 0, Color::redColor(), 0.01));
    EXPECT_TRUE(pixelNear(*gradient, 50, 1, Color::rgba(0.5, 0, 0.5), 0.01));
    EXPECT_TRUE(pixelNear(*gradient, 100, 0, Color::blueColor(), 0.01));

    // Three colours spread evenly; a vertical line.
    auto three = Image::linearGradient(Size{1, 101}, {Color::redColor(), Color::greenColor(), Color::blueColor()},
                                       Point{0, 0.5}, Point{0, 100.5});
    // The colours lie at 0, 0.5 and 1 along the line. Row 50 is at 0.5, pure green, and row 25 at
    // 0.25, halfway from red to green.
    EXPECT_TRUE(pixelNear(*three, 0, 50, Color::greenColor(), 0.01));
    EXPECT_TRUE(pixelNear(*three, 0, 25, Color::rgba(0.5, 0.5, 0), 0.01));

    platform::setLogCapture(true);
    EXPECT_EQ(Image::solidColor(Color::redColor(), Size{0, 10}), nullptr);
    // 20000 x 20000 is 400 million pixels, refused for its size; the neighbouring lines refuse a
    // zero and a negative side.
    EXPECT_EQ(Image::fromDrawing(Size{20000, 20000}, 1, [](Canvas&) {}), nullptr);
    EXPECT_EQ(Image::fromDrawing(Size{5, -1}, 1, [](Canvas&) {}), nullptr);
}

class ImageFiles : public ::testing::Test {
protected:
    // gtest builds a new fixture object for each test, so each one constructs its own
    // ScratchFolder.
    const zpchat::testing::ScratchFolder dir{"zpchat-image"};
};

TEST_F(ImageFiles, ScaleComesFromTheFileNameUnlessGiven) {
    std::string png = imagetest::rgbaPng(6, 6, std::vector<imagetest::Rgba>(36, {10, 20, 30, 255}));
    struct Case {
        const char* name;
        double scale;
        double want;
    };
    for (const Case& c : {Case{"icon.png", 0, 1}, Case{"icon@2x.png", 0, 2}, Case{"icon@3x.png", 0, 3},
                          Case{"icon@3x.png", 1.5, 1.5}, Case{"v1@2x.old.png", 0, 1}, Case{"noext@2x", 0, 2}}) {
        auto image = Image::fromFile(dir.write(c.name, png), c.scale);
        ASSERT_TRUE(image) << c.name;
        EXPECT_EQ(image->scale(), c.want) << c.name;
        EXPECT_EQ(image->size(), (Size{6 / c.want, 6 / c.want})) << c.name;
    }
    // The eight pixels are default ones, opaque black; only the scale taken from the name matters
    // here.
    auto jpeg = Image::fromFile(dir.write("photo@2x.jpg", imagetest::jpegBytes(4, 2, std::vector<imagetest::Rgba>(8))));
    ASSERT_TRUE(jpeg);
    EXPECT_EQ(jpeg->scale(), 2);

    platform::setLogCapture(true);
    EXPECT_EQ(Image::fromFile(dir.pathOf("missing.png")), nullptr);
    // The extension does not help: contents that are no picture must give null.
    EXPECT_EQ(Image::fromFile(dir.write("notes.png", "just some words")), nullptr);
    EXPECT_NE(platform::capturedLog().find("missing.png"), std::string::npos);
}

TEST_F(ImageFiles, CanvasWritesAPngThatReadsBack) {
    // 4 x 3 points at 2x make 8 x 6 pixels. The fill covers the left 2 points, pixel columns 0 to
    // 3, so column 1 is inside it and column 6 stays clear.
    Canvas canvas(Size{4, 3}, 2);
    canvas.fillRect(Rect(0, 0, 2, 3), Color::redColor().withAlpha(0.5));
    std::string path = dir.pathOf("canvas@2x.png");
    ASSERT_TRUE(canvas.writePng(path));
    auto image = Image::fromFile(path);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixelWidth(), 8);
    EXPECT_EQ(image->pixelHeight(), 6);
    EXPECT_TRUE(pixelNear(*image, 1, 1, Color::redColor().withAlpha(0.5), 0.01));
    EXPECT_TRUE(pixelNear(*image, 6, 1, Color::clearColor(), 0.001));
    // The folders in this path have not been made, and the failure has to come back as false.
    EXPECT_FALSE(canvas.writePng(dir.pathOf("no/such/folder.png")));
}

TEST(ImageAsync, DecodesOffTheLoopAndAnswersOnIt) {
    const std::thread::id mainThread = std::this_thread::get_id();
    std::string png = imagetest::rgbaPng(5, 3, std::vector<imagetest::Rgba>(15, {0, 0, 255, 255}));
    // Changed only by the two callbacks, which are expected on this same thread, so a plain int is
    // enough.
    int answers = 0;
    // `bad` starts as a real image, so finding it null at the end shows that the callback ran and
    // was given null.
    std::shared_ptr<const Image> good, bad = std::make_shared<Image>(1, 1);
    Image::decodeAsync(png, 2, [&](std::shared_ptr<const Image> image) {
        EXPECT_EQ(std::this_thread::get_id(), mainThread);
        good = std::move(image);
        ++answers;
    });
    Image::decodeAsync("garbage", 1, [&](std::shared_ptr<const Image> image) {
        EXPECT_EQ(std::this_thread::get_id(), mainThread);
        bad = std::move(image);
        ++answers;
    });
    // This must hold even if a decode has already finished, because an answer is delivered only
    // while the loop runs.
    EXPECT_EQ(answers, 0) << "answers wait for the main loop";
    // Waits for both answers with a time limit. Their order is left open, since either decode may
    // finish first.
    ASSERT_TRUE(platform::RunLoop::main().runUntil([&] { return answers == 2; }, kPatienceSeconds));
    ASSERT_TRUE(good);
    EXPECT_EQ(good->pixelWidth(), 5);
    EXPECT_EQ(good->scale(), 2);
    EXPECT_TRUE(pixelNear(*good, 4, 2, Color::blueColor(), 0.001));
    EXPECT_EQ(bad, nullptr);
}

} // namespace
