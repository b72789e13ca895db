/*
 * Draws small view trees into images, without a screen, and compares single pixels with colours
 * worked out by hand. Each test builds its tree from plain coloured views, renders it through a
 * window or from the root view, and hands the image to a list of probes given in points, so the
 * same coordinates hold at any scale. The probes sit on both sides of an edge, to show where
 * something is drawn as well as where it stops. The trees are also written out as PNG files, and
 * one of these is read back and compared.
 */
#include "Canvas.h"
#include "Image.h"
#include "View.h"
#include "Window.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace platform;

namespace {

// The colour at a point (in points) of an image.
Color at(const Image& image, double x, double y) {
    // Rounding down picks the pixel that contains the point: at scale 2, 89.6 becomes 179.2 and so
    // pixel 179.
    return image.pixel(int(std::floor(x * image.scale())), int(std::floor(y * image.scale())));
}

struct Probe {
    Point point;
    Color expected;
    const char* what;
};

// A wrong pixel does not end the loop, so one run reports each probe that fails, with its
// description and both colours.
void expectPixels(const Image& image, std::initializer_list<Probe> probes) {
    for (const Probe& p : probes) {
        Color c = at(image, p.point.x, p.point.y);
        // Allows 0.03 per channel, about 7 steps out of 255, for rounding in blending. That is far
        // less than the difference between the colours used here.
        bool close = std::fabs(c.red - p.expected.red) < 0.03 && std::fabs(c.green - p.expected.green) < 0.03 &&
                     std::fabs(c.blue - p.expected.blue) < 0.03 && std::fabs(c.alpha - p.expected.alpha) < 0.03;
        EXPECT_TRUE(close) << p.what << " at " << p.point.x << "," << p.point.y << ": got rgba(" << c.red << ","
                           << c.green << "," << c.blue << "," << c.alpha << "), expected rgba(" << p.expected.red
                           << "," << p.expected.green << "," << p.expected.blue << "," << p.expected.alpha << ")";
    }
}

ViewRef filled(Rect frame, Color color) {
    auto v = std::make_shared<View>(frame);
    v->setBackgroundColor(color);
    return v;
}

const Color kWhite = Color::whiteColor();
const Color kRed = Color::redColor();
const Color kGreen = Color::greenColor();
const Color kBlue = Color::blueColor();
const Color kYellow = Color::rgba(1, 1, 0);

} // namespace

// Backgrounds, a rounded clipping view with a border, a rounded view that
// does not clip, and children overflowing both; the window lays out first.
TEST(RenderTree, BackgroundBorderCornersAndClipping) {
    auto window = std::make_shared<Window>(Rect(0, 0, 200, 120));
    window->setBackgroundColor(kWhite);
    auto clipping = filled(Rect(10, 10, 80, 80), kRed);
    clipping->setCornerRadius(20);
    // The border is drawn inward from the edge, so on the left it covers x 10 to 14 and takes
    // nothing from outside the frame.
    clipping->setBorderWidth(4);
    clipping->setBorderColor(kBlue);
    clipping->setClipsToBounds(true);
    // Covers 60 to 120 in the window, while its parent ends at 90. It therefore tests the
    // clipping, the rounded corner, and the border, which has to be painted after the children.
    clipping->addSubview(filled(Rect(50, 50, 60, 60), kGreen));
    auto open = filled(Rect(0, 10, 80, 80), kYellow); // placed by a constraint
    open->setCornerRadius(15);
    open->addSubview(filled(Rect(60, 60, 40, 40), kGreen));
    // Set before either view is in the window; it takes effect when the snapshot lays the window
    // out. The left edge becomes 90 + 20 = 110, replacing the x of 0 in the frame, so the view
    // spans 110 to 190 and its child reaches past it.
    open->pin(LayoutAttribute::Left, clipping, LayoutAttribute::Right, 20);
    window->addSubview(clipping);
    window->addSubview(open);

    ImageRef image = window->snapshot(2);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixelWidth(), 400);
    EXPECT_EQ(image->pixelHeight(), 240);
    // For the corner probes, compare the distance to the arc's centre with the radius. The
    // clipping view's centre is (30, 30) with radius 20, and (11, 11) is about 26.9 away; the open
    // view's is (125, 25) with radius 15, and (111, 11) is about 19.8 away. Both are outside.
    expectPixels(*image, {
                             {{5, 5}, kWhite, "window background"},
                             {{11, 11}, kWhite, "outside the rounded corner"},
                             {{30, 30}, kRed, "background inside the border"},
                             {{12, 50}, kBlue, "left border, inside the bounds"},
                             {{9, 50}, kWhite, "the border stays inside the bounds"},
                             {{70, 70}, kGreen, "clipped child inside its parent"},
                             {{88, 70}, kBlue, "the border lies over the child"},
                             {{95, 95}, kWhite, "clipped child's overflow"},
                             {{89.6, 89.6}, kWhite, "clipped child cut by the rounded corner"},
                             {{111, 11}, kWhite, "rounded background without clipping"},
                             {{150, 50}, kYellow, "pinned view's background"},
                             {{180, 80}, kGreen, "unclipped child inside its parent"},
                             {{195, 95}, kGreen, "unclipped child's overflow"},
                             {{150, 115}, kWhite, "below the pinned view"},
                         });

    // The PNG holds the same pixels.
    std::string path = ::testing::TempDir() + "RenderTree.png";
    ASSERT_TRUE(window->writePng(path, 2));
    ImageRef decoded = Image::fromFile(path, 2);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->pixelWidth(), 400);
    // Raw pixels are counted in device pixels: (140, 100) is the point (70, 50) on the red
    // background, and (390, 190) is (195, 95) on the child's overflow.
    EXPECT_EQ(decoded->rawPixel(140, 100), image->rawPixel(140, 100));
    EXPECT_EQ(decoded->rawPixel(390, 190), image->rawPixel(390, 190));
}

