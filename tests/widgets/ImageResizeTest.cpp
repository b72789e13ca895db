// Fitting, centring and filling a size, putting pictures upright and saving
// resized pictures, checked on the pixels Cairo drew and the files written.

#include "ImageResize.h"

#include "FileSystem.h"
#include "WidgetsTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>

using platform::Color;
using platform::ImageRef;
using platform::Size;

namespace {

// Four different colours in a row, so that a pixel tells which quarter of the picture was drawn
// there.
const std::vector<Color> kFourBands = {Color::redColor(), Color::greenColor(), Color::blueColor(),
                                       Color::whiteColor()};

// 1000 x 500 in four vertical bands of 250: red, green, blue, white.
ImageRef wideQuarters() { return widgetstest::bands(1000, 500, kFourBands); }

// Looks at alpha alone; the colour parts of a fully transparent pixel do not matter.
bool transparentAt(const ImageRef& image, int x, int y) { return image->pixel(x, y).alpha == 0; }

class ImageResizeTest : public widgetstest::HomeTest {};

} // namespace

TEST_F(ImageResizeTest, FitSizeOnlyShrinks) {
    struct Case {
        Size size, bounds, fitted;
    };
    // The factor is the smaller of the two ratios and at most 1: 400 x 200 in 200 x 200 gives 0.5
    // and so 200 x 100. A side of zero stays zero while the other is still brought down to its
    // bound, as 300 x 0 becomes 200 x 0.
    const std::vector<Case> cases = {
        {{100, 50}, {200, 200}, {100, 50}},  {{400, 200}, {200, 200}, {200, 100}},
        {{200, 400}, {200, 200}, {100, 200}}, {{200, 100}, {200, 200}, {200, 100}}, // the width at the bound
        {{0, 50}, {200, 200}, {0, 50}},       {{300, 0}, {200, 200}, {200, 0}},
        {{0, 300}, {200, 200}, {0, 200}},     {{1000, 500}, {640, 640}, {640, 320}},
    };
    for (const auto& c : cases) {
        const Size fitted = ImageResize::fitSize(c.size, c.bounds);
        EXPECT_DOUBLE_EQ(fitted.width, c.fitted.width) << c.size.width << " x " << c.size.height;
        EXPECT_DOUBLE_EQ(fitted.height, c.fitted.height) << c.size.width << " x " << c.size.height;
    }
}

TEST_F(ImageResizeTest, FillCoversTheSizeAndCutsTheOverflow) {
    // 1000 x 500 into 640 x 640: drawn 1280 x 640 at x = -320, so each band
    // is 320 wide and only the middle two are seen.
    const ImageRef filled = ImageResize::imageFillSize(wideQuarters(), {640, 640});
    ASSERT_TRUE(filled);
    EXPECT_EQ(filled->pixelWidth(), 640);
    EXPECT_EQ(filled->pixelHeight(), 640);
    EXPECT_EQ(filled->scale(), 1.0);
    // (The pixels at a band's edge are blended by the scaling filter.)
    for (const int y : {0, 320, 639}) {
        // Columns 0 and 639 lie right at the edges of the drawn bands, where the filter mixes in
        // the neighbour, so just the hue is checked. Exact colours are checked a few pixels
        // further in, at 3, 316, 323 and 636.
        EXPECT_EQ(widgetstest::hueAt(filled, 0, y), "green") << y;
        EXPECT_EQ(filled->pixel(3, y), Color::greenColor()) << y;
        EXPECT_EQ(filled->pixel(316, y), Color::greenColor()) << y;
        EXPECT_EQ(filled->pixel(323, y), Color::blueColor()) << y;
        EXPECT_EQ(filled->pixel(636, y), Color::blueColor()) << y;
        EXPECT_EQ(widgetstest::hueAt(filled, 639, y), "blue") << y;
    }
    // A tall picture fills the width and is cut above and below.
    const ImageRef tall = ImageResize::imageFillSize(widgetstest::bands(100, 400, kFourBands, false), {200, 200});
    ASSERT_TRUE(tall);
    EXPECT_EQ(tall->pixel(100, 0), Color::greenColor());
    EXPECT_EQ(tall->pixel(100, 199), Color::blueColor());
}

