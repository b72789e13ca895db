// Image helpers on pictures decoded from real PNG and JPEG bytes.

#include "Photo.h"

#include "AppPaths.h"
#include "Base64.h"
#include "PropertyList.h"
#include "Screen.h"
#include "WidgetsTestSupport.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <limits>
#include <numbers>

using platform::Color;
using platform::ImageRef;
using platform::Size;
using widgetstest::hueAt;

namespace {

// PNG is lossless, so colours and transparency come through the round trip unchanged. The image
// must not be null.
ImageRef viaPng(const ImageRef& image) { return platform::Image::decode(image->pngData()); }
// JPEG loses detail and has no transparency; use it where the test wants a photo, not exact
// pixels.
ImageRef viaJpeg(const ImageRef& image) { return platform::Image::decode(image->jpegData(0.95)); }

// Red, green and blue thirds, side by side (or stacked), as a PNG.
ImageRef thirds(int w, int h, bool vertical = true) {
    // Green lies in the middle, so a green centre shows that a crop or scaling kept the middle,
    // while red at the left edge shows that part of the first third is still in the picture.
    return viaPng(widgetstest::bands(w, h, {Color::redColor(), Color::greenColor(), Color::blueColor()}, vertical));
}

// A black disc of the given diameter on transparency, as a PNG.
ImageRef disc(int side) {
    return viaPng(platform::Image::fromDrawing({double(side), double(side)}, 1.0, [&](platform::Canvas& c) {
        // The ellipse starts a quarter of the way in and is half as wide as the picture. For a
        // side of 20 it spans 5 to 15, which leaves the corners transparent for the tinting test.
        c.fillEllipse(platform::Rect(side / 4.0, side / 4.0, side / 2.0, side / 2.0), Color::blackColor());
    }));
}

// A null image gives -1 x -1, a size no picture has, so a comparison fails with a message instead
// of crashing.
Size sizeOf(const ImageRef& image) { return image ? image->size() : Size{-1, -1}; }

class PhotoTest : public widgetstest::HomeTest {};

TEST_F(PhotoTest, ScaleImageCoversTheBoxAndKeepsTheCentre) {
    struct Case {
        int w, h;       // source
        bool vertical;  // thirds side by side
        int W, H;
    };
    // The larger of the two ratios is used, and the overhang is cut evenly. 400 x 250 into 200 x
    // 200 scales by 0.8 to 320 x 200 and loses 60 on the left and on the right. The last two rows
    // already have the shape of their box and lose nothing.
    for (const auto& c : {Case{400, 250, true, 200, 200}, Case{300, 100, true, 200, 200},
                          Case{100, 300, false, 200, 200}, Case{600, 200, true, 300, 100},
                          Case{90, 90, true, 90, 90}}) {
        auto scaled = Photo::scaleImage(thirds(c.w, c.h, c.vertical), c.W, c.H);
        ASSERT_TRUE(scaled) << c.w << "x" << c.h;
        EXPECT_EQ(sizeOf(scaled), (Size{double(c.W), double(c.H)})) << c.w << "x" << c.h;
        // At scale 1 a point is a pixel, which is why W / 2 and H / 2 can serve as pixel positions
        // below.
        EXPECT_EQ(scaled->scale(), 1.0);
        // The middle third fills the centre of the box.
        EXPECT_EQ(hueAt(scaled, c.W / 2, c.H / 2), "green") << c.w << "x" << c.h;
    }
    // 300 x 100 to 200 x 200 scales to 600 x 200: only the green third shows.
    auto narrow = Photo::scaleImage(thirds(300, 100), 200, 200);
    // The green third runs from 200 to 400 of the 600, exactly the part that is kept. Sampling a
    // few pixels inside the edges avoids colours blended by the scaling.
    EXPECT_EQ(hueAt(narrow, 2, 100), "green");
    EXPECT_EQ(hueAt(narrow, 197, 100), "green");

    // A missing image, or a width or height of zero or less, gives null.
    EXPECT_FALSE(Photo::scaleImage(nullptr, 10, 10));
    EXPECT_FALSE(Photo::scaleImage(thirds(30, 30), 0, 10));
    EXPECT_FALSE(Photo::scaleImage(thirds(30, 30), 10, -1));
}

TEST_F(PhotoTest, Image2DataRedrawsAtOwnSizeAsJpeg) {
    auto photo = viaJpeg(thirds(640, 480));
    ASSERT_TRUE(photo);
    const std::string low = Photo::image2Data(photo, false);
    const std::string full = Photo::image2Data(photo, true);
    auto decoded = platform::Image::decode(low);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(sizeOf(decoded), (Size{640, 480}));
    // Comparing bytes pins both steps, the redraw at the photo's own size and the JPEG quality:
    // 0.4 for false, 1.0 for true.
    EXPECT_EQ(low, Photo::scaleImage(photo, 640, 480)->jpegData(0.4));
    EXPECT_EQ(full, Photo::scaleImage(photo, 640, 480)->jpegData(1.0));
    EXPECT_LT(low.size(), full.size());
    EXPECT_EQ(Photo::image2Data(nullptr, true), "");

    // Works from encoded bytes to encoded bytes, so the result has to be decoded before its size
    // can be read. Bytes that are no picture give an empty string.
    auto scaled = platform::Image::decode(Photo::scaleData(photo->pngData(), 100, 50));
    ASSERT_TRUE(scaled);
    EXPECT_EQ(sizeOf(scaled), (Size{100, 50}));
    EXPECT_EQ(Photo::scaleData("not a picture", 10, 10), "");
}

TEST_F(PhotoTest, Image2StringAtAThirdWithTheSettingsQuality) {
    auto photo = thirds(300, 150);
    // image2String takes its quality from this file on each call, which is why the loop can
    // rewrite it between calls.
    const std::string plist = platform::AppPaths::documents() + "/systeminfo.plist";
    struct Case {
        std::optional<std::string> setting;
        double quality;
    };
    // The row without a setting must come first: it needs the file to be absent, and the loop
    // never deletes what later rows write. An unknown word falls back to the same 0.1 as a missing
    // file.
    for (const auto& c : {Case{std::nullopt, 0.1}, Case{"小", 0.2}, Case{"中", 0.5}, Case{"大", 0.7},
                          Case{"huge", 0.1}}) {
        if (c.setting) {
            ASSERT_TRUE(platform::PropertyList::writeFile(plist, nlohmann::json{{"imagesize", *c.setting}}));
        }
        const std::string text = Photo::image2String(photo);
        // The expected text is built from the same steps: a third of 300 x 150 is 100 x 50, then
        // JPEG, then Base64.
        EXPECT_EQ(text, platform::base64Encode(Photo::scaleImage(photo, 100, 50)->jpegData(c.quality)))
            << c.setting.value_or("(no file)");
        auto back = Photo::string2Image(text);
        ASSERT_TRUE(back);
        EXPECT_EQ(sizeOf(back), (Size{100, 50}));
    }
    EXPECT_EQ(Photo::image2String(nullptr), "");
    // Three ways to fail: text that is no Base64, valid Base64 that holds no picture, and nothing
    // at all.
    EXPECT_FALSE(Photo::string2Image("not base64 !"));
    EXPECT_FALSE(Photo::string2Image(platform::base64Encode("not a picture")));
    EXPECT_FALSE(Photo::string2Image(""));
}

TEST_F(PhotoTest, PngRoundTripIsByteIdenticalAndComparesEqual) {
    auto image = thirds(40, 20);
    const std::string png = image->pngData();
    auto again = platform::Image::decode(png);
    ASSERT_TRUE(again);
    // Encoding the decoded picture again gives the same bytes, so neither the pixels nor the
    // encoder's output may vary between runs.
    EXPECT_EQ(again->pngData(), png);
    EXPECT_TRUE(Photo::isEaqualToImage(image, again));
    // One pixel different.
    auto changed = platform::Image::fromDrawing({40, 20}, 1.0, [&](platform::Canvas& c) {
        c.drawImage(*image, platform::Rect(0, 0, 40, 20));
        // Paints just the last pixel, in the bottom right corner, so a comparison that stops early
        // or looks at sizes alone would miss it.
        c.fillRect(platform::Rect(39, 19, 1, 1), Color::whiteColor());
    });
    EXPECT_FALSE(Photo::isEaqualToImage(image, changed));
    EXPECT_FALSE(Photo::isEaqualToImage(image, nullptr));
    // Two missing images do not count as equal, unlike two null pointers compared with ==.
    EXPECT_FALSE(Photo::isEaqualToImage(nullptr, nullptr));
}

TEST_F(PhotoTest, LimitToABox) {
    struct Case {
        int w, h;
        Size box;
        Size expected;
        bool itself;
    };
    // The smaller ratio decides: 400 x 200 into 100 x 100 scales by 0.25 to 100 x 50. Smaller
    // pictures are not enlarged, and a box with a zero side sets no limit.
    const std::vector<Case> cases = {
        {400, 200, {100, 100}, {100, 50}, false},
        {200, 400, {100, 100}, {50, 100}, false},
        {400, 400, {100, 100}, {100, 100}, false}, // the box's own shape
        {50, 50, {100, 100}, {50, 50}, true},      // it fits already
        {100, 20, {100, 100}, {100, 20}, true},
        {400, 200, {0, 100}, {400, 200}, true},
    };
    for (const auto& c : cases) {
        auto image = thirds(c.w, c.h);
        auto limited = Photo::getLimitImage(image, c.box);
        ASSERT_TRUE(limited) << c.w << "x" << c.h;
        EXPECT_EQ(sizeOf(limited), c.expected) << c.w << "x" << c.h;
        // Where nothing has to change, the caller gets its own ImageRef back and not a redrawn
        // copy.
        EXPECT_EQ(limited == image, c.itself) << c.w << "x" << c.h;
    }
    EXPECT_FALSE(Photo::getLimitImage(nullptr, {10, 10}));
}

TEST_F(PhotoTest, CentreCropsToABox) {
    auto image = thirds(400, 200);
    struct Case {
        Size box;
        Size expected;
    };
    // Nothing is scaled: each side becomes the smaller of picture and box, so {100, 300} gives 100
    // x 200. A box with a zero side leaves the picture whole.
    for (const auto& c : {Case{{100, 300}, {100, 200}}, Case{{500, 100}, {400, 100}}, Case{{100, 100}, {100, 100}},
                          Case{{500, 500}, {400, 200}}, Case{{0, 50}, {400, 200}}}) {
        auto cut = Photo::getClickImage(image, c.box);
        ASSERT_TRUE(cut);
        EXPECT_EQ(sizeOf(cut), c.expected) << c.box.width << "x" << c.box.height;
        EXPECT_EQ(hueAt(cut, int(c.expected.width / 2), int(c.expected.height / 2)), "green");
    }
    auto strip = Photo::getClickImage(image, {100, 300});
    // The strip covers 150 to 250 of the 400, inside the green third (about 133 to 267), so even
    // its corners are green. A crop taken from the left would show red.
    EXPECT_EQ(hueAt(strip, 0, 0), "green");
    EXPECT_EQ(hueAt(strip, 99, 199), "green");
    EXPECT_EQ(Photo::getClickImage(image, {500, 500}), image);

    // To a shape without scaling.
    auto square = Photo::cutImageBy(image, {1, 1});
    // Just the ratio of the box counts here, not its size: {1, 1} gives the largest square, 200 x
    // 200, and {4, 1} the full width at a height of 100.
    EXPECT_EQ(sizeOf(square), (Size{200, 200}));
    auto band = Photo::cutImageBy(image, {4, 1});
    EXPECT_EQ(sizeOf(band), (Size{400, 100}));
    EXPECT_EQ(sizeOf(Photo::imageAtRect(image, platform::Rect(10, 10, 50, 20))), (Size{50, 20}));
    // The rectangle is clipped to the picture: from 380 only 20 of the 50 points are left, and
    // from 190 only 10 of the 20. With no overlap the result is null.
    EXPECT_EQ(sizeOf(Photo::imageAtRect(image, platform::Rect(380, 190, 50, 20))), (Size{20, 10}));
    EXPECT_FALSE(Photo::imageAtRect(image, platform::Rect(500, 500, 5, 5)));
}

TEST_F(PhotoTest, ScalingsKeepOrStretchTheShape) {
    auto image = thirds(400, 200);
    // Fills the box: 400 x 200 becomes 200 x 100 and loses 50 on either side. The kept part still
    // starts in the red third, which ends at about 67.
    auto filled = Photo::imageByScalingProportionallyToMinimumSize(image, {100, 100});
    EXPECT_EQ(sizeOf(filled), (Size{100, 100}));
    EXPECT_EQ(hueAt(filled, 50, 50), "green");
    EXPECT_EQ(hueAt(filled, 0, 50), "red");

    // Fits inside the box instead: the picture shrinks to 100 x 50, lies between y 25 and 75, and
    // the rest of the box stays transparent.
    auto fitted = Photo::imageByScalingProportionallyToSize(image, {100, 100});
    EXPECT_EQ(sizeOf(fitted), (Size{100, 100}));
    EXPECT_EQ(hueAt(fitted, 50, 10), "clear"); // above the 100 x 50 picture
    EXPECT_EQ(hueAt(fitted, 50, 50), "green");
    EXPECT_EQ(hueAt(fitted, 50, 90), "clear");

    EXPECT_EQ(sizeOf(Photo::imageByScalingToSize(image, {50, 50})), (Size{50, 50}));
    EXPECT_EQ(sizeOf(Photo::imageByScalingToScale(image, 0.5)), (Size{200, 100}));
    const double device = platform::Screen::scale();
    auto stretched = Photo::scaleToSize(image, {30, 20});
    EXPECT_EQ(sizeOf(stretched), (Size{30, 20}));
    // Unlike scaleImage, scaleToSize draws at the screen's scale: the size in points is as asked,
    // while the pixel count is multiplied.
    EXPECT_EQ(stretched->pixelWidth(), int(30 * device));
    EXPECT_EQ(sizeOf(Photo::scaleImage(image, 0.25f)), (Size{100, 50}));

    auto rounded = Photo::createRoundedRectImage(image, {100.7, 50.2});
    ASSERT_TRUE(rounded);
    // Fractions of the asked size are dropped, not rounded: 100.7 becomes 100.
    EXPECT_EQ(sizeOf(rounded), (Size{100, 50}));
    EXPECT_EQ(hueAt(rounded, 0, 0), "clear");
    EXPECT_EQ(hueAt(rounded, 50, 25), "green");
}

TEST_F(PhotoTest, RotationTurnsClockwiseIntoTheBoundingBox) {
    // A red top-left corner on green.
    auto image = viaPng(platform::Image::fromDrawing({400, 200}, 1.0, [](platform::Canvas& c) {
        c.fillRect(platform::Rect(0, 0, 400, 200), Color::greenColor());
        c.fillRect(platform::Rect(0, 0, 40, 40), Color::redColor());
    }));
    auto turned = Photo::imageRotatedByDegrees(image, 90);
    ASSERT_TRUE(turned);
    EXPECT_EQ(sizeOf(turned), (Size{200, 400}));
    // A clockwise quarter turn takes (x, y) to (200 - y, x), so the red square ends up at x 160 to
    // 200, y 0 to 40. A turn the other way would put it at the bottom left.
    EXPECT_EQ(hueAt(turned, 190, 10), "red"); // now top right
    EXPECT_EQ(hueAt(turned, 10, 10), "green");
    EXPECT_TRUE(Photo::isEaqualToImage(Photo::imageRotatedByRadians(image, std::numbers::pi / 2), turned));
    auto half = Photo::imageRotatedByDegrees(image, 180);
    EXPECT_EQ(sizeOf(half), (Size{400, 200}));
    EXPECT_EQ(hueAt(half, 390, 190), "red");
    auto eighth = Photo::imageRotatedByDegrees(image, 45);
    // The box around a turned picture is (w + h) / √2 wide at 45 degrees, here about 424.3. The
    // tolerance of 1 leaves room for rounding to whole pixels.
    EXPECT_NEAR(eighth->size().width, (400 + 200) / std::sqrt(2.0), 1.0);
}

TEST_F(PhotoTest, TintingKeepsTransparentSurroundings) {
    auto icon = disc(20);
    const Color theme = Color::rgba(239 / 255.0, 60 / 255.0, 52 / 255.0);
    // Tinted images are drawn at the screen's scale, while pixel() counts pixels, so positions in
    // points are multiplied by this.
    const int s = static_cast<int>(platform::Screen::scale());
    for (auto tinted : {Photo::imageWithTintColor(icon, theme), Photo::imageWithGradientTintColor(icon, theme),
                        Photo::imageWithTintColorBlendMode(icon, theme, Photo::BlendMode::Multiply)}) {
        ASSERT_TRUE(tinted);
        EXPECT_EQ(sizeOf(tinted), (Size{20, 20}));
        EXPECT_EQ(tinted->pixelWidth(), 20 * s);
        // The colour must stay within the icon's own alpha; a plain fill over the whole rectangle
        // would make these corners opaque.
        EXPECT_EQ(tinted->pixel(0, 0).alpha, 0);
        EXPECT_EQ(tinted->pixel(20 * s - 1, 20 * s - 1).alpha, 0);
        EXPECT_EQ(tinted->pixel(10 * s, 10 * s).alpha, 1);
    }
    // A flat silhouette in the colour.
    const Color centre = Photo::imageWithTintColor(icon, theme)->pixel(10 * s, 10 * s);
    EXPECT_NEAR(centre.red, theme.red, 0.01);
    EXPECT_NEAR(centre.green, theme.green, 0.01);
    EXPECT_NEAR(centre.blue, theme.blue, 0.01);
    // Overlaid on black shading: the dark channels stay dark, the light one
    // keeps 2 x its value - 1.
    const Color shaded = Photo::imageWithGradientTintColor(icon, theme)->pixel(10 * s, 10 * s);
    // Red is 239 / 255, so 2 x 0.937 - 1 gives about 0.875. Green at 60 / 255 would come out below
    // zero and ends at 0.
    EXPECT_NEAR(shaded.red, 2 * theme.red - 1, 0.01);
    EXPECT_NEAR(shaded.green, 0, 0.01);
    // Multiplying with black leaves black, whatever the tint.
    EXPECT_EQ(widgetstest::hue(Photo::imageWithTintColorBlendMode(icon, theme, Photo::BlendMode::Multiply)
                                   ->pixel(10 * s, 10 * s)),
              "black");
    EXPECT_FALSE(Photo::imageWithTintColor(nullptr, theme));

    auto dot = Photo::createImageWithColor(Color::blueColor());
    ASSERT_TRUE(dot);
    // Exactly one pixel, not one point, so the screen's scale must not enlarge it.
    EXPECT_EQ(dot->pixelWidth(), 1);
    EXPECT_EQ(dot->pixelHeight(), 1);
    EXPECT_EQ(dot->pixel(0, 0), Color::blueColor());
}

TEST_F(PhotoTest, UnusableSizesGiveNothing) {
    auto image = thirds(40, 20);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // NaN compares false with everything, so a check such as width <= 0 does not catch it;
    // non-finite values need a test of their own.
    EXPECT_FALSE(Photo::imageAtRect(image, platform::Rect(nan, 0, 10, 10)));
    EXPECT_FALSE(Photo::imageAtRect(image, platform::Rect(0, 0, inf, 10)));
    EXPECT_FALSE(Photo::imageByScalingToScale(image, nan));
    EXPECT_FALSE(Photo::imageByScalingToSize(image, {inf, 10}));
    EXPECT_FALSE(Photo::imageByScalingProportionallyToSize(image, {0, 10}));
    EXPECT_FALSE(Photo::cutImageBy(image, {nan, 1}));
    EXPECT_FALSE(Photo::imageRotatedByDegrees(image, inf));
    // 2^20 by 2^20 is 2^40 pixels, terabytes of memory, so the size has to be refused before a
    // bitmap is allocated.
    EXPECT_FALSE(Photo::scaleImage(image, 1 << 20, 1 << 20));
    // The dropped fraction turns 0.5 into a width of 0, which leaves nothing to draw.
    EXPECT_FALSE(Photo::createRoundedRectImage(image, {0.5, 10}));
    // These two return the picture itself for an unusable box, as they do for a zero side, where
    // the scaling functions above return null.
    EXPECT_EQ(Photo::getLimitImage(image, {nan, 10}), image);
    EXPECT_EQ(Photo::getClickImage(image, {inf, 10}), image);
    // A thousand times A is valid Base64 for 750 bytes, so the refusal has to come from the image
    // decoder.
    EXPECT_FALSE(Photo::string2Image(std::string(1000, 'A')));
}

} // namespace