// Group opacity, translucent colours, hidden views, transforms in drawing,
// a shadow, a frosted backdrop, and a view rendered on its own without its
// position.
TEST(RenderTree, AlphaShadowBlurAndTransforms) {
    auto root = filled(Rect(0, 0, 140, 100), kWhite);
    auto group = std::make_shared<View>(Rect(10, 10, 40, 40));
    // The group is drawn as a whole and then faded once. Blue hides red in the overlap, and half
    // of it over white gives (0.5, 0.5, 1). Fading each child by itself would let the red through
    // and give (0.5, 0.25, 0.75).
    group->setAlpha(0.5);
    group->addSubview(filled(Rect(0, 0, 30, 30), kRed));
    group->addSubview(filled(Rect(10, 10, 30, 30), kBlue));
    root->addSubview(group);
    // A quarter of black over white leaves 0.75 in each channel.
    root->addSubview(filled(Rect(60, 10, 30, 20), Color::blackColor().withAlpha(0.25)));
    auto hidden = filled(Rect(60, 35, 30, 20), kRed);
    hidden->setHidden(true);
    root->addSubview(hidden);
    auto stretched = filled(Rect(70, 75, 10, 10), kGreen);
    stretched->setTransform(AffineTransform::scaling(2, 1)); // covers 65...85
    root->addSubview(stretched);
    auto collapsed = filled(Rect(10, 70, 20, 20), kRed);
    // A scale of 0 has no inverse, so drawing must cope with such a transform and simply show
    // nothing.
    collapsed->setTransform(AffineTransform::scaling(0, 0));
    root->addSubview(collapsed);
    auto scrolled = filled(Rect(35, 60, 20, 20), kWhite);
    // The origin of the bounds is subtracted from the children's positions: the blue strip at 15
    // appears at 60 + 15 - 10 = 65, and without the shift it would be at 75.
    scrolled->setBounds(Rect(0, 10, 20, 20)); // content shifted up by 10
    scrolled->addSubview(filled(Rect(0, 15, 20, 5), kBlue));
    root->addSubview(scrolled);

    auto shadowed = filled(Rect(100, 10, 20, 20), kWhite);
    // The shadow is the view's own square moved by 5, from (105, 15) to (125, 35). Most of it lies
    // under the view, so it is probed at (122, 27), where it sticks out.
    shadowed->setShadow(Color::blackColor(), {5, 5}, 0, 1);
    root->addSubview(shadowed);
    // Ten points longer than the frosted view above it, so the same edge can be seen blurred at y
    // 70 and sharp at y 95.
    root->addSubview(filled(Rect(100, 50, 10, 50), Color::blackColor()));
    auto frosted = std::make_shared<View>(Rect(95, 50, 30, 40));
    // The blur works on what is already drawn behind the view, so the bar has to be added to the
    // root first.
    frosted->setBackdropBlur(4);
    root->addSubview(frosted);

    ImageRef image = root->renderToImage(1);
    ASSERT_TRUE(image);
    ASSERT_TRUE(root->writePng(::testing::TempDir() + "RenderAlpha.png", 1));
    // The blur softens the black bar's right edge, inside the frosted view
    // only.
    for (double x : {109.0, 111.0}) {
        // The bar ends at x 110. Unblurred, 109 would be pure black and 111 pure white, so a grey
        // on both sides shows that the edge was spread across it.
        double grey = at(*image, x, 70).red;
        EXPECT_GT(grey, 0.05) << "blurred edge at x " << x;
        EXPECT_LT(grey, 0.95) << "blurred edge at x " << x;
    }
    EXPECT_NEAR(at(*image, 109, 95).red, 0, 0.03) << "below the frosted view, still sharp";
    EXPECT_NEAR(at(*image, 111, 95).red, 1, 0.03) << "below the frosted view, still sharp";
    Color halfRed = Color::rgba(1, 0.5, 0.5), halfBlue = Color::rgba(0.5, 0.5, 1);
    expectPixels(*image, {
                             {{15, 15}, halfRed, "half-transparent group: red alone"},
                             {{30, 30}, halfBlue, "overlap composited once: no red under the blue"},
                             {{45, 45}, halfBlue, "blue alone"},
                             {{75, 20}, Color::white(0.75), "a quarter-black background"},
                             {{75, 45}, kWhite, "hidden view"},
                             {{67, 80}, kGreen, "scaled view, stretched left"},
                             {{83, 80}, kGreen, "scaled view, stretched right"},
                             {{63, 80}, kWhite, "beside the scaled view"},
                             {{75, 87}, kWhite, "below the scaled view (height kept)"},
                             {{20, 80}, kWhite, "a view scaled to nothing"},
                             {{45, 67}, kBlue, "content of a scrolled view, moved up"},
                             {{45, 77}, kWhite, "where it would be without scrolling"},
                             {{110, 20}, kWhite, "the shadowed view"},
                             {{122, 27}, Color::blackColor(), "its shadow, offset by 5"},
                             {{127, 20}, kWhite, "past the shadow"},
                         });

    // On its own, a view is drawn at its bounds, not at its frame.
    ImageRef alone = stretched->renderToImage(2);
    ASSERT_TRUE(alone);
    // Bounds of 10 by 10 at scale 2 give 20 pixels each way. Had the view's own transform been
    // applied, the image would have been 40 pixels wide.
    EXPECT_EQ(alone->pixelWidth(), 20);
    EXPECT_EQ(alone->pixelHeight(), 20);
    expectPixels(*alone, {{{0, 0}, kGreen, "top-left"}, {{9.5, 9.5}, kGreen, "bottom-right"}});
}