TEST_F(ImageResizeTest, FitAndCentreLeaveTransparentMargins) {
    // Fitted: 640 x 320 at y = 160.
    const ImageRef fitted = ImageResize::imageFitInSize(wideQuarters(), {640, 640});
    ASSERT_TRUE(fitted);
    EXPECT_EQ(fitted->pixelWidth(), 640);
    EXPECT_TRUE(transparentAt(fitted, 320, 0));
    EXPECT_TRUE(transparentAt(fitted, 320, 159));
    EXPECT_EQ(fitted->pixel(1, 160), Color::redColor());
    EXPECT_EQ(fitted->pixel(638, 479), Color::whiteColor());
    EXPECT_TRUE(transparentAt(fitted, 320, 480));
    EXPECT_TRUE(transparentAt(fitted, 320, 639));

    // A small picture is not scaled up: 100 x 50 at (270, 295).
    const ImageRef small = ImageResize::imageFitInSize(widgetstest::solid(100, 50, Color::redColor()), {640, 640});
    ASSERT_TRUE(small);
    EXPECT_TRUE(transparentAt(small, 269, 300));
    // The picture ends before x = 270 + 100 = 370 and y = 295 + 50 = 345, so (369, 344) is its
    // last pixel and the neighbours at 370 and 345 are clear.
    EXPECT_EQ(small->pixel(270, 295), Color::redColor());
    EXPECT_EQ(small->pixel(369, 344), Color::redColor());
    EXPECT_TRUE(transparentAt(small, 370, 300));
    EXPECT_TRUE(transparentAt(small, 300, 345));

    // Centred at its own size: 1000 x 500 at (-180, 70); bands of 250 seen
    // from x = 180 on.
    const ImageRef centred = ImageResize::imageCenterInSize(wideQuarters(), {640, 640});
    ASSERT_TRUE(centred);
    EXPECT_TRUE(transparentAt(centred, 320, 69));
    EXPECT_EQ(centred->pixel(0, 70), Color::redColor());
    // Nothing is scaled here, so the bands meet without blending: red ends at x = -180 + 250 = 70,
    // and pixels 69 and 70 can be compared exactly. Green runs on to 320, blue to 570.
    EXPECT_EQ(centred->pixel(69, 300), Color::redColor());
    EXPECT_EQ(centred->pixel(70, 300), Color::greenColor());
    EXPECT_EQ(centred->pixel(320, 300), Color::blueColor());
    EXPECT_EQ(centred->pixel(639, 569), Color::whiteColor());
    EXPECT_TRUE(transparentAt(centred, 320, 570));
}

TEST_F(ImageResizeTest, NoPictureIsABlankBitmapAndNoSizeIsNothing) {
    // The three functions take the same arguments, so one loop holds them all to the same rules
    // for empty input.
    for (const auto& make : {ImageResize::imageFitInSize, ImageResize::imageCenterInSize, ImageResize::imageFillSize}) {
        const ImageRef blank = make(nullptr, {30, 20});
        ASSERT_TRUE(blank);
        EXPECT_EQ(blank->pixelWidth(), 30);
        EXPECT_EQ(blank->pixelHeight(), 20);
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 30; ++x) ASSERT_TRUE(transparentAt(blank, x, y));
        const ImageRef picture = widgetstest::solid(10, 10, Color::redColor());
        // NaN needs its own case because a comparison such as width <= 0 is false for it. The last
        // size is finite and positive but far too large for a bitmap, and must give null as well.
        for (const Size bad : {Size{0, 10}, Size{10, -1}, Size{std::numeric_limits<double>::quiet_NaN(), 10},
                               Size{std::numeric_limits<double>::infinity(), 10}, Size{1e9, 1e9}})
            EXPECT_FALSE(make(picture, bad)) << bad.width << " x " << bad.height;
    }
}

TEST_F(ImageResizeTest, PicturesAreTurnedAndFlippedUpright) {
    // 30 x 20 in six cells of 10 x 10:  A B C
    //                                    D E F
    const std::map<char, Color> colours = {{'A', Color::fromRgb(0xFF0000)}, {'B', Color::fromRgb(0x00FF00)},
                                           {'C', Color::fromRgb(0x0000FF)}, {'D', Color::fromRgb(0xFFFF00)},
                                           {'E', Color::fromRgb(0xFF00FF)}, {'F', Color::fromRgb(0x00FFFF)}};
    // Cell i goes to column i % 3 and row i / 3, so E, with i = 4, covers the square from (10, 10)
    // to (20, 20). Six different colours make every turn and flip look different, which a
    // symmetrical picture would not.
    const ImageRef raw = platform::Image::fromDrawing({30, 20}, 1.0, [&](platform::Canvas& c) {
        const std::string cells = "ABCDEF";
        for (size_t i = 0; i < cells.size(); ++i)
            c.fillRect(platform::Rect(10.0 * (i % 3), 10.0 * (i / 3), 10, 10), colours.at(cells[i]));
    });
    using Turn = ImageResize::Orientation;
    struct Case {
        Turn orientation;
        std::vector<std::string> rows; // the upright picture, top row first
    };
    // For Right the stored picture is turned a quarter clockwise: its left column, read from the
    // bottom, becomes the top row "DA". Left turns it the other way, so the right column read
    // downwards gives "CF". LeftMirrored swaps rows and columns, and RightMirrored does the same
    // across the other diagonal.
    const std::vector<Case> cases = {
        {Turn::Up, {"ABC", "DEF"}},
        {Turn::Down, {"FED", "CBA"}},
        {Turn::Left, {"CF", "BE", "AD"}},
        {Turn::Right, {"DA", "EB", "FC"}},
        {Turn::UpMirrored, {"CBA", "FED"}},
        {Turn::DownMirrored, {"DEF", "ABC"}},
        {Turn::LeftMirrored, {"AD", "BE", "CF"}},
        {Turn::RightMirrored, {"FC", "EB", "DA"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.orientation));
        const ImageRef upright = ImageResize::doUnrotateImage(raw, c.orientation);
        ASSERT_TRUE(upright);
        // A quarter turn swaps the sides, so the size expected comes from the rows: "CF", "BE",
        // "AD" means 20 x 30 from a 30 x 20 picture.
        ASSERT_EQ(upright->pixelWidth(), static_cast<int>(c.rows[0].size()) * 10);
        ASSERT_EQ(upright->pixelHeight(), static_cast<int>(c.rows.size()) * 10);
        for (size_t row = 0; row < c.rows.size(); ++row) {
            for (size_t column = 0; column < c.rows[row].size(); ++column) {
                const Color expected = colours.at(c.rows[row][column]);
                const int x = static_cast<int>(column) * 10, y = static_cast<int>(row) * 10;
                // Each cell whole: its corner pixels and its centre.
                for (const auto& [dx, dy] : std::vector<std::pair<int, int>>{{0, 0}, {9, 0}, {0, 9}, {9, 9}, {5, 5}})
                    EXPECT_EQ(upright->pixel(x + dx, y + dy), expected) << row << "," << column;
            }
        }
    }
    // Up needs no turning, so the picture passed in is handed back as it is.
    EXPECT_EQ(ImageResize::unrotateImage(raw, Turn::Up), raw);
    const ImageRef turned = ImageResize::unrotateImage(raw, Turn::Right);
    ASSERT_TRUE(turned);
    EXPECT_EQ(turned->pixel(0, 0), colours.at('D'));

    // A picture of scale 2 is redrawn at one pixel per point.
    const ImageRef doubled = platform::Image::solidColor(Color::redColor(), {30, 20}, 2.0);
    const ImageRef normalised = ImageResize::doUnrotateImage(doubled, Turn::Left);
    ASSERT_TRUE(normalised);
    // The turn swaps the 30 x 20 points to 20 x 30, and at scale 1 those are also the pixels.
    EXPECT_EQ(normalised->scale(), 1.0);
    EXPECT_EQ(normalised->pixelWidth(), 20);
    EXPECT_EQ(normalised->pixelHeight(), 30);

    EXPECT_FALSE(ImageResize::doUnrotateImage(nullptr, Turn::Down));
    // The casts make numbers that name no orientation. They must give null, not a picture left
    // unturned.
    EXPECT_FALSE(ImageResize::unrotateImage(raw, static_cast<Turn>(8)));
    EXPECT_FALSE(ImageResize::unrotateImage(raw, static_cast<Turn>(-1)));
}