// A mask image and a mask path shape a view and its subviews.
TEST(RenderTree, MasksShowOnlyWhereTheyHaveInk) {
    auto root = filled(Rect(0, 0, 120, 40), kWhite);
    // Ink on the left half only, stretched over the masked view.
    ImageRef mask = Image::fromDrawing({20, 20}, 1, [](Canvas& c) { c.fillRect(Rect(0, 0, 10, 20), kRed); });
    auto bubble = filled(Rect(0, 0, 40, 40), kRed);
    // The 20 point mask is stretched to the view's 40 points, so its ink, 10 points wide, covers x
    // 0 to 20.
    bubble->setMaskImage(mask);
    // Runs from x 10 to 40, across the edge of the ink at 20, so one part of it has to show and
    // the other has to vanish with its parent.
    bubble->addSubview(filled(Rect(10, 30, 30, 10), kBlue));
    root->addSubview(bubble);
    auto round = filled(Rect(40, 0, 40, 40), kGreen);
    // The path is drawn in the view's own coordinates, and here it fills the bounds with a circle
    // of radius 20. Seen from its centre (60, 20), the probe at (42, 20) is 18 away and inside,
    // while (41, 1) is about 26.9 away and outside.
    round->setMaskPath([](Canvas& c, const Rect& bounds) { c.addEllipse(bounds); });
    root->addSubview(round);
    // The mask stretched over part of the view only.
    auto corner = filled(Rect(80, 0, 40, 40), kBlue);
    // The mask's frame is relative to the view, so it covers (100, 20) to (120, 40) in the root,
    // and the view is blank outside it. The mask is white but the result stays blue: it decides
    // where the view shows, not in what colour.
    corner->setMaskImage(Image::solidColor(kWhite, {4, 4}), Rect(20, 20, 20, 20));
    root->addSubview(corner);

    ImageRef image = root->renderToImage(2);
    ASSERT_TRUE(image);
    expectPixels(*image, {
                             {{5, 5}, kRed, "inked half of the mask"},
                             {{30, 5}, kWhite, "blank half of the mask"},
                             {{15, 35}, kBlue, "subview inside the ink"},
                             {{30, 35}, kWhite, "subview masked too"},
                             {{41, 1}, kWhite, "outside the ellipse"},
                             {{60, 20}, kGreen, "inside the ellipse"},
                             {{42, 20}, kGreen, "ellipse's left edge"},
                             {{90, 10}, kWhite, "outside the mask frame"},
                             {{110, 30}, kBlue, "inside the mask frame"},
                         });
    std::string path = ::testing::TempDir() + "RenderMasks.png";
    EXPECT_TRUE(root->writePng(path, 2));
}