TEST_F(ImageResizeTest, SavingAResizedCopy) {
    // The this-> is needed: the new variable is already in scope in its own initialiser and hides
    // the member function of the same name.
    const std::string folder = this->folder("pictures");
    const std::string source = folder + "/source.png";
    ASSERT_TRUE(platform::FileSystem::writeAtomically(source, wideQuarters()->pngData()));
    const std::string target = folder + "/resized.jpg";

    ASSERT_TRUE(ImageResize::saveImageToSize(source, target, 100, 100));
    // JPEG of quality 0.6 of the picture fitted into 100 x 100.
    const auto written = platform::FileSystem::readFile(target);
    ASSERT_TRUE(written);
    // Repeats the steps of the save from the same source file, so the bytes can be compared
    // directly instead of judging a lossy picture by eye.
    const ImageRef expected = ImageResize::imageFitInSize(platform::Image::fromFile(source), {100, 100});
    EXPECT_EQ(*written, expected->jpegData(0.6));
    const ImageRef saved = platform::Image::decode(*written);
    ASSERT_TRUE(saved);
    // The saved file has the full 100 x 100 size, although the picture itself fills just 100 x 50
    // of it, from y = 25 to 75.
    EXPECT_EQ(saved->pixelWidth(), 100);
    EXPECT_EQ(saved->pixelHeight(), 100);
    // JPEG changes colours slightly, so the hue is checked and not the exact value. At y = 50, x =
    // 10 is in the red quarter (0 to 25) and x = 90 in the white one (75 to 100).
    EXPECT_EQ(widgetstest::hueAt(saved, 10, 50), "red");
    EXPECT_EQ(widgetstest::hueAt(saved, 90, 50), "white");
    // The file replaces the earlier one; no temporary file stays behind.
    ASSERT_TRUE(ImageResize::saveImageToSize(source, target, 40, 40));
    EXPECT_EQ(platform::Image::fromFile(target)->pixelWidth(), 40);
    // The two entries are the source and the target; a leftover from either save would make a
    // third.
    EXPECT_EQ(platform::FileSystem::contentsOfDirectory(folder).size(), 2u);
}

TEST_F(ImageResizeTest, ASaveWithoutAReadableSourceWritesNothing) {
    const std::string folder = this->folder("pictures");
    const std::string notAPicture = folder + "/notes.txt";
    ASSERT_TRUE(platform::FileSystem::writeAtomically(notAPicture, "just text"));
    const std::string picture = folder + "/picture.png";
    // A good picture, so that in the cases using it the size or the target folder is the sole
    // reason to fail.
    ASSERT_TRUE(platform::FileSystem::writeAtomically(picture, widgetstest::solid(8, 8, Color::redColor())->pngData()));
    struct Case {
        std::string source, target;
        int32_t width, height;
    };
    // The first three cases fail on the source: missing, not a picture, or an empty path. The next
    // two fail on a side that is not positive, and the last on a target folder that the save does
    // not create.
    const std::vector<Case> cases = {
        {folder + "/missing.png", folder + "/a.jpg", 100, 100},
        {notAPicture, folder + "/b.jpg", 100, 100},
        {"", folder + "/c.jpg", 100, 100},
        {picture, folder + "/d.jpg", 0, 100},
        {picture, folder + "/e.jpg", 100, -5},
        {picture, folder + "/no such folder/f.jpg", 100, 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        EXPECT_FALSE(ImageResize::saveImageToSize(c.source, c.target, c.width, c.height));
        EXPECT_FALSE(platform::FileSystem::exists(c.target));
    }
    // Still just the text file and the picture. This would also catch a temporary file or a newly
    // made folder, which the check on the target path alone would miss.
    EXPECT_EQ(platform::FileSystem::contentsOfDirectory(folder).size(), 2u);
}
